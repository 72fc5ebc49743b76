// The property-page copies of the scene filters: what they mirror of their
// source, the panels they build, and edits that reach the source as undo steps.
#include <gtest/gtest.h>

#include <wx/frame.h>

#include "common/globalsfixture.h"
#include "common/guitestutil.h"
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
#include "filter/clslegend.h"
#include "filter/clsoverlay.h"
#include "panel/clsoverlaybuffer.h"
#include "panel/clslegendbuffer.h"
#include "filter/clsremovealpha.h"
#include "panel/clsremovealphabuffer.h"
#include "panel/clsmultiinputpanel.h"
#include "param/clsparam.h"
#include "param/clsparamgroup.h"

namespace {

class FilterBufferTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        frame = new wxFrame(nullptr, wxID_ANY, "filters", wxDefaultPosition, wxSize(400, 400));
    }
    void TearDown() override {
        frame->Destroy();
        testutil::PumpEvents(20);
        gFilterCtrl->Clear();
        GlobalsFixture::TearDown();
    }
    template <class T> T& Add(const char* className, const char* name) {
        EXPECT_TRUE(gFilterCtrl->NewFilter(className, name));
        return *static_cast<T*>(static_cast<FilterBase_cls*>(gFilterCtrl->FindByName(name)));
    }
    wxFrame* frame = nullptr;
};

TEST_F(FilterBufferTest, CopiesMirrorTheirSourceAndBuildTheirPanels) {
    auto& blur = Add<Blur_cls>("Blur_cls", "Blur");
    blur.mType.SetValue("2");
    blur.FindParamGroup("Width")->SetInitialValues(0.05, 0, 0, 0);
    BlurBuffer_cls blurCopy(blur);
    EXPECT_EQ(blurCopy.GetListName(), "FilterCtrl::Blur");
    EXPECT_EQ(blurCopy.mType.GetValue(), "2");
    EXPECT_EQ(blurCopy.mWidth.GetValue(), "0.050000");
    EXPECT_EQ(blurCopy.GetGroupCount(), 0);

    auto& depth = Add<FilterDepth_cls>("FilterDepth_cls", "Depth Buffer");
    FilterDepthBuffer_cls depthCopy(depth);
    EXPECT_EQ(depthCopy.mDepthMax.GetValue(), "1.000000");

    auto& focal = Add<FocalBlur_cls>("FocalBlur_cls", "FocalBlur");
    focal.mQuality.SetValue("7");
    FocalBlurBuffer_cls focalCopy(focal);
    EXPECT_EQ(focalCopy.mQuality.GetValue(), "7");

    auto& exposure = Add<Exposure_cls>("Exposure_cls", "Exposure");
    exposure.FindParamGroup("Level")->SetInitialValues(0.25, 0.75, 0, 0);
    ExposureBuffer_cls exposureCopy(exposure);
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
    OverlayBuffer_cls overlayCopy(overlay);
    EXPECT_EQ(overlayCopy.mFit.GetValue(), "1");
    EXPECT_EQ(overlayCopy.mAlpha.GetValue(), "0.250000");

    // Each panel is named after its filter and holds the rows of its kind.
    struct Case {
        MultiInputPanel_cls* panel;
        const char* name;
        size_t inputRows;
    };
    const Case cases[] = {
        {blurCopy.CreatePanel(frame), "Blur", 5},          {exposureCopy.CreatePanel(frame), "Exposure", 4},
        {depthCopy.CreatePanel(frame), "Depth Buffer", 1}, {focalCopy.CreatePanel(frame), "FocalBlur", 3},
        {alphaCopy.CreatePanel(frame), "Remove Alpha", 3}, {legendCopy.CreatePanel(frame), "Legend", 13},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.panel, nullptr);
        EXPECT_EQ(c.panel->GetName(), c.name);
        size_t inputs = 0;
        for (size_t i = 0; i < c.panel->GetRowCount(); ++i)
            if (c.panel->GetRow(static_cast<int>(i)).item) ++inputs;
        EXPECT_EQ(inputs, c.inputRows) << c.name;
        EXPECT_TRUE(c.panel->IsShown());
        c.panel->Destroy();
    }
}

TEST_F(FilterBufferTest, EditsReachTheSourceAsUndoSteps) {
    auto& alpha = Add<RemoveAlpha_cls>("RemoveAlpha_cls", "Remove Alpha");
    RemoveAlphaBuffer_cls alphaCopy(alpha);
    alphaCopy.mConvert.SetValue("1");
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
    EXPECT_DOUBLE_EQ(gFilterCtrl->FindParam("Overlay::Alpha::A")->ValueAt(0), 0.8);
    gUndoHistory->Undo();
    EXPECT_DOUBLE_EQ(gFilterCtrl->FindParam("Overlay::Alpha::A")->ValueAt(0), 0.5);
    gUndoHistory->Redo();

    // A changed panel value becomes a key of the source; undo takes it back.
    auto& exposure = Add<Exposure_cls>("Exposure_cls", "Exposure");
    ExposureBuffer_cls exposureCopy(exposure);
    Param* gamma = gFilterCtrl->FindParam("Exposure::Gamma::G");
    ASSERT_NE(gamma, nullptr);
    exposureCopy.mGamma.SetValue("2");
    const int before = gUndoHistory->GetCount();
    exposureCopy.ApplyPanelValues();
    EXPECT_EQ(gUndoHistory->GetCount(), before + 1); // unchanged groups record nothing
    EXPECT_DOUBLE_EQ(gamma->ValueAt(0), 2.0);
    gUndoHistory->Undo();
    EXPECT_DOUBLE_EQ(gamma->ValueAt(0), 1.0);
    exposureCopy.SyncFromFilter();
    EXPECT_EQ(exposureCopy.mGamma.GetValue(), "1.000000");
}

} // namespace
