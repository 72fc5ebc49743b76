// The attribute base: look-ups, the attribute block, snapshots, the panel
// edit paths and the class-name dispatch of modifier panels.
#include <memory>

#include <gtest/gtest.h>

#include "common/globalsfixture.h"
#include "common/testkinds.h"
#include "core/clsundohistory.h"
#include "param/clsattributedispatch.h"
#include "param/clsattributesnapshot.h"
#include "param/clstimectrl.h"
#include "sceneobj/clssceneobjctrl.h"

namespace {

using testkinds::TestBox;
using testkinds::TestCurve;
using testkinds::TestModifier;

// Gives each test a scene holding one TestBox named "Box" with one modifier named "Shift". The
// tests reach the modifier through a pointer to its attribute base; the scene owns both objects,
// so box and shift must not be used after TearDown.
class AttributeTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        // These tests build their own scene.
        gSceneObjCtrl->mRoot.DeleteChildren();
        // Created before the box and released last in TearDown, so the scope is alive for as long
        // as test objects stand in the scene.
        kinds = std::make_unique<testkinds::Scope>();
        box = gSceneObjCtrl->mRoot.AppendChild(std::make_unique<TestBox>(&gSceneObjCtrl->mRoot, "Box"));
        box->AddModifier("TestShift_cls", "Shift");
        // Index 0 is taken by another attribute of the box, so the modifier just added is found at
        // 1.
        shift = box->GetAttributeAt(1);
    }
    void TearDown() override {
        // The objects go first, while the globals and the kinds scope they were built under still
        // exist.
        gSceneObjCtrl->mRoot.DeleteChildren();
        GlobalsFixture::TearDown();
        kinds.reset();
    }
    static wxString Block(Attribute_cls& a) {
        wxString s;
        a.WriteBlock(s);
        return s;
    }
    // Splits the first line at its first "::" as the caller of ReadBlock has to: ReadBlock gets
    // that token, the rest of the line, and the reader standing on the second line. The result is
    // false when the block belongs to another attribute.
    static bool Read(Attribute_cls& a, const wxString& text) {
        LineSource lines(text);
        wxString line;
        lines.ReadLine(line);
        const wxString first = TakeFirstToken(line, "::");
        return a.ReadBlock(lines, first, line);
    }
    std::unique_ptr<testkinds::Scope> kinds;
    TestBox* box = nullptr;
    Attribute_cls* shift = nullptr;
};

TEST_F(AttributeTest, BlockReadIntoAFreshAttributeReproducesEverySettingAndKey) {
    // Two rows of five numbers. The fractions, the negative value and 1e-7 check that the text
    // form loses nothing of a key.
    const double rows[] = {0, 1, 2, 3, 0, 0.5, -1, 0.25, 1e-7, 0};
    shift->FindParamGroup("Offset")->LoadKeyTable(2, rows);
    shift->FindItem("Level=")->SetValue("12");
    // The block is read line by line, so a raw line break would cut this value in two; the
    // backslash checks that the escaping itself can be undone.
    shift->FindItem("Target=")->SetValue("Some \\ name\nover two lines");
    const wxString text = Block(*shift);
    EXPECT_TRUE(text.StartsWith("ReadAttribute::TestShift_cls::Shift::Begin\n"
                                "ConfItemList::Begin::SceneObj::Box::Shift\nShy=0\nValidity=1\nLevel=12\n"));
    EXPECT_TRUE(text.EndsWith("ReadParamGroup::End\nReadAttribute::End\n"));

    TestModifier fresh("TestShift_cls", "Shift", "Box");
    EXPECT_TRUE(Read(fresh, text));
    // Comparing the text written by both attributes covers their settings and keys at once,
    // without naming them one by one.
    EXPECT_EQ(Block(fresh), text);

    // Another instance name, or another class, declines the block.
    TestModifier other("TestShift_cls", "Shift2", "Box");
    TestModifier otherClass("TestThin_cls", "Shift", "Box");
    EXPECT_FALSE(Read(other, text));
    EXPECT_FALSE(Read(otherClass, text));
}

