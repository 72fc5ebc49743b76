// The format page under Xvfb: a particle object's header and body fields
// inserted, moved and deleted through their rows' buttons, each one undo
// step, in text and binary layout and with more fields than ten; a new data
// type rebuilds the page; a mesh shows its Wavefront options.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "common/propertyframefixture.h"
#include "common/userhands.h"
#include "core/clsundohistory.h"
#include "panel/clsmnumpainbase.h"
#include "panel/clsmultiinputpanel.h"
#include "property/clspropertyformat.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/dataviewer/clsparticle.h"
#include "sceneobj/object/clsmeshobj.h"
#include "simdata/clsparticleformat.h"

namespace {

wxArrayString List(std::initializer_list<const char*> names) {
    wxArrayString out;
    for (const char* n : names)
        out.Add(n);
    return out;
}

class FormatPageTest : public testutil::PropertyFrameTest {
protected:
    // The buttons of a field row, in row order after its choice.
    enum Button { Insert = 0, Up = 1, Down = 2, Delete = 3 };

    void BeforePropertyFrame() override {
        ParentObj_cls* root = &gSceneObjCtrl->mRoot;
        dots = static_cast<Particle_cls*>(root->AppendChild(std::make_unique<Particle_cls>(root, "Dots")));
        root->AppendChild(MeshObj_cls::Create(root, "", "Mesh"));
    }
    void SetUp() override {
        PropertyFrameTest::SetUp();
        if (HasFatalFailure()) return;
        format = static_cast<PropertyFormat_cls*>(host->GetPage(Property_cls::Slot_Format));
        ASSERT_NE(format, nullptr);
        hands.ShowPage(host, Property_cls::Slot_Format);
        Select("Dots");
    }
    void Select(const wxString& name) {
        host->DispatchNotify("SelectObject", ObjectLinkPath(name));
        testutil::PumpEvents(20);
    }
    MultiInputPanel_cls* Section(const wxString& name) const {
        return format->GetSectionPanel() ? format->GetSectionPanel()->FindSection(name) : nullptr;
    }
    // Each field row is its line, its choice and its four buttons.
    wxWindow* ButtonOf(const wxString& section, int field, Button b) const {
        MultiInputPanel_cls* panel = Section(section);
        const int row = 6 * field + 2 + static_cast<int>(b);
        if (!panel || row >= static_cast<int>(panel->GetRowCount())) return nullptr;
        return panel->GetRow(row).mainControl;
    }
    // Clicks the button and waits for the page to follow the changed list.
    void ClickAndFollow(wxWindow* button) {
        const int before = gUndoHistory->GetCursor();
        hands.Click(button);
        ASSERT_TRUE(testutil::PumpUntil([&] { return gUndoHistory->GetCursor() != before; }))
            << "the click changed nothing";
        controller->ProcessRequests();
    }
    int Rows(const wxString& section) const {
        MultiInputPanel_cls* panel = Section(section);
        return panel ? static_cast<int>(panel->GetRowCount()) / 6 : -1;
    }

    testutil::UserHands hands;
    Particle_cls* dots = nullptr;
    PropertyFormat_cls* format = nullptr;
};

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
        wxArrayString& list =
            c.body ? (c.dataType == 1 ? f.mBodyBinaryList : f.mBodyAsciiList) : f.mHeaderList;
        list = c.before;
        format->RefreshPage("ALL");
        const wxString section = c.body ? "Body" : "Header";
        ASSERT_EQ(Rows(section), static_cast<int>(c.before.size()));
        const int before = gUndoHistory->GetCursor();
        ClickAndFollow(ButtonOf(section, c.field, c.button));
        EXPECT_EQ(list, c.after);
        EXPECT_EQ(Rows(section), static_cast<int>(c.after.size())) << "the page did not follow";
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
    const wxArrayString twelve = List({"XYZ(float)", "Type(int)", "Size(float)", "ID(int)", "Value0(float)",
                                       "Value1(float)", "Value2(float)", "Dummy(4byte)", "Dummyx3(12byte)",
                                       "Dummyx10(40byte)", "VXVYVZ(float)", "ID(long long)"});
    for (const wxString& name : twelve)
        ASSERT_GE(BodyFieldCode(name, 1), 0) << name;
    f.mBodyBinaryList = twelve;
    format->RefreshPage("ALL");
    ASSERT_EQ(Rows("Body"), 12);
    ClickAndFollow(ButtonOf("Body", 11, Delete));
    wxArrayString expected = twelve;
    expected.RemoveAt(11);
    EXPECT_EQ(f.mBodyBinaryList, expected);
    ClickAndFollow(ButtonOf("Body", 10, Up));
    std::swap(expected[9], expected[10]);
    EXPECT_EQ(f.mBodyBinaryList, expected);
}

TEST_F(FormatPageTest, ANewDataTypeRebuildsTheBodyAndMeshesShowTheirOptions) {
    ParticleFormat_cls& f = dots->GetFormat();
    f.mDataType.SetValueUndoable("1");
    controller->ProcessRequests();
    EXPECT_EQ(Rows("Body"), static_cast<int>(f.mBodyBinaryList.size()));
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

} // namespace
