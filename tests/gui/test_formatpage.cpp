// The format page under Xvfb: a particle object's header and body fields
// inserted, moved and deleted through their rows' buttons, each one undo
// step, in text and binary layout and with more fields than ten; a new data
// type rebuilds the page; a field that stands twice shows the section's
// warning; volumes, streamlines, meshes and primitives show their sections,
// and what is edited there is one undo step and survives the project text;
// a description edited through the page reads generated files.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>

#include "common/particlefiles.h"
#include "common/propertyframefixture.h"
#include "common/tempdir.h"
#include "common/userhands.h"
#include "core/clscommandids.h"
#include "core/clsundohistory.h"
#include "fileio/clsprojectreader.h"
#include "panel/clsmnumpainbase.h"
#include "panel/clsmultiinputpanel.h"
#include "property/clspropertyformat.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clssceneobjfactory.h"
#include "sceneobj/dataviewer/clsparticle.h"
#include "sceneobj/dataviewer/clsstreamline.h"
#include "sceneobj/dataviewer/clsvolumebox.h"
#include "sceneobj/object/clsmeshobj.h"
#include "simdata/clsparticleformat.h"
#include "simdata/clsparticleformatdesc.h"
#include "simdata/clsparticlesnap.h"
#include "simdata/clsstreamlineformat.h"
#include "simdata/clsvolumeformat.h"
#include "widgetctrl/clsatoicomboctrl.h"
#include "widgetctrl/clsbitmappanel.h"

namespace {

// Builds the toolkit's string array from plain literals, so expected lists can be compared with
// the format's lists directly. An empty brace list gives an empty array, which the duplicate test
// uses for a header with no fields.
wxArrayString List(std::initializer_list<const char*> names) {
    wxArrayString out;
    for (const char* n : names)
        out.Add(n);
    return out;
}

// Fixture for the format page. The scene gets one object of each kind under test, the page is
// brought to the front with "Dots" selected, and the helpers turn a section name and a field index
// into the window to click. Clicks and keys go through `hands`, while starting states are mostly
// written straight into the format, so they add nothing to the undo history.
class FormatPageTest : public testutil::PropertyFrameTest {
protected:
    // The buttons of a field row, in row order after its choice.
    enum Button { Insert = 0, Up = 1, Down = 2, Delete = 3 };

