// The property-page copies of the scene filters: what they mirror of their
// source, the panels they build, and edits that reach the source as undo steps.
#include <gtest/gtest.h>

#include <wx/combobox.h>
#include <wx/frame.h>

#include "common/globalsfixture.h"
#include "common/guitestutil.h"
#include "common/userhands.h"
#include "core/clsundohistory.h"
#include "filter/clsblur.h"
#include "panel/clsblurbuffer.h"
#include "filter/clsexposure.h"
#include "panel/clsexposurebuffer.h"
#include "filter/clsfilterctrl.h"
#include "filter/clsfilterdepth.h"
#include "panel/clsfilterdepthbuffer.h"
#include "filter/clsfocalblur.h"
#include "panel/clsfocalblurbuffer.h"
#include "filter/clsglare.h"
#include "panel/clsglarebuffer.h"
#include "filter/clsssao.h"
#include "panel/clsssaobuffer.h"
#include "param/clstimectrl.h"
#include "filter/clslegend.h"
#include "filter/clsoverlay.h"
#include "panel/clsoverlaybuffer.h"
#include "panel/clslegendbuffer.h"
#include "filter/clsremovealpha.h"
#include "panel/clsremovealphabuffer.h"
#include "panel/clsmultiinputpanel.h"
#include "param/clskey.h"
#include "param/clsparam.h"
#include "param/clsparamgroup.h"

namespace {

// Runs the copies without a property page around them: a test usually adds a filter to
// gFilterCtrl, builds the copy from it, writes to the copy's items as a panel row would, and sends
// the edit on with ApplyPanelValues or ApplyChangesFrom. The outcome is read from the source
// filter, from its parameters found by path, and from gUndoHistory. A filter is set up before its
// copy is built, because the copy takes its values then; SyncFromFilter fetches later ones. List,
// time control and history are global, so history positions are compared with a reading taken just
// before the edit.
class FilterBufferTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        // Only a parent for the panels. A new frame is hidden, so nothing is on screen unless a
        // test calls Show.
        frame = new wxFrame(nullptr, wxID_ANY, "filters", wxDefaultPosition, wxSize(400, 400));
    }
    void TearDown() override {
        // Destroy only queues a top-level window for deletion; the events pumped next let it
        // really go, with its child panels, before the filters and globals are cleared.
        frame->Destroy();
        testutil::PumpEvents(20);
        gFilterCtrl->Clear();
        GlobalsFixture::TearDown();
    }
    // T must be the class that className names, since the casts are static and check nothing at
    // run time. The reference points into gFilterCtrl's list, which TearDown empties.
    template <class T> T& Add(const char* className, const char* name) {
        EXPECT_TRUE(gFilterCtrl->NewFilter(className, name));
        return *static_cast<T*>(static_cast<FilterBase_cls*>(gFilterCtrl->FindByName(name)));
    }
    wxFrame* frame = nullptr;
};

