/*
 * Drives the global undo history and checks its cursor, its texts, the lines it replays and
 * whether it counts the document as modified. A recorded step holds an undo and a redo text;
 * replaying sends its lines to the registered owners, and the fixture registers itself as one to
 * log them. The later tests use real clients, a preference item and the time control, and then
 * compare the history against its saved state. The history is shared by the cases of a table, so
 * each case resets it first.
 */
#include <gtest/gtest.h>

#include "app/clspreference.h"
#include "common/globalsfixture.h"
#include "core/clsconflistcontainer.h"
#include "core/clsundohistory.h"
#include "fileio/clsprojectreader.h"
#include "param/clstimectrl.h"

namespace {

// Records every line dispatched to it, so replays can be observed.
class UndoHistoryTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        // The handler captures this fixture, and gtest creates a new fixture for each test, so it
        // has to be registered again each time.
        ProjectReader_cls::SetOwner(ProjectOwner_TextDataCtrl,
                                    [this](LineSource&, const wxString& owner, const wxString& rest) {
                                        // A line splits at "::", so "Log::r1" arrives as owner
                                        // "Log" and rest "r1"; returning false declines the lines
                                        // of other owners.
                                        if (owner != "Log") return false;
                                        replayed.push_back(rest);
                                        return true;
                                    });
    }
    std::vector<wxString> replayed;
};

TEST_F(UndoHistoryTest, EmptyHistoryDoesNothing) {
    gUndoHistory->Undo();
    gUndoHistory->Redo();
    EXPECT_TRUE(controller->mRequestQueue.empty());
    wxString dump;
    gUndoHistory->DumpRedoList(dump, 20);
    // With nothing recorded the dump is just the cursor marker, and the empty steps above queue no
    // request.
    EXPECT_EQ(dump, "<-- mCurrent=0\n");
}

TEST_F(UndoHistoryTest, RecordingAfterUndoDropsTheRedoTail) {
    // Record only stores the step and leaves the cursor before it; the Redo that follows runs it
    // and moves the cursor on.
    gUndoHistory->Record("Log::u1", "Log::r1");
    gUndoHistory->Redo();
    gUndoHistory->Record("Log::u2", "Log::r2");
    gUndoHistory->Redo();
    gUndoHistory->Undo();
    // The cursor is at 1 after the undo, so this drops the step of u2 and r2 and takes its place.
    // Nothing is run yet, hence the cursor stays at 1 and neither u3 nor r3 is replayed.
    gUndoHistory->Record("Log::u3", "Log::r3");
    EXPECT_EQ(gUndoHistory->GetRedoTexts(), (std::vector<wxString>{"Log::r1\n", "Log::r3\n"}));
    EXPECT_EQ(gUndoHistory->GetCursor(), 1);
    EXPECT_EQ(replayed, (std::vector<wxString>{"r1", "r2", "u2"}));
    EXPECT_EQ(controller->mRequestQueue, std::vector<wxString>{"CONSOLE"});
}

TEST_F(UndoHistoryTest, BlocksStepAsOne) {
    gUndoHistory->Record("Log::before", "Log::before");
    gUndoHistory->Redo();
    gUndoHistory->OpenBlock("DeleteItems");
    gUndoHistory->CloseBlock("DeleteItems");
    EXPECT_EQ(gUndoHistory->GetCount(), 1); // an empty block leaves no trace

    gUndoHistory->OpenBlock("MoveMultiple");
    for (int i = 0; i < 3; ++i)
        gUndoHistory->RecordAndDo(wxString::Format("Log::undo%d", i),
                                  wxString::Format("Log::redo%d\nLog::second%d", i, i));
    gUndoHistory->CloseBlock("MoveMultiple");
    // One earlier step, the two block markers and three steps inside make 1 + 2 + 3 = 6. A single
    // Undo must therefore go back five entries, to 1.
    EXPECT_EQ(gUndoHistory->GetCursor(), 6);
    replayed.clear();
    gUndoHistory->Undo();
    EXPECT_EQ(gUndoHistory->GetCursor(), 1);
    // Undo runs the steps last to first, while Redo runs them first to last and keeps the order of
    // the lines within one step.
    EXPECT_EQ(replayed, (std::vector<wxString>{"undo2", "undo1", "undo0"}));
    replayed.clear();
    gUndoHistory->Redo();
    EXPECT_EQ(gUndoHistory->GetCursor(), 6);
    EXPECT_EQ(replayed, (std::vector<wxString>{"redo0", "second0", "redo1", "second1", "redo2", "second2"}));
    EXPECT_EQ(gUndoHistory->GetBlockDepth(), 0);
}