    // Fills the scene that SetUp relies on: "Dots" has to exist by the time it is selected there.
    // The tests find the objects again by the names given here.
    void BeforePropertyFrame() override {
        ParentObj_cls* root = &gSceneObjCtrl->mRoot;
        // The tree takes ownership through the unique_ptr; `dots` is a plain pointer into it and
        // dangles once the object is deleted.
        dots = static_cast<Particle_cls*>(root->AppendChild(std::make_unique<Particle_cls>(root, "Dots")));
        root->AppendChild(MeshObj_cls::Create(root, "", "Mesh"));
        for (const char* kind : {"VolumeBox_cls", "Streamline_cls", "Primitive_cls"}) {
            // The object's name is the class name up to the underscore, so "VolumeBox_cls" becomes
            // "VolumeBox", the name the tests select and look up.
            auto made = SceneObjFactory::Create(kind, root, "ANY", wxString(kind).BeforeFirst('_'));
            ASSERT_NE(made, nullptr) << kind;
            root->AppendChild(std::move(made));
        }
    }
    void SetUp() override {
        PropertyFrameTest::SetUp();
        // A fatal assertion in the base SetUp leaves just that function, so without this check the
        // lines below would go on with a host that may not exist.
        if (HasFatalFailure()) return;
        format = static_cast<PropertyFormat_cls*>(host->GetPage(Property_cls::Slot_Format));
        ASSERT_NE(format, nullptr);
        hands.ShowPage(host, Property_cls::Slot_Format);
        Select("Dots");
    }
    // Selects through the host's notification instead of a click in a list, then lets pending
    // events run so that the caller sees the page of the new object.
    void Select(const wxString& name) {
        host->DispatchNotify("SelectObject", ObjectLinkPath(name));
        testutil::PumpEvents(20);
    }
    // Null when the page has no section panel at all as well as when the object lacks this
    // section, so tests can use it to check that a section is absent.
    MultiInputPanel_cls* Section(const wxString& name) const {
        return format->GetSectionPanel() ? format->GetSectionPanel()->FindSection(name) : nullptr;
    }
    // Each field row is its line, its choice and its four buttons.
    wxWindow* ButtonOf(const wxString& section, int field, Button b) const {
        MultiInputPanel_cls* panel = Section(section);
        // Six rows belong to a field: the line at 0, the choice at 1 and the buttons at 2 to 5 in
        // the enum's order. Delete of field 2 is therefore row 6 * 2 + 2 + 3 = 17. A change to the
        // page's row layout must be matched here, in ChoiceOf and in Rows.
        const int row = 6 * field + 2 + static_cast<int>(b);
        // An empty list has one row, its lone insert button at row 0. Asking for field 0 there
        // gives null, because the formula starts at row 2.
        if (!panel || row >= static_cast<int>(panel->GetRowCount())) return nullptr;
        return panel->GetRow(row).mainControl;
    }
    // Clicks the button and waits for the page to follow the changed list.
    void ClickAndFollow(wxWindow* button) {
        // The undo cursor serves as the sign that the click arrived. It is read before the click,
        // since the edit may already be done when Click returns.
        const int before = gUndoHistory->GetCursor();
        hands.Click(button);
        ASSERT_TRUE(testutil::PumpUntil([&] { return gUndoHistory->GetCursor() != before; }))
            << "the click changed nothing";
        // The list has changed by now, but the page is rebuilt from the controller's pending
        // requests. Without this call a following Rows or ButtonOf could still see the old rows.
        controller->ProcessRequests();
    }
    // Picks an entry of a choice as a user does with the keyboard: a click
    // gives it the focus (Escape closes the list the click opened), then the
    // arrow keys walk to the entry; every entry passed is applied on the way.
    void Choose(wxWindow* control, const wxString& text) {
        auto* combo = dynamic_cast<AtoiComboCtrl_cls*>(control);
        // Catches a null control as well as one of another type, since the cast gives null for
        // both. The assertion leaves just this helper, so callers check HasFatalFailure before
        // they rely on the choice.
        ASSERT_NE(combo, nullptr);
        hands.Choose(combo, text);
    }
    // The choice of a field row.
    AtoiComboCtrl_cls* ChoiceOf(const wxString& section, int field) const {
        MultiInputPanel_cls* panel = Section(section);
        // The choice is the second row of its field's six, so field 2 has its choice at row 13.
        const int row = 6 * field + 1;
        if (!panel || row >= static_cast<int>(panel->GetRowCount())) return nullptr;
        return dynamic_cast<AtoiComboCtrl_cls*>(panel->GetRow(row).mainControl);
    }
    // False also when the section or its icon is missing. A test that expects no warning should
    // therefore first make sure that the icon exists, as the duplicate test does for the header.
    bool WarningShown(const wxString& section) const {
        MultiInputPanel_cls* panel = Section(section);
        return panel && panel->warningIcon && panel->warningIcon->IsShown();
    }
    // The object's project text after it was written, the object deleted and
    // the text read back.
    wxString WrittenAgain(const wxString& name, const wxString& text) {
        // The page lets go of the object before it goes.
        Select("Camera");
        // The old object has to be gone before the text is parsed, or the lookup below could find
        // it instead of the one read back. Pointers and references into the old object are invalid
        // from here on. The checks are EXPECT because gtest's ASSERT needs a function that returns
        // void.
        EXPECT_TRUE(gSceneObjCtrl->DeleteByName(name, wxString()));
        EXPECT_EQ(gSceneObjCtrl->mRoot.FindByName(name), nullptr);
        ProjectReader_cls::ParseText(text);
        SceneObj_cls* read = gSceneObjCtrl->mRoot.FindByName(name);
        // This text cannot equal a written project, so the caller's comparison fails with a
        // readable message and no null pointer is followed.
        if (!read) return "(not read back)";
        wxString again;
        read->WriteProject(again);
        return again;
    }
    // Writes the data in a layout of the test's own (the header the edits
    // make, the given body) and reads the file with the object's description.
    std::unique_ptr<ParticleSnap_cls> WriteAndRead(const std::string& path, int dataType,
                                                   const wxArrayString& body,
                                                   const testutil::ParticleData& data) {
        // The file's layout is built apart from the object's format. If the page's edits had
        // produced another description than the test expects, the file would be written one way
        // and read another, and the values would not match.
        ParticleFormat_cls layout(nullptr, "Layout");
        layout.mDataType.SetInt(dataType);
        // Fixed to the header that the round-trip test clicks together. A test that edits the
        // header differently needs another list here, or the reader would look for the body at the
        // wrong place.
        layout.mHeaderList = List({"ParticleNumber", "Time", "Dummyx3"});
        (dataType == 1 ? layout.mBodyBinaryList : layout.mBodyAsciiList) = body;
        ParticleFormatDesc_cls desc;
        desc.Assign(layout, false);
        EXPECT_TRUE(testutil::WriteFile(path, dataType == 1 ? testutil::BinaryParticleFile(desc, data)
                                                            : testutil::TextParticleFile(desc, data)));
        auto snap = std::make_unique<ParticleSnap_cls>(nullptr, 0);
        snap->SetPath(path);
        // The reading side takes its description from the object as it stands after the edits, not
        // from `layout`.
        auto edited = std::make_unique<ParticleFormatDesc_cls>();
        edited->Assign(dots->GetFormat(), false);
        // A snapshot that has read nothing yet must ask to be read.
        EXPECT_TRUE(snap->NeedsRead(*edited));
        snap->ReadData(edited, false);
        EXPECT_TRUE(snap->IsLoaded());
        return snap;
    }
    // Counts fields, not rows: 18 rows are 3 fields. The lone insert button of an empty list gives
    // 1 / 6 = 0, and -1 tells a missing section from an empty one.
    int Rows(const wxString& section) const {
        MultiInputPanel_cls* panel = Section(section);
        return panel ? static_cast<int>(panel->GetRowCount()) / 6 : -1;
    }