TEST_F(AttributeTest, BlockSkipsGroupsTheAttributeLacksAndKeepsWhatTheBlockLacks) {
    // The unknown group comes first and has a settings list of its own, so a wrong skip would
    // either end the block early or lose the Level line that follows.
    const wxString text =
        "ReadAttribute::TestShift_cls::Shift::Begin\n"
        "ReadParamGroup::Unknown\nConfItemList::Begin::Unknown\nName=Unknown\nConfItemList::End\n"
        "ReadParamGroup::End\n"
        "ConfItemList::Begin::SceneObj::Box::Shift\nLevel=4\nConfItemList::End\n"
        "ReadAttribute::End\nAfter\n";
    LineSource lines(text);
    wxString line;
    lines.ReadLine(line);
    const wxString first = TakeFirstToken(line, "::");
    EXPECT_TRUE(shift->ReadBlock(lines, first, line));
    EXPECT_EQ(shift->FindItem("Level=")->mValue, "4");
    // Validity and the Offset group do not occur in the block, so they must keep the values they
    // had: 1 here, and 2 for the y dim below.
    EXPECT_EQ(shift->FindItem("Validity=")->mValue, "1");
    EXPECT_DOUBLE_EQ(shift->FindParamGroup("Offset")->mDims[1].ValueAt(0), 2);
    ASSERT_TRUE(lines.ReadLine(line));
    EXPECT_EQ(line, "After"); // the block ended at its own end line
}

TEST_F(AttributeTest, GroupsAndPathsAreBuiltFromNames) {
    // The empty name in the middle creates no dim, so Z moves up to index 1 and the group has two
    // dims instead of three.
    std::unique_ptr<ParamGroup> xz(CreateParamGroup("G", "X", "", "Z"));
    EXPECT_EQ(xz->DimCount(), 2);
    EXPECT_EQ(xz->mDims[1].GetName(), "Z");
    std::unique_ptr<ParamGroup> x(CreateParamGroup("G", "X"));
    EXPECT_EQ(x->DimCount(), 1);

    Attribute_cls material("Material_cls", "Material");
    material.SetPropPath("Material", "Box");
    EXPECT_EQ(material.GetListName(), "SceneObj::Box::Material");
    material.AddScalarParamGroup("Alpha", "a", 0.75);
    // A scalar group holds one constant, so the value at 0.3 is the 0.75 given at creation.
    EXPECT_DOUBLE_EQ(material.FindParamGroup("Alpha")->mDims[0].ValueAt(0.3), 0.75);
    ConfItem shown(ConfItemKind_Text);
    material.StoreGroupText(0, "Alpha", shown);
    EXPECT_EQ(shown.mValue, "0.75");

    wxArrayString paths;
    // A path is object, attribute, group and dim name joined by "::"; the groups come in the order
    // Amount, Offset.
    shift->CollectDimPaths("Box", paths);
    EXPECT_EQ(wxJoin(paths, ','), "Box::Shift::Amount::v,Box::Shift::Offset::x,Box::Shift::Offset::y,"
                                  "Box::Shift::Offset::z");
}

TEST_F(AttributeTest, TargetNamesAnObjectOfTheScene) {
    EXPECT_EQ(shift->GetTargetObject(), nullptr); // "None"
    shift->FindItem("Target=")->SetValue("Box");
    EXPECT_EQ(shift->GetTargetObject(), box);
}

TEST_F(AttributeTest, SnapshotSignatureChangesWithOneKeyEditAndNotOtherwise) {
    // Equal signatures from two separate snapshots show that the signature depends on the content
    // and not on the snapshot object.
    AttributeSnapshot first, second;
    shift->MakeSnapshot(first);
    shift->MakeSnapshot(second);
    EXPECT_EQ(first.GetSignature(), second.GetSignature());
    wxString text = Block(*shift); // writing and evaluating change nothing
    shift->FindParamGroup("Offset")->Evaluate(0.5, true);
    AttributeSnapshot third;
    shift->MakeSnapshot(third);
    EXPECT_EQ(third.GetSignature(), first.GetSignature());

    // One key edit, through the undo history as every edit goes.
    box->SetGroupValuesNow("Shift::Offset", {1, 2, 4}, false, 3);
    AttributeSnapshot afterKey;
    shift->MakeSnapshot(afterKey);
    EXPECT_NE(afterKey.GetSignature(), first.GetSignature());

    box->SetModifierEnabled("Shift", false);
    AttributeSnapshot afterSetting;
    shift->MakeSnapshot(afterSetting);
    EXPECT_NE(afterSetting.GetSignature(), afterKey.GetSignature());

    // The snapshot owns its copies: later edits do not reach it.
    EXPECT_TRUE(afterKey.IsValidClass("TestShift_cls"));
    // The class name is the same as before, but this snapshot was taken while the modifier was
    // disabled, and that makes the check fail.
    EXPECT_FALSE(afterSetting.IsValidClass("TestShift_cls"));
    // The live group holds 4 by now; the first snapshot still answers with the 3 it copied.
    EXPECT_DOUBLE_EQ(first.FindParamGroup("Offset")->mDims[2].ValueAt(0), 3);
    EXPECT_EQ(first.FindParamGroup("Nothing"), nullptr);
}