TEST_F(FilterBufferTest, CopiesMirrorTheirSourceAndBuildTheirPanels) {
    auto& blur = Add<Blur_cls>("Blur_cls", "Blur");
    // Source values are set before the copy is built, so a match below shows that the constructor
    // carried them over.
    blur.mType.SetValue("2");
    // The call takes four numbers whatever the group holds: Width uses one, Level two, BaseColor
    // three, and the rest are filled with 0.
    blur.FindParamGroup("Width")->SetInitialValues(0.05, 0, 0, 0);
    BlurBuffer_cls blurCopy(blur);
    EXPECT_EQ(blurCopy.GetListName(), "FilterCtrl::Blur");
    EXPECT_EQ(blurCopy.mType.GetValue(), "2");
    EXPECT_EQ(blurCopy.mWidth.GetValue(), "0.050000");
    // The copy has no parameter groups of its own. A group value such as the width is held as text
    // in a plain item, which is why an edit of it has to be turned into a key of the source.
    EXPECT_EQ(blurCopy.GetGroupCount(), 0);

    auto& depth = Add<FilterDepth_cls>("FilterDepth_cls", "Depth Buffer");
    FilterDepthBuffer_cls depthCopy(depth);
    // Nothing was set on this filter, so this is the initial value it was created with.
    EXPECT_EQ(depthCopy.mDepthMax.GetValue(), "1.000000");

    auto& focal = Add<FocalBlur_cls>("FocalBlur_cls", "FocalBlur");
    focal.mQuality.SetValue("7");
    FocalBlurBuffer_cls focalCopy(focal);
    EXPECT_EQ(focalCopy.mQuality.GetValue(), "7");

    auto& exposure = Add<Exposure_cls>("Exposure_cls", "Exposure");
    exposure.FindParamGroup("Level")->SetInitialValues(0.25, 0.75, 0, 0);
    ExposureBuffer_cls exposureCopy(exposure);
    // Both channels of the group share one item, written with six decimals and a space between
    // them.
    EXPECT_EQ(exposureCopy.mLevel.GetValue(), "0.250000 0.750000");

    auto& alpha = Add<RemoveAlpha_cls>("RemoveAlpha_cls", "Remove Alpha");
    RemoveAlphaBuffer_cls alphaCopy(alpha);

    auto& legend = Add<Legend_cls>("Legend_cls", "Legend");
    legend.mFormatTime.SetValue("t=%.1f");
    LegendBuffer_cls legendCopy(legend);
    EXPECT_EQ(legendCopy.GetListName(), "FilterCtrl::Legend");
    EXPECT_EQ(legendCopy.mFormatTime.GetValue(), "t=%.1f");

    auto& overlay = Add<Overlay_cls>("Overlay_cls", "Overlay");
    overlay.mFit.SetValue("1");
    overlay.FindParamGroup("Alpha")->SetInitialValues(0.25, 0, 0, 0);
    // The overlay is compared by its values alone; it has no entry in the panel table below.
    OverlayBuffer_cls overlayCopy(overlay);
    EXPECT_EQ(overlayCopy.mFit.GetValue(), "1");
    EXPECT_EQ(overlayCopy.mAlpha.GetValue(), "0.250000");

    auto& glare = Add<Glare_cls>("Glare_cls", "Glare");
    glare.mNumber.SetValue("5");
    // One group feeds two items here, unlike Level: 2.0 goes to mEnhance and 0.5 to mFade. Width
    // and Crit are left alone and show their initial 0.01 and 0.7.
    glare.FindParamGroup("Enh./Fade")->SetInitialValues(2.0, 0.5, 0, 0);
    GlareBuffer_cls glareCopy(glare);
    EXPECT_EQ(glareCopy.GetListName(), "FilterCtrl::Glare");
    EXPECT_EQ(glareCopy.mNumber.GetValue(), "5");
    EXPECT_EQ(glareCopy.mWidth.GetValue(), "0.010000");
    EXPECT_EQ(glareCopy.mCrit.GetValue(), "0.700000");
    EXPECT_EQ(glareCopy.mEnhance.GetValue(), "2.000000");
    EXPECT_EQ(glareCopy.mFade.GetValue(), "0.500000");

    auto& ssao = Add<SSAO_cls>("SSAO_cls", "SSAO");
    ssao.mRadius.SetValue("3");
    ssao.FindParamGroup("BaseColor")->SetInitialValues(0.25, 0.5, 1.0, 0);
    SSAOBuffer_cls ssaoCopy(ssao);
    EXPECT_EQ(ssaoCopy.GetListName(), "FilterCtrl::SSAO");
    EXPECT_EQ(ssaoCopy.mRadius.GetValue(), "3");
    EXPECT_EQ(ssaoCopy.mBaseColor.GetValue(), "0.250000 0.500000 1.000000");

    // Each panel is named after its filter and holds the rows of its kind.
    struct Case {
        MultiInputPanel_cls* panel;
        const char* name;
        // Counts just the rows bound to an item; a row whose item is null is skipped by the loop
        // below.
        size_t inputRows;
    };
    // All the panels are built up front under the same frame, then checked and destroyed one at a
    // time.
    const Case cases[] = {
        {blurCopy.CreatePanel(frame), "Blur", 5},          {exposureCopy.CreatePanel(frame), "Exposure", 4},
        {depthCopy.CreatePanel(frame), "Depth Buffer", 1}, {focalCopy.CreatePanel(frame), "FocalBlur", 3},
        {alphaCopy.CreatePanel(frame), "Remove Alpha", 3}, {legendCopy.CreatePanel(frame), "Legend", 13},
        {glareCopy.CreatePanel(frame), "Glare", 8},        {ssaoCopy.CreatePanel(frame), "SSAO", 5},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.panel, nullptr);
        EXPECT_EQ(c.panel->GetName(), c.name);
        size_t inputs = 0;
        for (size_t i = 0; i < c.panel->GetRowCount(); ++i)
            if (c.panel->GetRow(static_cast<int>(i)).item) ++inputs;
        EXPECT_EQ(inputs, c.inputRows) << c.name;
        // IsShown reports the panel's own flag and not whether it can be seen, so it holds
        // although the frame is hidden.
        EXPECT_TRUE(c.panel->IsShown());
        // The rows point at items inside the copies, which are locals of this test, while the
        // frame lives until TearDown. The panels therefore have to go first.
        c.panel->Destroy();
    }
}

