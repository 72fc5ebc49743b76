// The material page: the sections of every kind of object, the page's own
// link, colouring and shader rows, and the buttons of its sections (several
// materials and colour curves sharing them), pressed with the mouse.
#include <array>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/colordlg.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/colourhands.h"
#include "common/guitestutil.h"
#include "common/modalhands.h"
#include "common/pngfixtures.h"
#include "common/propertyframefixture.h"
#include "common/tempdir.h"
#include "common/useranswers.h"
#include "common/userhands.h"
#include "core/clschoicevalues.h"
#include "core/clscommandids.h"
#include "core/clsundohistory.h"
#include "fileio/clsprojectreader.h"
#include "fileio/clsprojectwriter.h"
#include "panel/clsmnumpainbase.h"
#include "panel/clsmultiinputpanel.h"
#include "panel/clsmultiinputrow.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "property/clsproperty.h"
#include "property/clspropertymaterial.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clssceneobjfactory.h"
#include "sceneobj/dataviewer/clsparticle.h"
#include "sceneobj/dataviewer/clsstreamline.h"
#include "sceneobj/dataviewer/clsvolumebox.h"
#include "sceneobj/object/clscolorcurve.h"
#include "sceneobj/object/clsmaterial.h"
#include "sceneobj/object/clsmaterialcustomgrid.h"
#include "sceneobj/object/clsmaterialparticle.h"
#include "sceneobj/object/clsmaterialstreamline.h"
#include "widgetctrl/clsatoicomboctrl.h"
#include "widgetctrl/clsbitmappanel.h"
#include "widgetctrl/clsclipboardtext.h"
#include "widgetctrl/clswxcolourdialogex.h"

namespace {

using testutil::ColourHands;

// Evaluates the named group of the attribute at the current time, so a test reads the value in
// force and not the stored text. A null attribute or a missing group gives an empty vector, which
// differs from an expected triple such as {1, 0, 1} and so fails a comparison without a crash. A
// caller that indexes the result, as with [0], relies on the group being there.
std::vector<double> GroupNow(Attribute_cls* attribute, const char* group) {
    ParamGroup* g = attribute ? attribute->FindParamGroup(group) : nullptr;
    return g ? g->Evaluate(gTimeCtrl->GetCurrentTime(false), true) : std::vector<double>();
}

// Right-clicks the button and picks the menu's entry (0 the first) with the
// keyboard once the menu is open.
void PickFromRowMenu(testutil::UserHands& hands, Property_cls* host, MultiInputPanel_cls* panel,
                     wxWindow* button, int entry) {
    // Shared with the handler and with the wait below. Once set, it keeps a further menu-open
    // event from queueing the key presses a second time, which would move the highlight past the
    // wanted entry.
    bool opened = false;
    auto onOpen = [&](wxMenuEvent& event) {
        event.Skip();
        if (opened) return;
        opened = true;
        // wxWidgets sends this event when the menu is about to open, so the keys are put off until
        // the handler has returned. The entry is captured by value; hands is a reference and has
        // to outlive the queued call, which the pumping below sees to.
        wxTheApp->CallAfter([&hands, entry] {
            // Nothing is highlighted when the menu opens, so the first Down lands on the first
            // entry. Entry 0 therefore takes one press and entry 1 takes two, before Return picks
            // it.
            for (int i = 0; i <= entry; ++i)
                hands.Press(WXK_DOWN);
            hands.Press(WXK_RETURN);
        });
    };
    // Bound before the click, because the menu can open while the click is still being handled and
    // its event would otherwise be missed.
    panel->Bind(wxEVT_MENU_OPEN, onOpen);
    testutil::UserHands::ScrollTo(host, button);
    // Read after ScrollTo, since scrolling moves the button on the screen and an earlier rectangle
    // would send the clicks elsewhere.
    const wxRect r = button->GetScreenRect();
    // A left click beside the row first, so that two right clicks on one
    // button in a row are not taken for a double click.
    hands.ClickAt(wxPoint(panel->GetScreenRect().x + 2, r.y + r.height / 2));
    hands.sim.MouseMove(wxPoint(r.x + r.width / 2, r.y + r.height / 2));
    testutil::PumpEvents(10);
    hands.sim.MouseClick(wxMOUSE_BTN_RIGHT);
    EXPECT_TRUE(testutil::PumpUntil([&] { return opened; }, 3000)) << "no menu opened";
    // Gives the queued key presses and the command they pick time to run while the handler and its
    // captured locals still exist.
    testutil::PumpEvents(100);
    // The handler refers to locals of this function, so it has to be gone before the return.
    // Unbind finds a functor by the object it was bound from, which is why the same onOpen
    // variable is passed and not an equal lambda.
    panel->Unbind(wxEVT_MENU_OPEN, onOpen);
}

constexpr int kCount = 12;

// Fixture with one particle, Dust, whose sections hold many buttons of the same sort, to tell
// whether a button reaches the material or curve it stands for. The scene is filled before the
// property frame is made; ShowPage then opens just the sections a test needs, which keeps the page
// short to scroll.
class PropertyMaterialTest : public testutil::PropertyFrameTest {
protected:
    // A particle object with twelve materials, each its own emit colour, and
    // twelve colour curves.
    void BeforePropertyFrame() override {
        particle = testutil::AddParticleWithMaterials("Dust", kCount);
        ASSERT_NE(particle, nullptr);
        // Counts the curves the particle has already, going by the null that GetColorCurve gives
        // past the last one. The loop after it adds what is missing: with one curve present it
        // adds Curve1 to Curve11 and the total is kCount.
        int curves = 0;
        while (particle->GetColorCurve(curves))
            ++curves;
        for (int n = curves; n < kCount; ++n)
            ASSERT_TRUE(particle->AddColorCurve(wxString::Format("Curve%d", n)));
        for (int n = 0; n < kCount; ++n) {
            MaterialParticle_cls* m = particle->GetMaterial(n);
            ASSERT_NE(m, nullptr);
            // The texts are updated before the colour is set and the fields linked after it; the
            // streamline test below prepares its materials in the same order. Red is n / 16, a
            // fraction that binary floating point holds exactly (11 / 16 = 0.6875), so the twelve
            // colours differ without rounding.
            m->UpdateParamTexts();
            m->mEmit.SetFloatVector({static_cast<float>(n) / 16.0f, 0.25f, 1.0f});
            m->LinkParamFields("Dust");
        }
        // Setting up must leave no step behind: the emit button test expects a count of exactly
        // zero after a cancelled dialog.
        gUndoHistory->Clear();
    }
    void TearDown() override {
        // The frame goes first because rows of the page are bound to fields of the scene's
        // objects. Deleting the objects while the page is up would leave the page to deal with
        // their deletion during the teardown.
        ClosePropertyFrame();
        gSceneObjCtrl->mRoot.DeleteChildren();
        PropertyFrameTest::TearDown();
    }
    // Shows the material page for the particle with only the named sections
    // open, through the page icon.
    PropertyMaterial_cls* ShowPage(const std::vector<wxString>& open) {
        // A page of another type, or none, gives null here, and the tests assert on the returned
        // pointer before using it.
        auto* material = dynamic_cast<PropertyMaterial_cls*>(host->GetPage(Property_cls::Slot_Material));
        if (!material) return nullptr;
        // The list holds the names of closed sections. It is emptied, filled with the names of
        // this particle's sections and then relieved of the wanted ones, so nothing carries over
        // from an earlier call in the same test. A section not listed here, such as Material.12
        // after another material is added, counts as open.
        material->mClosedSections.Clear();
        material->mClosedSections.Add("Material.Common");
        material->mClosedSections.Add("Interpolate");
        material->mClosedSections.Add("ColorCurve");
        for (int n = 0; n < kCount; ++n)
            material->mClosedSections.Add(wxString::Format("Material.%d", n));
        for (const wxString& name : open)
            material->mClosedSections.Remove(name);
        // The list of closed sections has to be ready by now, since the page goes by it when it
        // builds the sections for the selected object. The selection comes as a notice carrying
        // the object's link path, and the pumping lets the page lay itself out before a test looks
        // for rows.
        hands.ShowPage(host, Property_cls::Slot_Material);
        host->DispatchNotify("SelectObject", ObjectLinkPath("Dust"));
        testutil::PumpEvents(30);
        return material;
    }
    // Brings the window into the panel's view and clicks it.
    void ClickInView(wxWindow* w) {
        // An ASSERT in a helper leaves only the helper. The test goes on after a null window, with
        // the failure recorded and no click made.
        ASSERT_NE(w, nullptr);
        testutil::UserHands::ScrollTo(host, w);
        hands.Click(w);
    }
    // Null stands both for a page without a section panel and for a panel without a section of
    // that name, so tests can use it to check that a section is absent.
    MultiInputPanel_cls* SectionOf(PropertyMaterial_cls* material, const wxString& name) {
        return material->GetSectionPanel() ? material->GetSectionPanel()->FindSection(name) : nullptr;
    }

    void PickFromMenu(MultiInputPanel_cls* panel, wxWindow* button, int entry) {
        PickFromRowMenu(hands, host, panel, button, entry);
    }
    // Gives the curve's written block with its own name replaced by a fixed word. Two curves with
    // the same keys but different names then compare equal, which the paste test needs when it
    // compares curve 11 with curve 0.
    static wxString BlockOf(ColorCurve_cls* curve) {
        wxString text;
        curve->WriteBlock(text);
        text.Replace(curve->GetName(), "<name>");
        return text;
    }

    testutil::UserHands hands;
    // Borrowed from the scene, which deletes it in TearDown. It is good for the length of the test
    // body and must not be deleted here.
    Particle_cls* particle = nullptr;
};

// ShowPage({}) leaves the listed sections closed, yet each is still expected in the panel: closing
// a section folds it and does not take it off the page.
TEST_F(PropertyMaterialTest, ParticleShowsItsMaterialCurveAndInterpolationSections) {
    PropertyMaterial_cls* material = ShowPage({});
    ASSERT_NE(material, nullptr);
    std::vector<wxString> expected{"Material.Common"};
    for (int n = 0; n < kCount; ++n)
        expected.push_back(wxString::Format("Material.%d", n));
    expected.push_back("ColorCurve");
    expected.push_back("Interpolate");
    for (const wxString& name : expected)
        EXPECT_NE(SectionOf(material, name), nullptr) << name;
    // A material added elsewhere joins the page on the next refresh.
    particle->CommandNewMaterial();
    host->DispatchRefresh("ALL");
    // The first twelve materials are Material.0 to Material.11, so the new one is found under the
    // index kCount, as Material.12.
    EXPECT_NE(SectionOf(material, wxString::Format("Material.%d", kCount)), nullptr);
}

TEST_F(PropertyMaterialTest, SurfacesShowTheirMaterialSections) {
    // The listed sections are the ones looked for, not the complete set; the test
    // EveryKindShowsItsSectionsAndLinkRow compares whole lists in their order.
    const struct {
        const char* kind;
        const char* name;
        std::vector<wxString> sections;
    } cases[] = {
        {"Primitive_cls", "Box", {"Texture", "Option"}},
        {"MeshObj_cls", "Mesh", {"Option"}},
        {"HeightField_cls", "Relief", {"Texture", "Option"}},
    };
    auto* material = dynamic_cast<PropertyMaterial_cls*>(host->GetPage(Property_cls::Slot_Material));
    ASSERT_NE(material, nullptr);
    hands.ShowPage(host, Property_cls::Slot_Material);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Create makes the object with the root as its parent but hands it over in a unique_ptr.
        // It joins the scene with AppendChild, which takes the ownership, and only then can it be
        // selected by its path. Earlier kinds stay in the scene while later ones are shown.
        ParentObj_cls* root = &gSceneObjCtrl->mRoot;
        std::unique_ptr<SceneObj_cls> made = SceneObjFactory::Create(c.kind, root, "ANY", c.name);
        ASSERT_NE(made, nullptr);
        root->AppendChild(std::move(made));
        host->DispatchNotify("SelectObject", ObjectLinkPath(c.name));
        testutil::PumpEvents(20);
        for (const wxString& name : c.sections)
            EXPECT_NE(SectionOf(material, name), nullptr) << name;
        // Material.Common is a section of particles. The fixture's particle is in the same scene,
        // so this also shows that the page follows the selected object and not another one.
        EXPECT_EQ(SectionOf(material, "Material.Common"), nullptr);
    }
}

