// Write -> read -> write reaches a fixed point for the project texts the
// program accepts: its own, a hand-written one without the marker, and ones
// whose lines try to rename a parameter group that belongs to its object.
#include <gtest/gtest.h>

#include "common/wxstringprint.h"
#include "common/globalsfixture.h"
#include "common/logcapture.h"
#include "core/clsconftextformat.h"
#include "core/clsundohistory.h"
#include "fileio/clsprojectreader.h"
#include "fileio/clsprojectwriter.h"
#include "param/clsparamgroup.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clstextdatactrl.h"

namespace {

class ProjectFixedPointTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        ctrl = gSceneObjCtrl;
        Clear();
        gUndoHistory->Clear();
    }
    void Clear() {
        ctrl->Clear();
        gTextDataCtrl->Clear();
    }
    wxString ReadThenWrite(const wxString& text) {
        Clear();
        ProjectReader_cls::ParseText(text);
        return BuildProjectText();
    }
    // A box with a keyed position whose expression holds backslashes and a
    // line feed, and a named text.
    wxString Document() {
        ctrl->NewPrimitive(1, ""); // Box
        ParamGroup* position = ctrl->FindParamGroupByPath("Box::Position");
        position->InsertKeyAsGroup(0.25, "SceneObjCtrl::Obj::Box::Position", KeyType_Linear, 1.0);
        position->mDims[0].SetValueAtTime(0.25, 2.5, "SceneObjCtrl::Obj::Box::Position::x", -1, 1.0);
        position->mExpression.mValue = "-- C:\\new\\dir\nreturn string.gsub('a\\rb','\\r',''), y, z";
        gTextDataCtrl->NewTextUndoable();
        return BuildProjectText();
    }
    size_t PositionKeys() {
        ParamGroup* position = ctrl->FindParamGroupByPath("Box::Position");
        return position ? position->mDims[0].GetKeys().size() : 0;
    }
    SceneObjCtrl* ctrl = nullptr;
};

TEST_F(ProjectFixedPointTest, EveryAcceptedTextReachesAFixedPoint) {
    const wxString own = Document();
    const size_t keys = PositionKeys();
    ASSERT_GE(keys, 2u);
    const wxString blockHead = "ConfItemList::Begin::Position\nName=Position\n";
    ASSERT_NE(own.Find(blockHead), wxNOT_FOUND);
    wxString renamedBlock = own;
    renamedBlock.Replace(blockHead, "ConfItemList::Begin::Position\nName=Moved\n");
    const wxString renamedByCommand = own + "SceneObjCtrl::Obj::Box::Position::Name=Moved\n";
    const wxString handWritten = own.AfterFirst('\n'); // no marker: backslashes stay as they stand

    const struct {
        const char* what;
        wxString text;
        bool renames;
    } cases[] = {
        {"the program's own text", own, false},
        {"a group block whose Name= renames the group", renamedBlock, true},
        {"a command line that renames the group", renamedByCommand, true},
        {"a hand-written text without the marker", handWritten, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testutil::LogCapture log;
        const wxString first = ReadThenWrite(c.text);
        EXPECT_EQ(log.Count("keeps its name"), c.renames ? 1 : 0);
        EXPECT_EQ(PositionKeys(), keys) << "the keys stay with their group";
        EXPECT_EQ(first.Find("Moved"), wxNOT_FOUND);
        EXPECT_TRUE(first.StartsWith(wxString(kConfTextMarker) + "\n"));
        const wxString second = ReadThenWrite(first);
        EXPECT_TRUE(second == first) << "write -> read -> write changed the text";
        EXPECT_EQ(PositionKeys(), keys);
    }
    // The program's own text is its own fixed point.
    EXPECT_TRUE(ReadThenWrite(own) == own);
}

} // namespace
