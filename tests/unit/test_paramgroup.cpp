// Parameter groups: linked key edits, the group block, the clipboard, undo.
#include <vector>

#include <gtest/gtest.h>

#include "common/paramworld.h"
#include "core/clslinesource.h"

namespace {

using testutil::ParamWorld;

// The helpers act on the gUndoHistory that the groups under test record into, so a test can
// compare a group's whole state before its edits, after undoing them and after redoing them.
class GroupTest : public ParamWorld {
protected:
    // Returns the times in stored order, so comparing the result checks the order of the keys as
    // well as their times. The comparison is exact, without tolerance.
    std::vector<double> TimesOf(const Param& p) const {
        std::vector<double> t;
        for (const Key& k : p.GetKeys())
            t.push_back(k.mTime);
        return t;
    }
    // Goes back to cursor 0 rather than by a number of steps, so a test need not know how many
    // steps its edits recorded. Each Undo has to lower the cursor, or the loop would not end.
    void UndoAll() {
        while (gUndoHistory->GetCursor() > 0)
            gUndoHistory->Undo();
    }
    // Counterpart of UndoAll: replays until the cursor reaches the number of recorded steps, so
    // call it with no new edit in between.
    void RedoAll() {
        while (gUndoHistory->GetCursor() < gUndoHistory->GetCount())
            gUndoHistory->Redo();
    }
};

TEST_F(GroupTest, NewGroupDefaultsAndBlock) {
    ParamGroup& g = AddGroup("Box", "Scale", Dims({"x", "y", "z"}));
    EXPECT_EQ(g.mExpression.mValue, "return x,y,z");
    EXPECT_TRUE(g.IsLinked());
    EXPECT_EQ(g.Evaluate(0.5, true), (std::vector<double>{0, 0, 0}));
    // A key line holds the time, the selection flag, the value and the key type, then a last
    // number that is 1 here. A fresh dim has one unselected key at time 0 with value 0.
    EXPECT_EQ(BlockOf(g),
              "ReadParamGroup::Scale\n"
              "ConfItemList::Begin::Scale\nName=Scale\nLinked=1\nShy=0\nUseExpr=0\nExpression=return x,y,z\n"
              "ConfItemList::End\n"
              "Name=x\nTimeDepend=0\nLocked=0\nExtrapolate=0\nkeyNum=1\n0::0::0::1::1\n"
              "Name=y\nTimeDepend=0\nLocked=0\nExtrapolate=0\nkeyNum=1\n0::0::0::1::1\n"
              "Name=z\nTimeDepend=0\nLocked=0\nExtrapolate=0\nkeyNum=1\n0::0::0::1::1\n"
              "ReadParamGroup::End\n");
    // The revision text joins the edit counters of the dims without a separator: 3 marks on x, 12
    // on y and none on z give "3", "12", "0", so "3120".
    for (int i = 0; i < 3; ++i)
        g.mDims[0].MarkEdited();
    for (int i = 0; i < 12; ++i)
        g.mDims[1].MarkEdited();
    EXPECT_EQ(g.GetRevisionText(), "3120");
    EXPECT_EQ(g.GetDimNamesText(), "x,y,z");
    // The last part is removed when it names a dim. The second call finds "Scale" at the end,
    // which is no dim, so it returns false and a path that already names the group is left alone.
    wxString path = "Obj::Box::Scale::x";
    EXPECT_TRUE(g.StripDimFromPath(path));
    EXPECT_EQ(path, "Obj::Box::Scale");
    EXPECT_FALSE(g.StripDimFromPath(path));
}

// Keys at three frames in a linked group, moved and pasted; the block is the
// hand-written text, undo restores the original block exactly and redo
// brings the edited one back.
TEST_F(GroupTest, LinkedPositionKeysMovedAndPasted) {
    ParamGroup& g = AddGroup("Box", "Position", Dims({"x", "y", "z"}));
    const wxString original = BlockOf(g);
    const wxString path = "Obj::Box::Position";

    g.InsertKeyAsGroup(0.1, path, KeyType_Linear, 1.0);
    // In a linked group a value set on x also makes a key at 0.2 in y and z, but these keep their
    // own value there, 0, as the block below shows. The key type spreads too: the Hermite edit on
    // y at 0.3 gives Hermite keys in x and z.
    g.mDims[0].SetValueAtTime(0.2, 5, path + "::x", KeyType_Linear, 1.0);
    g.mDims[1].SetValueAtTime(0.3, 2, path + "::y", KeyType_Hermite, 1.0);
    for (const Param& d : g.mDims)
        EXPECT_EQ(TimesOf(d), (std::vector<double>{0, 0.1, 0.2, 0.3}));

    ASSERT_TRUE(g.mDims[0].SelectKey(3, true, false, -1)); // linked: every dim's key at 0.3
    EXPECT_TRUE(g.mDims[2].GetKey(3).mSelected);
    g.MoveSelectedKeys(0.1, 0, "Obj::Box");

    wxString clip;
    // The return value is the time of the earliest copied key, 0.3 + 0.1 = 0.4 after the move. The
    // paste needs it to place keys relative to the new time. It is compared as float to allow for
    // rounding.
    const double offset = g.CopySelectedKeys(clip, path);
    EXPECT_FLOAT_EQ(static_cast<float>(offset), 0.4f);
    gUndoHistory->OpenBlock("PasteKey");
    LineSource src(clip);
    wxString header;
    // The caller reads the header line itself; PasteBlockLines expects the source to stand on the
    // line after it.
    ASSERT_TRUE(src.ReadLine(header));
    EXPECT_EQ(header, "CopyParamGroup::Obj::Box::Position");
    // Each key lands at its time minus the offset plus the paste time: 0.4 - 0.4 + 0.6 = 0.6.
    g.PasteBlockLines(src, 0.6, offset, path);
    gUndoHistory->CloseBlock("PasteKey");
    // The selection passes to the pasted key at 0.6 (index 4), and the key it was copied from, at
    // 0.4 (index 3), loses it.
    EXPECT_TRUE(g.mDims[1].GetKey(4).mSelected);
    EXPECT_FALSE(g.mDims[1].GetKey(3).mSelected);

    g.DeselectKeysExcept(""); // selection is editor state, not part of the history
    const wxString edited = BlockOf(g);
    // Per dim, the key set at 0.3 now stands at 0.4 with its copy at 0.6, both of type 2, Hermite.
    // In x they hold 5, the value x already had from its key at 0.2.
    EXPECT_EQ(edited, "ReadParamGroup::Position\n"
                      "ConfItemList::Begin::Position\nName=Position\nLinked=1\nShy=0\nUseExpr=0\n"
                      "Expression=return x,y,z\nConfItemList::End\n"
                      "Name=x\nTimeDepend=1\nLocked=0\nExtrapolate=0\nkeyNum=5\n"
                      "0::0::0::1::1\n0.1::0::0::1::1\n0.2::0::5::1::1\n0.4::0::5::2::1\n0.6::0::5::2::1\n"
                      "Name=y\nTimeDepend=1\nLocked=0\nExtrapolate=0\nkeyNum=5\n"
                      "0::0::0::1::1\n0.1::0::0::1::1\n0.2::0::0::1::1\n0.4::0::2::2::1\n0.6::0::2::2::1\n"
                      "Name=z\nTimeDepend=1\nLocked=0\nExtrapolate=0\nkeyNum=5\n"
                      "0::0::0::1::1\n0.1::0::0::1::1\n0.2::0::0::1::1\n0.4::0::0::2::1\n0.6::0::0::2::1\n"
                      "ReadParamGroup::End\n");
    UndoAll();
    EXPECT_EQ(BlockOf(g), original);
    RedoAll();
    EXPECT_EQ(BlockOf(g), edited);
}

TEST_F(GroupTest, LinkedValueEditKeysEveryDimAndUndoesAtOnce) {
    ParamGroup& g = AddGroup("Box", "Position", Dims({"x", "y", "z"}));
    for (Param& d : g.mDims)
        d.mTimeDepend.SetValue("1");
    // Gives y a value of its own, so that the next edit shows whether linked dims get x's value or
    // keep theirs: at 0.5 the group reads 5, 4, 0.
    g.mDims[1].EditKey(0, [](Key& k) { k.mValue = 4; });
    g.mDims[0].SetValueAtTime(0.5, 5, "Obj::Box::Position::x", -1, 1);
    EXPECT_EQ(g.KeyedValuesAt(0.5), (std::vector<double>{5, 4, 0}));
    for (const Param& d : g.mDims)
        EXPECT_EQ(d.KeyCount(), 2);
    // One Undo must take the new key out of every dim; a step per dim would leave some of them
    // with two keys.
    Undo();
    for (const Param& d : g.mDims)
        EXPECT_EQ(d.KeyCount(), 1);

    // A path naming the group gives every dim the value.
    g.SetNewKeyAsGroup(7, 0.25, "Obj::Box::Position", 1, 1);
    // Here y reads 7 although its key at 0 holds 4: with the group's path the value itself is
    // spread, unlike the edit through the path of x above.
    EXPECT_EQ(g.KeyedValuesAt(0.25), (std::vector<double>{7, 7, 7}));
}

TEST_F(GroupTest, InsertDeleteAndRetypeAsGroup) {
    ParamGroup& g = AddGroup("Box", "Position", Dims({"x", "y", "z"}));
    // y is left without time dependence on purpose: the group insert has to switch it on, and the
    // same Undo has to switch it off again.
    g.mDims[0].mTimeDepend.SetValue("1");
    g.mDims[2].mTimeDepend.SetValue("1");
    g.InsertKeyAsGroup(0.5, "Obj::Box::Position::x", -1, 1);
    EXPECT_TRUE(g.mDims[1].IsTimeDependent());
    for (const Param& d : g.mDims)
        EXPECT_EQ(d.KeyCount(), 2);
    Undo();
    EXPECT_FALSE(g.mDims[1].IsTimeDependent());
    for (const Param& d : g.mDims)
        EXPECT_EQ(d.KeyCount(), 1);

    // Only x has a key at 0.7: only it goes; single keys stay.
    g.mLinked.SetValue("0");
    // The link is off during this insert so that x alone gets the key at 0.7; with the link on, y
    // and z would get one as well.
    g.mDims[0].InsertKey(1, 0.7, "Obj::Box::Position::x", 1, 1, true);
    g.mLinked.SetValue("1");
    g.DeleteKeyAsGroup(0.7, "Obj::Box::Position::x");
    EXPECT_EQ(g.mDims[0].KeyCount(), 1);
    // Each dim is down to its key at time 0, and deleting there changes nothing, since a dim keeps
    // at least one key.
    g.DeleteKeyAsGroup(0.0, "Obj::Box::Position");
    for (const Param& d : g.mDims)
        EXPECT_EQ(d.KeyCount(), 1);

    // Retyping where every key already has the type leaves no block behind.
    const int count = gUndoHistory->GetCount();
    EXPECT_FALSE(g.ChangeKeyTypeGroup("Obj::Box::Position", 0.0, KeyType_Linear));
    EXPECT_EQ(gUndoHistory->GetCount(), count);
    // Toggled through x alone, but the group is linked, so the key at 0 turns from linear to
    // Hermite in all three dims.
    EXPECT_TRUE(g.mDims[0].ToggleKeyType("Obj::Box::Position::x", 0, true, false, false));
    for (const Param& d : g.mDims)
        EXPECT_EQ(d.GetKey(0).mType, KeyType_Hermite);
}

TEST_F(GroupTest, SelectedKeyOperations) {
    ParamGroup& g = AddGroup("Box", "Position", Dims({"x", "y", "z"}));
    g.InsertKeyAsGroup(0.5, "Obj::Box::Position", 1, 1);
    // SetKeySelected marks the key of this one dim even in a linked group, unlike SelectKey, which
    // spreads to the other dims. The delete below therefore takes y's key and leaves x with two.
    g.mDims[1].SetKeySelected(1, true);
    const int count = gUndoHistory->GetCount();
    g.DeleteSelectedKeys("Obj::Box");
    EXPECT_EQ(gUndoHistory->GetCount(), count + 1); // one pair, no block
    EXPECT_EQ(g.mDims[1].KeyCount(), 1);
    EXPECT_EQ(g.mDims[0].KeyCount(), 2);

    g.mDims[0].SetKeySelected(0, true);
    g.mDims[0].SetKeySelected(1, true);
    g.SetSelectedKeysType("Obj::Box", KeyType_Hermite, 0);
    EXPECT_EQ(g.mDims[0].GetKey(1).mType, KeyType_Hermite);
    EXPECT_EQ(g.mDims[0].GetKey(0).mEase, 0);
    Undo();
    EXPECT_EQ(g.mDims[0].GetKey(1).mType, KeyType_Linear);

    g.mDims[2].SetKeySelected(1, true);
    // Key times are multiplied by the factor, so the keys at 0.5 move to 0.5 * 2 = 1.0.
    g.ScaleKeyTimes(2, "Obj::Box");
    EXPECT_DOUBLE_EQ(g.mDims[2].GetKey(1).mTime, 1.0);
    EXPECT_DOUBLE_EQ(g.mDims[0].GetKey(1).mTime, 1.0);
}

TEST_F(GroupTest, ClipboardTextAndPasteWithOffset) {
    ParamGroup& g = AddGroup("Box", "Position", Dims({"x", "y", "z"}));
    g.mLinked.SetValue("0");
    wxString empty;
    // With no key selected the text stays empty and the returned offset is 1.0, so callers should
    // test the text and not the offset.
    EXPECT_EQ(g.CopySelectedKeys(empty, "Obj::Box"), 1.0);
    EXPECT_TRUE(empty.empty());
    Param& y = g.mDims[1];
    y.mTimeDepend.SetValue("1");
    y.InsertKey(2, 0.3, "Obj::Box::Position::y", 1, 1, true);
    y.InsertKey(3, 0.9, "Obj::Box::Position::y", 1, 1, true);
    // Index 0 is the default key at time 0, so 1 and 2 are the inserted keys at 0.3 and 0.9. The
    // earlier one gives the offset 0.3.
    y.SetKeySelected(1, true);
    y.SetKeySelected(2, true);
    wxString clip;
    EXPECT_FLOAT_EQ(static_cast<float>(g.CopySelectedKeys(clip, "Obj::Box")), 0.3f);
    // Every dim gets a section, even with nothing selected, so the dim numbers in the text match
    // the group's indices. The flag after the time is 1 because the copied keys are selected.
    EXPECT_EQ(
        clip,
        "CopyParamGroup::Obj::Box::Position\ndim::0\nend\ndim::1\n0.3::1::2::1::1\n0.9::1::3::1::1\nend\n"
        "dim::2\nend\nEndCopyParamGroup\n");

    ParamGroup& h = AddGroup("Cone", "Position", Dims({"x", "y", "z"}));
    h.mLinked.SetValue("0");
    h.mDims[1].mTimeDepend.SetValue("1");
    LineSource src(clip);
    wxString line;
    src.ReadLine(line);
    // The offset passed need not be the one the copy returned: with 0.2, the key at 0.3 goes to
    // 0.3 - 0.2 + 0.5 = 0.6.
    h.PasteBlockLines(src, 0.5, 0.2, "Obj::Cone::Position");
    EXPECT_EQ(TimesOf(h.mDims[1]), (std::vector<double>{0, 0.6})); // 0.9 would land at 1.2
    EXPECT_TRUE(h.mDims[1].GetKey(1).mSelected);
    EXPECT_FALSE(src.ReadLine(line)); // the whole block was taken

    // A dim index the group lacks is skipped; a section without "end" stops at its end line.
    LineSource bad("dim::7\n0.1::0::1::1::1\nend\ndim::0\n0.2::0::4::1::1\nEndCopyParamGroup\nAfter::line\n");
    h.PasteBlockLines(bad, 0, 0, "Obj::Cone::Position");
    EXPECT_EQ(TimesOf(h.mDims[0]), (std::vector<double>{0, 0.2}));
    // The paste takes EndCopyParamGroup but not the line after it, so a caller can go on reading
    // from the same source.
    ASSERT_TRUE(bad.ReadLine(line));
    EXPECT_EQ(line, "After::line");
}

TEST_F(GroupTest, ReadBlockToleratesMissingAndForeignParts) {
    ParamGroup& g = AddGroup("Box", "Position", Dims({"x", "y", "z"}));
    // The text starts after the ReadParamGroup header, where ReadBlockLines begins. It mixes in
    // another list's block, a dim "w" the group lacks and a key count for y that is larger than
    // its key lines.
    const wxString text = "ConfItemList::Begin::Other\nLinked=0\nConfItemList::End\n"
                          "Name=x\nTimeDepend=1\nLocked=0\nExtrapolate=0\n"
                          "Name=w\nTimeDepend=1\nkeyNum=1\n0.5::0::9::1::1\n"
                          "Name=y\nTimeDepend=1\nkeyNum=9\n0::0::1::1::1\n0.5::0::2::1::1\n"
                          "ReadParamGroup::End\nNext::owner::line\n";
    g.mDims[0].mTimeDepend.SetValue("1");
    g.mDims[0].InsertKey(3, 0.25, "Obj::Box::Position::x", 1, 1, true);
    LineSource src(text);
    g.ReadBlockLines(src);
    EXPECT_TRUE(g.IsLinked());           // another list's block changes nothing
    EXPECT_EQ(g.mDims[0].KeyCount(), 2); // no keyNum= line: keys kept
    // keyNum=9 announces more keys than follow; reading ends at the first line that is no key, and
    // y keeps the two it got.
    EXPECT_EQ(TimesOf(g.mDims[1]), (std::vector<double>{0, 0.5}));
    EXPECT_FALSE(g.mDims[2].IsTimeDependent()); // not mentioned
    wxString line;
    ASSERT_TRUE(src.ReadLine(line));
    EXPECT_EQ(line, "Next::owner::line"); // the reader stopped at its end line

    // A block written and read back is the same text.
    ParamGroup& h = AddGroup("Cone", "Position", Dims({"x", "y", "z"}));
    h.mExpression.SetValue("local a = 2\nreturn x*a, y, z");
    wxString block = BlockOf(g);
    LineSource again(block);
    again.ReadLine(line);
    h.mExpression.SetValue("x");
    h.ReadBlockLines(again);
    // The block names the group but not its owner, so the groups of Box and Cone, both called
    // Position, can give the same text.
    EXPECT_EQ(BlockOf(h), block);
}

TEST_F(GroupTest, CommandsRotateLoadAndCopies) {
    ParamGroup& g = AddGroup("Box", "Color", Dims({"R", "G", "B", "A"}));
    EXPECT_TRUE(g.ExecuteCommand("UseExpr=1", ""));
    EXPECT_EQ(g.mUseExpr.GetInt(), 1);
    EXPECT_TRUE(g.ExecuteCommand("Expression=return R::G", ""));
    // A command arrives split at its first "::", so an expression containing "::" comes in two
    // parts, which are joined again with "::" between them.
    EXPECT_TRUE(g.ExecuteCommand("Expression=return R", "G, B, A"));
    EXPECT_EQ(g.mExpression.mValue, "return R::G, B, A");
    // A first part that names a dim passes the rest on to that dim; a name the group lacks, such
    // as "Q" below, returns false.
    EXPECT_TRUE(g.ExecuteCommand("R", "Key::0::SetValue::1.5"));
    EXPECT_EQ(g.mDims[0].GetKey(0).mValue, 1.5);
    EXPECT_FALSE(g.ExecuteCommand("Q", "Key::0::SetValue::1"));

    // Each row is a time followed by one value per dim: at 0 the values are 1, 0, 0, 1 and at 1
    // they are 0, 0, 1, 1. Halfway, R and B read 0.5.
    const double rows[] = {0, 1, 0, 0, 1, 1, 0, 0, 1, 1};
    g.LoadKeyTable(2, rows);
    for (const Param& d : g.mDims) {
        EXPECT_TRUE(d.IsTimeDependent());
        EXPECT_EQ(d.KeyCount(), 2);
    }
    EXPECT_EQ(g.KeyedValuesAt(0.5), (std::vector<double>{0.5, 0, 0.5, 1}));

    g.mDims[0].mExtrapolate.SetValue("1");
    // Keys and the extrapolate flag move from R to G, G to B and B to R, while the dim names stay
    // in place and A takes no part.
    g.RotateDims();
    EXPECT_EQ(g.mDims[1].GetKey(0).mValue, 1); // R's keys now in G
    EXPECT_TRUE(g.mDims[1].IsExtrapolated());
    EXPECT_EQ(g.mDims[2].GetKey(1).mValue, 0); // G's in B
    EXPECT_EQ(g.mDims[0].GetKey(1).mValue, 1); // B's in R
    EXPECT_EQ(g.mDims[1].GetName(), "G");
    EXPECT_EQ(g.mDims[3].GetKey(0).mValue, 1); // A untouched

    g.SetInitialValues(9, 8, 7, 6);
    EXPECT_EQ(g.mDims[3].GetKey(0).mValue, 6);

    ParamGroup copy(g);
    copy.mDims[0].EditKey(0, [](Key& k) { k.mValue = -1; });
    copy.mLinked.SetValue("0");
    EXPECT_EQ(g.mDims[0].GetKey(0).mValue, 9);
    EXPECT_TRUE(g.IsLinked());
    // A copied dim must point to the group that holds it; an owner pointer taken over from the
    // source would tie the copy's dims to g.
    EXPECT_EQ(copy.mDims[0].mOwner, &copy);
    EXPECT_EQ(copy.FindItem("Linked=")->GetInt(), 0); // bound to the copy's own items
}

} // namespace