TEST_F(PropertyMaterialTest, EverySendToEditorSendsItsOwnCurve) {
    PropertyMaterial_cls* material = ShowPage({"ColorCurve"});
    ASSERT_NE(material, nullptr);
    MultiInputPanel_cls* curves = SectionOf(material, "ColorCurve");
    ASSERT_NE(curves, nullptr);
    // The row of the button follows from four rows to a curve: curve 0 has it on row 1, curve 9 on
    // row 4 * 9 + 1 = 37 and curve 11 on row 45. The indexes take in both sides of the step from
    // one digit to two.
    for (int n : {0, 1, 9, 10, 11}) {
        SCOPED_TRACE(n);
        // Notices of the previous curve are dropped, or they would break the check further down
        // that no other curve was selected.
        forwarder.notices.clear();
        // Per curve: line, "Send to Editor", "+", "Delete".
        ClickInView(curves->GetRow(4 * n + 1).mainControl);
        const wxString want =
            "SelectColorCurve SceneObjCtrl::Obj::Dust::" + particle->GetColorCurve(n)->GetName();
        EXPECT_TRUE(testutil::PumpUntil(
            [&] {
                // The click may send other notices as well, so the wanted text is searched for
                // among them and its position does not matter.
                for (const wxString& s : forwarder.notices)
                    if (s == want) return true;
                return false;
            },
            3000))
            << want;
        // Finding the right notice is not enough: a button that selected a second curve too would
        // pass the wait above, so a SelectColorCurve notice with any other path fails here.
        for (const wxString& s : forwarder.notices)
            EXPECT_FALSE(s.StartsWith("SelectColorCurve") && s != want) << s;
    }
}

TEST_F(PropertyMaterialTest, EveryEmitButtonOpensTheColourOfItsOwnMaterial) {
    for (int n : {0, 3, 10, 11}) {
        SCOPED_TRACE(n);
        const wxString name = wxString::Format("Material.%d", n);
        // The page is shown afresh with one material section open, so the others take up little
        // room and the button can be scrolled into view.
        PropertyMaterial_cls* material = ShowPage({name});
        ASSERT_NE(material, nullptr);
        MultiInputPanel_cls* section = SectionOf(material, name);
        ASSERT_NE(section, nullptr);
        // The row that edits mEmit is found by the item it is bound to, and the colour button is
        // on the row right after it. That is why emit + 1 is used below; the step relies on the
        // panel keeping its rows next to each other in memory.
        MultiInputRow* emit = testutil::RowOf(section, particle->GetMaterial(n)->mEmit);
        ASSERT_NE(emit, nullptr);
        wxColour shown;
        // The dialog is modal, so the click that opens it does not return until it is closed. The
        // hands have to be in place beforehand: they note the colour the dialog starts with and
        // then cancel it with Escape.
        testutil::ModalHands dialogHands([&](wxDialog*) {
            shown = gColourDialogEX->mColour;
            testutil::FocusedSimulator sim;
            sim.Char(WXK_ESCAPE);
        });
        ClickInView((emit + 1)->mainControl);
        // ASSERT here and not EXPECT, since the colour noted by the hands means nothing unless the
        // dialog was opened and closed.
        ASSERT_TRUE(testutil::PumpUntil([&] { return dialogHands.closed > 0; }, 5000));
        EXPECT_EQ(shown, particle->GetMaterial(n)->mEmit.GetColour());
        EXPECT_EQ(gUndoHistory->GetCount(), 0) << "Cancel changes nothing";
    }
}

TEST_F(PropertyMaterialTest, EveryColourButtonChangesItsOwnMaterial) {
    // Billboards show their lighting colours.
    for (int k = 0; k < kCount; ++k)
        particle->GetMaterial(k)->mBaseType.SetInt(ParticleBase_Billboard);
    // Each row names the parameter group to evaluate and, through a pointer to member, the item
    // whose row carries the button. One loop can thus treat the three colours alike on any
    // material.
    const struct {
        const char* family;
        const char* group;
        ConfItem MaterialParticle_cls::*item;
    } families[] = {
        {"Diffuse", "Diffuse", &MaterialParticle_cls::mDiffuse},
        {"Ambient", "Ambient", &MaterialParticle_cls::mAmbient},
        {"Specular", "Specular", &MaterialParticle_cls::mSpecular},
    };
    for (int n : {0, 11}) {
        for (const auto& f : families) {
            SCOPED_TRACE(testing::Message() << f.family << " of material " << n);
            const wxString name = wxString::Format("Material.%d", n);
            PropertyMaterial_cls* material = ShowPage({name});
            ASSERT_NE(material, nullptr);
            MultiInputPanel_cls* section = SectionOf(material, name);
            MultiInputRow* row = testutil::RowOf(section, particle->GetMaterial(n)->*f.item);
            ASSERT_NE(row, nullptr);
            // The values of all twelve materials are taken before the click. A button that changed
            // a neighbour, or the first material instead of the last, then shows up as a
            // difference at that index.
            std::vector<std::vector<double>> before;
            for (int k = 0; k < kCount; ++k)
                before.push_back(GroupNow(particle->GetMaterial(k), f.group));
            const wxColour start = (particle->GetMaterial(n)->*f.item).GetColour();
            // Stands ready before the click, as the dialog is modal, and answers with pure green.
            // It also keeps the colour the dialog first showed, which is compared with the item's
            // colour taken just above.
            ColourHands dialog("#00FF00");
            ClickInView((row + 1)->mainControl);
            ASSERT_TRUE(testutil::PumpUntil([&] { return dialog.closed > 0; }, 5000));
            EXPECT_TRUE(dialog.shown == start) << "the dialog opens on the material's colour";
            const std::vector<double> green{0, 1, 0};
            for (int k = 0; k < kCount; ++k) {
                // Material n alone is expected to be green. With n = 11, the materials 0 to 10
                // must still have the values read before the click.
                const std::vector<double> want = k == n ? green : before[static_cast<size_t>(k)];
                EXPECT_EQ(GroupNow(particle->GetMaterial(k), f.group), want) << "material " << k;
            }
            // Puts the colour back, so the next family or material starts from the state the setup
            // made.
            gUndoHistory->Undo();
        }
    }
}

