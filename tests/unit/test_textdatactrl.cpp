// The store of named texts: undoable creation, deletion and renaming, the
// settings block of each text, and the store's part of a project file.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "app/clsrequestreceiver.h"
#include "common/globalsfixture.h"
#include "common/noticelog.h"
#include "common/logcapture.h"
#include "core/clsconftextformat.h"
#include "core/clslinesource.h"
#include "core/clsundohistory.h"
#include "fileio/clsprojectreader.h"
#include "sceneobj/clstextdata.h"
#include "sceneobj/clstextdatactrl.h"

namespace {

// The request expected in the queue after a text has been created or renamed, or a creation
// undone. The two literals join into one string, and Queued() compares whole strings, so a changed
// order of the parts fails a test as much as a missing part does.
const wxString kVerbRefresh = "OUTLINER::TIMELINE::CONSOLE::GRAPH::COLOR_CURVE::VIEW3D::PROPERTY_OBJECT::"
                              "PROPERTY_MATERIAL::PROPERTY_MODIFIER::PROPERTY_DATAPROC";
// The shorter request expected after a settings block has changed a text's content; it lacks the
// TIMELINE, GRAPH and COLOR_CURVE parts of the one above.
const wxString kBlockRefresh =
    "OUTLINER::CONSOLE::VIEW3D::PROPERTY_OBJECT::PROPERTY_MATERIAL::PROPERTY_MODIFIER::PROPERTY_DATAPROC";

using testutil::NoticeLog;

// Ties a notice log to the controller for the length of one test, so that a step can be checked
// from three sides: the texts in the store, the notices in log.notes and the requests in the
// controller's queue.
class TextDataCtrlTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        // The controller is given the address of a member of this fixture, so TearDown() has to
        // take it out again while the fixture still exists.
        controller->AddFrame(&log);
    }
    void TearDown() override {
        controller->RemoveFrame(&log);
        GlobalsFixture::TearDown();
    }
    // Names come in store order with duplicates kept, so a comparison checks the order too.
    static std::vector<wxString> Names() {
        std::vector<wxString> names;
        for (size_t i = 0; i < gTextDataCtrl->GetCount(); ++i)
            names.push_back(gTextDataCtrl->GetText(i)->GetName());
        return names;
    }
    static std::vector<wxString> Contents() {
        std::vector<wxString> texts;
        for (size_t i = 0; i < gTextDataCtrl->GetCount(); ++i)
            texts.push_back(gTextDataCtrl->GetText(i)->GetText());
        return texts;
    }
    // Runs lines as the console or a project would.
    static void Run(const wxString& text) { ProjectReader_cls::ParseText(text); }
    bool Queued(const wxString& request) const {
        const auto& q = controller->mRequestQueue;
        return std::find(q.begin(), q.end(), request) != q.end();
    }
    // Forgets the notices and requests of the preparation, so that later checks see just the step
    // under test. The texts and the undo history stay as they are.
    void Reset() {
        log.notes.clear();
        controller->mRequestQueue.clear();
    }

    NoticeLog log;
};

TEST_F(TextDataCtrlTest, NewTextUndoRedo) {
    EXPECT_EQ(gTextDataCtrl->NewTextUndoable(), "Text");
    EXPECT_EQ(gTextDataCtrl->NewTextUndoable(), "Text.001");
    EXPECT_EQ(Names(), (std::vector<wxString>{"Text", "Text.001"}));
    EXPECT_EQ(Contents(), (std::vector<wxString>{"Input any text.", "Input any text."}));
    EXPECT_EQ(log.notes, (std::vector<wxString>{"NewText|Text", "NewText|Text.001"}));
    EXPECT_TRUE(Queued(kVerbRefresh));
    EXPECT_EQ(gTextDataCtrl->GetText(1)->GetListName(), "TextData::Text.001");

    Reset();
    // One undo step covers one creation, so just the later text goes, and the notice is that of a
    // deletion.
    gUndoHistory->Undo();
    EXPECT_EQ(Names(), std::vector<wxString>{"Text"});
    EXPECT_EQ(log.notes, std::vector<wxString>{"DeleteText|Text.001"});
    EXPECT_TRUE(Queued(kVerbRefresh));

    gUndoHistory->Redo();
    EXPECT_EQ(Names(), (std::vector<wxString>{"Text", "Text.001"}));
    // The next free name skips the numbered forms already taken.
    EXPECT_EQ(gTextDataCtrl->MakeUniqueTextName("Text"), "Text.002");
    EXPECT_EQ(gTextDataCtrl->MakeUniqueTextName("Notes"), "Notes");
}

