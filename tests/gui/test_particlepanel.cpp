// The particle object's property rows under Xvfb: its object page, a data
// file chosen through the file dialog and read, rows that edit the object's
// settings as undo steps, and the rows that follow the object's state
// (sort rows, texture and curve lines, the ID warning, the export layout).
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include "common/guitestutil.h"
#include "common/particlefiles.h"
#include "common/propertyframefixture.h"
#include "common/tempdir.h"
#include "common/useranswers.h"
#include "common/usermessages.h"
#include "core/clsfsbase.h"
#include "core/clsundohistory.h"
#include "param/clscolorprovider.h"
#include "panel/clsmnumpainbase.h"
#include "panel/clsmultiinputpanel.h"
#include "panel/clsmultiinputrow.h"
#include "param/clstimectrl.h"
#include "property/clsproperty.h"
#include "property/clspropertyobject.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clssceneobjfactory.h"
#include "sceneobj/dataviewer/clsparticle.h"
#include "panel/clsparticlepanel.h"
#include "sceneobj/object/clsmaterialparticle.h"
#include "simdata/clsparticleformat.h"
#include "simdata/clsparticleformatdesc.h"
#include "widgetctrl/clsatoicomboctrl.h"

namespace {

using testutil::DialogAnswers;

// Drives the particle object's property rows through the same notices and events as the running
// program, and checks the object, the undo history and the row colours afterwards. The fixture
// puts an object named "Dust" into the scene; selecting it fills the page, and Press, Pick and
// Type act on its controls. PrepareDraw reads the data files and DispatchRefresh then brings the
// rows up to date, so tests of file state call them in that order. Tests of single sections make a
// ParticlePage of their own and build the panels directly on the frame. The constant sets both the
// frame count and the number of files in a series.
constexpr int kSteps = 4;

// Holds the scene, the files and the helpers the tests share. The scene's root owns the particle,
// so the pointer here is valid until TearDown deletes the root's children. SelectParticle has to
// run before Section or Press can reach the object's page.
class ParticlePanelTest : public testutil::PropertyFrameTest {
protected:
    // The panel starts with the particle object in the scene.
    void BeforePropertyFrame() override {
        openFailures = testutil::RecordOpenFailures([](const wxString&, const wxString&) {});
        // Four frames of one subframe each match the four files of WriteSeries, numbered 0 to 3.
        gTimeCtrl->mFrameMax.SetValue(wxString::Format("%d", kSteps));
        gTimeCtrl->mSubFrameMax.SetValue("1");
        gTimeCtrl->mFrameCurrent.SetValue("0");
        ParentObj_cls* root = &gSceneObjCtrl->mRoot;
        std::unique_ptr<SceneObj_cls> made = SceneObjFactory::Create("Particle_cls", root, "ANY", "Dust");
        ASSERT_NE(made, nullptr);
        // The root takes ownership and the raw pointer is kept for the tests. The cast is
        // unchecked and relies on the class name given to the factory.
        particle = static_cast<Particle_cls*>(root->AppendChild(std::move(made)));
    }
    void TearDown() override {
        // A failed assertion can end the export test between its two presses, so playing and
        // export mode are reset here as well. The property frame closes next, while the object its
        // rows edit still exists, and the scene is emptied after that.
        if (gTimeCtrl->IsPlaying()) gTimeCtrl->StopPlay();
        gTimeCtrl->mExportMode = false;
        ClosePropertyFrame();
        gSceneObjCtrl->mRoot.DeleteChildren();
        openFailures.reset();
        PropertyFrameTest::TearDown();
    }
    // kSteps binary files "<stem>0000.dat" ... in the object's format.
    std::string WriteSeries(const std::string& stem, size_t n) {
        // Taking the layout from the object's own format makes the written bytes fit what the
        // object will read.
        ParticleFormatDesc_cls desc;
        desc.Assign(particle->GetFormat(), false);
        for (int s = 0; s < kSteps; ++s) {
            char name[64];
            std::snprintf(name, sizeof name, "%s%04d.dat", stem.c_str(), s);
            // The seeds run from 40 to 43, so the steps differ from one another but repeat from
            // run to run. Calling again with the same stem overwrites the files, which the reload
            // test uses.
            const testutil::ParticleData d = testutil::RandomParticles(n, 40u + s, static_cast<float>(s));
            EXPECT_TRUE(testutil::WriteFile(dir.Path(name), testutil::BinaryParticleFile(desc, d)));
        }
        return dir.Path(stem + "0000.dat");
    }
    void SelectParticle() { host->DispatchNotify("SelectObject", ObjectLinkPath("Dust")); }
    static bool Shown(const MultiInputRow& row) {
        // A row without controls counts as hidden; the loop alone would call it shown.
        if (row.Controls().empty()) return false;
        for (wxWindow* w : row.Controls())
            if (!w->IsShown()) return false;
        return true;
    }
    static wxColour Background(const MultiInputRow* row) {
        // A missing row gives an invalid colour, which equals no real one, so a check for a theme
        // colour fails instead of crashing.
        return row && row->mainControl ? row->mainControl->GetBackgroundColour() : wxColour();
    }
    // Picks a choice text and commits it, as the user does.
    static void Pick(MultiInputPanel_cls* panel, const ConfItem& item, const wxString& text) {
        // The assertions here leave Pick but not the calling test, which goes on to its own
        // checks.
        MultiInputRow* row = RowOf(panel, item);
        ASSERT_NE(row, nullptr);
        auto* combo = dynamic_cast<AtoiComboCtrl_cls*>(row->mainControl);
        ASSERT_NE(combo, nullptr);
        // Setting the text is only half of the edit; the event with the combo's ID makes the panel
        // commit it.
        combo->SetValue(text);
        wxCommandEvent pick(wxEVT_COMBOBOX, combo->GetId());
        panel->GetEventHandler()->ProcessEvent(pick);
    }
    void Press(int id) {
        // The event carries just the ID and goes straight to the page, so the button itself is not
        // consulted, not even whether it is enabled.
        wxCommandEvent click(wxEVT_BUTTON, id);
        page->GetEventHandler()->ProcessEvent(click);
    }
    // A section host of its own for the sections other pages show.
    MNumPainBase_cls* HostOf(const std::vector<MultiInputPanel_cls*>& panels) {
        auto* sections = new MNumPainBase_cls(frame, wxDefaultSize, false);
        for (MultiInputPanel_cls* p : panels) {
            // The panels were built as children of the frame. As children of the host they are
            // also destroyed with it.
            p->Reparent(sections);
            sections->AddSection(p, closed, p->GetName(), false, false);
        }
        return sections;
    }
    static wxColour Theme(const char* name) { return gColorProvider->GetColour(name); }