// Covers both ways back to the source: ApplyChangesFrom, called on the filter with the copy as its
// argument, and ApplyPanelValues, called on the copy itself.
TEST_F(FilterBufferTest, EditsReachTheSourceAsUndoSteps) {
    auto& alpha = Add<RemoveAlpha_cls>("RemoveAlpha_cls", "Remove Alpha");
    RemoveAlphaBuffer_cls alphaCopy(alpha);
    alphaCopy.mConvert.SetValue("1");
    // Read after the filter was added and the copy changed, so the difference of one belongs to
    // the apply alone.
    const int count = gUndoHistory->GetCount();
    alpha.ApplyChangesFrom(alphaCopy);
    EXPECT_EQ(gUndoHistory->GetCount(), count + 1);
    EXPECT_EQ(alpha.mConvert.GetInt(), 1);
    gUndoHistory->Undo();
    EXPECT_EQ(alpha.mConvert.GetInt(), 0);
    gUndoHistory->Redo();
    EXPECT_EQ(alpha.mConvert.GetInt(), 1);

    // A legend edit is one undo step of its source.
    auto& legend = Add<Legend_cls>("Legend_cls", "Legend");
    LegendBuffer_cls legendCopy(legend);
    legendCopy.mFormatTime.SetValue("t=%.2f s");
    const int legendCount = gUndoHistory->GetCount();
    legend.ApplyChangesFrom(legendCopy);
    EXPECT_EQ(gUndoHistory->GetCount(), legendCount + 1);
    EXPECT_EQ(legend.mFormatTime.GetValue(), "t=%.2f s");
    gUndoHistory->Undo();
    // The format was never set on this filter, so the undo must bring back the one it was created
    // with.
    EXPECT_EQ(legend.mFormatTime.GetValue(), "Time=%f");
    gUndoHistory->Redo();
    EXPECT_EQ(legend.mFormatTime.GetValue(), "t=%.2f s");

    // The overlay's opacity becomes a key of its "Alpha" group.
    auto& overlay = Add<Overlay_cls>("Overlay_cls", "Overlay");
    OverlayBuffer_cls overlayCopy(overlay);
    overlayCopy.mAlpha.SetValue("0.8");
    const int overlayCount = gUndoHistory->GetCount();
    overlayCopy.ApplyPanelValues();
    EXPECT_EQ(gUndoHistory->GetCount(), overlayCount + 1);
    // Parameters are addressed as filter::group::channel. The opacity typed as text in the copy
    // arrives as the number 0.8 in channel A.
    EXPECT_DOUBLE_EQ(gFilterCtrl->FindParam("Overlay::Alpha::A")->ValueAt(0), 0.8);
    gUndoHistory->Undo();
    EXPECT_DOUBLE_EQ(gFilterCtrl->FindParam("Overlay::Alpha::A")->ValueAt(0), 0.5);
    // Leaves no undone step at the end of the history, so the count taken for the next edit can
    // grow by exactly one.
    gUndoHistory->Redo();

    // A changed panel value becomes a key of the source; undo takes it back.
    auto& exposure = Add<Exposure_cls>("Exposure_cls", "Exposure");
    ExposureBuffer_cls exposureCopy(exposure);
    // Looked up once and read again after the apply and the undo, so both must change this
    // parameter in place and not replace it.
    Param* gamma = gFilterCtrl->FindParam("Exposure::Gamma::G");
    ASSERT_NE(gamma, nullptr);
    exposureCopy.mGamma.SetValue("2");
    const int before = gUndoHistory->GetCount();
    exposureCopy.ApplyPanelValues();
    EXPECT_EQ(gUndoHistory->GetCount(), before + 1); // unchanged groups record nothing
    EXPECT_DOUBLE_EQ(gamma->ValueAt(0), 2.0);
    gUndoHistory->Undo();
    EXPECT_DOUBLE_EQ(gamma->ValueAt(0), 1.0);
    // The undo acted on the source; the sync brings its value into the copy, which was last set to
    // "2".
    exposureCopy.SyncFromFilter();
    EXPECT_EQ(exposureCopy.mGamma.GetValue(), "1.000000");
}

