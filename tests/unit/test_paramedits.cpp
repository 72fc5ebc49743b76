// Channel key edits: recorded command pairs, replay through the dispatcher,
// undo and redo, moves with snapping, selection and pasting.
#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "common/paramworld.h"

namespace {

using testutil::ParamWorld;

class ChannelEdits : public ParamWorld {
protected:
    void SetUp() override {
        ParamWorld::SetUp();
        group = &AddGroup("Box", "Scale", Dims({"x", "y", "z"}));
        group->mLinked.SetValue("0"); // single-channel edits unless a test links the group
        x = &group->mDims[0];
        x->mTimeDepend.SetValue("1");
    }
    // Keys at the given times with values 10 x time, recorded like any edit.
    void Keys(std::vector<double> times) {
        std::vector<Key> keys;
        for (double t : times) {
            Key k;
            k.mTime = t;
            k.mValue = 10 * t;
            keys.push_back(k);
        }
        x->SetKeys(std::move(keys));
    }
    std::vector<double> Times() const {
        std::vector<double> t;
        for (const Key& k : x->GetKeys())
            t.push_back(k.mTime);
        return t;
    }
    const wxString& LastUndo() const { return gUndoHistory->GetUndoTexts().back(); }
    const wxString& LastRedo() const { return gUndoHistory->GetRedoTexts().back(); }