TEST_F(AttributeTest, ColourCurveChannelGroupCountsWhereTheOperationsSay) {
    auto* curve = box->AttachAttribute(std::make_unique<TestCurve>("Heat", "Box"));
    Attribute_cls& a = *curve;
    ParamGroup* channels = a.GetOwnChannelGroup();
    ASSERT_NE(channels, nullptr);
    // The curve's channel group goes by the name of the attribute itself, "Heat", so the look-up
    // by name must lead to the same group.
    EXPECT_EQ(a.FindParamGroup("Heat"), channels);
    EXPECT_EQ(shift->GetOwnChannelGroup(), nullptr);

    // Selects a key in the last of the four channels, so a search that stops after the first dim
    // would miss it.
    channels->mDims[3].SetKeySelected(0, true);
    EXPECT_TRUE(a.HasSelectedKey());
    EXPECT_EQ(a.FindGroupWithSelectedKey(), channels);
    wxString clip;
    // With only a channel key selected the call returns 1.0 but adds no text, so the return value
    // and an empty clip have to be told apart.
    EXPECT_DOUBLE_EQ(a.CopySelectedKeys(clip, "SceneObjCtrl::Obj::Box"), 1.0);
    EXPECT_TRUE(clip.empty());
    a.DeselectKeysExcept("Other");
    EXPECT_FALSE(a.HasSelectedKey());

    AttributeSnapshot snap;
    a.MakeSnapshot(snap);
    ASSERT_EQ(snap.mGroups.size(), 1u);
    EXPECT_EQ(snap.FindParamGroup("Heat")->DimCount(), 4);
}

TEST_F(AttributeTest, DeselectingKeepsOnlyTheNamedGroup) {
    for (ParamGroup* g : {shift->FindParamGroup("Amount"), shift->FindParamGroup("Offset")})
        g->mDims[0].SetKeySelected(0, true);
    shift->DeselectKeysExcept("Shift::Offset");
    EXPECT_EQ(shift->FindGroupWithSelectedKey(), shift->FindParamGroup("Offset"));
    // The group name alone is not enough: "Material" is not this attribute, so its own Offset
    // group loses the selection too.
    shift->DeselectKeysExcept("Material::Offset");
    EXPECT_FALSE(shift->HasSelectedKey());
}

TEST_F(AttributeTest, PanelValuesWriteOnlyDimsThatChanged) {
    ParamGroup* amount = shift->FindParamGroup("Amount");
    box->SetGroupValuesNow("Shift::Amount", {0.3}, true, 1);
    const int count = gUndoHistory->GetCount();
    // 0.3000004 is 4e-7 away from the stored 0.3 and counts as unchanged; 0.3000006 below does
    // not. At six significant digits the first is 0.3 and the second 0.300001.
    shift->SetValuesFromObjectPanel("Amount", {0.3000004f}, *box);
    EXPECT_EQ(gUndoHistory->GetCount(), count);
    shift->SetValuesFromObjectPanel("Amount", {0.3000006f}, *box);
    EXPECT_EQ(gUndoHistory->GetCount(), count + 1);
    EXPECT_DOUBLE_EQ(amount->mDims[0].ValueAt(0), 0.300001); // key values travel as "%g" text

    // The item variants compare in single precision, dim by dim.
    ConfItem first(ConfItemKind_Real), second(ConfItemKind_Real);
    first.mValue = "1";
    second.mValue = "2.5";
    const int before = gUndoHistory->GetCount();
    // The pair 1, 2.5 meets 1, 2 in the group, so x is left alone and y alone makes the one undo
    // step.
    shift->SetPairFromPanel("Box", "Offset", first, second); // dims hold 1, 2, 3
    EXPECT_EQ(gUndoHistory->GetCount(), before + 1);
    EXPECT_DOUBLE_EQ(shift->FindParamGroup("Offset")->mDims[1].ValueAt(0), 2.5);
    ConfItem vector(ConfItemKind_RealVector);
    vector.mValue = "1 2.5 -3";
    // After the pair edit the dims hold 1, 2.5, 3, so only z is written, and the Undo below takes
    // back just that step.
    shift->SetVector3FromPanel("Box", "Offset", vector);
    EXPECT_EQ(gUndoHistory->GetCount(), before + 2);
    EXPECT_DOUBLE_EQ(shift->FindParamGroup("Offset")->mDims[2].ValueAt(0), -3);
    gUndoHistory->Undo();
    EXPECT_DOUBLE_EQ(shift->FindParamGroup("Offset")->mDims[2].ValueAt(0), 3);
}

