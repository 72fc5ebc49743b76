// Key paths: lookups and edits that reach a scene object's or a scene
// filter's parameter groups by one text.
#include <memory>

#include <gtest/gtest.h>

#include "sceneobj/clskeypath.h"
#include "common/globalsfixture.h"
#include "common/testkinds.h"
#include "core/clsundohistory.h"
#include "filter/clsfilterctrl.h"
#include "fileio/clsprojectreader.h"
#include "param/clsattribute.h"
#include "param/clsparamgroup.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"

namespace {

// Checks that one text path finds, edits and records parameters of scene objects and scene filters
// alike. The fixture puts one box and one blur filter into the global controllers; the tests reach
// them by path and compare what they get with the groups and channels themselves. Edits are
// checked twice: in the value the group then holds, and in the command texts or the count that
// gUndoHistory keeps. Because this state is global, set-up clears objects and history before it
// makes its own, and teardown empties both controllers while the kind scopes still exist.
class KeyPathTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        kinds = std::make_unique<testkinds::Scope>();
        filters = std::make_unique<testkinds::FilterScope>();
        gSceneObjCtrl->Clear();
        gUndoHistory->Clear();
        ProjectReader_cls::ParseText("SceneObjCtrl::New::TestBox_cls::ANY::Box");
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its
        // filter.
        ASSERT_TRUE(gFilterCtrl->NewFilter("TestBlur_cls", "Blur"));
    }
    void TearDown() override {
        gSceneObjCtrl->Clear();
        gFilterCtrl->Clear();
        GlobalsFixture::TearDown();
        filters.reset();
        kinds.reset();
    }
    // With no entries this gives a default string instead of calling back() on an empty list, so a
    // missing entry shows as a failed comparison.
    static std::string LastRedo() {
        return gUndoHistory->GetRedoTexts().empty() ? std::string()
                                                    : gUndoHistory->GetRedoTexts().back().utf8_string();
    }
    static std::string LastUndo() {
        return gUndoHistory->GetUndoTexts().empty() ? std::string()
                                                    : gUndoHistory->GetUndoTexts().back().utf8_string();
    }

    // Pointers rather than plain members, so that SetUp can make the scopes after the base set-up
    // and TearDown can end them at a chosen point.
    std::unique_ptr<testkinds::Scope> kinds;
    std::unique_ptr<testkinds::FilterScope> filters;
};