TEST_F(TextDataCtrlTest, DeleteUndoRestoresContentByteForByte) {
    const wxString name = gTextDataCtrl->NewTextUndoable();
    gTextDataCtrl->NewTextUndoable();
    // Three lines, with a backslash that looks like an escape and a CR LF.
    const wxString content = wxString::FromUTF8("first line\r\nC:\\new\\x \xc3\xa9t\xc3\xa9\nthird::line\\");
    // Setting the item directly adds no undo entry, which is why the cursor is back at 2, behind
    // the two creations, once the deletion is undone.
    gTextDataCtrl->FindByName(name)->GetTextItem()->SetValue(content);

    Reset();
    gTextDataCtrl->DeleteTextUndoable(name);
    EXPECT_EQ(Names(), std::vector<wxString>{"Text.001"});
    EXPECT_EQ(log.notes, std::vector<wxString>{"DeleteText|Text"});

    // The deleted text's content is kept as one settings line in the record.
    const wxString& undoText =
        gUndoHistory->GetUndoTexts()[static_cast<size_t>(gUndoHistory->GetCursor() - 2)];
    EXPECT_TRUE(undoText.StartsWith("TextDataCtrl::New::Text\nConfItemList::Begin::TextData::Text\nText="));
    // The four line ends close the New, Begin, Text= and End lines. The content has two line feeds
    // of its own; written raw they would make six and cut the Text= line short.
    EXPECT_EQ(undoText.Freq('\n'), 4);

    Reset();
    gUndoHistory->Undo(); // the whole "DeleteText" block at once
    EXPECT_EQ(gUndoHistory->GetCursor(), 2);
    ASSERT_NE(gTextDataCtrl->FindByName(name), nullptr);
    // The hard parts are the backslash before the n of "\new", which must not come back as a line
    // break, and the one at the very end, which must not swallow the line end after it.
    EXPECT_EQ(gTextDataCtrl->FindByName(name)->GetText(), content);
    // The text has to exist before its block can find it, hence the creation first and the content
    // change second.
    EXPECT_EQ(log.notes, (std::vector<wxString>{"NewText|Text", "ChangeText|Text"}));
    EXPECT_TRUE(Queued(kBlockRefresh));

    // A second round shows that the record survives its use: the same entry deletes the text and
    // brings it back again.
    gUndoHistory->Redo();
    EXPECT_EQ(gTextDataCtrl->FindByName(name), nullptr);
    gUndoHistory->Undo();
    EXPECT_EQ(gTextDataCtrl->FindByName(name)->GetText(), content);

    // Deleting a name that no text carries records nothing.
    const int32_t count = gUndoHistory->GetCount();
    gTextDataCtrl->DeleteTextUndoable("Missing");
    EXPECT_EQ(gUndoHistory->GetCount(), count);
}