// A panel object: the modifier's settings mirrored, plus value items of its own.
class TestPanel : public TestModifier {
public:
    explicit TestPanel(Attribute_cls& source)
        : TestModifier("TestShift_cls", "Shift", "Box"), mSource(source) {}
    // Pulls the state of the source into the panel: first the mirrored settings, then the two
    // value items as text.
    void RefreshPanelCopy() override {
        CopyValuesFrom(mSource);
        ShowGroupAsReals(mSource, "Offset", mShownOffset);
        ShowGroupDimText(mSource, "Amount", 0, mShownAmount);
    }
    // Pushes the other way: settings that differ, then the Amount number. Offset is shown but not
    // written back.
    void ApplyPanelCopy(SceneObj_cls& object) override {
        ApplyPanelSettings(*this, mSource);
        ApplyPanelNumbers(mSource, "Amount", {&mShownAmount}, object);
    }
    ConfItem mShownOffset{ConfItemKind_RealVector};
    ConfItem mShownAmount{ConfItemKind_Real};

private:
    // Held by reference, so the source attribute must outlive the panel.
    Attribute_cls& mSource;
};

TEST_F(AttributeTest, ModifierPanelCopiesRefreshAndApplyThroughTheirClass) {
    // Held through the base pointer, so the refresh, apply and destruction below go through
    // virtual calls.
    std::unique_ptr<Attribute_cls> owned = std::make_unique<TestPanel>(*shift);
    auto* panel = static_cast<TestPanel*>(owned.get());
    shift->FindItem("Level=")->SetValue("6");
    owned->RefreshPanelCopy();
    EXPECT_EQ(panel->mShownOffset.mValue, "1.000000 2.000000 3.000000");
    EXPECT_EQ(panel->mShownAmount.mValue, "0.500000");
    EXPECT_EQ(panel->FindItem("Level=")->mValue, "6");

    const int count = gUndoHistory->GetCount();
    owned->ApplyPanelCopy(*box); // an unchanged panel records nothing
    EXPECT_EQ(gUndoHistory->GetCount(), count);

    panel->FindItem("Level=")->SetValue("7");
    panel->mShownAmount.SetValue("0.75");
    owned->ApplyPanelCopy(*box); // one step for the setting, one for the key
    EXPECT_EQ(gUndoHistory->GetCount(), count + 2);
    EXPECT_EQ(shift->FindItem("Level=")->mValue, "7");
    EXPECT_DOUBLE_EQ(shift->FindParamGroup("Amount")->mDims[0].ValueAt(0), 0.75);

    // The attribute base does nothing for either.
    Attribute_cls unknown("Unknown_cls", "U");
    const wxString before = unknown.FindItem("Shy=")->mValue;
    unknown.RefreshPanelCopy();
    unknown.ApplyPanelCopy(*box);
    EXPECT_EQ(gUndoHistory->GetCount(), count + 2);
    EXPECT_EQ(unknown.FindItem("Shy=")->mValue, before);
    // Destruction is counted from here, so objects destroyed earlier in the test do not matter.
    const int destroyed = testkinds::DestroyedCount();
    owned.reset(); // through the base's virtual destructor
    EXPECT_EQ(testkinds::DestroyedCount(), destroyed + 1);
}

} // namespace