TEST_F(KeyPathTest, LookupsAndCommandPrefixes) {
    // Each path stands beside its expected prefix. The prefix ends at the group, so Box::Position
    // and Box::Position::x give the same one, and the short and the full object form meet in one
    // result. Scene Filter:: turns into FilterCtrl::.
    const std::pair<const char*, const char*> cases[] = {
        {"Box::Position", "SceneObjCtrl::Obj::Box::Position::"},
        {"Box::Position::x", "SceneObjCtrl::Obj::Box::Position::"},
        {"SceneObjCtrl::Obj::Box::Position", "SceneObjCtrl::Obj::Box::Position::"},
        {"SceneObjCtrl::Obj::Box::Scale::z", "SceneObjCtrl::Obj::Box::Scale::"},
        {"Box::Material::Diffuse::G", "SceneObjCtrl::Obj::Box::Material::Diffuse::"},
        {"Scene Filter::Blur::Width", "FilterCtrl::Blur::Width::"},
        {"Scene Filter::Blur::Tint::B", "FilterCtrl::Blur::Tint::"},
        {"Nobody::Position", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BuildParamCommandPrefix(c.first), c.second) << c.first;

    ParamGroup* tint = FindParamGroupByPath("Scene Filter::Blur::Tint");
    ASSERT_NE(tint, nullptr);
    // Pointers are compared, so the path must lead to the group's own channel and not to a copy.
    EXPECT_EQ(FindParamByPath("Scene Filter::Blur::Tint::G"), tint->FindParam("G"));
    ParamGroup* position = FindParamGroupByPath("Box::Position");
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(FindParamByPath("SceneObjCtrl::Obj::Box::Position::y"), position->FindParam("y"));
    EXPECT_EQ(FindParamByPath("Box::Position::w"), nullptr);
}

TEST_F(KeyPathTest, GroupSettingEditsAreUndoable) {
    ParamGroup* position = FindParamGroupByPath("Box::Position");
    position->FindItemByKey("UseExpr=")->SetValue("2");
    ASSERT_TRUE(SetParamGroupFlagByPath("SceneObjCtrl::Obj::Box::Position", "UseExpr=", 1));
    // The item held 2 before the edit, yet the undo text ends in =1 too: it does not carry the raw
    // old value.
    EXPECT_EQ(LastUndo(), "SceneObjCtrl::Obj::Box::Position::UseExpr=1\n");
    EXPECT_EQ(LastRedo(), "SceneObjCtrl::Obj::Box::Position::UseExpr=1\n");
    EXPECT_FALSE(SetParamGroupFlagByPath("Nobody::Position", "UseExpr=", 1));

    // A two-line expression travels as one command line.
    ASSERT_TRUE(SetParamGroupTextByPath("Box::Position", "Expression=", "x = x * 2\nreturn x,y,z"));
    // The line break inside the value is written as a backslash and an n; the real line break at
    // the end closes the command.
    EXPECT_EQ(LastRedo(), "SceneObjCtrl::Obj::Box::Position::Expression=x = x * 2\\nreturn x,y,z\n");
    EXPECT_EQ(position->FindItemByKey("Expression=")->GetValue(), "x = x * 2\nreturn x,y,z");
    gUndoHistory->Undo();
    EXPECT_EQ(position->FindItemByKey("Expression=")->GetValue(), "return x,y,z");

    ASSERT_TRUE(SetParamGroupFlagByPath("Scene Filter::Blur::Width", "Shy=", 1));
    EXPECT_EQ(FindParamGroupByPath("Scene Filter::Blur::Width")->FindItemByKey("Shy=")->GetInt(), 1);
    gUndoHistory->Undo();
    EXPECT_EQ(FindParamGroupByPath("Scene Filter::Blur::Width")->FindItemByKey("Shy=")->GetInt(), 0);
}

TEST_F(KeyPathTest, ChannelFlagsOnLinkedAndUnlinkedGroups) {
    ParamGroup* position = FindParamGroupByPath("Box::Position");
    ASSERT_TRUE(position->IsLinked());
    const int before = gUndoHistory->GetCount();
    SetParamFlagByPath("Box::Position::y", "TimeDepend=", 1, false);
    for (Param& p : position->mDims)
        EXPECT_TRUE(p.IsTimeDependent()) << p.GetName();
    // All channels already have the value: nothing is recorded.
    const int linked = gUndoHistory->GetCount();
    // The number of entries is left open, but the single Undo below must reset every channel.
    EXPECT_GT(linked, before);
    SetParamFlagByPath("Box::Position::y", "TimeDepend=", 1, false);
    EXPECT_EQ(gUndoHistory->GetCount(), linked);
    gUndoHistory->Undo();
    for (Param& p : position->mDims)
        EXPECT_FALSE(p.IsTimeDependent()) << p.GetName();

    // Unlinked: one channel, and only with a selected key when asked.
    position->mLinked.SetValue("0");
    SetParamFlagByPath("Box::Position::z", "Locked=", 1, true);
    EXPECT_EQ(position->FindParam("z")->mLocked.GetInt(), 0);
    SetParamFlagByPath("Box::Position::z", "Locked=", 1, false);
    EXPECT_EQ(position->FindParam("z")->mLocked.GetInt(), 1);
    EXPECT_EQ(position->FindParam("x")->mLocked.GetInt(), 0);
    // A channel's command has the channel name between group and key, unlike the group edits
    // above.
    EXPECT_EQ(LastRedo(), "SceneObjCtrl::Obj::Box::Position::z::Locked=1\n");
}

TEST_F(KeyPathTest, KeySelectionAndTypesAcrossSceneAndFilters) {
    Param* width = FindParamByPath("Scene Filter::Blur::Width::W");
    Param* x = FindParamByPath("Box::Position::x");
    ASSERT_NE(width, nullptr);
    ASSERT_NE(x, nullptr);
    EXPECT_TRUE(SelectKeyByPath("Scene Filter::Blur::Width::W", 0, true, false, -1));
    EXPECT_TRUE(SelectKeyByPath("SceneObjCtrl::Obj::Box::Position::x", 0, true, false, -1));
    EXPECT_FALSE(SelectKeyByPath("Scene Filter::Nobody::Width::W", 0, true, false, -1));
    EXPECT_FALSE(SetKeyTypeFromClickByPath("Scene Filter::Blur::Width::W", 0, false, false, false));
    EXPECT_TRUE(width->HasSelectedKey());
    EXPECT_TRUE(x->HasSelectedKey());

    const int typeBefore = x->GetKey(0).mType;
    // Type 0 becomes 2 and any other type becomes 0, so the edit always changes something.
    const int newType = typeBefore == 0 ? 2 : 0;
    SetSelectedKeysTypeAll(newType, 1.0);
    EXPECT_EQ(x->GetKey(0).mType, newType);
    EXPECT_EQ(width->GetKey(0).mType, newType);
    gUndoHistory->Undo();
    EXPECT_EQ(x->GetKey(0).mType, typeBefore);
    EXPECT_EQ(width->GetKey(0).mType, typeBefore);

    // The path names the group, and the keys of the channels in it stay selected.
    DeselectKeysExceptPath("Scene Filter::Blur::Width");
    EXPECT_TRUE(width->HasSelectedKey());
    EXPECT_FALSE(x->HasSelectedKey());
    DeselectKeysExceptPath("");
    EXPECT_FALSE(width->HasSelectedKey());
}

} // namespace
