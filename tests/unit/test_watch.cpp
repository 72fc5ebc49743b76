// The handles through which windows keep scene data: a watch answers its
// object while it lives and null from the moment it is destroyed, however
// it went, and never mistakes a new object for the one it watched.
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <wx/arrstr.h>

#include "common/globalsfixture.h"
#include "core/clsconfitem.h"
#include "core/clswatch.h"
#include "param/clsattribute.h"
#include "param/clsparam.h"
#include "param/clsparamgroup.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/object/clscolorcurve.h"

namespace {

TEST(Watch, ReadsTheObjectWhileItLivesAndNullOnceItIsDestroyed) {
    auto item = std::make_unique<ConfItem>(ConfItemKind_Text);
    Watch<ConfItem> watch(item.get());
    Watch<const ConfItem> second = item.get();
    Watch<ConfItem> copy = watch;
    Watch<ConfItem> moved = std::move(copy);
    EXPECT_EQ(watch.get(), item.get());
    EXPECT_TRUE(watch == item.get());
    EXPECT_EQ(second.get(), item.get());
    EXPECT_EQ(moved.get(), item.get());
    EXPECT_EQ(copy.get(), nullptr) << "a watch moved from watches nothing";
    EXPECT_FALSE(copy.WasSet());

    item.reset();
    for (const Watch<ConfItem>* w : {&watch, &moved}) {
        EXPECT_EQ(w->get(), nullptr);
        EXPECT_FALSE(*w);
        EXPECT_TRUE(w->WasSet()) << "it was set, and its object is gone";
    }
    EXPECT_EQ(second.get(), nullptr);

    Watch<ConfItem> none;
    EXPECT_EQ(none.get(), nullptr);
    EXPECT_FALSE(none.WasSet());
    none = watch;
    EXPECT_EQ(none.get(), nullptr);
    none.reset();
    EXPECT_FALSE(none.WasSet());
}

// A new object made where a watched one was is not the watched one: a
// window holding the watch must not take it for its own data.
TEST(Watch, ANewObjectAtTheSameAddressIsNotTheWatchedOne) {
    alignas(ConfItem) unsigned char storage[sizeof(ConfItem)];
    auto* first = new (storage) ConfItem(ConfItemKind_Int);
    Watch<ConfItem> watch(first);
    first->~ConfItem();
    auto* second = new (storage) ConfItem(ConfItemKind_Int);
    ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(first));
    EXPECT_EQ(watch.get(), nullptr);
    EXPECT_FALSE(watch == second);
    Watch<ConfItem> fresh(second);
    EXPECT_EQ(fresh.get(), second);
    second->~ConfItem();
    EXPECT_EQ(fresh.get(), nullptr);
}

// Evaluation copies take the time controller's values.
class WatchedData : public testutil::GlobalsFixture {};

// Copies of watched data (the evaluation copies handed to workers) are
// objects of their own: the watches stay with the original.
TEST_F(WatchedData, ACopyOfWatchedDataIsNotWatched) {
    auto group = CreateParamGroup("Position", "x", "y", "z");
    Watch<ParamGroup> watch(group.get());
    Watch<Param> channel(&group->mDims[0]);
    auto copy = std::make_unique<ParamGroup>(*group);
    copy.reset();
    EXPECT_EQ(watch.get(), group.get());
    EXPECT_EQ(channel.get(), &group->mDims[0]);
    // A channel moved to new storage is a new channel; its watch reads null.
    group->mDims.reserve(group->mDims.capacity() + 8);
    EXPECT_EQ(channel.get(), nullptr);
    EXPECT_EQ(watch.get(), group.get());
    group.reset();
    EXPECT_EQ(watch.get(), nullptr);
}

// A colour curve is an attribute and a parameter group on one settings
// list: watched as either, it goes once.
TEST(Watch, ACurveWatchedAsAttributeAndAsGroupGoesForBoth) {
    std::unique_ptr<Attribute_cls> curve = std::make_unique<ColorCurve_cls>("Heat", RGBAChannelNames());
    auto* typed = static_cast<ColorCurve_cls*>(curve.get());
    Watch<ColorCurve_cls> asCurve(typed);
    Watch<const Attribute_cls> asAttribute(curve.get());
    Watch<ParamGroup> asGroup(typed);
    Watch<ConfItem> name(&curve->mNameItem);
    EXPECT_EQ(asGroup.get(), static_cast<ParamGroup*>(typed));
    curve.reset();
    EXPECT_EQ(asCurve.get(), nullptr);
    EXPECT_EQ(asAttribute.get(), nullptr);
    EXPECT_EQ(asGroup.get(), nullptr);
    EXPECT_EQ(name.get(), nullptr);
}

// Deleting an object deletes its children first, and windows are told of
// each: they find the parent gone already, also through a watch made then.
TEST(Watch, AnObjectCountsAsGoneWhileItDeletesItsChildren) {
    struct Seen {
        Watch<SceneObj_cls> before;
        bool aliveBefore = true;
        bool aliveWhenMade = true;
        bool looked = false;
    };
    class Child : public SceneObj_cls {
    public:
        Child(SceneObj_cls* parent, Seen& seen) : SceneObj_cls(parent), mParent(parent), mSeen(seen) {
            InitCommonSettings("Child");
        }
        ~Child() override {
            mSeen.aliveBefore = mSeen.before.get() != nullptr;
            mSeen.aliveWhenMade = Watch<SceneObj_cls>(mParent).get() != nullptr;
            mSeen.looked = true;
        }

    private:
        SceneObj_cls* mParent;
        Seen& mSeen;
    };
    Seen seen;
    auto parent = std::make_unique<SceneObj_cls>(nullptr);
    parent->InitCommonSettings("Parent");
    parent->AppendChild(std::make_unique<Child>(parent.get(), seen));
    seen.before = parent.get();
    ASSERT_EQ(seen.before.get(), parent.get());
    parent.reset();
    ASSERT_TRUE(seen.looked);
    EXPECT_FALSE(seen.aliveBefore) << "a watch made before";
    EXPECT_FALSE(seen.aliveWhenMade) << "a watch made during the deletion";
    EXPECT_EQ(seen.before.get(), nullptr);
}

} // namespace
