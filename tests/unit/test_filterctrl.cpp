// The scene filter list: its project block, its command lines, selection,
// moves and the channel paths that reach its filters.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "app/clsrequestreceiver.h"
#include "common/globalsfixture.h"
#include "common/noticelog.h"
#include "common/logcapture.h"
#include "common/testkinds.h"
#include "core/clsundohistory.h"
#include "filter/clsfilterctrl.h"
#include "fileio/clsprojectreader.h"
#include "param/clsparamgroup.h"

namespace {

using testkinds::TestFilter;

// Drives the global filter list through project text, single command lines and direct calls, then
// checks what it did from three sides: the filter names in order, the notes its announcements
// leave in the log, and the requests it queues on the controller. The fixture registers the test
// filter kinds before a test creates anything, and attaches the log as a frame of the controller.
// Undo tests rely on the same command lines, because the recorded undo and redo texts are replayed
// through the list.
const wxString kRefresh = "VIEW3D::TIMELINE::PROPERTY_SCENE";

using testutil::NoticeLog;

class FilterCtrlTest : public testutil::GlobalsFixture {
protected:
    // The base fixture comes first because the controller is used right after it. The kinds must
    // be registered before a test asks the list for a TestBlur_cls or TestGlow_cls.
    void SetUp() override {
        GlobalsFixture::SetUp();
        kinds = std::make_unique<testkinds::FilterScope>();
        controller->AddFrame(&log);
    }
    // Takes things down in reverse: the filters go while their kinds are still registered, and the
    // log is detached before the base fixture ends, because the controller holds a pointer to this
    // fixture's member.
    void TearDown() override {
        gFilterCtrl->Clear();
        controller->RemoveFrame(&log);
        GlobalsFixture::TearDown();
        kinds.reset();
    }
    static std::vector<wxString> Names() {
        std::vector<wxString> names;
        for (int i = 0; i < gFilterCtrl->GetCount(); ++i)
            names.push_back(gFilterCtrl->GetFilter(i)->GetName());
        return names;
    }
    // Gives null when the name is unknown or the filter is not a TestFilter, so tests use the
    // result directly just for filters they have created.
    static TestFilter* Filter(const wxString& name) {
        return dynamic_cast<TestFilter*>(gFilterCtrl->FindByName(name));
    }
    // Splits a line as ReadLine expects it: "FilterCtrl::Delete::X" is passed as the first field
    // "FilterCtrl" and the rest "Delete::X". The line source is empty, so this suits one-line
    // commands and not blocks, whose following lines would have to come from the source.
    static bool Line(const wxString& line) {
        LineSource none;
        wxString rest = line;
        const wxString first = TakeFirstToken(rest, "::");
        return gFilterCtrl->ReadLine(none, first, rest);
    }
    // Forgets earlier notes and requests so that the next checks see what follows alone. The
    // filters and the undo history stay as they are.
    void Reset() {
        log.notes.clear();
        controller->mRequestQueue.clear();
    }
    bool Queued(const wxString& request) const {
        for (const wxString& q : controller->mRequestQueue)
            if (q == request) return true;
        return false;
    }

    std::unique_ptr<testkinds::FilterScope> kinds;
    NoticeLog log;
};

TEST_F(FilterCtrlTest, WriteAndReadBackGivesTheSameStack) {
    ProjectReader_cls::ParseText(
        "FilterCtrl::New::TestBlur_cls::Blur\nFilterCtrl::New::TestGlow_cls::Glow\n");
    ASSERT_EQ(Names(), (std::vector<wxString>{"Blur", "Glow"}));
    Filter("Blur")->mStrength.SetValue("0.75");
    Filter("Blur")->mValidity.SetValue("0");
    // Five numbers per key: the time, then four channel values. W is 1 at time 0 and 4 at time
    // 0.5, so the check at 0.25 below expects the middle, 2.5.
    const double width[] = {0, 1, 0, 0, 0, 0.5, 4, 0, 0, 0};
    Filter("Glow")->FindParamGroup("Width")->LoadKeyTable(2, width);

    wxString out;
    // Goes through the writer registered for the list, while the second writing at the end calls
    // Write directly; the final comparison therefore also shows that both give the same text.
    const auto& writer = ProjectReader_cls::GetWriter(ProjectOwner_FilterCtrl);
    ASSERT_TRUE(writer);
    writer(out);
    EXPECT_TRUE(
        out.StartsWith("FilterCtrl::Begin\nConfItemList::Begin::FilterCtrl\nDUMMY\nConfItemList::End\n"
                       "FilterCtrl::New::TestBlur_cls::Blur\nReadAttribute::TestBlur_cls::Blur::Begin\n"
                       "ConfItemList::Begin::FilterCtrl::Blur\n"));
    EXPECT_TRUE(out.EndsWith("ReadAttribute::End\nFilterCtrl::End\n"));

    Reset();
    gFilterCtrl->Clear();
    EXPECT_EQ(gFilterCtrl->GetCount(), 0);
    EXPECT_EQ(gFilterCtrl->GetSelected(), nullptr);
    // Clearing announces the deletions in list order and adds no selection note, although the
    // selection is gone too.
    EXPECT_EQ(log.notes, (std::vector<wxString>{"DeleteFilter|Blur", "DeleteFilter|Glow"}));

    testutil::LogCapture capture; // the list's frame lines are no strangers
    ProjectReader_cls::ParseText(out);
    EXPECT_FALSE(capture.Contains("not understood"));
    EXPECT_EQ(Names(), (std::vector<wxString>{"Blur", "Glow"}));
    EXPECT_EQ(gFilterCtrl->GetFilter(1)->GetClassName(), "TestGlow_cls");
    EXPECT_EQ(Filter("Blur")->mStrength.GetValue(), "0.75");
    EXPECT_FALSE(Filter("Blur")->IsValid());
    EXPECT_TRUE(Filter("Glow")->IsValid());
    Param* w = gFilterCtrl->FindParam("Glow::Width::W");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->KeyCount(), 2);
    EXPECT_DOUBLE_EQ(w->ValueAt(0.25), 2.5);
    // The list's own block stands before the New lines in the text, so a selection it restores is
    // replaced as the filters are created after it.
    EXPECT_EQ(gFilterCtrl->GetSelected(), Filter("Glow")); // the last one created
    wxString again;
    gFilterCtrl->Write(again);
    EXPECT_EQ(again, out);
}