// Works on the copy alone: arrow keys change the type in the combo box, and the row of mNumber
// must appear or vanish with it. Nothing is applied to the source.
TEST_F(FilterBufferTest, GlarePanelShowsTheRayLineForStreaksOnly) {
    // The combo box can take the keyboard focus only in a window that is shown.
    frame->Show();
    auto& glare = Add<Glare_cls>("Glare_cls", "Glare");
    GlareBuffer_cls copy(glare);
    MultiInputPanel_cls* panel = copy.CreatePanel(frame);
    frame->Layout();
    testutil::PumpEvents(20);
    // Rows are recognised by the address of the copy's item they are bound to, so the test does
    // not depend on their order in the panel.
    MultiInputRow* typeRow = nullptr;
    for (size_t i = 0; i < panel->GetRowCount(); ++i)
        if (panel->GetRow(static_cast<int>(i)).item == &copy.mType)
            typeRow = &panel->GetRow(static_cast<int>(i));
    ASSERT_NE(typeRow, nullptr);
    auto* combo = dynamic_cast<wxComboBox*>(typeRow->mainControl);
    ASSERT_NE(combo, nullptr);
    wxWindow* number = nullptr;
    for (size_t i = 0; i < panel->GetRowCount(); ++i)
        if (panel->GetRow(static_cast<int>(i)).item == &copy.mNumber)
            number = panel->GetRow(static_cast<int>(i)).mainControl;
    ASSERT_NE(number, nullptr);
    EXPECT_TRUE(number->IsShown());
    struct Case {
        const char* choice;
        int key; // the arrow key that moves to it
        const char* type;
        bool numberShown;
    };
    // The order matters: the list starts on "Streaks", Down moves to the next entry, type "1", and
    // Up returns to type "0". Swapped, the first key would have nowhere to go.
    const Case cases[] = {{"Fog glow", WXK_DOWN, "1", false}, {"Streaks", WXK_UP, "0", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        combo->SetFocus();
        // Focus arrives through events. A key sent before that would go to another window.
        ASSERT_TRUE(testutil::PumpUntil([&] { return combo->HasFocus(); }, 3000));
        testutil::FocusedSimulator sim;
        ASSERT_TRUE(sim.Char(c.key));
        ASSERT_TRUE(testutil::PumpUntil([&] { return copy.mType.GetValue() == c.type; }, 3000));
        EXPECT_EQ(number->IsShown(), c.numberShown);
    }
    // The rows refer to items of the local copy, so the panel is destroyed before the copy leaves
    // scope.
    panel->Destroy();
}

// Uses the history cursor, which an undo moves back, so steps can be counted even after undos.
TEST_F(FilterBufferTest, GlareAndOcclusionEditsAreOneUndoStepEach) {
    // The range is widened first so that frame 10 lies inside it.
    gTimeCtrl->SetFrameMax(100);
    gTimeCtrl->SetFrameCurrent(10);
    // Parameters are read by time and not by frame number, so the time that belongs to frame 10 is
    // kept for the checks.
    const double t = gTimeCtrl->GetCurrentTime(false);
    auto& glare = Add<Glare_cls>("Glare_cls", "Glare");
    GlareBuffer_cls copy(glare);
    Param* width = gFilterCtrl->FindParam("Glare::Width::W");
    ASSERT_NE(width, nullptr);
    struct Case {
        const char* name;
        const char* width;
        // steps is what the apply adds to the history; keys is the total the channel holds
        // afterwards, not an increase.
        int steps, keys;
    };
    // Each row builds on the one before: 0.01 becomes 0.05, stays 0.05, then becomes 0.08. The key
    // count is 1 throughout, so the last edit overwrites the key.
    const Case cases[] = {
        {"a new width keys the group at frame 10", "0.05", 1, 1},
        {"the width it already has adds nothing", "0.05", 0, 1},
        {"another width moves that key", "0.08", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // After the sync the copy holds text with six decimals, so in the second row "0.05"
        // replaces "0.050000". The text differs but the number does not, and no step may be
        // recorded.
        copy.SyncFromFilter();
        copy.mWidth.SetValue(c.width);
        const int before = gUndoHistory->GetCursor();
        copy.ApplyPanelValues();
        EXPECT_EQ(gUndoHistory->GetCursor(), before + c.steps);
        EXPECT_EQ(width->KeyCount(), c.keys);
        EXPECT_NEAR(width->ValueAt(t), wxAtof(c.width), 1e-6);
    }
    // The second row recorded nothing, so a single undo leads from 0.08 straight back to 0.05.
    gUndoHistory->Undo();
    EXPECT_NEAR(width->ValueAt(t), 0.05, 1e-6);
    // A settings edit of the copy is one undo step of the source.
    copy.SyncFromFilter();
    // Without the sync above, the copy could still hold width 0.08 while the source is back at
    // 0.05, and the apply would carry a width change along with the number.
    copy.mNumber.SetValue("6");
    const int before = gUndoHistory->GetCursor();
    copy.ApplyPanelValues();
    EXPECT_EQ(gUndoHistory->GetCursor(), before + 1);
    EXPECT_EQ(glare.mNumber.GetInt(), 6);
    gUndoHistory->Undo();
    EXPECT_EQ(glare.mNumber.GetInt(), 3);

    auto& ssao = Add<SSAO_cls>("SSAO_cls", "SSAO");
    SSAOBuffer_cls ssaoCopy(ssao);
    ssaoCopy.mFactor.SetValue("2");
    const int settingsBefore = gUndoHistory->GetCursor();
    ssaoCopy.ApplyPanelValues();
    EXPECT_EQ(gUndoHistory->GetCursor(), settingsBefore + 1);
    EXPECT_DOUBLE_EQ(ssao.mFactor.GetDouble(), 2.0);
    // The time control is global, so it is not left standing at frame 10.
    gTimeCtrl->SetFrameCurrent(0);
}

// ApplyBaseColor is static and works on the source directly, so no copy is built in this test.
TEST_F(FilterBufferTest, PickedOcclusionColourKeysOnlyTheChannelsThatChange) {
    gTimeCtrl->SetFrameMax(100);
    gTimeCtrl->SetFrameCurrent(20);
    auto& ssao = Add<SSAO_cls>("SSAO_cls", "SSAO");
    // These three values are exact in binary, so the same numbers passed as floats below compare
    // equal and rounding cannot look like a change.
    ssao.FindParamGroup("BaseColor")->SetInitialValues(0.25, 0.5, 0.75, 0);
    const double t = gTimeCtrl->GetCurrentTime(false);
    Param* channels[3] = {gFilterCtrl->FindParam("SSAO::BaseColor::R"),
                          gFilterCtrl->FindParam("SSAO::BaseColor::G"),
                          gFilterCtrl->FindParam("SSAO::BaseColor::B")};
    for (Param* p : channels)
        ASSERT_NE(p, nullptr);
    // Animated channels, each with its one initial key at time 0; a pick
    // adds the key after it.
    for (Param* p : channels)
        p->mTimeDepend.SetValue("1");
    // Gives the index of the last key, or -1 while only the initial key exists: one key gives -1,
    // two give 1. It does not look at the key's time, so it is valid only while at most the pick's
    // key follows the initial one.
    const auto keyAtT = [](const Param* p) { return p->KeyCount() > 1 ? p->KeyCount() - 1 : -1; };

    // The colour it already has: no key and no undo step.
    const int count = gUndoHistory->GetCount();
    SSAOBuffer_cls::ApplyBaseColor(ssao, 0.25f, 0.5f, 0.75f);
    EXPECT_EQ(gUndoHistory->GetCount(), count);
    for (Param* p : channels)
        EXPECT_EQ(keyAtT(p), -1);

    // Only green differs: G is keyed (the group keeps its keys together, so
    // R and B get keys holding their values), taken back by one undo.
    SSAOBuffer_cls::ApplyBaseColor(ssao, 0.25f, 0.1f, 0.75f);
    EXPECT_GE(keyAtT(channels[1]), 0);
    // Compared as floats, because 0.1f widened to double is not the double 0.1.
    const float after[3] = {0.25f, 0.1f, 0.75f};
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(static_cast<float>(channels[i]->ValueAt(t)), after[i]) << i;
    gUndoHistory->Undo();
    for (Param* p : channels)
        EXPECT_EQ(keyAtT(p), -1);
    EXPECT_FLOAT_EQ(static_cast<float>(channels[1]->ValueAt(t)), 0.5f);

    // The key type follows "DefaultKey="; a value the selector does not offer makes it linear.
    struct Case {
        const char* defaultKey;
        int keyType;
        double ease;
    };
    // The last two rows lie above and below the offered values; both must give a linear key with
    // ease 1, not a failure.
    const Case cases[] = {{"0", KeyType_Linear, 1.0},
                          {"2", KeyType_Hermite, 0.0},
                          {"3", KeyType_Step, 1.0},
                          {"7", KeyType_Linear, 1.0},
                          {"-3", KeyType_Linear, 1.0}};
    // The key before is a step key, so a key that took the type before it
    // would be a step key too.
    channels[0]->EditKey(0, [](Key& k) { k.mType = KeyType_Step; });
    ConfItem* defaultKey = gTimeCtrl->FindItem("DefaultKey=");
    ASSERT_NE(defaultKey, nullptr);
    // The setting belongs to the global time control, so it is put back after the loop.
    const wxString oldDefault = defaultKey->GetValue();
    float red = 0.3f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.defaultKey);
        defaultKey->SetValue(c.defaultKey);
        // Red goes 0.4, 0.5 and so on up to 0.8, while each undo returns the channel to 0.25. The
        // picked colour thus differs in every row and a key is made; an equal colour would add
        // none.
        red += 0.1f;
        SSAOBuffer_cls::ApplyBaseColor(ssao, red, 0.5f, 0.75f);
        const int k = keyAtT(channels[0]);
        ASSERT_GE(k, 0);
        EXPECT_EQ(channels[0]->GetKey(k).mType, c.keyType);
        EXPECT_DOUBLE_EQ(channels[0]->GetKey(k).mEase, c.ease);
        gUndoHistory->Undo(); // the next row makes a new key
        // keyAtT must find just the initial key again, or the next row would inspect a leftover
        // key.
        ASSERT_EQ(keyAtT(channels[0]), -1);
    }
    defaultKey->SetValue(oldDefault);
    gTimeCtrl->SetFrameCurrent(0);
}

} // namespace