TEST_F(TextDataCtrlTest, RenameCollisionsAndRefusedNames) {
    Run("TextDataCtrl::New::A\nTextDataCtrl::New::B\n");
    // The content marks this text, so it can still be told from the other once both are called A.
    gTextDataCtrl->FindByName("A")->GetTextItem()->SetValue("alpha");
    Reset();

    // A name that another text carries is accepted, whereas the text's own present name is refused
    // in the loop below.
    gTextDataCtrl->RenameTextUndoable("B", "A");
    EXPECT_EQ(Names(), (std::vector<wxString>{"A", "A"}));
    EXPECT_EQ(gTextDataCtrl->FindByName("A")->GetText(), "alpha"); // the earlier one
    EXPECT_EQ(gTextDataCtrl->GetText(1)->GetListName(), "TextData::A");
    EXPECT_EQ(gTextDataCtrl->GetText(1)->GetNameItem()->mChangeCounter, 1);
    EXPECT_EQ(log.notes, std::vector<wxString>{"RenameText|B::A"});
    EXPECT_TRUE(Queued(kVerbRefresh));

    // Names that would break the command line or a later read are refused
    // and leave no undo step.
    testutil::LogCapture capture;
    const int32_t count = gUndoHistory->GetCount();
    // In turn: the name the text already has, one containing the "::" that separates arguments, an
    // empty one, and one whose line break would cut the command line in two.
    for (const char* bad : {"A", "x::y", "", "two\nlines"})
        gTextDataCtrl->RenameTextUndoable("A", bad);
    EXPECT_EQ(gUndoHistory->GetCount(), count);
    EXPECT_EQ(Names(), (std::vector<wxString>{"A", "A"}));

    // Of two texts with the same name the rename takes the earlier one, in step with FindByName().
    gTextDataCtrl->RenameTextUndoable("A", "C");
    EXPECT_EQ(Names(), (std::vector<wxString>{"C", "A"}));
    gUndoHistory->Undo();
    EXPECT_EQ(Names(), (std::vector<wxString>{"A", "A"}));

    // Hand-written lines: a missing text or a missing new name does nothing,
    // yet the line is the store's.
    Reset();
    // An empty source is enough, because these commands are complete in one line; a settings block
    // would read on from it.
    LineSource none;
    EXPECT_TRUE(gTextDataCtrl->ExecuteCommand(none, "TextDataCtrl", "Rename::Nobody::To::X"));
    EXPECT_TRUE(gTextDataCtrl->ExecuteCommand(none, "TextDataCtrl", "Rename::A"));
    EXPECT_TRUE(gTextDataCtrl->ExecuteCommand(none, "TextDataCtrl", "Delete::Nobody"));
    EXPECT_TRUE(gTextDataCtrl->ExecuteCommand(none, "TextDataCtrl", "Frobnicate::A"));
    // The first word decides whose line it is: for another owner's word the store answers false
    // and leaves text A alone.
    EXPECT_FALSE(gTextDataCtrl->ExecuteCommand(none, "SceneObjCtrl", "Delete::A"));
    EXPECT_EQ(Names(), (std::vector<wxString>{"A", "A"}));
    EXPECT_TRUE(log.notes.empty());
    EXPECT_TRUE(controller->mRequestQueue.empty());
}

TEST_F(TextDataCtrlTest, BlockOfTheSecondTextChangesOnlyIt) {
    Run("TextDataCtrl::New::First\nTextDataCtrl::New::Second\nTextDataCtrl::New::Third\n");
    Reset();
    // The block itself holds a backslash and an n between the two print calls, and reading turns
    // that pair into a line break. The comment line is skipped without ending the block.
    Run("ConfItemList::Begin::TextData::Second\n"
        "-- a comment inside the block\n"
        "Text=print(1)\\nprint(2)\n"
        "ConfItemList::End\n");
    EXPECT_EQ(Contents(),
              (std::vector<wxString>{"Input any text.", "print(1)\nprint(2)", "Input any text."}));
    EXPECT_EQ(log.notes, std::vector<wxString>{"ChangeText|Second"});
    EXPECT_TRUE(Queued(kBlockRefresh));

    // A block for a text that does not exist is nobody's.
    Reset();
    LineSource lines("Text=lost\nConfItemList::End\n");
    // Unlike a Rename or Delete of an unknown text, which is accepted and does nothing, a Begin
    // line for an unknown text is refused.
    EXPECT_FALSE(gTextDataCtrl->ExecuteCommand(lines, "ConfItemList", "Begin::TextData::Fourth"));
    EXPECT_TRUE(log.notes.empty());
}