TEST_F(FilterCtrlTest, ChannelPathsWithAndWithoutPrefix) {
    ASSERT_TRUE(gFilterCtrl->NewFilter("TestBlur_cls", "Blur"));
    // This filter carries the same name as the path prefix "Scene Filter", so the lookups below
    // must tell the prefix from a filter.
    ASSERT_TRUE(gFilterCtrl->NewFilter("TestGlow_cls", "Scene Filter"));
    ParamGroup* width = Filter("Blur")->FindParamGroup("Width");
    Param* w = width->FindParam("W");
    // Both prefixes, no prefix and a repeated group name must lead to the very same channel
    // object, hence the pointer comparison.
    for (const char* path : {"Scene Filter::Blur::Width::W", "FilterCtrl::Blur::Width::W", "Blur::Width::W",
                             "Blur::Width::Width::W"})
        EXPECT_EQ(gFilterCtrl->FindParam(path), w) << path;
    // Group paths accept two prefix fields in a row, unlike the channel paths checked next.
    for (const char* path : {"Scene Filter::Blur::Width", "FilterCtrl::Blur::Width", "Blur::Width",
                             "Scene Filter::FilterCtrl::Blur::Width"})
        EXPECT_EQ(gFilterCtrl->FindParamGroup(path), width) << path;
    // Only one prefix field is dropped for channels.
    EXPECT_EQ(gFilterCtrl->FindParam("Scene Filter::FilterCtrl::Blur::Width::W"), nullptr);
    // One path for a missing filter, group and channel, then a path that stops at the group and an
    // empty one; the answer is null, not the nearest match.
    for (const char* path : {"Nobody::Width::W", "Blur::Depth::W", "Blur::Width::Q", "Blur::Width", ""})
        EXPECT_EQ(gFilterCtrl->FindParam(path), nullptr) << path;
    EXPECT_EQ(gFilterCtrl->FindParamGroup("Blur::Depth"), nullptr);
    EXPECT_EQ(gFilterCtrl->FindParamGroup("Nobody::Width"), nullptr);
    // A filter that happens to be named like the prefix is still found
    // behind it.
    EXPECT_EQ(gFilterCtrl->FindParam("Scene Filter::Scene Filter::Tint::G"),
              Filter("Scene Filter")->FindParamGroup("Tint")->FindParam("G"));
}

TEST_F(FilterCtrlTest, PanelEditRunsThroughTheListAndUndoes) {
    gFilterCtrl->NewFilter("TestBlur_cls", "Blur");
    Param* w = gFilterCtrl->FindParam("Blur::Width::W");
    Reset();
    Filter("Blur")->SetValuesFromFilterPanel("Width", {3.5f});
    EXPECT_DOUBLE_EQ(w->ValueAt(0), 3.5);
    // The recorded text starts with the full path of the channel, which is how undo and redo find
    // their way back through the list to the filter, its group and W.
    EXPECT_TRUE(gUndoHistory->GetRedoTexts().back().StartsWith("FilterCtrl::Blur::Width::W::"));
    EXPECT_TRUE(Queued(kRefresh));
    gUndoHistory->Undo();
    EXPECT_DOUBLE_EQ(w->ValueAt(0), 2.0);
    gUndoHistory->Redo();
    EXPECT_DOUBLE_EQ(w->ValueAt(0), 3.5);

    // A group command that fails is not taken and runs no verb.
    gFilterCtrl->NewFilter("TestBlur_cls", "Delete");
    // The line has two readings: a command to group Width of the filter named Delete, or the verb
    // Delete. Once the first reading fails, the second must not be tried, so both filters stay.
    EXPECT_FALSE(Line("FilterCtrl::Delete::Width::Nothing"));
    EXPECT_EQ(Names(), (std::vector<wxString>{"Blur", "Delete"}));
}