    testutil::UserHands hands;
    Particle_cls* dots = nullptr;
    PropertyFormat_cls* format = nullptr;
};

// Each case writes a list, clicks one button and compares both the list and the number of rows
// shown, then undoes the click and compares again. The rows are checked apart from the list
// because a correct edit could still leave the page showing the old fields.
TEST_F(FormatPageTest, FieldButtonsEditTheirRowAsOneUndoStep) {
    ParticleFormat_cls& f = dots->GetFormat();
    struct Case {
        const char* name;
        int dataType;
        bool body;
        int field;
        Button button;
        wxArrayString before, after;
    };
    // Insert repeats the clicked row's field: on field 1 of ParticleNumber, Time it gives Time
    // twice. Up and Down swap with the neighbour, so Down on field 1 and Up on field 2 of XYZ,
    // Type, Size both end as XYZ, Size, Type.
    const Case cases[] = {
        {"header insert", 1, false, 1, Insert, List({"ParticleNumber", "Time"}),
         List({"ParticleNumber", "Time", "Time"})},
        {"header up", 1, false, 1, Up, List({"ParticleNumber", "Time"}), List({"Time", "ParticleNumber"})},
        {"header down", 1, false, 0, Down, List({"ParticleNumber", "Time"}),
         List({"Time", "ParticleNumber"})},
        {"header delete", 1, false, 0, Delete, List({"ParticleNumber", "Time"}), List({"Time"})},
        {"binary body delete", 1, true, 1, Delete, List({"XYZ(float)", "Type(int)", "Size(float)"}),
         List({"XYZ(float)", "Size(float)"})},
        {"binary body insert", 1, true, 0, Insert, List({"XYZ(float)", "Type(int)", "Size(float)"}),
         List({"XYZ(float)", "XYZ(float)", "Type(int)", "Size(float)"})},
        {"text body down", 0, true, 1, Down, List({"XYZ", "Type", "Size"}), List({"XYZ", "Size", "Type"})},
        {"text body up", 0, true, 2, Up, List({"XYZ", "Type", "Size"}), List({"XYZ", "Size", "Type"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.mDataType.SetInt(c.dataType);
        // A reference to the format's own list, not a copy, so the comparisons after the click and
        // after the undo read its current content. The header list is shared by both data types,
        // the body has one list for each.
        wxArrayString& list =
            c.body ? (c.dataType == 1 ? f.mBodyBinaryList : f.mBodyAsciiList) : f.mHeaderList;
        list = c.before;
        // The lists were assigned behind the page's back, so it has to be told to rebuild before
        // its buttons match them.
        format->RefreshPage("ALL");
        const wxString section = c.body ? "Body" : "Header";
        ASSERT_EQ(Rows(section), static_cast<int>(c.before.size()));
        const int before = gUndoHistory->GetCursor();
        ClickAndFollow(ButtonOf(section, c.field, c.button));
        EXPECT_EQ(list, c.after);
        EXPECT_EQ(Rows(section), static_cast<int>(c.after.size())) << "the page did not follow";
        // One undo must bring the cursor back to where it stood before the click. An edit recorded
        // as two steps would leave it one too far.
        gUndoHistory->Undo();
        EXPECT_EQ(gUndoHistory->GetCursor(), before);
        EXPECT_EQ(list, c.before);
        controller->ProcessRequests();
        EXPECT_EQ(Rows(section), static_cast<int>(c.before.size()));
    }
}

// With twelve fields every row's buttons still act on their own row.
TEST_F(FormatPageTest, RowsBeyondTheTenthActOnThemselves) {
    ParticleFormat_cls& f = dots->GetFormat();
    f.mDataType.SetInt(1);
    // The names must be ones the binary body knows; the loop below stops the test on a name whose
    // code is negative, so that a misspelt entry is not taken for a fault of the buttons.
    const wxArrayString twelve = List({"XYZ(float)", "Type(int)", "Size(float)", "ID(int)", "Value0(float)",
                                       "Value1(float)", "Value2(float)", "Dummy(4byte)", "Dummyx3(12byte)",
                                       "Dummyx10(40byte)", "VXVYVZ(float)", "ID(long long)"});
    for (const wxString& name : twelve)
        ASSERT_GE(BodyFieldCode(name, 1), 0) << name;
    f.mBodyBinaryList = twelve;
    format->RefreshPage("ALL");
    ASSERT_EQ(Rows("Body"), 12);
    // Field 11 is the last of twelve and its Delete is row 6 * 11 + 2 + 3 = 71, the last of 72
    // rows. A button that took its index from one digit would remove another field.
    ClickAndFollow(ButtonOf("Body", 11, Delete));
    wxArrayString expected = twelve;
    expected.RemoveAt(11);
    EXPECT_EQ(f.mBodyBinaryList, expected);
    // Eleven fields are left and index 10 is now the last, "VXVYVZ(float)". Up must swap it with
    // "Dummyx10(40byte)" at index 9.
    ClickAndFollow(ButtonOf("Body", 10, Up));
    std::swap(expected[9], expected[10]);
    EXPECT_EQ(f.mBodyBinaryList, expected);
}

TEST_F(FormatPageTest, ANewDataTypeRebuildsTheBodyAndMeshesShowTheirOptions) {
    ParticleFormat_cls& f = dots->GetFormat();
    // Unlike the plain setters in the other tests, the undoable one is expected to make the page
    // follow by itself, so RefreshPage is not called here.
    f.mDataType.SetValueUndoable("1");
    controller->ProcessRequests();
    EXPECT_EQ(Rows("Body"), static_cast<int>(f.mBodyBinaryList.size()));
    // Added while the binary body is on show. The extra field has to appear once the type goes
    // back to text, which shows that the rows are built from the list as it is then.
    f.mBodyAsciiList.Add("ID");
    f.mDataType.SetValueUndoable("0");
    controller->ProcessRequests();
    EXPECT_EQ(Rows("Body"), static_cast<int>(f.mBodyAsciiList.size()));
    EXPECT_NE(Section("Format.Main"), nullptr);
    EXPECT_NE(Section("Header"), nullptr);

    Select("Mesh");
    EXPECT_NE(Section("Format.Wavefront"), nullptr);
    EXPECT_EQ(Section("Body"), nullptr);
    Select("Camera");
    EXPECT_EQ(Section("Format.Wavefront"), nullptr);
}

TEST_F(FormatPageTest, EachKindShowsItsSections) {
    // The names are compared as whole vectors, so the order of the sections on the page counts
    // too, and an extra section fails the case.
    const struct {
        const char* object;
        std::vector<wxString> sections;
    } cases[] = {
        {"Dots", {"Interpolate", "Format.Main", "Header", "Body"}},
        {"VolumeBox", {"Interpolate", "DF3Option", "VDBOption"}},
        {"Streamline", {"Interpolate", "Format.Main"}},
        {"Mesh", {"Format.Wavefront"}},
        {"Primitive", {"Interpolate"}},
        {"Camera", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object);
        Select(c.object);
        std::vector<wxString> shown;
        // The camera passes with no section panel as well as with an empty one; `shown` stays
        // empty in both cases.
        if (MNumPainBase_cls* sections = format->GetSectionPanel())
            for (MultiInputPanel_cls* s : sections->sections)
                shown.push_back(s->GetName());
        EXPECT_EQ(shown, c.sections);
    }
    Select("VolumeBox");
    auto* volume = static_cast<VolumeBox_cls*>(gSceneObjCtrl->mRoot.FindByName("VolumeBox"));
    MultiInputRow* depthRow = RowOf(Section("DF3Option"), volume->GetFormat().mDF3GZBitType);
    ASSERT_NE(depthRow, nullptr);
    auto* depth = dynamic_cast<AtoiComboCtrl_cls*>(depthRow->mainControl);
    ASSERT_NE(depth, nullptr);
    // The entries are compared letter for letter with what the program shows, "unsighed" included.
    // The gzip depth step of the row test picks its entry by the same text, so both change
    // together.
    EXPECT_EQ(depth->mChoices, List({"unsighed byte", "unsighed short", "float"}));
}

// A field that stands twice shows the warning of its section; padding fields
// may repeat. A click that makes the duplicate shows it, its undo hides it.
TEST_F(FormatPageTest, AFieldStandingTwiceShowsTheSectionsWarning) {
    ParticleFormat_cls& f = dots->GetFormat();
    struct Case {
        const char* name;
        int dataType;
        wxArrayString header, body;
        bool headerWarns, bodyWarns;
    };
    // Header and body are judged separately, and the body list used is the one of the case's data
    // type. Names that are no known field count as duplicates too, as "A", "A" shows, while Dummy
    // and Dummyx3 may repeat.
    const Case cases[] = {
        {"distinct", 1, List({"ParticleNumber", "Time"}), List({"XYZ(float)", "Type(int)"}), false, false},
        {"time twice", 1, List({"ParticleNumber", "Time", "Time"}), List({"XYZ(float)"}), true, false},
        {"padding twice", 1, List({"Dummy", "Dummy", "Dummyx3", "Dummyx3"}),
         List({"Dummy(4byte)", "Dummy(4byte)", "XYZ(float)"}), false, false},
        {"binary ID twice", 1, List({}), List({"ID(int)", "XYZ(float)", "ID(int)"}), false, true},
        {"text size twice", 0, List({"Time"}), List({"XYZ", "Size", "Type", "Size"}), false, true},
        {"unknown names twice", 0, List({"A", "A"}), List({"XYZ"}), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.mDataType.SetInt(c.dataType);
        f.mHeaderList = c.header;
        (c.dataType == 1 ? f.mBodyBinaryList : f.mBodyAsciiList) = c.body;
        format->RefreshPage("ALL");
        ASSERT_NE(Section("Header"), nullptr);
        // WarningShown gives false for a missing icon, so without this check the cases that expect
        // no warning would pass on a page that has none.
        ASSERT_NE(Section("Header")->warningIcon, nullptr) << "the section has no warning icon";
        EXPECT_EQ(WarningShown("Header"), c.headerWarns);
        EXPECT_EQ(WarningShown("Body"), c.bodyWarns);
    }

    f.mDataType.SetInt(1);
    f.mHeaderList = List({"ParticleNumber", "Time"});
    format->RefreshPage("ALL");
    ASSERT_FALSE(WarningShown("Header"));
    // Insert on field 1 repeats Time, so the click itself makes the duplicate that the warning is
    // about.
    ClickAndFollow(ButtonOf("Header", 1, Insert));
    EXPECT_EQ(f.mHeaderList, List({"ParticleNumber", "Time", "Time"}));
    EXPECT_TRUE(WarningShown("Header"));
    gUndoHistory->Undo();
    controller->ProcessRequests();
    EXPECT_FALSE(WarningShown("Header"));
}

// The format rows of a volume, a streamline and a mesh (and a particle's
// interpolation), edited with keys and clicks: each edit is one undo step
// that marks the project changed, the rows follow undo and redo, and the
// edited settings come back from the project text unchanged.
TEST_F(FormatPageTest, VolumeStreamlineAndMeshRowsEditAsOneUndoStepAndRoundTrip) {
    auto* volume = static_cast<VolumeBox_cls*>(gSceneObjCtrl->mRoot.FindByName("VolumeBox"));
    auto* lines = static_cast<Streamline_cls*>(gSceneObjCtrl->mRoot.FindByName("Streamline"));
    VolumeFormat_cls& vf = volume->GetFormat();
    StreamlineFormat_cls& sf = lines->GetFormat();

    // Each step is a user's edit, what the settings then hold and what the
    // row then shows; after undo and redo the row shows the value again.
    auto oneStep = [&](const char* what, const std::function<void()>& edit, const std::function<bool()>& done,
                       const std::function<bool()>& shown) {
        SCOPED_TRACE(what);
        const int before = gUndoHistory->GetCursor();
        edit();
        // A fatal failure inside `edit` returns just from the helper that met it, so it is looked
        // for here before waiting on an edit that never happened.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(testutil::PumpUntil(done)) << "the edit did not arrive";
        EXPECT_TRUE(shown());
        // The cursor must have moved by exactly one. An edit that records a step for a key or an
        // intermediate value on its way would move it further.
        EXPECT_EQ(gUndoHistory->GetCursor(), before + 1) << "not one undo step";
        EXPECT_TRUE(gUndoHistory->IsModified());
        gUndoHistory->Undo();
        controller->ProcessRequests();
        // For this to hold, the edit must change the value the row started with. A new step
        // therefore has to pick something other than the current setting; otherwise `done` would
        // also be true before the edit and after the undo.
        EXPECT_FALSE(done()) << "undo left the edit";
        EXPECT_FALSE(shown()) << "the row still shows the undone edit";
        // The redo also leaves the edit in place, so the project text written at the end holds all
        // the values set in the steps.
        gUndoHistory->Redo();
        controller->ProcessRequests();
        EXPECT_TRUE(done()) << "redo did not bring it back";
        EXPECT_TRUE(shown()) << "the row does not show the redone edit";
    };
    auto comboShows = [](MultiInputPanel_cls* panel, const ConfItem& item, const wxString& text) {
        // The row is looked up at each call, because undo and redo may have rebuilt it since the
        // last one. The item is captured by reference and has to outlive the check; the text is
        // copied.
        return [panel, &item, text] {
            MultiInputRow* row = RowOf(panel, item);
            auto* combo = row ? dynamic_cast<wxComboBox*>(row->mainControl) : nullptr;
            return combo && combo->GetValue() == text;
        };
    };
    auto checkShows = [](MultiInputPanel_cls* panel, const ConfItem& item, bool on) {
        return [panel, &item, on] {
            MultiInputRow* row = RowOf(panel, item);
            auto* check = row ? dynamic_cast<wxCheckBox*>(row->mainControl) : nullptr;
            return check && check->GetValue() == on;
        };
    };
    auto textShows = [](MultiInputPanel_cls* panel, const ConfItem& item, size_t k, const wxString& text) {
        // `k` picks the component's field in a row that holds several, such as the box size; a row
        // with one field uses 0.
        return [panel, &item, k, text] {
            wxTextCtrl* field = testutil::UserHands::TextAt(panel, item, k);
            return field && field->GetValue() == text;
        };
    };

    Select("Dots");
    MultiInputPanel_cls* particleInterpolate = Section("Interpolate");
    ASSERT_NE(particleInterpolate, nullptr);
    oneStep(
        "timelag interpolation",
        [&] { hands.Click(RowOf(particleInterpolate, dots->mUseTimelagInterp)->mainControl); },
        [&] { return dots->mUseTimelagInterp.GetInt() == 1; },
        checkShows(particleInterpolate, dots->mUseTimelagInterp, true));

    Select("VolumeBox");
    MultiInputPanel_cls* interpolate = Section("Interpolate");
    MultiInputPanel_cls* df3 = Section("DF3Option");
    MultiInputPanel_cls* vdb = Section("VDBOption");
    ASSERT_NE(interpolate, nullptr);
    ASSERT_NE(df3, nullptr);
    ASSERT_NE(vdb, nullptr);
    // This setting starts switched on, so the click is expected to turn it off, the other way
    // round from the timelag step above.
    oneStep(
        "image interpolation", [&] { hands.Click(RowOf(interpolate, volume->mUseImageInterp)->mainControl); },
        [&] { return volume->mUseImageInterp.GetInt() == 0; },
        checkShows(interpolate, volume->mUseImageInterp, false));
    oneStep(
        "gzip depth", [&] { Choose(RowOf(df3, vf.mDF3GZBitType)->mainControl, "unsighed short"); },
        [&] { return vf.mDF3GZBitType.GetInt() == VolumeFormat_cls::Gz_Short; },
        comboShows(df3, vf.mDF3GZBitType, "unsighed short"));
    oneStep(
        "grid name", [&] { hands.TypeAndReturn(hands.TextAt(vdb, vf.mVDBGridName), "temperature"); },
        [&] { return vf.mVDBGridName.GetValue() == "temperature"; },
        textShows(vdb, vf.mVDBGridName, 0, "temperature"));
    // Just the middle component is typed. The stored text "0 48 0" shows that the other two kept
    // their values.
    oneStep(
        "box size", [&] { hands.TypeAndReturn(hands.TextAt(vdb, vf.mVDBBoxSize, 1), "48"); },
        [&] { return vf.mVDBBoxSize.GetValue() == "0 48 0"; }, textShows(vdb, vf.mVDBBoxSize, 1, "48"));
    oneStep(
        "use inactive", [&] { hands.Click(RowOf(vdb, vf.mVDBUseInactive)->mainControl); },
        [&] { return vf.mVDBUseInactive.GetInt() == 1; }, checkShows(vdb, vf.mVDBUseInactive, true));

    Select("Streamline");
    MultiInputPanel_cls* main = Section("Format.Main");
    ASSERT_NE(main, nullptr);
    oneStep(
        "version", [&] { Choose(RowOf(main, sf.mVersion)->mainControl, "Version1 (xyz u value index)"); },
        [&] { return sf.mVersion.GetInt() == StreamlineFormat_cls::Version_WithValue; },
        comboShows(main, sf.mVersion, "Version1 (xyz u value index)"));

    Select("Mesh");
    auto* mesh = static_cast<MeshObj_cls*>(gSceneObjCtrl->mRoot.FindByName("Mesh"));
    MultiInputPanel_cls* wavefront = Section("Format.Wavefront");
    ASSERT_NE(wavefront, nullptr);
    oneStep(
        "axis order", [&] { Choose(RowOf(wavefront, mesh->mWavefrontCoord)->mainControl, "y-z-x"); },
        [&] { return mesh->mWavefrontCoord.GetInt() == 1; },
        comboShows(wavefront, mesh->mWavefrontCoord, "y-z-x"));
    oneStep(
        "emission as ambient", [&] { hands.Click(RowOf(wavefront, mesh->mWavefrontUseEmit)->mainControl); },
        [&] { return mesh->mWavefrontUseEmit.GetInt() == 0; },
        checkShows(wavefront, mesh->mWavefrontUseEmit, false));

    for (const char* name : {"VolumeBox", "Streamline", "Mesh"}) {
        SCOPED_TRACE(name);
        wxString text;
        // The text is taken before WrittenAgain deletes the object, and is then compared with what
        // the object read back from it writes.
        gSceneObjCtrl->mRoot.FindByName(name)->WriteProject(text);
        EXPECT_EQ(WrittenAgain(name, text).ToStdString(), text.ToStdString());
    }
    // The three objects were deleted and read back in the loop, so the old pointers are stale, and
    // so are `vf` and `sf`. The checks below go through the new objects.
    volume = static_cast<VolumeBox_cls*>(gSceneObjCtrl->mRoot.FindByName("VolumeBox"));
    lines = static_cast<Streamline_cls*>(gSceneObjCtrl->mRoot.FindByName("Streamline"));
    ASSERT_NE(volume, nullptr);
    ASSERT_NE(lines, nullptr);
    // The values are checked one by one as well, because equal texts prove little about a setting
    // that neither of them contains.
    EXPECT_EQ(volume->GetFormat().mDF3GZBitType.GetInt(), VolumeFormat_cls::Gz_Short);
    EXPECT_EQ(volume->GetFormat().mVDBGridName.GetValue(), "temperature");
    EXPECT_EQ(volume->GetFormat().mVDBBoxSize.GetValue(), "0 48 0");
    EXPECT_EQ(volume->GetFormat().mVDBUseInactive.GetInt(), 1);
    EXPECT_EQ(volume->mUseImageInterp.GetInt(), 0);
    EXPECT_EQ(lines->GetFormat().mVersion.GetInt(), StreamlineFormat_cls::Version_WithValue);
    mesh = static_cast<MeshObj_cls*>(gSceneObjCtrl->mRoot.FindByName("Mesh"));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->mWavefrontCoord.GetInt(), 1);
    EXPECT_EQ(mesh->mWavefrontUseEmit.GetInt(), 0);
}

// A description edited on the page with clicks and keys reads files written
// in the layout the edits describe, binary and text, and comes back from the
// project text unchanged.
TEST_F(FormatPageTest, AnEditedDescriptionReadsGeneratedFilesAndRoundTrips) {
    ParticleFormat_cls& f = dots->GetFormat();
    // The starting state is written directly, both body lists included, because the second half of
    // the test switches to text and edits that list.
    f.mDataType.SetValue("1");
    f.mHeaderList = List({"ParticleNumber", "Time"});
    f.mBodyBinaryList = List({"XYZ(float)", "Type(int)", "Size(float)"});
    f.mBodyAsciiList = List({"XYZ", "Type", "Size"});
    format->RefreshPage("ALL");
    ASSERT_EQ(Rows("Body"), 3);

    // The body goes from XYZ, Type, Size to XYZ, Type, then to XYZ, ID by the choice, to XYZ, ID,
    // ID by the insert and to XYZ, ID, Value0 by the last choice. The header's inserted second
    // Time becomes Dummyx3 in the same way. Buttons and choices are looked up anew for each step,
    // since the page is rebuilt in between.
    ClickAndFollow(ButtonOf("Body", 2, Delete));
    Choose(ChoiceOf("Body", 1), "ID(int)");
    ClickAndFollow(ButtonOf("Body", 1, Insert));
    Choose(ChoiceOf("Body", 2), "Value0(float)");
    ClickAndFollow(ButtonOf("Header", 1, Insert));
    Choose(ChoiceOf("Header", 2), "Dummyx3");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(f.mHeaderList, List({"ParticleNumber", "Time", "Dummyx3"}));
    EXPECT_EQ(f.mBodyBinaryList, List({"XYZ(float)", "ID(int)", "Value0(float)"}));

    testutil::TempDir dir;
    const testutil::ParticleData data = testutil::RandomParticles(7, 48, 2.5f);
    std::unique_ptr<ParticleSnap_cls> snap =
        WriteAndRead(dir.Path("binary.dat"), 1, List({"XYZ(float)", "ID(int)", "Value0(float)"}), data);
    ASSERT_EQ(snap->count, static_cast<int32_t>(data.Count()));
    // 2.5 has an exact binary form, so the time can be compared for equality after passing through
    // a float.
    EXPECT_EQ(snap->time, 2.5);
    ASSERT_TRUE(snap->xyz && snap->id && snap->value[0]);
    // The layout has neither a type nor a size field, so the reader must leave these arrays null,
    // not filled with made-up values.
    EXPECT_EQ(snap->type, nullptr);
    EXPECT_EQ(snap->size, nullptr);
    for (size_t i = 0; i < data.Count(); ++i) {
        for (size_t k = 0; k < 3; ++k)
            EXPECT_EQ(snap->xyz[3 * i + k], data.xyz[3 * i + k]) << i;
        EXPECT_EQ(snap->id[i], data.id[i]) << i;
        EXPECT_EQ(snap->value[0][i], data.value[0][i]) << i;
    }

    // Text: the type switched in "Format.Main", then the text body edited.
    MultiInputPanel_cls* main = Section("Format.Main");
    ASSERT_NE(main, nullptr);
    Choose(RowOf(main, f.mDataType)->mainControl, "Ascii");
    ASSERT_FALSE(HasFatalFailure());
    controller->ProcessRequests();
    ASSERT_EQ(f.mDataType.GetInt(), 0);
    ASSERT_EQ(Rows("Body"), 3);
    // The text list has Type at this place while the binary one has ID, so this shows that the
    // rows were rebuilt from the other list and not just relabelled.
    EXPECT_EQ(ChoiceOf("Body", 1)->GetValue(), "Type");
    // Up turns XYZ, Type, Size into XYZ, Size, Type, and the choice then replaces Type at the end
    // with Value0.
    ClickAndFollow(ButtonOf("Body", 2, Up));
    Choose(ChoiceOf("Body", 2), "Value0");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(f.mBodyAsciiList, List({"XYZ", "Size", "Value0"}));
    EXPECT_EQ(f.mBodyBinaryList, List({"XYZ(float)", "ID(int)", "Value0(float)"}))
        << "the binary list changed";
    snap = WriteAndRead(dir.Path("text.txt"), 0, List({"XYZ", "Size", "Value0"}), data);
    ASSERT_EQ(snap->count, static_cast<int32_t>(data.Count()));
    EXPECT_EQ(snap->time, 2.5);
    ASSERT_TRUE(snap->xyz && snap->size && snap->value[0]);
    EXPECT_EQ(snap->id, nullptr);
    // The values are compared exactly here too, so the generated text has to carry enough digits
    // for each float to come back as the same number.
    for (size_t i = 0; i < data.Count(); ++i) {
        for (size_t k = 0; k < 3; ++k)
            EXPECT_EQ(snap->xyz[3 * i + k], data.xyz[3 * i + k]) << i;
        EXPECT_EQ(snap->size[i], data.size[i]) << i;
        EXPECT_EQ(snap->value[0][i], data.value[0][i]) << i;
    }

    wxString text;
    dots->WriteProject(text);
    EXPECT_EQ(WrittenAgain("Dots", text).ToStdString(), text.ToStdString());
    auto* read = static_cast<Particle_cls*>(gSceneObjCtrl->mRoot.FindByName("Dots"));
    ASSERT_NE(read, nullptr);
    // The object behind the old pointer was deleted by WrittenAgain. `f` referred into it as well,
    // so the checks below read the format through `read`.
    dots = read;
    EXPECT_EQ(read->GetFormat().mDataType.GetInt(), 0);
    EXPECT_EQ(read->GetFormat().mHeaderList, List({"ParticleNumber", "Time", "Dummyx3"}));
    // The binary list has to be saved too although the data type is text now, or switching back
    // after loading would lose it.
    EXPECT_EQ(read->GetFormat().mBodyBinaryList, List({"XYZ(float)", "ID(int)", "Value0(float)"}));
    EXPECT_EQ(read->GetFormat().mBodyAsciiList, List({"XYZ", "Size", "Value0"}));
}

// The narrow insert buttons show their "+" (the toolkit's padding once left
// no room for it): dark pixels inside the button's face, read off the screen.
// The lone one of an empty list adds the first field.
TEST_F(FormatPageTest, InsertButtonsShowTheirPlus) {
    ParticleFormat_cls& f = dots->GetFormat();
    f.mHeaderList.clear();
    format->RefreshPage("ALL");
    ASSERT_EQ(Rows("Header"), 0);
    struct Case {
        const char* name;
        wxWindow* button;
    };
    MultiInputPanel_cls* header = Section("Header");
    ASSERT_NE(header, nullptr);
    // An empty list still has one row, the insert button without a line or a choice, so it is
    // reached as row 0 and not through ButtonOf.
    ASSERT_EQ(header->GetRowCount(), 1u);
    const Case cases[] = {
        {"empty header list", header->GetRow(0).mainControl},
        {"body row", ButtonOf("Body", 0, Insert)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.button, nullptr);
        ASSERT_TRUE(testutil::PumpUntil([&] { return c.button->IsShownOnScreen(); }));
        // Being shown does not mean being painted yet; the pixels are read off the screen, so the
        // drawing needs time to get there.
        testutil::PumpEvents(50);
        const wxRect r = c.button->GetScreenRect();
        // Four pixels are skipped on each side below, so a width of 12 leaves 4 columns to look
        // at. A much narrower button would leave nothing to count.
        ASSERT_GE(r.width, 12);
        wxBitmap shot(r.width, r.height);
        {
            // The inner block ends the memory DC's life, which releases the bitmap before it is
            // converted to an image.
            wxMemoryDC mem(shot);
            wxScreenDC screen;
            mem.Blit(0, 0, r.width, r.height, &screen, r.x, r.y);
        }
        const wxImage image = shot.ConvertToImage();
        // A pixel counts as dark when its three channels add up to less than 330: grey 100 gives
        // 300 and counts, grey 120 gives 360 and does not. Six such pixels are enough, so the test
        // does not depend on the exact shape of the sign.
        int dark = 0;
        // The face without the frame.
        for (int y = 4; y < r.height - 4; ++y)
            for (int x = 4; x < r.width - 4; ++x)
                if (image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) < 3 * 110) ++dark;
        EXPECT_GE(dark, 6) << "the button is blank";
    }
    // The lone "+" of the empty list adds the first field; undo empties it again.
    ClickAndFollow(header->GetRow(0).mainControl);
    // With no row to repeat, the insert adds "Time".
    EXPECT_EQ(f.mHeaderList, List({"Time"}));
    EXPECT_EQ(Rows("Header"), 1);
    gUndoHistory->Undo();
    controller->ProcessRequests();
    EXPECT_TRUE(f.mHeaderList.empty());
    ASSERT_NE(Section("Header"), nullptr);
    EXPECT_EQ(Section("Header")->GetRowCount(), 1u) << "not the lone +";
}

// The interpolation's ID warning follows the description: interpolating by
// ID with no ID field shows it; choosing an ID field on the page hides it.
TEST_F(FormatPageTest, TheIDWarningFollowsTheBodyFields) {
    ParticleFormat_cls& f = dots->GetFormat();
    f.mDataType.SetInt(0);
    f.mBodyAsciiList = List({"XYZ", "Type", "Size"});
    dots->mInterpolateBy.SetInt(1);
    // The format was changed directly, so the selection goes away and back to make the page show
    // it afresh, its warning included.
    Select("Camera");
    Select("Dots");
    MultiInputPanel_cls* interpolate = Section("Interpolate");
    ASSERT_NE(interpolate, nullptr);
    MultiInputRow* by = RowOf(interpolate, dots->mInterpolateBy);
    ASSERT_NE(by, nullptr);
    // The warning is the row right after the "interpolate by" row and is reached by stepping the
    // row pointer. A row put between the two would make this test look at the wrong window.
    wxWindow* warning = (by + 1)->mainControl;
    ASSERT_NE(warning, nullptr);
    EXPECT_TRUE(warning->IsShown()) << "by ID without an ID field";
    // Field 1 changes from Type to ID, which gives the interpolation the field it needs.
    Choose(ChoiceOf("Body", 1), "ID");
    ASSERT_FALSE(HasFatalFailure());
    controller->ProcessRequests();
    EXPECT_EQ(f.mBodyAsciiList, List({"XYZ", "ID", "Size"}));
    EXPECT_FALSE(warning->IsShown()) << "the ID field is there";
}

// An insert on a page pinned to one particle object re-links the pages that
// follow the selection to that object, so they show what was just edited.
TEST_F(FormatPageTest, AnEditOnAPinnedPageRelinksTheUnpinnedPages) {
    BitmapPanel_cls* pin = nullptr;
    // Looks among the page's direct children and not deeper; a pin moved into a nested panel would
    // not be found and the assertion below would stop the test.
    for (wxWindow* w : format->GetChildren())
        if (w->GetId() == CommandId::kPinToggle) pin = dynamic_cast<BitmapPanel_cls*>(w);
    ASSERT_NE(pin, nullptr);
    hands.Click(pin);
    ASSERT_TRUE(testutil::PumpUntil([&] { return format->mPinned.GetInt() == 1; }));
    Select("Mesh");
    EXPECT_EQ(format->mLinkedObject.GetValue(), ObjectLinkPath("Dots")) << "a pinned page stays";
    EXPECT_EQ(page->mLinkedObject.GetValue(), ObjectLinkPath("Mesh"));

    // A copy, because the click changes the list itself and the old size is needed afterwards.
    const wxArrayString before = dots->GetFormat().mHeaderList;
    ClickAndFollow(ButtonOf("Header", 0, Insert));
    EXPECT_EQ(dots->GetFormat().mHeaderList.size(), before.size() + 1);
    EXPECT_EQ(Rows("Header"), static_cast<int>(before.size()) + 1);
    EXPECT_EQ(format->mLinkedObject.GetValue(), ObjectLinkPath("Dots"));
    // The object page showed the mesh until the click. Its link must now point to the particle
    // object, while the pinned page's own link has not moved.
    EXPECT_EQ(page->mLinkedObject.GetValue(), ObjectLinkPath("Dots")) << "the object page did not follow";
}

} // namespace
