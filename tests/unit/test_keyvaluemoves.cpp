// A key moved by no time (its value alone changed, as a straight vertical
// drag, a value typed into the key dialog or the side panel does) keeps its
// time, also between frames; a move in time still lands on a frame.
#include <vector>

#include <gtest/gtest.h>

#include "common/paramworld.h"

namespace {

using testutil::ParamWorld;

class KeyValueMoves : public ParamWorld {
protected:
    void SetUp() override {
        ParamWorld::SetUp();
        gTimeCtrl->mFrameMax.SetValue("100");
        group = &AddGroup("Box", "Scale", Dims({"x", "y"}));
        group->mLinked.SetValue("0");
        x = &group->mDims[0];
        x->mTimeDepend.SetValue("1");
    }
    void Keys(const std::vector<double>& times) {
        std::vector<Key> keys;
        for (double t : times) {
            Key k;
            k.mTime = t;
            k.mValue = 1.0;
            keys.push_back(k);
        }
        x->SetKeys(std::move(keys));
    }

    ParamGroup* group = nullptr;
    Param* x = nullptr;
    const wxString path = "Obj::Box::Scale::x";
};

TEST_F(KeyValueMoves, AValueMoveKeepsTheTimeAndATimeMoveSnaps) {
    const struct {
        const char* name;
        double time, dt;
        bool selected; // through the selected-keys move, else the single-key move
        double landsAt;
    } cases[] = {
        {"between frames, value only", 0.5025, 0.0, false, 0.5025},
        {"between frames, value only, selected keys", 0.5025, 0.0, true, 0.5025},
        {"on a frame, value only", 0.5, 0.0, false, 0.5},
        {"between frames, by a frame: snapped", 0.5025, 0.01, false, 0.51},
        {"between frames, by a frame, selected keys: snapped", 0.5025, 0.01, true, 0.51},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Keys({0.1, c.time, 0.9});
        const int steps = gUndoHistory->GetCursor();
        if (c.selected) {
            x->SetKeySelected(1, true);
            x->MoveSelectedKeys(c.dt, 2.0, "Obj::Box::Scale");
        } else {
            x->MoveKey(1, c.dt, 2.0, "Obj::Box::Scale");
        }
        ASSERT_EQ(x->KeyCount(), 3);
        EXPECT_EQ(x->GetKey(1).mTime, c.landsAt);
        EXPECT_EQ(x->GetKey(1).mValue, 3.0);
        Undo();
        EXPECT_EQ(gUndoHistory->GetCursor(), steps) << "one undo step";
        EXPECT_EQ(x->GetKey(1).mTime, c.time);
        EXPECT_EQ(x->GetKey(1).mValue, 1.0);
    }
}

} // namespace