TEST_F(UndoHistoryTest, DumpWindowAroundTheCursor) {
    for (int i = 0; i < 50; ++i)
        gUndoHistory->RecordAndDo(wxString::Format("Log::u%d", i), wxString::Format("Log::r%d", i));
    gUndoHistory->Undo();
    wxString dump;
    gUndoHistory->DumpRedoList(dump, 20);
    wxString expected;
    // 50 steps less one undone put the cursor at 49. The limit of 20 leaves entries 29 to 48
    // before the marker, and just entry 49 follows it.
    for (int i = 29; i < 49; ++i)
        expected << "Log::r" << i << "\n";
    expected << "<-- mCurrent=49\nLog::r49\n";
    EXPECT_EQ(dump, expected);
}

TEST_F(UndoHistoryTest, UndoablePreferenceEditInsideABlock) {
    ConfItem* limit = gPreference->FindItemByKey("MemoryLimitMB");
    ASSERT_NE(limit, nullptr);
    gUndoHistory->OpenBlock("Prefs");
    limit->SetValueUndoable("2048");
    gUndoHistory->CloseBlock("Prefs");
    EXPECT_EQ(limit->mValue, "2048");
    EXPECT_EQ(controller->mRequestQueue, (std::vector<wxString>{"PREFERENCE_PERFORMANCE", "CONSOLE"}));

    wxString dump;
    gUndoHistory->DumpUndoList(dump, 20);
    // The dump lists entries in recording order, but Undo walks them backwards. The opening entry
    // thus has CloseBlock as its undo text and the closing one OpenBlock, so that the backward
    // walk also meets an opening before its closing.
    EXPECT_EQ(dump, "CloseBlock::Prefs\n"
                    "ConfItemList::Begin::Preference\nMemoryLimitMB=1024\nConfItemList::End\n"
                    "OpenBlock::Prefs\n"
                    "<-- mCurrent=3\n");
    gUndoHistory->Undo();
    EXPECT_EQ(limit->mValue, "1024");
    EXPECT_EQ(gUndoHistory->GetCursor(), 0);
    gUndoHistory->Redo();
    EXPECT_EQ(limit->mValue, "2048");
    EXPECT_EQ(gUndoHistory->GetCursor(), 3);
    dump.clear();
    gUndoHistory->DumpRedoList(dump, 20);
    EXPECT_EQ(dump, "OpenBlock::Prefs\n"
                    "ConfItemList::Begin::Preference\nMemoryLimitMB=2048\nConfItemList::End\n"
                    "CloseBlock::Prefs\n"
                    "<-- mCurrent=3\n");
}

} // namespace