// The target index counts positions before the move, and the filter lands in front of whatever
// stands there. With A, B, C, moving A to 2 puts it before C and gives B, A, C; moving A to 1 puts
// it before B, where it already is.
TEST_F(FilterCtrlTest, MovesFollowTheIndexBeforeTheMove) {
    struct Case {
        const char* line;
        bool taken;
        std::vector<wxString> order;
    };
    // An index below zero or past the end means the end of the list. Text that is not a number, an
    // empty index or an unknown filter makes the line refused and leaves the order alone.
    const Case cases[] = {
        {"FilterCtrl::Move::A::To::3", true, {"B", "C", "A"}},
        {"FilterCtrl::Move::C::To::0", true, {"C", "A", "B"}},
        {"FilterCtrl::Move::A::To::2", true, {"B", "A", "C"}},
        {"FilterCtrl::Move::B::To::0", true, {"B", "A", "C"}},
        {"FilterCtrl::Move::B::To::1", true, {"A", "B", "C"}},
        {"FilterCtrl::Move::A::To::0", true, {"A", "B", "C"}},
        {"FilterCtrl::Move::A::To::1", true, {"A", "B", "C"}},
        {"FilterCtrl::Move::A::To::-1", true, {"B", "C", "A"}},
        {"FilterCtrl::Move::A::To::99", true, {"B", "C", "A"}},
        {"FilterCtrl::Move::A::To::x", false, {"A", "B", "C"}},
        {"FilterCtrl::Move::A::To::", false, {"A", "B", "C"}},
        {"FilterCtrl::Move::Z::To::0", false, {"A", "B", "C"}},
    };
    for (const Case& c : cases) {
        gFilterCtrl->Clear();
        for (const char* n : {"A", "B", "C"})
            gFilterCtrl->NewFilter("TestBlur_cls", n);
        // Taken means the line was understood, not that the order changed: moving A to 0 is taken
        // as well.
        EXPECT_EQ(Line(c.line), c.taken) << c.line;
        EXPECT_EQ(Names(), c.order) << c.line;
    }
}

TEST_F(FilterCtrlTest, CreationDeletionAndSelection) {
    EXPECT_TRUE(Line("FilterCtrl::New::TestBlur_cls::Blur"));
    EXPECT_EQ(log.notes, (std::vector<wxString>{"SelectFilter|Blur", "FilterChange|New"}));
    EXPECT_TRUE(Queued(kRefresh));

    // Classes that are not filters create nothing.
    testkinds::Scope objectKinds;
    Reset();
    // The object kinds are registered by now, so the material and shift classes are refused for
    // what they are and not for being unknown.
    for (const char* line :
         {"FilterCtrl::New::NoSuch_cls::X", "FilterCtrl::New::TestMaterial_cls::X",
          "FilterCtrl::New::TestShift_cls::X", "FilterCtrl::Delete::X", "FilterCtrl::Frob"})
        EXPECT_FALSE(Line(line)) << line;
    EXPECT_EQ(Names(), std::vector<wxString>{"Blur"});
    EXPECT_TRUE(log.notes.empty());
    EXPECT_TRUE(controller->mRequestQueue.empty());

    // Selecting the selected filter again announces nothing.
    gFilterCtrl->NewFilter("TestGlow_cls", "Glow");
    Reset();
    // Glow was created last and is selected, so the first call is a real change and the second a
    // repeat. One note and one plain VIEW3D request remain, without the timeline and property
    // refresh that creation queues.
    gFilterCtrl->SelectFilter("Blur", true);
    gFilterCtrl->SelectFilter("Blur", false);
    EXPECT_EQ(log.notes, std::vector<wxString>{"SelectFilter|Blur"});
    EXPECT_EQ(controller->mRequestQueue, std::vector<wxString>{"VIEW3D"});

    // Reading the list's block selects by the stored name; empty clears.
    LineSource block("DUMMYGlow\nConfItemList::End\n");
    // The opening line arrives as arguments and the remaining lines come from the source. The
    // stored name follows DUMMY without a separator.
    EXPECT_TRUE(gFilterCtrl->ReadLine(block, "ConfItemList", "Begin::FilterCtrl"));
    EXPECT_EQ(gFilterCtrl->GetSelected(), Filter("Glow"));
    LineSource empty("DUMMY\nConfItemList::End\n");
    EXPECT_TRUE(gFilterCtrl->ReadLine(empty, "ConfItemList", "Begin::FilterCtrl"));
    EXPECT_EQ(gFilterCtrl->GetSelected(), nullptr);

    gFilterCtrl->SelectFilter("Glow", false);
    Reset();
    // The counter keeps running, so the deletion is checked as a difference of one.
    const int destroyed = testkinds::DestroyedCount();
    EXPECT_TRUE(Line("FilterCtrl::Delete::Glow"));
    EXPECT_EQ(testkinds::DestroyedCount(), destroyed + 1);
    EXPECT_EQ(gFilterCtrl->GetSelected(), nullptr);
    EXPECT_EQ(log.notes, std::vector<wxString>{"DeleteFilter|Glow"});
    // A re-created filter is announced again.
    gFilterCtrl->NewFilter("TestGlow_cls", "Glow");
    EXPECT_EQ(log.notes.back(), "FilterChange|New");
    EXPECT_EQ(log.notes[log.notes.size() - 2], "SelectFilter|Glow");
}