TEST_F(TextDataCtrlTest, TextNamedDeleteIsAnOrdinaryName) {
    // Both verbs also serve as names in this test, so a line has to be read by position: in
    // TextDataCtrl::New::Delete the verb is New, and Delete is merely the name.
    Run("TextDataCtrl::New::Keep\nTextDataCtrl::New::Delete\n");
    EXPECT_EQ(Names(), (std::vector<wxString>{"Keep", "Delete"}));
    Reset();
    gTextDataCtrl->RenameTextUndoable("Delete", "New");
    EXPECT_EQ(Names(), (std::vector<wxString>{"Keep", "New"}));
    EXPECT_EQ(log.notes, std::vector<wxString>{"RenameText|Delete::New"});
    gUndoHistory->Undo();
    EXPECT_EQ(Names(), (std::vector<wxString>{"Keep", "Delete"}));

    Reset();
    gTextDataCtrl->DeleteTextUndoable("Delete");
    EXPECT_EQ(Names(), std::vector<wxString>{"Keep"});
    EXPECT_EQ(log.notes, std::vector<wxString>{"DeleteText|Delete"});
    gUndoHistory->Undo();
    EXPECT_EQ(Names(), (std::vector<wxString>{"Keep", "Delete"}));
}

TEST_F(TextDataCtrlTest, EmptyNameInNewLinePicksAFreeName) {
    Run("TextDataCtrl::New::Text\nTextDataCtrl::New::\n");
    EXPECT_EQ(Names(), (std::vector<wxString>{"Text", "Text.001"}));
    // The notice repeats the name as the line gave it, here empty, so a listener cannot learn the
    // picked name from it.
    EXPECT_EQ(log.notes, (std::vector<wxString>{"NewText|Text", "NewText|"}));
}

TEST_F(TextDataCtrlTest, ProjectRoundTripKeepsNamesOrderAndContent) {
    Run("TextDataCtrl::New::Script\nTextDataCtrl::New::Notes\nTextDataCtrl::New::Other\n");
    // The first content has real line breaks, the second a backslash followed by an n; the two
    // must still differ after writing and reading.
    const std::vector<wxString> contents = {"function script()\n  return 1\nend",
                                            wxString::FromUTF8("\xce\xb1\xce\xb2 \\n stays"),
                                            "Input any text."};
    for (size_t i = 0; i < contents.size(); ++i)
        gTextDataCtrl->GetText(i)->GetTextItem()->SetValue(contents[i]);
    // A second text of one name must not lose its content on the way.
    gTextDataCtrl->RenameTextUndoable("Other", "Notes");
    // Goes by index, since FindByName("Notes") would return the earlier text.
    gTextDataCtrl->GetText(2)->GetTextItem()->SetValue("second notes");

    wxString out;
    const auto& writer = ProjectReader_cls::GetWriter(ProjectOwner_TextDataCtrl);
    ASSERT_TRUE(writer);
    writer(out);
    EXPECT_TRUE(out.StartsWith("TextDataCtrl::New::Script\nConfItemList::Begin::TextData::Script\n"
                               "Text=function script()\\n  return 1\\nend\nConfItemList::End\n"
                               "TextDataCtrl::New::Notes\n"));
    wxString direct;
    gTextDataCtrl->WriteProject(direct);
    EXPECT_EQ(direct, out);

    // Without emptying the store, the replay would add its three texts to the three already there.
    gTextDataCtrl->Clear();
    EXPECT_EQ(gTextDataCtrl->GetCount(), 0u);
    // Replayed as the program's own text, which begins with the marker line.
    Run(wxString(kConfTextMarker) + "\n" + out);
    EXPECT_EQ(Names(), (std::vector<wxString>{"Script", "Notes", "Notes"}));
    // The block after the second New::Notes has to fill the text just created; filling the earlier
    // one would overwrite contents[1].
    EXPECT_EQ(Contents(), (std::vector<wxString>{contents[0], contents[1], "second notes"}));
    wxString again;
    gTextDataCtrl->WriteProject(again);
    EXPECT_EQ(again, out);
}

TEST_F(TextDataCtrlTest, DeleteUndoBesideTextOfSameName) {
    Run("TextDataCtrl::New::A\nTextDataCtrl::New::A\n");
    gTextDataCtrl->GetText(0)->GetTextItem()->SetValue("one");
    gTextDataCtrl->GetText(1)->GetTextItem()->SetValue("two");
    gTextDataCtrl->DeleteTextUndoable("A"); // the earlier one
    EXPECT_EQ(Contents(), std::vector<wxString>{"two"});
    // The undo appends the text at the end, so the order is now reversed. Its block has to fill
    // that new text although another A stands before it.
    gUndoHistory->Undo();
    EXPECT_EQ(Contents(), (std::vector<wxString>{"two", "one"}));
}

} // namespace