    ParamGroup* group = nullptr;
    Param* x = nullptr;
    const wxString path = "Obj::Box::Scale::x";
};

TEST_F(ChannelEdits, InsertAndDeleteRecordTheirPairs) {
    Keys({0, 1});
    x->InsertKey(5, 0.5, path, 1, 1, true);
    EXPECT_EQ(LastUndo(), "Obj::Box::Scale::x::DeleteKey::1\n");
    EXPECT_EQ(LastRedo(), "Obj::Box::Scale::x::InsertKey::1::0.5::0::5::1::1\n");
    ASSERT_EQ(x->KeyCount(), 3);
    EXPECT_EQ(x->GetKey(1).mValue, 5);

    x->EditKey(1, [](Key& k) {
        k.mEase = 0.25;
        k.mType = KeyType_Hermite;
    });
    x->DeleteKeyAt(0.5, path, true);
    EXPECT_EQ(LastUndo(), "Obj::Box::Scale::x::InsertKey::1::0.5::0::5::2::0.25\n");
    EXPECT_EQ(LastRedo(), "Obj::Box::Scale::x::DeleteKey::1\n");
    EXPECT_EQ(x->KeyCount(), 2);
    Undo();
    ASSERT_EQ(x->KeyCount(), 3);
    EXPECT_EQ(x->GetKey(1).mEase, 0.25);
    EXPECT_EQ(x->GetKey(1).mType, KeyType_Hermite);

    // The last key stays; a time that names no key deletes nothing.
    const int before = gUndoHistory->GetCount();
    Keys({0.3});
    x->DeleteKeyAt(0.3, path, true);
    Keys({0.2, 0.6});
    x->DeleteKeyAt(0.4, path, true);
    x->DeleteKeyAt(0.1, path, true);
    EXPECT_EQ(gUndoHistory->GetCount(), before);
}

TEST_F(ChannelEdits, InsertWithAutoTypeFollowsTheKeyBefore) {
    Keys({0, 1});
    x->EditKey(0, [](Key& k) {
        k.mType = KeyType_Hermite;
        k.mEase = 0;
    });
    x->InsertKey(1, 0.5, path, -1, 1, true);
    EXPECT_EQ(x->GetKey(1).mType, KeyType_Hermite);
    EXPECT_EQ(x->GetKey(1).mEase, 0);
    x->EditKey(1, [](Key& k) { k.mEase = 1; });
    x->InsertKey(1, 0.7, path, -1, 0.5, true);
    EXPECT_EQ(x->GetKey(2).mType, KeyType_Hermite);
    EXPECT_EQ(x->GetKey(2).mEase, 0.5);
}

TEST_F(ChannelEdits, NoKeyWithNonFiniteTimeIsStored) {
    Keys({0, 1});
    const int before = gUndoHistory->GetCount();
    x->InsertKey(1, std::nan(""), path, 1, 1, true);
    x->SetValueAtTime(std::numeric_limits<double>::infinity(), 1, path, 1, 1);
    EXPECT_EQ(gUndoHistory->GetCount(), before);
    // Commands carrying non-numbers leave the times alone.
    EXPECT_TRUE(group->ExecuteCommand("x", "Key::1::SetX::nan"));
    EXPECT_TRUE(group->ExecuteCommand("x", "InsertKey::0::nan::0::1::1::1"));
    for (const Key& k : x->GetKeys())
        EXPECT_TRUE(std::isfinite(k.mTime));
}

TEST_F(ChannelEdits, MovesSnapToFrames) {
    Keys({0.1, 0.2, 0.3});
    const int before = gUndoHistory->GetCount();
    x->MoveKey(1, 0.0049, 0, "Obj::Box::Scale");
    EXPECT_EQ(gUndoHistory->GetCount(), before); // snapped back, value unchanged
    x->MoveKey(1, 0.0049, 1, "Obj::Box::Scale");
    EXPECT_EQ(LastRedo(), "Obj::Box::Scale::x::Key::1::SetValue::3\n");
    EXPECT_DOUBLE_EQ(x->GetKey(1).mTime, 0.2);
    x->MoveKey(1, 0.005, 0, path);
    EXPECT_DOUBLE_EQ(x->GetKey(1).mTime, 0.21);

    gTimeCtrl->mFrameMax.SetValue("0"); // a stored zero frame count must not divide
    x->MoveKey(1, 0.3, 0, path);
    for (const Key& k : x->GetKeys())
        EXPECT_TRUE(std::isfinite(k.mTime));
}

TEST_F(ChannelEdits, MoveOntoAKeyReplacesItAndUndoesInOneStep) {
    Keys({0.1, 0.2, 0.3});
    x->MoveKey(0, 0.1, 0, path);
    EXPECT_EQ(Times(), (std::vector<double>{0.2, 0.3}));
    EXPECT_DOUBLE_EQ(x->GetKey(0).mValue, 1.0); // the moved key's value
    Undo();
    EXPECT_EQ(Times(), (std::vector<double>{0.1, 0.2, 0.3}));
    EXPECT_DOUBLE_EQ(x->GetKey(1).mValue, 2.0);
    Redo();
    EXPECT_EQ(Times(), (std::vector<double>{0.2, 0.3}));

    // Backward past another key, with a value change: lands sorted.
    Keys({0.1, 0.2, 0.3});
    x->MoveKey(2, -0.15, 5, path);
    EXPECT_EQ(Times(), (std::vector<double>{0.1, 0.15, 0.2}));
    EXPECT_DOUBLE_EQ(x->GetKey(1).mValue, 8.0);
    Undo();
    EXPECT_EQ(Times(), (std::vector<double>{0.1, 0.2, 0.3}));
    EXPECT_DOUBLE_EQ(x->GetKey(2).mValue, 3.0);
}

TEST_F(ChannelEdits, MoveSelectedKeysMovesEachOnce) {
    Keys({0.1, 0.2, 0.5});
    x->SetKeySelected(0, true);
    x->SetKeySelected(1, true);
    x->MoveSelectedKeys(0.1, 0, "Obj::Box::Scale");
    EXPECT_EQ(Times(), (std::vector<double>{0.2, 0.3, 0.5}));
    EXPECT_DOUBLE_EQ(x->GetKey(0).mValue, 1.0);
    Undo();
    EXPECT_EQ(Times(), (std::vector<double>{0.1, 0.2, 0.5}));

    // Keys off the frame grid may snap against the move: still one move each.
    Keys({0.104, 0.196, 0.5});
    x->SetKeySelected(0, true);
    x->SetKeySelected(1, true);
    x->MoveSelectedKeys(-0.003, 0, path);
    EXPECT_EQ(Times(), (std::vector<double>{0.1, 0.19, 0.5}));
}

TEST_F(ChannelEdits, ScaleKeyTimes) {
    Keys({0.1, 0.2, 0.4});
    x->ScaleKeyTimes(2, "Obj::Box::Scale");
    EXPECT_EQ(Times(), (std::vector<double>{0.2, 0.4, 0.8}));
    Keys({0.1, 0.2, 0.4});
    x->ScaleKeyTimes(0.5, path);
    EXPECT_EQ(Times(), (std::vector<double>{0.05, 0.1, 0.2}));
    // Keys that collapse onto one frame replace each other without a read past the end.
    Keys({0.1, 0.11, 0.12, 0.13});
    x->ScaleKeyTimes(0.01, path);
    EXPECT_EQ(x->KeyCount(), 1);
}

TEST_F(ChannelEdits, ToggleKeyTypeByModifiers) {
    struct Case {
        int from;
        bool m1, m2, m3;
        int to;
    };
    const Case cases[] = {
        {KeyType_Hermite, true, false, false, KeyType_Linear},
        {KeyType_Linear, true, false, false, KeyType_Hermite},
        {KeyType_Step, true, false, false, KeyType_Hermite},
        {KeyType_Hermite, true, false, true, KeyType_Step},
        {KeyType_Hermite, false, true, false, KeyType_Linear},
        {KeyType_Step, false, false, false, KeyType_Linear},
    };
    for (const Case& c : cases) {
        Keys({0, 0.5});
        x->EditKey(1, [&](Key& k) { k.mType = c.from; });
        EXPECT_EQ(x->ToggleKeyType(path, 1, c.m1, c.m2, c.m3), c.from != c.to);
        EXPECT_EQ(x->GetKey(1).mType, c.to);
    }
    Keys({0, 0.5});
    EXPECT_FALSE(x->ToggleKeyType(path, 1, false, false, false)); // already Linear
}

TEST_F(ChannelEdits, SelectionFlags) {
    Keys({0.1, 0.101, 0.5});
    EXPECT_TRUE(x->SelectKeysNear(0.1005, true, false, -1));
    EXPECT_TRUE(x->GetKey(0).mSelected);
    EXPECT_FALSE(x->GetKey(1).mSelected);
    EXPECT_TRUE(x->GetKey(0).mCurrent);
    EXPECT_FALSE(x->SelectKeysNear(0.3, true, true, -1));

    group->mDims[1].SetKeySelected(0, true);
    EXPECT_TRUE(x->SelectKey(2, true, false, -1)); // clears the group's other selections
    EXPECT_FALSE(group->mDims[1].GetKey(0).mSelected);
    EXPECT_FALSE(x->GetKey(0).mSelected);
    EXPECT_TRUE(x->GetKey(2).mCurrent);
    EXPECT_FALSE(x->GetKey(0).mCurrent);
    EXPECT_FALSE(x->SelectKey(3, true, false, -1));

    x->SelectAllKeys(true);
    EXPECT_EQ(x->CountSelectedKeys(), 3);
    group->mDims[1].SelectAllKeys(true); // a constant channel selects nothing
    EXPECT_FALSE(group->mDims[1].HasSelectedKey());

    x->MirrorKeys();
    EXPECT_DOUBLE_EQ(x->GetKey(0).mTime, 0.5);
    EXPECT_DOUBLE_EQ(x->GetKey(2).mTime, 0.9);
}

// Whether a channel has a selected key is kept between questions (lists ask
// on every paint): every way a selection or the keys change must be seen.
TEST_F(ChannelEdits, SelectedKeyAnswerFollowsEveryChange) {
    struct Case {
        const char* what;
        bool selectedBefore;
        std::function<void()> change;
        bool selectedAfter;
    };
    const Case cases[] = {
        {"SetKeySelected on", false, [&] { x->SetKeySelected(1, true); }, true},
        {"SetKeySelected off", true, [&] { x->SetKeySelected(1, false); }, false},
        {"DeselectAllKeys", true, [&] { x->DeselectAllKeys(); }, false},
        {"SelectKeysNear", false, [&] { x->SelectKeysNear(0.5, true, true, 1e-6); }, true},
        {"SelectKeysNear dropping the others", true, [&] { x->SelectKeysNear(0.3, true, false, 1e-6); },
         false},
        {"SelectKey", false, [&] { x->SelectKey(2, true, true, -1); }, true},
        {"SelectKey of another channel of the group", true,
         [&] { group->mDims[1].SelectKey(0, false, false, -1); }, false},
        {"SelectAllKeys", false, [&] { x->SelectAllKeys(true); }, true},
        {"group deselection", true, [&] { group->DeselectKeysExcept(""); }, false},
        {"SetKeys", true, [&] { Keys({0.2}); }, false},
        {"ReplaceKey", false, [&] { x->EditKey(0, [](Key& k) { k.mSelected = true; }); }, true},
        {"a selected key inserted by command", false,
         [&] { x->ExecuteCommand("InsertKey", "3::0.9::1::1::1::1"); }, true},
        {"deleting the selected key", true, [&] { x->ExecuteCommand("DeleteKey", "1"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Keys({0, 0.5, 1});
        group->mDims[1].SetKeySelected(0, false);
        if (c.selectedBefore) x->SetKeySelected(1, true);
        ASSERT_EQ(x->HasSelectedKey(), c.selectedBefore);
        c.change();
        EXPECT_EQ(x->HasSelectedKey(), c.selectedAfter);
        EXPECT_EQ(x->HasSelectedKey(), x->CountSelectedKeys() > 0);
    }
}

// Selections and the current key follow every sequence of selection calls
// and key-list changes, as a look at every key tells them (the channel keeps
// track of where its flagged keys are, so that clearing them on a long
// channel does not visit every key).
TEST_F(ChannelEdits, SelectionAnswersMatchTheKeysAfterLongSequences) {
    std::vector<double> times;
    for (int i = 0; i < 40; ++i)
        times.push_back(i / 40.0);
    Keys(times);
    const std::vector<std::function<void(int)>> steps = {
        [&](int i) { x->SelectKey(i % x->KeyCount(), true, false, -1); },
        [&](int i) { x->SelectKey(i % x->KeyCount(), true, true, -1); },
        [&](int i) { x->SelectKey(i % x->KeyCount(), false, true, -1); },
        [&](int i) { x->SelectKeysNear(x->GetKey(i % x->KeyCount()).mTime, true, i % 2 == 0, 1e-6); },
        [&](int) { x->SelectKeysNear(2.0, true, false, 1e-6); },
        [&](int i) { x->SetKeySelected(i % x->KeyCount(), i % 3 != 0); },
        [&](int) { x->DeselectAllKeys(); },
        [&](int) { x->SelectAllKeys(true); },
        [&](int) { group->DeselectKeysExcept(""); },
        [&](int i) {
            x->ExecuteCommand("InsertKey", wxString::Format("%d::%g::1::1::1::1", i % x->KeyCount(),
                                                            x->GetKey(i % x->KeyCount()).mTime - 1e-4));
        },
        [&](int i) {
            if (x->KeyCount() > 2) x->ExecuteCommand("DeleteKey", wxString::Format("%d", i % x->KeyCount()));
        },
        [&](int i) { x->ExecuteCommand("Key", wxString::Format("%d::SetValue::%d", i % x->KeyCount(), i)); },
        [&](int) { x->MirrorKeys(); },
    };
    unsigned seed = 7;
    for (int n = 0; n < 600; ++n) {
        seed = seed * 1103515245u + 12345u;
        const int step = static_cast<int>((seed >> 8) % steps.size());
        const int arg = static_cast<int>((seed >> 4) % 97);
        steps[static_cast<size_t>(step)](arg);
        int selected = 0, current = -1;
        for (int k = 0; k < x->KeyCount(); ++k) {
            if (x->GetKey(k).mSelected) ++selected;
            if (x->GetKey(k).mCurrent && current < 0) current = k;
        }
        ASSERT_EQ(x->CountSelectedKeys(), selected) << "step " << n << " (" << step << ")";
        ASSERT_EQ(x->HasSelectedKey(), selected > 0) << "step " << n << " (" << step << ")";
        ASSERT_EQ(x->FindCurrentKey(), current) << "step " << n << " (" << step << ")";
    }
}

// Keys changed in place (value, type, ease, time) after the channel was
// evaluated give the values that a channel evaluated for the first time
// gives: the neighbours' tangents and the extrapolated ends follow too.
TEST_F(ChannelEdits, EvaluationFollowsKeysChangedInPlace) {
    std::vector<Key> keys;
    for (int i = 0; i < 12; ++i) {
        Key k;
        k.mTime = i / 11.0;
        k.mValue = (i * 7 % 5) - 2.0;
        k.mType = i % 3 == 0 ? KeyType_Linear : KeyType_Hermite;
        k.mEase = 1.0;
        keys.push_back(k);
    }
    x->SetKeys(keys);
    x->mExtrapolate.SetValue("1");
    const struct {
        const char* what;
        const char* command;
    } edits[] = {
        {"inner value", "5::SetValue::9"},        {"first value", "0::SetValue::-4"},
        {"last value", "11::SetValue::3"},        {"type", "6::SetType::0"},
        {"ease", "7::SetEaseFactor::0.25"},       {"time within its neighbours", "3::SetX::0.3"},
        {"second key's value", "1::SetValue::6"}, {"last type", "11::SetType::2"},
    };
    auto sample = [](const Param& p) {
        std::vector<double> v;
        for (int i = -20; i <= 220; ++i)
            v.push_back(p.ValueAt(i / 200.0));
        return v;
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.what);
        sample(*x); // the table is filled before the edit
        wxString rest = e.command;
        ASSERT_TRUE(x->ExecuteCommand("Key", rest));
        const Param fresh(*x);
        EXPECT_EQ(sample(*x), sample(fresh));
        // Two edits in a row before the next evaluation.
        ASSERT_TRUE(x->ExecuteCommand("Key", "9::SetValue::1.5"));
        ASSERT_TRUE(x->ExecuteCommand("Key", "2::SetValue::-1"));
        const Param fresh2(*x);
        EXPECT_EQ(sample(*x), sample(fresh2));
    }
    // A flag change after an edit fills the whole table again.
    sample(*x);
    ASSERT_TRUE(x->ExecuteCommand("Key", "4::SetValue::8"));
    x->mExtrapolate.SetValue("0");
    const Param fresh(*x);
    EXPECT_EQ(sample(*x), sample(fresh));
}

// A key whose time is set past its neighbours and then sorted (as a move
// records it) ends where a full sort puts it, keeps its flags, and the
// channel evaluates as a channel built from the sorted keys; undoing the
// move gives the keys back.
TEST_F(ChannelEdits, SortAfterOneKeyMovedMatchesAFullSort) {
    std::vector<double> times;
    for (int i = 0; i < 30; ++i)
        times.push_back(i * 3 / 100.0); // whole frames of a 100-frame scene
    const struct {
        const char* what;
        int key;
        double time;
    } moves[] = {{"forward past many", 3, 0.71},
                 {"backward to the front", 20, 0.01},
                 {"to the end", 0, 0.99},
                 {"within its neighbours", 10, 0.31},
                 {"backward by one", 15, 0.44}};
    auto sample = [](const Param& p) {
        std::vector<double> v;
        for (int i = -5; i <= 105; ++i)
            v.push_back(p.ValueAt(i / 100.0));
        return v;
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.what);
        Keys(times);
        for (int k = 0; k < x->KeyCount(); ++k)
            x->EditKey(k, [k](Key& key) { key.mType = k % 2 ? KeyType_Hermite : KeyType_Linear; });
        x->SelectKey(m.key, true, false, -1);
        sample(*x);
        std::vector<Key> expected = x->GetKeys();
        expected[static_cast<size_t>(m.key)].mTime = m.time;
        std::stable_sort(expected.begin(), expected.end(),
                         [](const Key& a, const Key& b) { return a.mTime < b.mTime; });
        ASSERT_TRUE(x->ExecuteCommand("Key", wxString::Format("%d::SetX::%.17g", m.key, m.time)));
        ASSERT_TRUE(x->ExecuteCommand("SortKey", ""));
        ASSERT_EQ(x->KeyCount(), static_cast<int>(expected.size()));
        for (int k = 0; k < x->KeyCount(); ++k) {
            EXPECT_DOUBLE_EQ(x->GetKey(k).mTime, expected[static_cast<size_t>(k)].mTime) << k;
            EXPECT_EQ(x->GetKey(k).mType, expected[static_cast<size_t>(k)].mType) << k;
            EXPECT_EQ(x->GetKey(k).mSelected, expected[static_cast<size_t>(k)].mSelected) << k;
        }
        EXPECT_EQ(x->CountSelectedKeys(), 1);
        EXPECT_TRUE(x->GetKey(x->FindCurrentKey()).mSelected);
        const Param fresh(*x);
        EXPECT_EQ(sample(*x), sample(fresh));

        // The same move through the recorded command, then undone.
        Keys(times);
        sample(*x);
        x->MoveKey(m.key, m.time - times[static_cast<size_t>(m.key)], 0.0, path);
        const Param moved(*x);
        EXPECT_EQ(sample(*x), sample(moved));
        gUndoHistory->Undo();
        ASSERT_EQ(x->KeyCount(), static_cast<int>(times.size()));
        for (int k = 0; k < x->KeyCount(); ++k) // times travel through the command text
            EXPECT_NEAR(x->GetKey(k).mTime, times[static_cast<size_t>(k)], 1e-9) << k;
        const Param undone(*x);
        EXPECT_EQ(sample(*x), sample(undone));
    }
}

TEST_F(ChannelEdits, CommandsAndIndexValidation) {
    Keys({0, 0.5, 1});
    EXPECT_TRUE(group->ExecuteCommand("x", "Key::2::SetX::0.7"));
    EXPECT_EQ(Times(), (std::vector<double>{0, 0.5, 0.7})); // not re-sorted
    EXPECT_FALSE(x->ExecuteCommand("Name=Y", ""));
    EXPECT_TRUE(x->ExecuteCommand("Extrapolate=1", ""));
    EXPECT_TRUE(x->IsExtrapolated());
    const int counter = x->EditCount();
    // Indices outside the keys are refused, not used.
    EXPECT_FALSE(x->ExecuteCommand("Key", "3::SetValue::1"));
    EXPECT_FALSE(x->ExecuteCommand("Key", "-1::SetValue::1"));
    EXPECT_FALSE(x->ExecuteCommand("InsertKey", "4::0.2::0::1::1::1"));
    EXPECT_FALSE(x->ExecuteCommand("DeleteKey", "3"));
    EXPECT_FALSE(x->ExecuteCommand("Key", "0::SetY::1"));
    EXPECT_EQ(x->KeyCount(), 3);
    EXPECT_EQ(x->EditCount(), counter + 5);
    EXPECT_TRUE(x->ExecuteCommand("InsertKey", "3::0.9::0::1::1::1"));
    EXPECT_TRUE(x->ExecuteCommand("SortKey", ""));
    EXPECT_EQ(Times(), (std::vector<double>{0, 0.5, 0.7, 0.9}));
    Keys({0.3});
    EXPECT_FALSE(x->ExecuteCommand("DeleteKey", "0")); // the last key stays
}

TEST_F(ChannelEdits, SetValueAtCurrentTimeUsesDefaultKey) {
    Keys({0});
    gTimeCtrl->mFrameCurrent.SetValue("40");
    gTimeCtrl->mDefaultKey.SetValue("2");
    x->SetValueAtCurrentTime(7, path);
    ASSERT_EQ(x->KeyCount(), 2);
    EXPECT_DOUBLE_EQ(x->GetKey(1).mTime, 0.4);
    EXPECT_EQ(x->GetKey(1).mType, KeyType_Hermite);
    EXPECT_EQ(x->GetKey(1).mEase, 0);
    x->SetValueAtCurrentTime(8, path); // a key there: its value changes
    EXPECT_EQ(x->KeyCount(), 2);
    EXPECT_EQ(x->GetKey(1).mValue, 8);
    x->mTimeDepend.SetValue("0");
    x->SetValueAtCurrentTime(3, path);
    EXPECT_EQ(x->GetKey(0).mValue, 3);
}

TEST_F(ChannelEdits, PasteKeyShiftsDropsAndSelects) {
    Keys({0, 0.6});
    x->PasteKey("0.3", "0::4::1::1", 0.9, 0.2, "Obj::Box::Scale");
    EXPECT_EQ(Times(), (std::vector<double>{0, 0.6, 1.0}));
    EXPECT_TRUE(x->GetKey(2).mSelected);
    x->PasteKey("0.3", "0::4::1::1", 0.95, 0.2, path);
    EXPECT_EQ(x->KeyCount(), 3);                        // would land at 1.05
    x->PasteKey("0.2", "0::9::2::0.5", 0.6, 0.2, path); // onto the key at 0.6
    EXPECT_EQ(Times(), (std::vector<double>{0, 0.6, 1.0}));
    EXPECT_EQ(x->GetKey(1).mValue, 9);
    EXPECT_EQ(x->GetKey(1).mType, KeyType_Hermite);
    EXPECT_TRUE(x->GetKey(1).mCurrent);
    // Onto the only key of a channel: replaced, never doubled.
    Keys({0.5});
    x->PasteKey("0.5", "0::3::1::1", 0, 0, path);
    ASSERT_EQ(x->KeyCount(), 1);
    EXPECT_EQ(x->GetKey(0).mValue, 3);
}

} // namespace