TEST_F(FilterCtrlTest, DeletionRecordReplaysThroughTheList) {
    // The undo texts of a filter deletion: re-create, restore its block, move back.
    for (const char* n : {"A", "B", "C"})
        gFilterCtrl->NewFilter("TestBlur_cls", n);
    Filter("B")->mStrength.SetValue("9");
    Filter("B")->FindParamGroup("Tint")->FindParam("G")->EditKey(0, [](Key& k) { k.mValue = 0.25; });
    wxString block;
    Filter("B")->WriteBlock(block);
    // Drops the trailing line break. With "FilterCtrl::" put in front, the block's first line
    // becomes one that the list takes as its own.
    block.Trim();

    Reset();
    gUndoHistory->OpenBlock("FilterDelete");
    // The first text undoes, the second is carried out at once. Undo runs the steps backwards, so
    // the move recorded first is replayed last: New appends B to give A, C, B, the block restores
    // its values, and the move to 1 puts it before C.
    gUndoHistory->RecordAndDo("FilterCtrl::Move::B::To::1", "FilterCtrl::Skip");
    gUndoHistory->RecordAndDo("FilterCtrl::" + block, "FilterCtrl::Skip");
    gUndoHistory->RecordAndDo("FilterCtrl::New::TestBlur_cls::B", "FilterCtrl::Delete::B");
    gUndoHistory->CloseBlock("FilterDelete");
    EXPECT_EQ(Names(), (std::vector<wxString>{"A", "C"}));

    gUndoHistory->Undo();
    EXPECT_EQ(Names(), (std::vector<wxString>{"A", "B", "C"}));
    EXPECT_EQ(Filter("B")->mStrength.GetValue(), "9");
    EXPECT_DOUBLE_EQ(gFilterCtrl->FindParam("B::Tint::G")->ValueAt(0), 0.25);

    // Frame lines and skips are known and change nothing.
    Reset();
    for (const char* line : {"FilterCtrl::Begin", "FilterCtrl::End", "FilterCtrl::Skip"})
        EXPECT_TRUE(Line(line));
    EXPECT_TRUE(controller->mRequestQueue.empty());
    // A block for a filter that does not exist is nobody's.
    LineSource rest("ReadAttribute::End\n");
    EXPECT_FALSE(gFilterCtrl->ReadLine(rest, "FilterCtrl", "ReadAttribute::TestBlur_cls::Z::Begin"));
}

TEST_F(FilterCtrlTest, QuitEmptiesTheList) {
    gFilterCtrl->NewFilter("TestBlur_cls", "Blur");
    // The list empties itself on this broadcast. The fixture then clears it a second time, so
    // clearing an empty list has to work.
    controller->Broadcast("Quit", "");
    EXPECT_EQ(gFilterCtrl->GetCount(), 0);
    EXPECT_EQ(gFilterCtrl->GetSelected(), nullptr);
}

TEST(FilterBaseTest, CopyKeepsSettingsNotGroups) {
    TestFilter source("TestBlur_cls", "Blur");
    source.mValidity.SetValue("0");
    FilterBase_cls copy(source);
    EXPECT_EQ(copy.GetListName(), "FilterCtrl::Blur");
    EXPECT_EQ(copy.GetName(), "Blur");
    EXPECT_EQ(copy.GetClassName(), "TestBlur_cls");
    EXPECT_FALSE(copy.IsValid());
    EXPECT_EQ(copy.mValidity.mChangeCounter, 1);
    // The lookup must return the copy's own item; an item table copied as it stands would still
    // point into the source.
    EXPECT_EQ(copy.FindItem("Validity="), &copy.mValidity);
    EXPECT_EQ(copy.GetGroupCount(), 0);
}

} // namespace