namespace {

// Steps applied to a history whose saved state is at the start; "s" saves,
// "c" clears as a non-project read does, "+"/"-" redo/undo, "r" records a
// step and does it, "o"/"x" open and close a block.
struct SavedStateCase {
    const char* what;
    // Besides the letters above, "v" records and does a step marked ViewOnly, which alone does not
    // make the document modified.
    const char* steps;
    bool modified;
};

TEST_F(UndoHistoryTest, ModifiedFollowsTheCursorAgainstTheSavedState) {
    // A cursor equal to the saved one is not enough. In "rrs-r-+" the save is at cursor 2; the
    // third "r" replaces the second step, so the redo returns to 2 with different contents and the
    // document is modified. In "vs-v" the replaced step was of the view only, so the document
    // still counts as saved.
    const SavedStateCase cases[] = {
        {"a fresh history is saved", "", false},
        {"one step", "r", true},
        {"one step undone returns to the saved state", "r-", false},
        {"undone and redone", "r-+", true},
        {"saved after two steps", "rrs", false},
        {"saved, then undone", "rrs-", true},
        {"saved, undone and redone", "rrs-+", false},
        {"saved state dropped by a new step after undoing past it", "rrs--r", true},
        {"... and undoing back to the cursor of the save does not count", "rrs-r-+", true},
        {"an empty block leaves the state saved", "ox", false},
        {"a block with a step", "orx", true},
        {"a block with a step undone as one", "orx-", false},
        {"a non-project read keeps unsaved changes unsaved", "rc", true},
        {"a non-project read of a saved state stays saved", "rsc", false},
        {"a step of the view leaves the state saved", "v", false},
        {"steps of the view around a block of them", "ovvxv", false},
        {"a step of the view, then an edit", "vr", true},
        {"an edit, then a step of the view undone with it", "rv--", false},
        {"a step of the view undone, then an edit undone", "v-r-", false},
        {"saved after an edit, the view moved back past the save", "rsv--v", true},
        {"a new step of the view after undoing past a save of the view", "vs-v", false},
    };
    for (const SavedStateCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Clear removes the steps of the previous case but keeps its unsaved state, as the "rc"
        // row shows, so MarkSaved has to follow it.
        gUndoHistory->Clear();
        gUndoHistory->MarkSaved();
        for (const char* p = c.steps; *p; ++p) {
            switch (*p) {
            case 's':
                gUndoHistory->MarkSaved();
                break;
            case 'c':
                gUndoHistory->Clear();
                break;
            case '+':
                gUndoHistory->Redo();
                break;
            case '-':
                gUndoHistory->Undo();
                break;
            case 'r':
                gUndoHistory->RecordAndDo("Log::undo", "Log::redo");
                break;
            case 'v':
                gUndoHistory->RecordAndDo("Log::undo", "Log::redo", UndoHistory_cls::Changes::ViewOnly);
                break;
            case 'o':
                gUndoHistory->OpenBlock("B");
                break;
            case 'x':
                gUndoHistory->CloseBlock("B");
                break;
            }
        }
        EXPECT_EQ(gUndoHistory->IsModified(), c.modified);
    }
}

// Where the user looks is no part of the document: moving the current
// frame, stepping and playing leave a saved project saved, and an edit made
// meanwhile still counts.
TEST_F(UndoHistoryTest, MovingThroughTimeLeavesTheDocumentSaved) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*act)(TimeCtrl&);
        bool modified;
    };
    // The last two rows change a limit relative to its present value, so they are real changes
    // whatever the earlier cases left in the shared time control.
    const Case cases[] = {
        {"a frame chosen", [](TimeCtrl& t) { t.SetFrameCurrent(7); }, false},
        {"a sub-frame chosen", [](TimeCtrl& t) { t.SetSubFrameCurrent(1); }, false},
        {"stepped to the next frames", [](TimeCtrl& t) { t.ToNext(3, true); }, false},
        {"to the end of the work area", [](TimeCtrl& t) { t.ToEnd(1); }, false},
        {"played and stopped",
         [](TimeCtrl& t) {
             t.StartPlay(1);
             t.StopPlay();
         },
         false},
        {"the scene made longer", [](TimeCtrl& t) { t.SetFrameMax(t.GetFrameMax() + 10); }, true},
        {"the work area changed", [](TimeCtrl& t) { t.SetWAMax(t.GetWAMax() - 1); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gUndoHistory->Clear();
        gUndoHistory->MarkSaved();
        c.act(*gTimeCtrl);
        EXPECT_EQ(gUndoHistory->IsModified(), c.modified);
        // Undoing what was done always returns to the saved state.
        while (gUndoHistory->GetCursor() > 0)
            gUndoHistory->Undo();
        // The loop above tests the cursor instead of counting steps, because one Undo may take
        // back a whole block; with nothing recorded it does not run.
        EXPECT_FALSE(gUndoHistory->IsModified());
    }
}

} // namespace