TEST_F(PropertyMaterialTest, PasteColorCurveTakesOnlyAWholeCurve) {
    PropertyMaterial_cls* material = ShowPage({"ColorCurve"});
    ASSERT_NE(material, nullptr);
    MultiInputPanel_cls* curves = SectionOf(material, "ColorCurve");
    ASSERT_NE(curves, nullptr);
    // The last curve is the target and the first one the source, so a paste that went to the wrong
    // curve would leave the target as it was and fail the comparison.
    ColorCurve_cls* target = particle->GetColorCurve(11);
    // A curve unlike the target, on the clipboard through the first curve's menu.
    ASSERT_TRUE(particle->GetColorCurve(0)->ApplyText(
        "ReadColorCurve::Curve::Begin\nReadColorCurve::Curve::End\n", particle->GetCommandPath()));
    // Row 1 is the first curve's button, and entry 0 of its menu copies. The text checked next has
    // to be a real copy, because it serves below as the case that must be accepted.
    PickFromMenu(curves, curves->GetRow(1).mainControl, 0);
    const wxString copied = ReadClipboardText();
    ASSERT_TRUE(copied.StartsWith("ReadColorCurve")) << copied;

    const struct {
        const char* name;
        wxString clipboard;
        bool taken;
    } cases[] = {
        {"a sentence", "Buy milk and bread.", false},
        {"a colour", "COLOR=1 0 0\n", false},
        {"a whole curve", copied, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew for each case, as both branches end in the same demand: after a refused
        // paste, or after an accepted one that was undone, the target's block is this text again.
        const wxString before = BlockOf(target);
        const int steps = gUndoHistory->GetCount();
        ASSERT_TRUE(WriteClipboardText(c.clipboard));
        // Curve 11 has its button on row 4 * 11 + 1 = 45, and entry 1 of the menu pastes.
        PickFromMenu(curves, curves->GetRow(4 * 11 + 1).mainControl, 1);
        if (c.taken) {
            // BlockOf hides the names, so this compares the keys and settings alone: the paste
            // brings over the content while the two curves may be called differently.
            EXPECT_EQ(BlockOf(target), BlockOf(particle->GetColorCurve(0)));
            EXPECT_EQ(gUndoHistory->GetCount(), steps + 1);
            gUndoHistory->Undo();
        } else {
            EXPECT_EQ(gUndoHistory->GetCount(), steps) << "nothing recorded";
        }
        EXPECT_EQ(BlockOf(target), before);
    }
}

// Fixture that starts without objects of its own; a test adds what it needs with Add and opens the
// page with Show. ClickRow, PickObject and ExpectOneStep carry the usual course of a test: press
// something, see that one undo and one redo cover it, and finally read the scene back from its
// project text.
class MaterialPageTest : public testutil::PropertyFrameTest {
protected:
    void TearDown() override {
        // A test that ends with ExpectRoundTrip has closed the frame already, so this can be the
        // second call. The scene is emptied after it for the same reason as in the fixture above.
        ClosePropertyFrame();
        gSceneObjCtrl->mRoot.DeleteChildren();
        PropertyFrameTest::TearDown();
    }
    // Returns a pointer that the scene owns, or null if the factory knows no such kind. The
    // unique_ptr is moved into the root, so the caller must not delete the object.
    static SceneObj_cls* Add(const char* kind, const char* name) {
        ParentObj_cls* root = &gSceneObjCtrl->mRoot;
        std::unique_ptr<SceneObj_cls> made = SceneObjFactory::Create(kind, root, "ANY", name);
        return made ? root->AppendChild(std::move(made)) : nullptr;
    }
    // The material page showing the object, every section open.
    PropertyMaterial_cls* Show(const wxString& name) {
        auto* material = dynamic_cast<PropertyMaterial_cls*>(host->GetPage(Property_cls::Slot_Material));
        if (!material) return nullptr;
        material->mClosedSections.Clear();
        hands.ShowPage(host, Property_cls::Slot_Material);
        host->DispatchNotify("SelectObject", ObjectLinkPath(name));
        testutil::PumpEvents(30);
        return material;
    }
    // Lists the names in the order the panel holds them, so a comparison also checks the order on
    // the page. Without a section panel the list is empty, which is what the camera's case
    // expects.
    static std::vector<wxString> SectionNames(PropertyMaterial_cls* material) {
        std::vector<wxString> names;
        if (material->GetSectionPanel())
            for (MultiInputPanel_cls* s : material->GetSectionPanel()->sections)
                names.push_back(s->GetName());
        return names;
    }
    static MultiInputPanel_cls* SectionOf(PropertyMaterial_cls* material, const wxString& name) {
        return material->GetSectionPanel() ? material->GetSectionPanel()->FindSection(name) : nullptr;
    }
    // Judges a row by its label if it has one and by its main control otherwise. A null panel, a
    // row number of -1 or one past the end gives false, so false means hidden or absent alike.
    static bool Shown(MultiInputPanel_cls* panel, int row) {
        if (!panel || row < 0 || static_cast<size_t>(row) >= panel->GetRowCount()) return false;
        const MultiInputRow& r = panel->GetRow(row);
        if (r.labelControl) return r.labelControl->IsShown();
        return r.mainControl && r.mainControl->IsShown();
    }
    // The row's first widget, scrolled into view and clicked.
    void ClickRow(MultiInputPanel_cls* panel, int row) {
        ASSERT_NE(panel, nullptr);
        // ButtonRow answers -1 when it finds no button. Its result is passed straight to this
        // helper, and the click stops here with a failure recorded instead of indexing with -1.
        ASSERT_GE(row, 0);
        wxWindow* w = panel->GetRow(row).mainControl;
        ASSERT_NE(w, nullptr);
        testutil::UserHands::ScrollTo(host, w);
        hands.Click(w);
        testutil::PumpEvents(30);
    }
    // The row of the section whose button sends the id, or -1.
    static int ButtonRow(MultiInputPanel_cls* panel, int id, int nth = 0) {
        // The count nth is lowered only at rows that match the id and are shown, because the
        // conditions before it cut the test short. With nth = 1 the first match is passed over and
        // the second is returned; hidden buttons do not count.
        for (size_t i = 0; panel && i < panel->GetRowCount(); ++i) {
            const MultiInputRow& r = panel->GetRow(static_cast<int>(i));
            if (r.mainControl && r.mainControl->GetId() == id && r.mainControl->IsShown() && nth-- == 0)
                return static_cast<int>(i);
        }
        return -1;
    }
    // Clicks a drop-down and picks the entry of that label from the object
    // picker with the keyboard once its menu is open.
    void PickObject(PropertyMaterial_cls* material, MultiInputPanel_cls* panel, int row,
                    const wxString& label) {
        // Works like PickFromRowMenu, but the position of the entry is not known beforehand: it is
        // looked up by label in the picker once the menu opens. The event is listened for on the
        // page, since the picker belongs to the page and not to the row's panel.
        bool opened = false;
        int index = -1;
        auto onOpen = [&](wxMenuEvent& event) {
            event.Skip();
            if (opened) return;
            opened = true;
            // The label list is filled for the menu being opened, so it can be read at this point
            // and not earlier. It stays readable after the pick, which lets tests check which
            // objects were offered.
            index = material->mPicker.labels.Index(label);
            // The index is captured by reference and the call runs while this function pumps
            // events, so the variable still exists. An index of 2 gives three presses of Down and
            // Return; an index of -1 gives no Down at all and Escape, so a missing label closes
            // the menu without picking something else.
            wxTheApp->CallAfter([this, &index] {
                for (int i = 0; i <= index; ++i)
                    hands.Press(WXK_DOWN);
                hands.Press(index >= 0 ? WXK_RETURN : WXK_ESCAPE);
            });
        };
        material->Bind(wxEVT_MENU_OPEN, onOpen);
        ClickRow(panel, row);
        EXPECT_TRUE(testutil::PumpUntil([&] { return opened; }, 3000)) << "no menu opened";
        testutil::PumpEvents(100);
        material->Unbind(wxEVT_MENU_OPEN, onOpen);
        EXPECT_GE(index, 0) << label << " is not offered";
    }
    // One undo takes the change back and one redo makes it again; `cursor`
    // is the history's cursor before the change.
    void ExpectOneStep(int cursor, const std::function<bool()>& changed) {
        // Asks only that the cursor moved on, as one user action may move it by more than one.
        // What makes it one step is the check after Undo: if the cursor went from 4 to 6, a single
        // Undo has to bring it back to 4.
        EXPECT_GT(gUndoHistory->GetCursor(), cursor) << "nothing recorded";
        // The condition is evaluated after the change, after the undo and after the redo, so it
        // should look its objects up by name or through an owner that survives; a created material
        // or curve is a different object after the redo. The change is in force when this helper
        // returns, and a test that wants the old state has to undo once more.
        EXPECT_TRUE(changed());
        gUndoHistory->Undo();
        testutil::PumpEvents(20);
        EXPECT_EQ(gUndoHistory->GetCursor(), cursor) << "one undo step";
        EXPECT_FALSE(changed()) << "undo";
        gUndoHistory->Redo();
        testutil::PumpEvents(20);
        EXPECT_TRUE(changed()) << "redo";
    }
    // The scene written as project text and read back holds the change.
    void ExpectRoundTrip(const std::function<bool()>& changed) {
        // The page is closed before the scene is cleared, since its rows are bound to the objects
        // that are about to go. It stays closed, so this helper comes last in a test.
        ClosePropertyFrame();
        const wxString text = BuildProjectText();
        gSceneObjCtrl->Clear();
        ProjectReader_cls::ParseText(text);
        // Writing the scene that was read must give the same text again, so a value lost or
        // altered on the way shows up even if the condition below does not look at it. Object
        // pointers taken before this point are no longer valid, and the condition has to find its
        // objects by name.
        EXPECT_EQ(BuildProjectText(), text);
        EXPECT_TRUE(changed()) << "after reading the project text";
    }

    testutil::UserHands hands;
};

TEST_F(MaterialPageTest, EveryKindShowsItsSectionsAndLinkRow) {
    const struct {
        const char* kind;
        std::vector<wxString> sections;
        bool link;
    } cases[] = {
        {"Primitive_cls", {"Coloring", "Texture", "Shader", "Option"}, true},
        {"MeshObj_cls", {"Coloring", "Shader", "Option"}, true},
        {"TextObj_cls", {"Coloring", "Shader", "Option"}, false},
        {"CustomGrid_cls", {"Material", "Option"}, false},
        {"LightSource_cls", {"Coloring"}, false},
        {"VolumeBox_cls", {"Coloring", "Texture", "VolumeShader", "ColorCurve", "Option"}, true},
        {"Particle_cls", {"Material.Common", "Material.0", "ColorCurve", "Interpolate"}, true},
        {"Streamline_cls",
         {"LineProperty", "Material.0", "StreamlineShader", "Texture", "ColorCurve", "Option"},
         false},
        {"Isosurface_cls", {"Coloring", "Shader", "Option"}, true},
        {"HeightField_cls", {"Coloring", "Texture", "ColorCurve", "Shader", "Option"}, true},
        {"Camera_cls", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // The object is named after its kind up to the underscore, so Primitive_cls becomes
        // Primitive. The names are distinct, and the objects of earlier cases can stay in the
        // scene.
        const wxString name = wxString(c.kind).BeforeFirst('_');
        ASSERT_NE(Add(c.kind, name.utf8_str()), nullptr);
        PropertyMaterial_cls* material = Show(name);
        ASSERT_NE(material, nullptr);
        // Compares the complete list with its order, so a section too many fails as well as a
        // missing one.
        EXPECT_EQ(SectionNames(material), c.sections);
        MultiInputPanel_cls* link = material->GetLinkPanel();
        ASSERT_NE(link, nullptr);
        // Label, drop-down, input, "Clear": the input and "Clear" show with a link.
        EXPECT_EQ(Shown(link, 2), c.link);
        EXPECT_EQ(Shown(link, 3), c.link);
        EXPECT_TRUE(Shown(link, 0)) << "the label stays";
        if (MultiInputPanel_cls* coloring = SectionOf(material, "Coloring")) {
            // Only a light has a strength, and no alpha or shine.
            const bool light = wxString(c.kind) == "LightSource_cls";
            EXPECT_EQ(Shown(coloring, material->GetRows().strength), light);
            EXPECT_EQ(Shown(coloring, material->GetRows().alphaShine), !light);
        }
    }
}

// The volume box's colour-curve rows repeat the curve over its range; a click
// on "Repeat" is one step, saved with the project.
TEST_F(MaterialPageTest, VolumeBoxColourCurveHasItsRepeatRow) {
    auto* smoke = dynamic_cast<VolumeBox_cls*>(Add("VolumeBox_cls", "Smoke"));
    ASSERT_NE(smoke, nullptr);
    PropertyMaterial_cls* material = Show("Smoke");
    ASSERT_NE(material, nullptr);
    MultiInputPanel_cls* curves = SectionOf(material, "ColorCurve");
    ASSERT_NE(curves, nullptr);
    // The row is found by the address of the item it edits. That does not depend on how many rows
    // the curves of the box take up before it.
    int row = -1;
    for (size_t i = 0; i < curves->GetRowCount(); ++i)
        if (curves->GetRow(static_cast<int>(i)).item == &smoke->mRepeatCC) row = static_cast<int>(i);
    ASSERT_GE(row, 0) << "no row edits RepeatCC=";
    EXPECT_TRUE(Shown(curves, row));
    const int cursor = gUndoHistory->GetCursor();
    ClickRow(curves, row);
    // The condition also has to be false after the undo, so this shows at the same time that the
    // setting was not 1 before the click.
    ExpectOneStep(cursor, [&] { return smoke->mRepeatCC.GetInt() == 1; });
    ExpectRoundTrip([&] {
        // The box is looked up again by name, because the object behind smoke was deleted when the
        // scene was cleared for reading.
        auto* read = dynamic_cast<VolumeBox_cls*>(gSceneObjCtrl->mRoot.FindByName("Smoke"));
        return read && read->mRepeatCC.GetInt() == 1;
    });
}

// Picks a choice text and commits it, as the user does.
void Pick(MultiInputPanel_cls* panel, const ConfItem& item, const wxString& text) {
    MultiInputRow* row = testutil::RowOf(panel, item);
    ASSERT_NE(row, nullptr);
    auto* combo = dynamic_cast<AtoiComboCtrl_cls*>(row->mainControl);
    ASSERT_NE(combo, nullptr);
    combo->SetValue(text);
    // Setting the text of a combo box does not send its selection event in wxWidgets, so the event
    // is made by hand with the combo as its source and handed to the panel's handlers.
    wxCommandEvent pick(wxEVT_COMBOBOX, combo->GetId());
    pick.SetEventObject(combo);
    panel->GetEventHandler()->ProcessEvent(pick);
}

TEST_F(MaterialPageTest, ShaderTypeAndTexturePathShowTheirRows) {
    SceneObj_cls* crate = Add("Primitive_cls", "Crate");
    ASSERT_NE(crate, nullptr);
    Material_cls* m = SurfaceMaterialOf(*crate);
    ASSERT_NE(m, nullptr);
    PropertyMaterial_cls* material = Show("Crate");
    ASSERT_NE(material, nullptr);
    MultiInputPanel_cls* shader = SectionOf(material, "Shader");
    ASSERT_NE(shader, nullptr);
    const auto& rows = material->GetRows();
    // Columns after the name: the number the setting must hold, then whether the flat, toon and
    // volume rows are shown. The cases run in this order on one material, so Cross Section after
    // Toon also checks that the flat and toon rows go away again.
    const struct {
        const char* type;
        long long value;
        bool flat, toon, volume;
    } cases[] = {
        {"Toon", 3, true, true, false},        {"Cross Section", 6, false, false, true},
        {"Classic", 0, false, false, false},   {"Phong", 2, true, false, false},
        {"Normal Map", 4, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        Pick(shader, m->mShaderType, c.type);
        testutil::PumpEvents(20);
        EXPECT_EQ(m->mShaderType.GetInt(), c.value);
        EXPECT_EQ(Shown(shader, rows.flat), c.flat);
        EXPECT_EQ(Shown(shader, rows.toon), c.toon);
        EXPECT_EQ(Shown(shader, rows.volume), c.volume);
        // The row for ignoring alpha has no column of its own: it is shown together with the
        // volume row, for the cross section and for none of the other four types.
        EXPECT_EQ(Shown(shader, rows.ignoreAlpha), c.volume);
    }

    // The texture's offset, mapping and filter rows and its "Clear" follow the path.
    MultiInputPanel_cls* texture = SectionOf(material, "Texture");
    ASSERT_NE(texture, nullptr);
    MaterialTexture_cls& tex = m->mTexture;
    // The image does not have to exist, because the rows follow the text of the path. Typing None
    // afterwards checks the way back, with the same rows hidden again.
    for (const char* path : {"/nowhere/wood.png", "None"}) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(testutil::TypeIntoRow(texture, testutil::RowOf(texture, tex.mTexturePath), {path}));
        testutil::PumpEvents(30);
        const bool set = wxString(path) != "None";
        EXPECT_EQ(Shown(texture, tex.mOffsetLine), set);
        EXPECT_EQ(Shown(texture, tex.mMappingRow), set);
        EXPECT_EQ(Shown(texture, tex.mInterpolateLine), set);
        // The Clear button is on the third row after the path row. Unlike the rows above it is
        // judged by being enabled, not by being shown.
        EXPECT_EQ(texture->GetRow(tex.mPathLine + 3).mainControl->IsEnabled(), set);
    }
}

TEST_F(MaterialPageTest, ColourChosenInTheDialogIsOneStepAndIsSaved) {
    const struct {
        const char* kind;
        const char* name;
        int button; // 0 ambient, 1 diffuse, 2 specular
        const char* group;
    } cases[] = {
        {"Primitive_cls", "Crate", 1, "Diffuse"},
        {"LightSource_cls", "Lamp", 0, "Ambient"},
        {"MeshObj_cls", "Teapot", 2, "Specular"},
    };
    // The three objects are made before the first click, as the round trip at the end checks their
    // colours together in one scene.
    for (const auto& c : cases)
        ASSERT_NE(Add(c.kind, c.name), nullptr);
    // Looks the object up by name at each call, since the last check runs after the scene was read
    // back and the first objects are gone. A missing object leads to an empty vector through
    // GroupNow.
    auto groupOf = [](const char* name, const char* group) {
        SceneObj_cls* object = gSceneObjCtrl->mRoot.FindByName(name);
        return GroupNow(object ? object->GetMaterial() : nullptr, group);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        PropertyMaterial_cls* material = Show(c.name);
        ASSERT_NE(material, nullptr);
        const std::vector<double> before = groupOf(c.name, c.group);
        // The three components are indexed further down to build the expected colour, so a shorter
        // vector must stop the case here.
        ASSERT_EQ(before.size(), 3u);
        const int steps = gUndoHistory->GetCursor();
        ColourHands dialog("#FF00FF");
        ClickRow(SectionOf(material, "Coloring"), material->GetRows().colourButton[c.button]);
        ASSERT_TRUE(testutil::PumpUntil([&] { return dialog.closed > 0; }, 5000));
        // The expected colour is formed by cutting off the fraction, not by rounding: a component
        // of 0.5 gives 127.5 and so 127.
        EXPECT_EQ(dialog.shown, wxColour(static_cast<unsigned char>(before[0] * 255),
                                         static_cast<unsigned char>(before[1] * 255),
                                         static_cast<unsigned char>(before[2] * 255)))
            << "the dialog opens on the material's colour";
        const std::vector<double> magenta{1, 0, 1};
        // Full and zero channels turn into exactly 1 and 0, so the doubles can be compared for
        // equality. The helper leaves the colour redone, which is the state the round trip expects
        // for each of the three objects.
        ExpectOneStep(steps, [&] { return groupOf(c.name, c.group) == magenta; });
    }
    ExpectRoundTrip([&] {
        for (const auto& c : cases)
            if (groupOf(c.name, c.group) != std::vector<double>{1, 0, 1}) return false;
        return true;
    });
}

TEST_F(MaterialPageTest, TextureChosenAndClearedAreOneStepEachAndSaved) {
    testutil::TempDir dir;
    const std::string wood = dir.Path("wood.png");
    // A real four by four image is written, so that the chosen path leads to a file that can be
    // loaded. The largest channel value from the coordinates is 3 * 60 = 180, which fits into an
    // unsigned char.
    ASSERT_TRUE(pngfixture::WriteRGBA8(wood, 4, 4, [](int x, int y) {
        return std::array<unsigned char, 4>{static_cast<unsigned char>(x * 60),
                                            static_cast<unsigned char>(y * 60), 90, 255};
    }));
    SceneObj_cls* crate = Add("Primitive_cls", "Crate");
    ASSERT_NE(crate, nullptr);
    ConfItem& path = SurfaceMaterialOf(*crate)->mTexture.mTexturePath;
    PropertyMaterial_cls* material = Show("Crate");
    ASSERT_NE(material, nullptr);
    MultiInputPanel_cls* texture = SectionOf(material, "Texture");

    // Cancel in the chooser changes nothing.
    {
        // Without a chosen file the answer to the dialog is Cancel. The block ends the life of
        // these answers before the next block sets up its own, with a file this time.
        testutil::DialogAnswers answers;
        const int cursor = gUndoHistory->GetCursor();
        ClickRow(texture, ButtonRow(texture, CommandId::kMaterialTextureFile));
        ASSERT_EQ(answers.titles.size(), 1u);
        EXPECT_EQ(answers.titles[0], "Select Texture");
        EXPECT_EQ(path.GetValue(), "None");
        EXPECT_EQ(gUndoHistory->GetCursor(), cursor);
    }
    int cursor = gUndoHistory->GetCursor();
    {
        testutil::DialogAnswers answers;
        answers.chosen = wood;
        ClickRow(texture, ButtonRow(texture, CommandId::kMaterialTextureFile));
        ASSERT_TRUE(testutil::PumpUntil([&] { return path.GetValue() == wxString(wood); }, 3000));
    }
    // The wait above has seen the path change, so the helper can check at once that undoing brings
    // the old path back and redoing the new one.
    ExpectOneStep(cursor, [&] { return path.GetValue() == wxString(wood); });

    cursor = gUndoHistory->GetCursor();
    ClickRow(texture, ButtonRow(texture, CommandId::kMaterialTextureClear));
    ExpectOneStep(cursor, [&] { return path.GetValue() == "None"; });
    // The helper left the path cleared by its redo. One more undo brings the image path back, so
    // the round trip has something other than None to keep.
    gUndoHistory->Undo();
    testutil::PumpEvents(20);
    ExpectRoundTrip([&] {
        SceneObj_cls* read = gSceneObjCtrl->mRoot.FindByName("Crate");
        return read && SurfaceMaterialOf(*read)->mTexture.mTexturePath.GetValue() == wxString(wood);
    });
}

TEST_F(MaterialPageTest, ParticleTextureSlotsAreAddedChosenAndDeleted) {
    testutil::TempDir dir;
    const std::string spark = dir.Path("spark.png");
    ASSERT_TRUE(pngfixture::WriteRGBA8(spark, 2, 2, [](int, int) {
        return std::array<unsigned char, 4>{255, 200, 0, 128};
    }));
    auto* dust = dynamic_cast<Particle_cls*>(Add("Particle_cls", "Dust"));
    ASSERT_NE(dust, nullptr);
    // The numbers below count from one slot: adding makes two, and the button of the added slot
    // has the id kSelectTexture + 1.
    ASSERT_EQ(dust->mTextureNum.GetInt(), 1);
    PropertyMaterial_cls* material = Show("Dust");
    ASSERT_NE(material, nullptr);
    // Looked up at each use and not kept, since the page may build the section again when the
    // number of slots changes and an old panel pointer would then be stale.
    auto common = [&] { return SectionOf(material, "Material.Common"); };

    int cursor = gUndoHistory->GetCursor();
    ClickRow(common(), ButtonRow(common(), CommandId::kAddTexture));
    // A slot's button has the id kSelectTexture plus the slot's index, so the second slot is
    // recognised by + 1. Its appearance shows that the page has followed the change to the object.
    ASSERT_TRUE(
        testutil::PumpUntil([&] { return ButtonRow(common(), CommandId::kSelectTexture + 1) >= 0; }, 3000))
        << "the page shows the new slot";
    EXPECT_EQ(dust->mTextureNum.GetInt(), 2);
    ExpectOneStep(cursor, [&] { return dust->mTextureNum.GetInt() == 2; });
    // The helper has just undone and redone the new slot, which takes its row off the page and
    // puts it back. The next click needs the row, so its return is awaited.
    ASSERT_TRUE(
        testutil::PumpUntil([&] { return ButtonRow(common(), CommandId::kSelectTexture + 1) >= 0; }, 3000));

    cursor = gUndoHistory->GetCursor();
    {
        testutil::DialogAnswers answers;
        answers.chosen = spark;
        ClickRow(common(), ButtonRow(common(), CommandId::kSelectTexture + 1));
        ASSERT_TRUE(
            testutil::PumpUntil([&] { return dust->mTexturePath[1].GetValue() == wxString(spark); }, 3000));
    }
    EXPECT_EQ(dust->mTexturePath[0].GetValue(), "None") << "the other slot is kept";
    ExpectOneStep(cursor, [&] { return dust->mTexturePath[1].GetValue() == wxString(spark); });

    // "Delete" is enabled on the last slot only.
    MultiInputPanel_cls* rows = common();
    ASSERT_NE(rows, nullptr);
    // Both Delete buttons have the same id and are told apart by their order, nth being 0 and 1.
    // The loop keeps the last one that is enabled.
    int enabledDelete = -1;
    for (int nth = 0; nth < 2; ++nth) {
        const int row = ButtonRow(rows, CommandId::kDeleteTexture, nth);
        if (row >= 0 && rows->GetRow(row).mainControl->IsEnabled()) enabledDelete = row;
    }
    ASSERT_GE(enabledDelete, 0);
    cursor = gUndoHistory->GetCursor();
    ClickRow(rows, enabledDelete);
    // Waits until the button of the second slot is gone from the page before the step is examined.
    ASSERT_TRUE(
        testutil::PumpUntil([&] { return ButtonRow(common(), CommandId::kSelectTexture + 1) < 0; }, 3000));
    ExpectOneStep(cursor, [&] { return dust->mTextureNum.GetInt() == 1; });
    // The redo inside the helper deleted the slot again. Undoing it restores two slots, and the
    // round trip then also checks that the second one still has its image path.
    gUndoHistory->Undo();
    testutil::PumpEvents(20);
    ExpectRoundTrip([&] {
        auto* read = dynamic_cast<Particle_cls*>(gSceneObjCtrl->mRoot.FindByName("Dust"));
        return read && read->mTextureNum.GetInt() == 2 && read->mTexturePath[1].GetValue() == wxString(spark);
    });
}

TEST_F(MaterialPageTest, LinkSetThroughThePickerAndClearedAreOneStepEachAndSaved) {
    for (const char* name : {"Crate", "Barrel", "Ghost"})
        ASSERT_NE(Add("Primitive_cls", name), nullptr);
    ASSERT_NE(Add("VolumeBox_cls", "Smoke"), nullptr);
    ASSERT_NE(Add("Isosurface_cls", "Shell"), nullptr);
    // Gives null for a name that is not in the scene, and the conditions below use the result
    // directly, so they name only objects that were added. The lookup by name also serves after
    // the scene has been read back.
    auto materialOf = [](const char* name) {
        SceneObj_cls* object = gSceneObjCtrl->mRoot.FindByName(name);
        return object ? SurfaceMaterialOf(*object) : nullptr;
    };
    PropertyMaterial_cls* material = Show("Crate");
    ASSERT_NE(material, nullptr);
    MultiInputPanel_cls* link = material->GetLinkPanel();

    // The link row: another solid, not the object itself.
    int cursor = gUndoHistory->GetCursor();
    // On the link row, 1 is the drop-down and 3 is the Clear button, as counted from the label at
    // 0.
    PickObject(material, link, 1, "Barrel");
    EXPECT_EQ(material->mPicker.labels.Index("Crate"), wxNOT_FOUND) << "the object itself is left out";
    EXPECT_NE(material->mPicker.labels.Index("Smoke"), wxNOT_FOUND) << "volume boxes are solids";
    ExpectOneStep(cursor, [&] { return materialOf("Crate")->mLink.GetValue() == "Barrel"; });
    testutil::PumpEvents(30);
    cursor = gUndoHistory->GetCursor();
    // The link is set at this point because the helper ended with the redo. Clear therefore has
    // something to remove and its effect can be undone.
    ClickRow(link, 3);
    ExpectOneStep(cursor, [&] { return materialOf("Crate")->mLink.GetValue() == "None"; });
    // Isosurfaces are solids too.
    cursor = gUndoHistory->GetCursor();
    PickObject(material, link, 1, "Shell");
    ExpectOneStep(cursor, [&] { return materialOf("Crate")->mLink.GetValue() == "Shell"; });
    testutil::PumpEvents(30);
    cursor = gUndoHistory->GetCursor();
    ClickRow(link, 3);
    ExpectOneStep(cursor, [&] { return materialOf("Crate")->mLink.GetValue() == "None"; });

    // The cross-section line's volume.
    Pick(SectionOf(material, "Shader"), materialOf("Crate")->mShaderType, "Cross Section");
    testutil::PumpEvents(30);
    MultiInputPanel_cls* shader = SectionOf(material, "Shader");
    ASSERT_TRUE(Shown(shader, material->GetRows().volume));
    cursor = gUndoHistory->GetCursor();
    // The volume row has the layout of the link row: the drop-down is one row after the label and
    // Clear is three rows after it.
    PickObject(material, shader, material->GetRows().volume + 1, "Smoke");
    ExpectOneStep(cursor, [&] { return materialOf("Crate")->mLinkedVolume.GetValue() == "Smoke"; });
    testutil::PumpEvents(30);
    // The section is looked up again after the pick has been undone and redone, in case the page
    // replaced the panel in the meantime.
    shader = SectionOf(material, "Shader");
    cursor = gUndoHistory->GetCursor();
    ClickRow(shader, material->GetRows().volume + 3);
    ExpectOneStep(cursor, [&] { return materialOf("Crate")->mLinkedVolume.GetValue() == "None"; });

    // A volume box lists only the other volume boxes.
    ASSERT_NE(Add("VolumeBox_cls", "Fog"), nullptr);
    material = Show("Smoke");
    cursor = gUndoHistory->GetCursor();
    PickObject(material, material->GetLinkPanel(), 1, "Fog");
    // The list still holds what was offered for the pick of Fog. Barrel, a primitive, was not
    // among it, although Crate could be linked to volume boxes as well as to primitives.
    EXPECT_EQ(material->mPicker.labels.Index("Barrel"), wxNOT_FOUND);
    ExpectOneStep(cursor, [&] { return materialOf("Smoke")->mLink.GetValue() == "Fog"; });

    // The links set and cleared above must come back as they were left. The shader type 6 is the
    // Cross Section picked earlier, which was not undone.
    ExpectRoundTrip([&] {
        return materialOf("Smoke")->mLink.GetValue() == "Fog" &&
               materialOf("Crate")->mLink.GetValue() == "None" &&
               materialOf("Crate")->mLinkedVolume.GetValue() == "None" &&
               materialOf("Crate")->mShaderType.GetInt() == 6;
    });
}

TEST_F(MaterialPageTest, MaterialsAreCreatedAndDeletedAsOneStepEachAndSaved) {
    const struct {
        const char* kind;
        const char* name;
    } cases[] = {{"Particle_cls", "Dust"}, {"Streamline_cls", "Flow"}};
    // Asks the object by its type, as particles and streamlines each count their own materials. A
    // missing object or another kind gives -1, which no expected count equals.
    auto count = [](const char* name) {
        SceneObj_cls* object = gSceneObjCtrl->mRoot.FindByName(name);
        if (auto* particle = dynamic_cast<Particle_cls*>(object)) return particle->CountMaterials();
        if (auto* streamline = dynamic_cast<Streamline_cls*>(object)) return streamline->CountMaterials();
        return -1;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_NE(Add(c.kind, c.name), nullptr);
        PropertyMaterial_cls* material = Show(c.name);
        ASSERT_NE(material, nullptr);
        ASSERT_EQ(count(c.name), 1);
        // ButtonRow counts shown buttons only, so -1 means that no Delete can be pressed, whether
        // the button is hidden or not there.
        EXPECT_EQ(ButtonRow(SectionOf(material, "Material.0"), CommandId::kMaterialDelete), -1)
            << "the only material cannot be deleted";

        int cursor = gUndoHistory->GetCursor();
        ClickRow(SectionOf(material, "Material.0"),
                 ButtonRow(SectionOf(material, "Material.0"), CommandId::kMaterialAdd));
        ASSERT_TRUE(testutil::PumpUntil([&] { return SectionOf(material, "Material.1") != nullptr; }, 3000));
        ExpectOneStep(cursor, [&] { return count(c.name) == 2; });
        // The undo and redo in the helper removed the second material and made it again. The
        // section is awaited before its buttons are used.
        ASSERT_TRUE(testutil::PumpUntil([&] { return SectionOf(material, "Material.1") != nullptr; }, 3000));
        EXPECT_EQ(ButtonRow(SectionOf(material, "Material.0"), CommandId::kMaterialAdd), -1)
            << "on the last only";

        // A second one, then the last is deleted.
        ClickRow(SectionOf(material, "Material.1"),
                 ButtonRow(SectionOf(material, "Material.1"), CommandId::kMaterialAdd));
        ASSERT_TRUE(testutil::PumpUntil([&] { return SectionOf(material, "Material.2") != nullptr; }, 3000));
        // Taken after the third material was added, so the step examined is the deletion alone.
        // The counts run from 1 to 2, to 3 and back to 2; undoing the deletion gives 3 again,
        // which makes the condition false as the helper demands.
        cursor = gUndoHistory->GetCursor();
        ClickRow(SectionOf(material, "Material.2"),
                 ButtonRow(SectionOf(material, "Material.2"), CommandId::kMaterialDelete));
        ASSERT_TRUE(testutil::PumpUntil([&] { return SectionOf(material, "Material.2") == nullptr; }, 3000));
        ExpectOneStep(cursor, [&] { return count(c.name) == 2; });
    }
    ExpectRoundTrip([&] { return count("Dust") == 2 && count("Flow") == 2; });
}

TEST_F(MaterialPageTest, ColourCurvesAreCreatedAndDeletedAsOneStepEachAndSaved) {
    auto* dust = dynamic_cast<Particle_cls*>(Add("Particle_cls", "Dust"));
    ASSERT_NE(dust, nullptr);
    // Finds the particle by name at each call, so it can be used after the scene was read back
    // too. Curves are counted up to the first null, and a missing particle counts as none.
    auto count = [] {
        auto* particle = dynamic_cast<Particle_cls*>(gSceneObjCtrl->mRoot.FindByName("Dust"));
        int n = 0;
        while (particle && particle->GetColorCurve(n))
            ++n;
        return n;
    };
    const int start = count();
    ASSERT_GE(start, 1);
    PropertyMaterial_cls* material = Show("Dust");
    ASSERT_NE(material, nullptr);
    auto curves = [&] { return SectionOf(material, "ColorCurve"); };

    int cursor = gUndoHistory->GetCursor();
    ClickRow(curves(), ButtonRow(curves(), CommandId::kAddCurve));
    // The index passed as nth starts at zero, so asking for number start means that there are
    // start + 1 buttons. With one curve at the beginning this waits for the second button.
    ASSERT_TRUE(
        testutil::PumpUntil([&] { return ButtonRow(curves(), CommandId::kSendCurve, start) >= 0; }, 3000));
    const wxString name = wxString::Format("ColorCurve.%d", start);
    ASSERT_NE(dust->GetColorCurve(start), nullptr);
    EXPECT_EQ(dust->GetColorCurve(start)->GetName(), name);
    ExpectOneStep(cursor, [&] { return count() == start + 1; });
    ASSERT_TRUE(
        testutil::PumpUntil([&] { return ButtonRow(curves(), CommandId::kSendCurve, start) >= 0; }, 3000));

    // The new curve takes a key of its own; deleting and undoing brings it back with it.
    ColorCurve_cls* added = dust->GetColorCurve(start);
    ASSERT_TRUE(added->ApplyText("ReadColorCurve::Curve::Begin\nReadColorCurve::Curve::End\n",
                                 dust->GetCommandPath()));
    wxString block;
    // Keeps the complete text of the curve, name included, unlike BlockOf. The same curve is
    // expected back after the deletion is undone, so its name has to agree as well.
    dust->GetColorCurve(start)->WriteBlock(block);
    MultiInputPanel_cls* rows = curves();
    int enabledDelete = -1;
    // Goes over the Delete buttons of the start + 1 curves and keeps the last one that is enabled,
    // to delete the curve that was just added.
    for (int nth = 0; nth <= start; ++nth) {
        const int row = ButtonRow(rows, CommandId::kDeleteCurve, nth);
        if (row >= 0 && rows->GetRow(row).mainControl->IsEnabled()) enabledDelete = row;
    }
    ASSERT_GE(enabledDelete, 0);
    cursor = gUndoHistory->GetCursor();
    ClickRow(rows, enabledDelete);
    ASSERT_TRUE(
        testutil::PumpUntil([&] { return ButtonRow(curves(), CommandId::kSendCurve, start) < 0; }, 3000));
    ExpectOneStep(cursor, [&] { return count() == start; });
    // The helper ended with the curve deleted. Undoing that gives the curve whose text is compared
    // with the one kept before the deletion, and which the round trip then writes and reads.
    gUndoHistory->Undo();
    testutil::PumpEvents(30);
    ASSERT_EQ(count(), start + 1);
    wxString back;
    dust->GetColorCurve(start)->WriteBlock(back);
    EXPECT_EQ(back, block) << "the deleted curve comes back as it was";
    ExpectRoundTrip([&] {
        auto* read = dynamic_cast<Particle_cls*>(gSceneObjCtrl->mRoot.FindByName("Dust"));
        wxString text;
        if (read && read->GetColorCurve(start)) read->GetColorCurve(start)->WriteBlock(text);
        return count() == start + 1 && text == block;
    });
}

// The swatch of a colour curve deleted through the undo history is painted
// before the page hears of it: it paints no curve, and the page, at the
// refresh the undo asked for, is built again for the curves the object has.
TEST_F(MaterialPageTest, AColourSwatchWhoseCurveIsDeletedPaintsNoCurveUntilThePageIsRebuilt) {
    auto* dust = dynamic_cast<Particle_cls*>(Add("Particle_cls", "Dust"));
    ASSERT_NE(dust, nullptr);
    int start = 0;
    while (dust->GetColorCurve(start))
        ++start;
    PropertyMaterial_cls* material = Show("Dust");
    ASSERT_NE(material, nullptr);
    auto curves = [&] { return SectionOf(material, "ColorCurve"); };
    // The control that sends a curve to the editor is also the swatch that paints it. The function
    // finds it by that id and gives null when the page has no such row, so it tells whether a
    // swatch is on the page at all.
    auto swatch = [&](int n) -> BitmapPanel_cls* {
        const int row = ButtonRow(curves(), CommandId::kSendCurve, n);
        return row < 0 ? nullptr : dynamic_cast<BitmapPanel_cls*>(curves()->GetRow(row).mainControl);
    };
    // Red pixels of the swatch drawn on white.
    auto redPixels = [](BitmapPanel_cls* b) {
        const wxSize size = b->GetClientSize();
        wxBitmap bitmap(size.x, size.y, 24);
        {
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            b->Draw(dc);
        }
        const wxImage image = bitmap.ConvertToImage();
        int red = 0;
        // Counts pixels with strong red and little green and blue. White has green and blue at 255
        // and is left out, so the background the swatch is drawn on adds nothing.
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                red += image.GetRed(x, y) > 200 && image.GetGreen(x, y) < 60 && image.GetBlue(x, y) < 60;
        return red;
    };

    ClickRow(curves(), ButtonRow(curves(), CommandId::kAddCurve));
    ASSERT_TRUE(testutil::PumpUntil([&] { return swatch(start) != nullptr; }, 3000));
    ColorCurve_cls* added = dust->GetColorCurve(start);
    ASSERT_NE(added, nullptr);
    // Two keys of five numbers each, alike except for the first number, which is 0 in one and 1 in
    // the other. The curve has the same red at both ends.
    const double red[] = {0, 1, 0, 0, 1, 1, 1, 0, 0, 1};
    added->LoadKeyTable(2, red);
    ASSERT_EQ(swatch(start)->GetColorCurve(), added);
    EXPECT_GT(redPixels(swatch(start)), 0) << "the swatch shows its curve";

    // The control is kept by pointer, as the next checks are about this very window between the
    // deletion of its curve and the rebuilding of the page. After the page has processed its
    // requests the pointer is not used any more.
    BitmapPanel_cls* shown = swatch(start);
    gUndoHistory->Undo();
    ASSERT_EQ(dust->GetColorCurve(start), nullptr) << "the undo deleted the curve";
    // The page has not been refreshed yet, so this null comes from the swatch itself: it no longer
    // offers the deleted curve to anyone who asks.
    EXPECT_EQ(shown->GetColorCurve(), nullptr);
    shown->Refresh();
    // Refresh alone would leave the painting for later. Update carries it out now, while the curve
    // is deleted and the page has not been rebuilt.
    shown->Update();
    EXPECT_EQ(redPixels(shown), 0) << "a deleted curve is not painted";
    testutil::PumpEvents(20);

    // Runs the refresh that the undo asked for. Until here the page kept its old rows, which is
    // the state the checks above depend on.
    controller->ProcessRequests();
    testutil::PumpEvents(20);
    EXPECT_EQ(swatch(start), nullptr) << "the page is built for the curves left";
    // The curves left over must have kept their swatches, each showing the curve of its own index.
    for (int n = 0; n < start; ++n) {
        ASSERT_NE(swatch(n), nullptr);
        EXPECT_EQ(swatch(n)->GetColorCurve(), dust->GetColorCurve(n));
    }

    // Redone, the curve is a new one under the old name, and gets a swatch.
    gUndoHistory->Redo();
    controller->ProcessRequests();
    testutil::PumpEvents(20);
    ASSERT_NE(dust->GetColorCurve(start), nullptr);
    ASSERT_NE(swatch(start), nullptr);
    EXPECT_EQ(swatch(start)->GetColorCurve(), dust->GetColorCurve(start));
}

// A material is deleted through the undo history while the user types into
// a row of its section; the Return that follows writes nothing anywhere and
// records nothing, and the page is built again without the section.
TEST_F(MaterialPageTest, AnInputRowWhoseMaterialIsDeletedCommitsNothing) {
    auto* dust = dynamic_cast<Particle_cls*>(Add("Particle_cls", "Dust"));
    ASSERT_NE(dust, nullptr);
    ASSERT_EQ(dust->CountMaterials(), 1);
    PropertyMaterial_cls* material = Show("Dust");
    ASSERT_NE(material, nullptr);
    ClickRow(SectionOf(material, "Material.0"),
             ButtonRow(SectionOf(material, "Material.0"), CommandId::kMaterialAdd));
    ASSERT_TRUE(testutil::PumpUntil([&] { return SectionOf(material, "Material.1") != nullptr; }, 3000));
    // Good only until the undo below deletes the material. Its name is therefore copied out here,
    // and after the redo the material is fetched again.
    MaterialParticle_cls* second = dust->GetMaterial(1);
    ASSERT_NE(second, nullptr);
    const wxString firstName = dust->GetMaterial(0)->mCustomName.GetValue();
    const wxString secondName = second->mCustomName.GetValue();

    MultiInputPanel_cls* section = SectionOf(material, "Material.1");
    wxTextCtrl* field = testutil::UserHands::TextAt(section, second->mCustomName);
    ASSERT_NE(field, nullptr);
    testutil::UserHands::ScrollTo(host, field);
    hands.ClickIntoField(field);
    // The text is typed but not confirmed with Return, so it stands in the field alone. The newest
    // step in the history is still the adding of the material, and that is what the undo takes
    // back.
    hands.Type("Sand");
    ASSERT_TRUE(testutil::PumpUntil([&] { return field->GetValue() == "Sand"; }, 3000));

    gUndoHistory->Undo();
    ASSERT_EQ(dust->CountMaterials(), 1) << "the undo deleted the material";
    // Taken after the undo has moved the cursor, so what is compared later is the effect of the
    // Return alone.
    const int cursor = gUndoHistory->GetCursor();
    // The field must still have the focus, or the Return would go to some other window and the
    // checks after it would pass without having tried anything.
    ASSERT_EQ(wxWindow::FindFocus(), field);
    hands.Press(WXK_RETURN);
    testutil::PumpEvents(30);
    // Has the frame painted while the row of the deleted material is still on it, before the
    // requests are processed.
    frame->Refresh();
    frame->Update();
    EXPECT_EQ(gUndoHistory->GetCursor(), cursor) << "the row of a deleted material recorded a step";
    // The first material is the one left, and a row that fell back to it would write the typed
    // name there.
    EXPECT_EQ(dust->GetMaterial(0)->mCustomName.GetValue(), firstName);

    controller->ProcessRequests();
    testutil::PumpEvents(20);
    EXPECT_EQ(SectionOf(material, "Material.1"), nullptr) << "the page is built for the materials left";
    EXPECT_NE(SectionOf(material, "Material.0"), nullptr);
    // Makes the material anew. Had the typed text been written into the deleted material's saved
    // state, it would come back with that name instead of the first one.
    gUndoHistory->Redo();
    ASSERT_EQ(dust->CountMaterials(), 2);
    EXPECT_EQ(dust->GetMaterial(1)->mCustomName.GetValue(), secondName) << "the typed name went nowhere";
}

// A material deleted and another made in its place (undo, then redo) before
// the page refreshes: the counts are as they were, yet the section is built
// again for the new material, and a typed value reaches that one.
TEST_F(MaterialPageTest, AMaterialSectionIsRebuiltForTheMaterialMadeInPlaceOfADeletedOne) {
    auto* dust = dynamic_cast<Particle_cls*>(Add("Particle_cls", "Dust"));
    ASSERT_NE(dust, nullptr);
    PropertyMaterial_cls* material = Show("Dust");
    ASSERT_NE(material, nullptr);
    ClickRow(SectionOf(material, "Material.0"),
             ButtonRow(SectionOf(material, "Material.0"), CommandId::kMaterialAdd));
    ASSERT_TRUE(testutil::PumpUntil([&] { return SectionOf(material, "Material.1") != nullptr; }, 3000));
    MultiInputPanel_cls* before = SectionOf(material, "Material.1");
    // The row is found by the address of the item, so this confirms that the section is bound to
    // the present material before that one is deleted.
    ASSERT_GE(before->RowOfItem(&dust->GetMaterial(1)->mCustomName), 0);

    // No events are handled between the two calls, so the page has no chance to refresh while
    // there is one material. It meets two before and two after, and has to notice the exchange by
    // other means than the count.
    gUndoHistory->Undo();
    gUndoHistory->Redo();
    MaterialParticle_cls* remade = dust->GetMaterial(1);
    ASSERT_NE(remade, nullptr);
    EXPECT_TRUE(before->HoldsDeletedData()) << "the rows were bound to the deleted material";
    frame->Refresh();
    frame->Update();
    controller->ProcessRequests();
    testutil::PumpEvents(20);

    MultiInputPanel_cls* section = SectionOf(material, "Material.1");
    ASSERT_NE(section, nullptr);
    EXPECT_FALSE(section->HoldsDeletedData());
    // Compares by address again: a section left over from before would have no row for the item of
    // the new material.
    EXPECT_GE(section->RowOfItem(&remade->mCustomName), 0) << "the section shows the new material";
    const int cursor = gUndoHistory->GetCursor();
    // Shows that the rebuilt row also writes to the new material, with exactly one step recorded
    // for the typed name.
    Type(section, remade->mCustomName, "Sand");
    EXPECT_EQ(remade->mCustomName.GetValue(), "Sand");
    EXPECT_EQ(gUndoHistory->GetCursor(), cursor + 1);
}

// The link row's drop-down is open when the object the page shows is deleted
// (with the program's Delete): the pick that follows links nothing, records
// nothing and does not turn the page to the picked object.
TEST_F(MaterialPageTest, ALinkPickedAfterThePagesObjectWasDeletedChangesNothing) {
    ASSERT_NE(Add("Primitive_cls", "Crate"), nullptr);
    ASSERT_NE(Add("Primitive_cls", "Barrel"), nullptr);
    PropertyMaterial_cls* material = Show("Crate");
    ASSERT_NE(material, nullptr);
    // Drops the steps of setting up, so the deletion made below is the one that a single Undo
    // takes back at the end.
    gUndoHistory->Clear();

    bool opened = false;
    bool deleted = false;
    int index = -1;
    // Follows PickObject, with the deletion put between the opening of the menu and the key
    // presses. The position of Barrel is read while Crate still exists, and the list on the screen
    // does not change any more.
    auto onOpen = [&](wxMenuEvent& event) {
        event.Skip();
        if (opened) return;
        opened = true;
        index = material->mPicker.labels.Index("Barrel");
        wxTheApp->CallAfter([this, &index, &deleted] {
            // Selects Crate and deletes it through the scene control while the menu is open. The
            // keys that follow make the pick as if nothing had happened.
            gSceneObjCtrl->SelectObject("Crate", false, false, false);
            gSceneObjCtrl->DeleteSelected();
            deleted = gSceneObjCtrl->mRoot.FindByName("Crate") == nullptr;
            for (int i = 0; i <= index; ++i)
                hands.Press(WXK_DOWN);
            hands.Press(index >= 0 ? WXK_RETURN : WXK_ESCAPE);
        });
    };
    material->Bind(wxEVT_MENU_OPEN, onOpen);
    ClickRow(material->GetLinkPanel(), 1);
    EXPECT_TRUE(testutil::PumpUntil([&] { return opened; }, 3000)) << "no menu opened";
    testutil::PumpEvents(100);
    material->Unbind(wxEVT_MENU_OPEN, onOpen);
    ASSERT_GE(index, 0) << "Barrel is not offered";
    // Without this the rest would prove nothing, as a pick made while Crate still existed would be
    // an ordinary one.
    ASSERT_TRUE(deleted);
    const int cursor = gUndoHistory->GetCursor();
    testutil::PumpEvents(30);
    frame->Refresh();
    frame->Update();

    EXPECT_EQ(gUndoHistory->GetCursor(), cursor) << "the pick recorded a step";
    EXPECT_NE(material->mLinkedObject.GetValue(), ObjectLinkPath("Barrel")) << "the page turned to the pick";
    // The page holds no object now, and consequently no section panel, instead of a pointer to the
    // deleted one.
    EXPECT_EQ(material->GetLinkedObject(), nullptr);
    EXPECT_EQ(material->GetSectionPanel(), nullptr) << "the page still shows the deleted object";
    SceneObj_cls* barrel = gSceneObjCtrl->mRoot.FindByName("Barrel");
    ASSERT_NE(barrel, nullptr);
    EXPECT_EQ(SurfaceMaterialOf(*barrel)->mLink.GetValue(), "None");
    // The deletion undone brings the object back as it was, unlinked.
    gUndoHistory->Undo();
    // Crate is found only if the undo took back the deletion. A step recorded by the pick would
    // have been the newest one and would have been undone in its place.
    SceneObj_cls* crate = gSceneObjCtrl->mRoot.FindByName("Crate");
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(SurfaceMaterialOf(*crate), nullptr);
    EXPECT_EQ(SurfaceMaterialOf(*crate)->mLink.GetValue(), "None");
}

TEST_F(MaterialPageTest, EveryStreamlineEmitButtonOpensItsOwnMaterial) {
    auto* flow = dynamic_cast<Streamline_cls*>(Add("Streamline_cls", "Flow"));
    ASSERT_NE(flow, nullptr);
    // Starts at the number of materials present, so a streamline that comes with one gets
    // Material.1 to Material.11 and ends with twelve.
    for (int n = flow->CountMaterials(); n < 12; ++n)
        ASSERT_TRUE(flow->AddMaterialStreamline(wxString::Format("Material.%d", n)));
    for (int n = 0; n < 12; ++n) {
        MaterialStreamline_cls* m = flow->GetStreamlineMaterial(n);
        m->UpdateParamTexts();
        m->mEmit.SetFloatVector({static_cast<float>(n) / 16.0f, 0.5f, 1.0f});
    }
    // Links the fields once after the loop, when the colours of all the materials are set; the
    // clearing of the history after it drops whatever the setup recorded.
    flow->LinkParamFields();
    gUndoHistory->Clear();
    PropertyMaterial_cls* material = Show("Flow");
    ASSERT_NE(material, nullptr);
    for (int n : {0, 9, 10, 11}) {
        SCOPED_TRACE(n);
        MultiInputPanel_cls* section = SectionOf(material, wxString::Format("Material.%d", n));
        ASSERT_NE(section, nullptr);
        const int cursor = gUndoHistory->GetCursor();
        const wxColour start = flow->GetStreamlineMaterial(n)->mEmit.GetColour();
        ColourHands dialog("#FF0000");
        ClickRow(section, ButtonRow(section, CommandId::kMaterialEmitColour));
        ASSERT_TRUE(testutil::PumpUntil([&] { return dialog.closed > 0; }, 5000));
        EXPECT_TRUE(dialog.shown == start) << "the dialog opens on the material's colour";
        ExpectOneStep(cursor, [&] {
            for (int k = 0; k < 12; ++k) {
                const std::vector<double> emit = GroupNow(flow->GetStreamlineMaterial(k), "Emission");
                const bool red = emit == std::vector<double>{1, 0, 0};
                // Demands that material n is red and that the others are not, in one comparison.
                // The colours set above have green at 0.5 and blue at 1, so none of them is red
                // beforehand and the condition is false again after the undo.
                if (red != (k == n)) return false;
            }
            return true;
        });
        // The helper left material n red. This takes it back, so that the next round again starts
        // with no red material.
        gUndoHistory->Undo();
        testutil::PumpEvents(20);
    }
}

TEST_F(MaterialPageTest, TypedColouringValuesBecomeKeysAndAnUnchangedReturnRecordsNothing) {
    SceneObj_cls* crate = Add("Primitive_cls", "Crate");
    ASSERT_NE(crate, nullptr);
    Attribute_cls* m = crate->GetMaterial();
    PropertyMaterial_cls* material = Show("Crate");
    ASSERT_NE(material, nullptr);
    MultiInputPanel_cls* coloring = SectionOf(material, "Coloring");
    ASSERT_NE(coloring, nullptr);

    int cursor = gUndoHistory->GetCursor();
    // The row is found through an item of the page, material->mAlpha, while the result is read
    // from the object's material. The check thus covers the whole way from the typed text to the
    // evaluated group.
    ASSERT_TRUE(testutil::TypeIntoRow(coloring, testutil::RowOf(coloring, material->mAlpha), {"0.5"}));
    EXPECT_EQ(GroupNow(m, "Alpha")[0], 0.5);
    EXPECT_EQ(gUndoHistory->GetCursor(), cursor + 1);
    gUndoHistory->Undo();
    testutil::PumpEvents(30);
    // The value before typing was 1, and one undo is enough to get it back.
    EXPECT_EQ(GroupNow(m, "Alpha")[0], 1.0);

    cursor = gUndoHistory->GetCursor();
    ASSERT_TRUE(
        testutil::TypeIntoRow(coloring, testutil::RowOf(coloring, material->mAmbient), {"1", "0.5", "0"}));
    // The halves and whole numbers are exact in binary, so equality is a fair test. The cursor is
    // only required to have moved on, as three fields were typed into.
    EXPECT_EQ(GroupNow(m, "Ambient"), (std::vector<double>{1, 0.5, 0}));
    EXPECT_GT(gUndoHistory->GetCursor(), cursor);

    // The page shows what the object holds; Return on it writes nothing.
    host->DispatchRefresh("ALL");
    cursor = gUndoHistory->GetCursor();
    MultiInputRow* diffuse = testutil::RowOf(coloring, material->mDiffuse);
    ASSERT_NE(diffuse, nullptr);
    // The last field of the row is used; nothing is typed, so Return meets the very text that the
    // page put there.
    wxTextCtrl* last = dynamic_cast<wxTextCtrl*>(diffuse->extraControls.back());
    ASSERT_NE(last, nullptr);
    hands.ClickIntoField(last);
    hands.Press(WXK_RETURN);
    testutil::PumpEvents(30);
    EXPECT_EQ(gUndoHistory->GetCursor(), cursor);
}

TEST_F(MaterialPageTest, ParticleMaterialRowsFollowTheChoicesMadeInThem) {
    auto* dust = dynamic_cast<Particle_cls*>(Add("Particle_cls", "Dust"));
    ASSERT_NE(dust, nullptr);
    MaterialParticle_cls* m = dust->GetMaterial(0);
    ASSERT_NE(m, nullptr);
    PropertyMaterial_cls* material = Show("Dust");
    ASSERT_NE(material, nullptr);
    // Looked up at each use, so the conditions below look at the section that is on the page at
    // that moment, even after a refresh has replaced it.
    auto section = [&] { return SectionOf(material, "Material.0"); };
    ASSERT_NE(section(), nullptr);
    // Whether every control of the item's row is shown, or enabled.
    auto all = [&](const ConfItem& item, bool shownNotEnabled) {
        MultiInputRow* row = testutil::RowOf(section(), item);
        if (!row || row->Controls().empty()) return false;
        for (wxWindow* w : row->Controls())
            if (!(shownNotEnabled ? w->IsShown() : w->IsEnabled())) return false;
        return true;
    };
    auto shown = [&](const ConfItem& item) { return all(item, true); };
    auto enabled = [&](const ConfItem& item) { return all(item, false); };
    auto script = [&] {
        wxWindow* edit = section() ? section()->FindWindow(CommandId::kMaterialEditScript) : nullptr;
        return edit && edit->IsShown();
    };
    // A new material: points, constant colour, no alpha modifier.
    EXPECT_FALSE(enabled(m->mColorCurveDepend));
    EXPECT_FALSE(script());
    EXPECT_TRUE(shown(m->mShaderTypePoint));
    EXPECT_FALSE(shown(m->mShaderTypeSphere));
    EXPECT_FALSE(shown(m->mDiffuse));
    EXPECT_FALSE(shown(m->mAlphaModBase));
    // Applied in order, each picked with the keyboard in its own row.
    const struct {
        const char* what;
        const ConfItem* item;
        const char* entry;
        std::function<bool()> rowsFollow;
    } steps[] = {
        {"a colour curve enables its dependency", &m->mColorCurveType, "Use Color Curve",
         [&] { return enabled(m->mColorCurveDepend) && enabled(m->mColorCurveIndex) && !script(); }},
        {"a Lua dependency shows the script line", &m->mColorCurveDepend, "Lua Script",
         [&] { return script(); }},
        {"a constant colour disables the dependency and hides the script", &m->mColorCurveType,
         "Constant Color", [&] { return !enabled(m->mColorCurveDepend) && !script(); }},
        {"spheres show their shader, size, flat and colour rows", &m->mBaseType, "Sphere Material",
         [&] {
             return shown(m->mShaderTypeSphere) && !shown(m->mShaderTypePoint) &&
                    !shown(m->mShaderTypeBillboard) && shown(m->mSizeFactorSphere) &&
                    !shown(m->mSizeFactorPoint) && shown(m->mShaderFlat) && shown(m->mDiffuse) &&
                    !shown(m->mToonThreshold);
         }},
        {"a toon sphere shows its threshold rows", &m->mShaderTypeSphere, "Toon",
         [&] { return shown(m->mToonThreshold) && shown(m->mToonBoldness); }},
        {"points hide them again", &m->mBaseType, "Point Material",
         [&] {
             return shown(m->mShaderTypePoint) && !shown(m->mShaderTypeSphere) && !shown(m->mToonThreshold) &&
                    !shown(m->mDiffuse) && !shown(m->mShaderFlat) && shown(m->mSizeFactorPoint);
         }},
        {"a square inverse alpha shows base and max", &m->mAlphaType, "Square Inverse",
         [&] { return shown(m->mAlphaModBase) && shown(m->mAlphaModMax); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        MultiInputRow* row = testutil::RowOf(section(), *step.item);
        ASSERT_NE(row, nullptr);
        auto* combo = dynamic_cast<wxComboBox*>(row->mainControl);
        ASSERT_NE(combo, nullptr);
        hands.Choose(combo, step.entry);
        // A failed ASSERT inside Choose leaves only that function, so the test asks here whether
        // it happened and stops before judging a pick that was not made.
        ASSERT_FALSE(HasFatalFailure());
        // The setting holds the position of the entry in the list: an entry found at position 2
        // must store 2. The second argument makes the search heed upper and lower case.
        EXPECT_EQ(step.item->GetInt(), combo->FindString(step.entry, true)) << "the setting follows the pick";
        // The page follows the setting's refresh request, which the main
        // window hands on as it runs.
        EXPECT_TRUE(testutil::PumpUntil(
            [&] {
                controller->ProcessRequests();
                return step.rowsFollow();
            },
            3000))
            << "the rows do not follow";
    }
}

TEST_F(MaterialPageTest, StreamlineTextureAndShaderRowsFollowTheirSettings) {
    auto* flow = dynamic_cast<Streamline_cls*>(Add("Streamline_cls", "Flow"));
    ASSERT_NE(flow, nullptr);
    MaterialStreamline_cls* first = flow->GetStreamlineMaterial(0);
    ASSERT_NE(first, nullptr);
    PropertyMaterial_cls* material = Show("Flow");
    ASSERT_NE(material, nullptr);
    MultiInputPanel_cls* texture = SectionOf(material, "Texture");
    MultiInputPanel_cls* shader = SectionOf(material, "StreamlineShader");
    ASSERT_TRUE(texture && shader);
    // Found while the button is shown, as ButtonRow passes over hidden ones. The row number is
    // then kept for both paths, where only the enabling of the button changes.
    const int clear = ButtonRow(texture, CommandId::kMaterialTextureClear);
    ASSERT_GE(clear, 0);
    for (const char* path : {"/nowhere/stripes.png", "None"}) {
        SCOPED_TRACE(path);
        hands.TypeAndReturn(testutil::UserHands::TextAt(texture, first->mTexturePath), path);
        ASSERT_FALSE(HasFatalFailure());
        const bool set = wxString(path) != "None";
        EXPECT_TRUE(testutil::PumpUntil([&] { return first->mTexturePath.GetValue() == path; }, 3000));
        // Waits for the first of the rows to follow; the other checks of this case then read the
        // same state of the page.
        EXPECT_TRUE(testutil::PumpUntil([&] { return Shown(texture, first->mOffsetLine) == set; }, 3000));
        EXPECT_EQ(Shown(texture, first->mInterpolateLine), set);
        EXPECT_FALSE(Shown(texture, first->mMappingRow)) << "the lines bring their own coordinates";
        EXPECT_EQ(texture->GetRow(clear).mainControl->IsEnabled(), set) << "clearing needs an image";
    }
    MultiInputRow* mapping = testutil::RowOf(shader, first->mMappingType);
    ASSERT_NE(mapping, nullptr);
    MultiInputRow* kindRow = testutil::RowOf(shader, flow->mStreamlineShader);
    ASSERT_NE(kindRow, nullptr);
    // The polygon line comes first, so the mapping row is seen appearing and then, with the basic
    // shader, going away again.
    for (const char* kind : {"Streamline Polygon Line", "Streamline Basic"}) {
        SCOPED_TRACE(kind);
        hands.Choose(dynamic_cast<wxComboBox*>(kindRow->mainControl), kind);
        ASSERT_FALSE(HasFatalFailure());
        // Compares the row with the setting, of which 1 stands for the polygon line. This alone
        // would also hold if the pick had changed neither, and the check after it therefore goes
        // by the name that was picked.
        ASSERT_TRUE(testutil::PumpUntil(
            [&] { return mapping->mainControl->IsShown() == (flow->mStreamlineShader.GetInt() == 1); },
            3000));
        EXPECT_EQ(mapping->mainControl->IsShown(), wxString(kind) == "Streamline Polygon Line");
    }
}

TEST_F(MaterialPageTest, ColouringColoursAreCopiedAndPastedThroughTheClipboard) {
    SceneObj_cls* crate = Add("Primitive_cls", "Crate");
    ASSERT_NE(crate, nullptr);
    Attribute_cls* m = crate->GetMaterial();
    PropertyMaterial_cls* material = Show("Crate");
    ASSERT_NE(material, nullptr);
    // Gets the button anew for the index 0 ambient, 1 diffuse or 2 specular, as the row numbers
    // are those of the section the page shows now.
    auto button = [&](int i) {
        return SectionOf(material, "Coloring")->GetRow(material->GetRows().colourButton[i]).mainControl;
    };
    // Fills the clipboard with other text first, so a copy that did nothing cannot pass because of
    // what an earlier test left there.
    ASSERT_TRUE(WriteClipboardText("nothing yet"));
    PickFromRowMenu(hands, host, SectionOf(material, "Coloring"), button(1), 0);
    EXPECT_EQ(ReadClipboardText(), "COLOR=" + material->mDiffuse.GetValue() + "\n");

    // Numbers outside the range are brought into it: 2 becomes 1, -1 becomes 0 and 0.5 stays. A
    // value that is not a number, or two components instead of three, makes the whole text
    // refused, and no component is taken over.
    const struct {
        const char* clipboard;
        std::vector<double> ambient; // empty: nothing taken, nothing recorded
    } cases[] = {
        {"COLOR=1 0 0\n", {1, 0, 0}}, {"COLOR=2 -1 0.5\n", {1, 0, 0.5}}, {"COLOR=nan 0 0\n", {}},
        {"COLOR=1 1\n", {}},          {"a shopping list", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clipboard);
        const std::vector<double> before = GroupNow(m, "Ambient");
        const int cursor = gUndoHistory->GetCursor();
        ASSERT_TRUE(WriteClipboardText(c.clipboard));
        // The paste goes to the ambient button, index 0, while the copy above was taken from the
        // diffuse one. Entry 1 of the menu is the paste.
        PickFromRowMenu(hands, host, SectionOf(material, "Coloring"), button(0), 1);
        if (c.ambient.empty()) {
            EXPECT_EQ(GroupNow(m, "Ambient"), before);
            EXPECT_EQ(gUndoHistory->GetCursor(), cursor) << "nothing recorded";
        } else {
            ExpectOneStep(cursor, [&] { return GroupNow(m, "Ambient") == c.ambient; });
            // The helper ended with the pasted colour in force. Taking it back keeps the cases
            // independent, so the next one starts from the same ambient colour.
            gUndoHistory->Undo();
            testutil::PumpEvents(20);
        }
    }
}

TEST_F(MaterialPageTest, GridEmitColourChosenInTheDialogIsOneStep) {
    SceneObj_cls* floor = Add("CustomGrid_cls", "Floor");
    ASSERT_NE(floor, nullptr);
    // The grid has a material class of its own, and the cast is needed for mEmitButtonRow, the row
    // number of the colour button in its section.
    auto* grid = dynamic_cast<MaterialCustomGrid_cls*>(floor->GetMaterial());
    ASSERT_NE(grid, nullptr);
    PropertyMaterial_cls* material = Show("Floor");
    ASSERT_NE(material, nullptr);
    const int cursor = gUndoHistory->GetCursor();
    ColourHands dialog("#0000FF");
    ClickRow(SectionOf(material, "Material"), grid->mEmitButtonRow);
    ASSERT_TRUE(testutil::PumpUntil([&] { return dialog.closed > 0; }, 5000));
    // The dialog answers pure blue, which the emission group must give as exactly 0, 0, 1, and one
    // undo has to take it back.
    ExpectOneStep(cursor, [&] { return GroupNow(grid, "Emission") == std::vector<double>{0, 0, 1}; });
}

} // namespace