    testutil::TempDir dir;
    std::unique_ptr<testutil::UserMessages> openFailures;
    // Not owned; the scene's root deletes it.
    Particle_cls* particle = nullptr;
    wxArrayString closed;
};

TEST_F(ParticlePanelTest, ChoosingADataFileReadsTheSeriesAndShowsItsInformation) {
    const std::string first = WriteSeries("snap_", 25);
    SelectParticle();
    MultiInputPanel_cls* data = Section("Dust");
    ASSERT_NE(data, nullptr);
    ASSERT_NE(Section("Exporter"), nullptr);
    // No file chosen yet is no error.
    host->DispatchRefresh("ALL");
    EXPECT_EQ(Background(RowOf(data, particle->mPath)), *wxWHITE);

    DialogAnswers answers;
    // While this object lives it answers the dialogs: the file dialog returns this path, and the
    // titles it saw are recorded.
    answers.chosen = wxString::FromUTF8(first);
    Press(5204);
    ASSERT_EQ(answers.titles.size(), 1u);
    EXPECT_EQ(answers.titles[0], "Select File Sequence");
    EXPECT_EQ(particle->mPath.GetValue(), answers.chosen);
    // The row shows the chosen path, and the choice is one undo step.
    auto* pathText = dynamic_cast<wxTextCtrl*>(RowOf(data, particle->mPath)->mainControl);
    ASSERT_NE(pathText, nullptr);
    EXPECT_EQ(pathText->GetValue(), answers.chosen);
    EXPECT_EQ(gUndoHistory->GetCount(), 1);

    // The next drawing reads the series; the page then shows it as found.
    particle->PrepareDraw(0, 0, 0);
    host->DispatchRefresh("ALL");
    EXPECT_EQ(Background(RowOf(data, particle->mPath)), *wxWHITE);
    const wxString info = particle->GetInfoText();
    // The numbered name is shown as a pattern, so "snap_0000.dat" reads "snap_%04d.dat". The range
    // 0 - 3 comes from the four files and 25 is the particle count given to WriteSeries.
    EXPECT_NE(info.Find("snap_%04d.dat"), wxNOT_FOUND) << info;
    EXPECT_NE(info.Find("0 - 3\n"), wxNOT_FOUND) << info;
    EXPECT_NE(info.Find("PNum(current):25\n"), wxNOT_FOUND) << info;

    // Cancelling a second choice changes nothing.
    answers.chosen.clear();
    // The count stays at 1, so a cancelled dialog must not record an empty undo step.
    Press(5204);
    EXPECT_EQ(particle->mPath.GetValue(), wxString::FromUTF8(first));
    EXPECT_EQ(gUndoHistory->GetCount(), 1);

    gUndoHistory->Undo();
    EXPECT_EQ(particle->mPath.GetValue(), "None");
}

TEST_F(ParticlePanelTest, AMissingDataFileTurnsThePathRowToTheErrorColour) {
    SelectParticle();
    MultiInputPanel_cls* data = Section("Dust");
    ASSERT_NE(data, nullptr);
    // A dialog answered OK with no file selected leaves the path alone.
    DialogAnswers answers;
    // OK with no path differs from the cancelled dialog of the test above, but it must also leave
    // both the path and the history untouched.
    answers.answer = wxID_OK;
    Press(5204);
    EXPECT_EQ(particle->mPath.GetValue(), "None");
    EXPECT_EQ(gUndoHistory->GetCount(), 0);
    // A typed path that names no file.
    Type(data, particle->mPath, wxString::FromUTF8(dir.Path("nothing_0000.dat")));
    particle->PrepareDraw(0, 0, 0);
    host->DispatchRefresh("ALL");
    EXPECT_EQ(Background(RowOf(data, particle->mPath)), Theme("Error"));
}

TEST_F(ParticlePanelTest, ReloadReadsTheFilesAgain) {
    particle->mPath.SetValue(wxString::FromUTF8(WriteSeries("r_", 10)));
    particle->PrepareDraw(0, 0, 0);
    EXPECT_NE(particle->GetInfoText().Find("PNum(current):10\n"), wxNOT_FOUND);
    // The same names now hold other data: only a reload sees it.
    WriteSeries("r_", 7);
    // With the path unchanged, drawing again keeps the 10 particles already read although the
    // files now hold 7.
    particle->PrepareDraw(0, 0, 0);
    EXPECT_NE(particle->GetInfoText().Find("PNum(current):10\n"), wxNOT_FOUND);
    SelectParticle();
    // The reload button belongs to the object's page, hence the selection just before. The new
    // count is checked after the next PrepareDraw.
    Press(5191);
    particle->PrepareDraw(0, 0, 0);
    EXPECT_NE(particle->GetInfoText().Find("PNum(current):7\n"), wxNOT_FOUND) << particle->GetInfoText();
}

TEST_F(ParticlePanelTest, SortRowsFollowTheSortTypeAndEditsUndo) {
    SelectParticle();
    MultiInputPanel_cls* data = Section("Dust");
    ASSERT_NE(data, nullptr);
    const struct {
        const char* choice;
        long long value;
        bool frequency, object;
    } cases[] = {
        {"View-Z", 1, true, false},    {"View-Z inverse", 2, true, false}, {"Object", 6, false, true},
        {"Distance", 3, false, false}, {"Not Use", 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        Pick(data, particle->mSortType, c.choice);
        EXPECT_EQ(particle->mSortType.GetInt(), c.value);
        // The sort rows are checked after a refresh: both view-Z choices show the frequency row,
        // "Object" shows the object row, and the other two show neither.
        host->DispatchRefresh("ALL");
        EXPECT_EQ(Shown(*RowOf(data, particle->mSortFrequency)), c.frequency);
        EXPECT_EQ(Shown(*RowOf(data, particle->mSortObject)), c.object);
    }
    Type(data, particle->mSeqOffset, "3");
    EXPECT_EQ(particle->mSeqOffset.GetInt(), 3);
    // Taken before the undos: five picks and one typed offset make 6.
    const int steps = gUndoHistory->GetCount();
    gUndoHistory->Undo();
    EXPECT_EQ(particle->mSeqOffset.GetInt(), 0);
    // The first undo took back the offset, so this one takes back the last pick, "Not Use", and
    // leaves the 3 of "Distance". The order of the table decides this value.
    gUndoHistory->Undo();
    EXPECT_EQ(particle->mSortType.GetInt(), 3);
    EXPECT_EQ(steps, static_cast<int>(std::size(cases)) + 1);
}

TEST_F(ParticlePanelTest, MaterialAndInterpolationRowsEditTheObjectWithUndo) {
    // This page is separate from the one the property frame shows, so the test needs no selection.
    ParticlePage particlePage(*particle);
    MultiInputPanel_cls* common = particlePage.CreateMaterialCommonPanel(frame);
    MultiInputPanel_cls* interp = particlePage.CreateInterpolationPanel(frame);
    Pick(common, particle->mTwoPass, "2 pass");
    Type(common, particle->mPointSizeFactor, "250"); // clamped to its range
    Pick(interp, particle->mInterpType, "Hermite");
    Pick(interp, particle->mVanishSizeType, "Decrease size");
    EXPECT_EQ(particle->mTwoPass.GetInt(), 1);
    EXPECT_DOUBLE_EQ(particle->mPointSizeFactor.GetDouble(), 100.0);
    EXPECT_EQ(particle->mInterpType.GetInt(), 2);
    EXPECT_EQ(particle->mVanishSizeType.GetInt(), 1);
    // Four edits through two panels share one history. The undos below run backwards across both:
    // the vanish type and interpolation type first, then the point size and the two-pass setting.
    EXPECT_EQ(gUndoHistory->GetCount(), 4);
    gUndoHistory->Undo();
    gUndoHistory->Undo();
    EXPECT_EQ(particle->mVanishSizeType.GetInt(), 2);
    EXPECT_EQ(particle->mInterpType.GetInt(), 1);
    gUndoHistory->Undo();
    gUndoHistory->Undo();
    EXPECT_EQ(particle->mTwoPass.GetInt(), 0);
    // Redo starts with the earliest undone edit, the two-pass choice.
    gUndoHistory->Redo();
    EXPECT_EQ(particle->mTwoPass.GetInt(), 1);
}

TEST_F(ParticlePanelTest, TextureLinesOfferAddAndDeleteOnTheLastOnly) {
    ParticlePage particlePage(*particle);
    const struct {
        int slots;
        bool addOnLast, deleteOnLast;
    } cases[] = {{1, true, false}, {2, true, true}, {3, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slots);
        // Set directly on the object, so the panel has to be built anew for each count.
        particle->mTextureNum.SetInt(c.slots);
        MultiInputPanel_cls* common = particlePage.CreateMaterialCommonPanel(frame);
        for (int k = 0; k < 3; ++k) {
            const int line = particlePage.mPanelRows.textureLine[k];
            if (k >= c.slots) {
                // Slots beyond the count have no line, marked by -1, and must not be used as a row
                // index.
                EXPECT_EQ(line, -1);
                continue;
            }
            ASSERT_GE(line, 0);
            // From the line's index the rows follow in a fixed order: path, the button with the
            // slot's own ID, add, delete. With two slots, both buttons are disabled on the first
            // line and enabled on the second; with three, the last line offers delete alone.
            EXPECT_EQ(common->GetRow(line + 1).item, &particle->mTexturePath[k]);
            EXPECT_EQ(common->GetRow(line + 2).mainControl->GetId(), 5208 + k);
            const bool last = k == c.slots - 1;
            EXPECT_EQ(common->GetRow(line + 3).mainControl->IsEnabled(), last && c.addOnLast);
            EXPECT_EQ(common->GetRow(line + 4).mainControl->IsEnabled(), last && c.deleteOnLast);
        }
        common->Destroy();
    }
}

TEST_F(ParticlePanelTest, TextureAndMaterialColoursPaintTheirRows) {
    ParticlePage particlePage(*particle);
    particle->mTextureNum.SetInt(2);
    particle->mTexturePath[0].SetValue(wxString::FromUTF8(dir.Path("no_such_texture.png")));
    particle->mTexturePath[1].SetValue("None");
    MaterialParticle_cls* material = particle->GetMaterial(0);
    ASSERT_NE(material, nullptr);
    // The page paints the sections it built itself; building takes the
    // colours from the groups, so the test's colours come after it.
    std::vector<ObjectPageSection> built;
    // Fills the list with the sections it builds. Their panels then move to a host, because
    // CheckTextureRows looks for the rows there.
    particlePage.CreateMaterialSections(frame, built);
    std::vector<MultiInputPanel_cls*> panels;
    for (const ObjectPageSection& s : built)
        panels.push_back(s.panel);
    MNumPainBase_cls* sections = HostOf(panels);
    material->mEmit.SetValue("1 0 0");
    material->mDiffuse.SetValue("0 0.5 1");
    // One call paints both the texture path rows and the colour swatches checked further down.
    particlePage.CheckTextureRows(*sections);
    MultiInputPanel_cls* common = sections->FindSection("Material.Common");
    EXPECT_EQ(Background(RowOf(common, particle->mTexturePath[0])), Theme("Error"));
    // "None" is always in the cache.
    EXPECT_EQ(Background(RowOf(common, particle->mTexturePath[1])), *wxWHITE);
    MultiInputPanel_cls* own = sections->FindSection("Material.0");
    // The swatch is the row after the one that edits the colour. The loop stops one short of the
    // end so that this next row exists, and an unknown item gives an invalid colour that matches
    // nothing.
    auto swatchAfter = [&](const ConfItem& item) {
        for (size_t i = 0; i + 1 < own->GetRowCount(); ++i)
            if (own->GetRow(static_cast<int>(i)).item == &item)
                return Background(&own->GetRow(static_cast<int>(i) + 1));
        return wxColour();
    };
    EXPECT_EQ(swatchAfter(material->mEmit), wxColour(255, 0, 0));
    // Compared with the item's own conversion, since 0.5 of 255 is 127.5 and the test does not fix
    // how that is rounded.
    EXPECT_EQ(swatchAfter(material->mDiffuse), material->mDiffuse.GetColour());
}

TEST_F(ParticlePanelTest, CurveLinesAllowAddingUpToNineAndDeletingDownToOne) {
    ParticlePage particlePage(*particle);
    const struct {
        int curves;
        bool add, del;
    } cases[] = {{1, true, false}, {2, true, true}, {9, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.curves);
        // Counts the curves already there, as the object keeps those added by earlier cases. For
        // nine curves it finds two and adds Curve2 to Curve8, so the table has to run in ascending
        // order.
        int have = 0;
        while (particle->GetColorCurve(have))
            ++have;
        for (int i = have; i < c.curves; ++i)
            ASSERT_TRUE(particle->AddColorCurve(wxString::Format("Curve%d", i)));
        MultiInputPanel_cls* curves = particlePage.CreateColorCurvePanel(frame);
        // Per curve: line, "Send to Editor", "+", "Delete".
        ASSERT_EQ(curves->GetRowCount(), static_cast<size_t>(4 * c.curves));
        for (int i = 0; i < c.curves; ++i) {
            const bool last = i == c.curves - 1;
            EXPECT_EQ(curves->GetRow(4 * i + 1).mainControl->GetId(), 5178);
            EXPECT_EQ(curves->GetRow(4 * i + 2).mainControl->IsEnabled(), last && c.add) << i;
            EXPECT_EQ(curves->GetRow(4 * i + 3).mainControl->IsEnabled(), last && c.del) << i;
        }
        curves->Destroy();
    }
}

// The warning is due when the data has IDs but interpolation goes by index (0), or when it goes by
// ID (1) and the format has none. The lists are refilled for each case, so a field added by one
// does not reach the next.
TEST_F(ParticlePanelTest, IdWarningShowsWhenTheInterpolationDoesNotSuitTheFormat) {
    ParticlePage particlePage(*particle);
    ParticleFormat_cls& format = particle->GetFormat();
    const struct {
        const char* name;
        int dataType;
        const char* field; // added to that type's body list, or none
        int by;
        bool warn;
    } cases[] = {
        {"binary with long IDs, by index", 1, "ID(long long)", 0, true},
        {"binary with long IDs, by ID", 1, "ID(long long)", 1, false},
        {"text with IDs, by index", 0, "ID", 0, true},
        {"binary without IDs, by ID", 1, nullptr, 1, true},
        {"binary without IDs, by index", 1, nullptr, 0, false},
        {"other data type, by ID", 2, nullptr, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        format.mBodyBinaryList.Clear();
        format.mBodyBinaryList.Add("XYZ(float)");
        format.mBodyAsciiList.Clear();
        format.mBodyAsciiList.Add("XYZ");
        // The field goes into the list that belongs to the case's data type, binary for 1 and text
        // otherwise.
        if (c.field) (c.dataType == 1 ? format.mBodyBinaryList : format.mBodyAsciiList).Add(c.field);
        format.mDataType.SetInt(c.dataType);
        // Built in the other state, then brought up to date.
        particle->mInterpolateBy.SetInt(1 - c.by);
        MNumPainBase_cls* sections = HostOf({particlePage.CreateInterpolationPanel(frame)});
        const MultiInputRow& warning = sections->sections[0]->GetRow(particlePage.mPanelRows.idWarning);
        particle->mInterpolateBy.SetInt(c.by);
        // Read before the update, because the update's return value tells whether the visibility
        // changed. In the first case the panel is built by ID with the warning hidden; switching
        // to index shows it, so true is expected. The second call finds nothing left to change.
        const bool before = Shown(warning);
        EXPECT_EQ(particlePage.UpdateIDRows(*sections), before != c.warn);
        EXPECT_EQ(Shown(warning), c.warn);
        EXPECT_FALSE(particlePage.UpdateIDRows(*sections));
        sections->Destroy();
    }
}

TEST_F(ParticlePanelTest, ExportFormatIsShownOnlyWithASnapshot) {
    ParticlePage particlePage(*particle);
    DialogAnswers answers;
    // No file has been read yet, so there is no snapshot to describe and no message box may
    // appear.
    particle->mExportType.SetInt(0);
    particlePage.ShowExportFormat();
    EXPECT_TRUE(answers.messages.empty());
    particle->mPath.SetValue(wxString::FromUTF8(WriteSeries("e_", 5)));
    particle->PrepareDraw(0, 0, 0);
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        particle->mExportType.SetInt(type);
        // Cleared for each type so that the count of one belongs to this call.
        answers.messages.clear();
        particlePage.ShowExportFormat();
        ASSERT_EQ(answers.messages.size(), 1u);
        EXPECT_EQ(answers.messages[0], particlePage.DescribeExportFormat());
        // Two empty texts would also have compared equal above.
        EXPECT_FALSE(answers.messages[0].empty());
    }
}

TEST_F(ParticlePanelTest, ExportFormatAndScriptButtonsRunFromTheObjectPage) {
    ParticlePage particlePage(*particle);
    particle->mPathExporter.SetValue(wxString::FromUTF8(dir.Path("out_%04d.dat")));
    SelectParticle();
    MultiInputPanel_cls* exporter = Section("Exporter");
    ASSERT_NE(exporter, nullptr);
    auto* shownPage = dynamic_cast<ParticlePage*>(page->GetObjectPage());
    // The export button's row number comes from the page that built the shown panel. The test's
    // own particlePage serves for the direct script call at the end.
    ASSERT_NE(shownPage, nullptr);
    const MultiInputRow& exportRow = exporter->GetRow(shownPage->mExportButtonRow);
    EXPECT_EQ(exportRow.mainControl->GetId(), 5192);

    Press(5192);
    EXPECT_TRUE(gTimeCtrl->IsPlaying());
    EXPECT_TRUE(gTimeCtrl->mExportMode);
    // The row is held by reference, so the colour read here and after the second press is the
    // control's current one.
    EXPECT_EQ(Background(&exportRow), Theme("Active"));
    // A second press stops the export.
    Press(5192);
    EXPECT_FALSE(gTimeCtrl->IsPlaying());
    EXPECT_NE(Background(&exportRow), Theme("Active"));

    // Without a snapshot the layout button shows nothing.
    DialogAnswers answers;
    Press(5193);
    EXPECT_TRUE(answers.messages.empty());

    // Drops the notices sent so far, leaving the two script requests at positions 0 and 1.
    forwarder.notices.clear();
    Press(5194);
    // The index goes into the path as given, so 2 ends in "Material.2::CustomDependScript", while
    // the page's button above asks for the object's "Classify".
    particlePage.EditDependScript(2);
    ASSERT_EQ(forwarder.notices.size(), 2u);
    EXPECT_EQ(forwarder.notices[0], "SelectExpression SceneObjCtrl::Obj::Dust::Classify");
    EXPECT_EQ(forwarder.notices[1],
              "SelectExpression SceneObjCtrl::Obj::Dust::Material.2::CustomDependScript");
}

} // namespace
