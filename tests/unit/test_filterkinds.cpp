// The filter kinds and the list's undoable commands: defaults, pass schedules,
// values clamped from project text, and commands that undo, redo and
// round-trip through the project text.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "common/globalsfixture.h"
#include "core/clsundohistory.h"
#include "fileio/clsprojectreader.h"
#include "filter/clsblur.h"
#include "filter/clsexposure.h"
#include "filter/clsfilterctrl.h"
#include "filter/clsfilterdepth.h"
#include "filter/clsfocalblur.h"
#include "filter/clsoverlay.h"
#include "filter/clsremovealpha.h"
#include "param/clsparam.h"
#include "param/clsparamgroup.h"

namespace {

class FilterKindsTest : public testutil::GlobalsFixture {
protected:
    void TearDown() override {
        gFilterCtrl->Clear();
        GlobalsFixture::TearDown();
    }
    static std::vector<wxString> Names() {
        std::vector<wxString> names;
        for (int i = 0; i < gFilterCtrl->GetCount(); ++i)
            names.push_back(gFilterCtrl->GetFilter(i)->GetName());
        return names;
    }
    static FilterBase_cls& Get(const wxString& name) {
        Attribute_cls* f = gFilterCtrl->FindByName(name);
        EXPECT_NE(f, nullptr) << name;
        return *static_cast<FilterBase_cls*>(f);
    }
    static wxString Written() {
        wxString out;
        gFilterCtrl->Write(out);
        return out;
    }
};

TEST_F(FilterKindsTest, NewFiltersWriteTheirDefaultsAfterValidity) {
    struct Case {
        const char* className;
        const char* settings; // the settings block's lines after its head
    };
    const Case cases[] = {
        {"Blur_cls", "Validity=1\nType=0\nKernel=1\nQuality=3\nUseGamma=1\nConfItemList::End\n"},
        {"Exposure_cls", "Validity=1\nConfItemList::End\n"},
        {"FilterDepth_cls", "Validity=1\nConfItemList::End\n"},
        {"FocalBlur_cls", "Validity=1\nQuality=3\nType=1\nUseGamma=1\nConfItemList::End\n"},
        {"RemoveAlpha_cls", "Validity=1\nExtremeAlpha=0\nConvert=0\nBackgroundTile=0\nConfItemList::End\n"},
        {"Overlay_cls", "Validity=1\nstrPath=NONE\nsequenceOffset=0\nSequence=0\nFit=0\nConfItemList::End\n"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(gFilterCtrl->NewFilter(c.className, "F")) << c.className;
        wxString block;
        gFilterCtrl->FindByName("F")->WriteBlock(block);
        EXPECT_TRUE(block.Contains("ConfItemList::Begin::FilterCtrl::F\nShy=0\n" + wxString(c.settings)))
            << c.className << "\n"
            << block;
        gFilterCtrl->Clear();
    }
}

TEST_F(FilterKindsTest, PassesFollowTheKindsSettings) {
    FilterFrame frame; // no camera: focus 10, size 0.03
    ASSERT_TRUE(gFilterCtrl->NewFilter("Blur_cls", "Blur"));
    auto& blur = static_cast<Blur_cls&>(Get("Blur"));
    EXPECT_EQ(blur.GetPassCount(), 2);
    FilterPass p = blur.DescribePass(0, frame);
    EXPECT_EQ(p.program, FilterProgram::Blur);
    EXPECT_EQ(p.type, 0);
    EXPECT_EQ(p.kernel, 1);
    EXPECT_EQ(p.quality, 3);
    EXPECT_FLOAT_EQ(p.width, 0.01f);
    EXPECT_FLOAT_EQ(p.gamma, 2.2f);
    p = blur.DescribePass(1, frame);
    EXPECT_EQ(p.program, FilterProgram::Exposure);
    EXPECT_FLOAT_EQ(p.gamma, 0.4545f);
    EXPECT_FLOAT_EQ(p.levelMin, 0.0f);
    EXPECT_FLOAT_EQ(p.levelMax, 1.0f);

    // Type 2 with gamma: horizontal, restore, vertical, restore.
    blur.mType.SetValue("2");
    ASSERT_EQ(blur.GetPassCount(), 4);
    const FilterProgram programs[] = {FilterProgram::Blur, FilterProgram::Exposure, FilterProgram::Blur,
                                      FilterProgram::Exposure};
    const float gammas[] = {2.2f, 0.4545f, 2.2f, 0.4545f};
    for (int k = 0; k < 4; ++k) {
        p = blur.DescribePass(k, frame);
        EXPECT_EQ(p.program, programs[k]) << k;
        EXPECT_FLOAT_EQ(p.gamma, gammas[k]) << k;
    }
    EXPECT_EQ(blur.DescribePass(0, frame).type, 0);
    EXPECT_EQ(blur.DescribePass(2, frame).type, 1);
    blur.mUseGamma.SetValue("0");
    EXPECT_EQ(blur.GetPassCount(), 2);
    EXPECT_EQ(blur.DescribePass(1, frame).type, 1);
    EXPECT_FLOAT_EQ(blur.DescribePass(1, frame).gamma, 1.0f);

    ASSERT_TRUE(gFilterCtrl->NewFilter("Exposure_cls", "Exposure"));
    FilterBase_cls& exposure = Get("Exposure");
    p = exposure.DescribePass(0, frame);
    EXPECT_EQ(p.program, FilterProgram::Exposure);
    EXPECT_FLOAT_EQ(p.levelMin, 0.0f);
    EXPECT_FLOAT_EQ(p.levelMax, 1.0f);
    EXPECT_FLOAT_EQ(p.gamma, 1.0f);
    const struct {
        double hue;
        int expected;
    } hues[] = {{12.7, 12}, {-12.7, -12}, {0.0, 0}, {NAN, 0}, {1e30, 1000000}};
    for (const auto& h : hues) {
        exposure.FindParamGroup("Hue")->SetInitialValues(h.hue, 0, 0, 0);
        exposure.FindParamGroup("Saturation")->SetInitialValues(h.hue, 0, 0, 0);
        p = exposure.DescribePass(0, frame);
        EXPECT_EQ(p.hueOffset, h.expected) << h.hue;
        EXPECT_EQ(p.saturation, h.expected) << h.hue;
    }

    ASSERT_TRUE(gFilterCtrl->NewFilter("FocalBlur_cls", "FocalBlur"));
    p = Get("FocalBlur").DescribePass(0, frame);
    EXPECT_EQ(p.program, FilterProgram::FocalBlurB);
    EXPECT_EQ(p.depth, FilterDepthUse::SecondUnit);
    EXPECT_FLOAT_EQ(p.focalDistance, 10.0f);
    EXPECT_FLOAT_EQ(p.widthBase, 0.003f);
    static_cast<FocalBlur_cls&>(Get("FocalBlur")).mType.SetValue("0");
    EXPECT_EQ(Get("FocalBlur").DescribePass(0, frame).program, FilterProgram::FocalBlur);

    ASSERT_TRUE(gFilterCtrl->NewFilter("FilterDepth_cls", "Depth Buffer"));
    p = Get("Depth Buffer").DescribePass(0, frame);
    EXPECT_EQ(p.program, FilterProgram::Depth);
    EXPECT_EQ(p.depth, FilterDepthUse::AsImage);
    EXPECT_FLOAT_EQ(p.depthMax, 1.0f);
    // Keyed to 5 at the end, half way at the middle.
    const double keys[] = {0, 1, 0, 0, 0, 1, 5, 0, 0, 0};
    Get("Depth Buffer").FindParamGroup("DepthMax")->LoadKeyTable(2, keys);
    frame.time = 0.5f;
    EXPECT_NEAR(Get("Depth Buffer").DescribePass(0, frame).depthMax, 3.0f, 1.0f);
    EXPECT_GT(Get("Depth Buffer").DescribePass(0, frame).depthMax, 1.0f);
}

TEST_F(FilterKindsTest, OverlayScansAChangedPathOnce) {
    ASSERT_TRUE(gFilterCtrl->NewFilter("Overlay_cls", "Overlay"));
    auto& overlay = static_cast<Overlay_cls&>(Get("Overlay"));
    FilterFrame frame;
    EXPECT_EQ(overlay.DescribePass(0, frame).imageFile, "NONE");
    EXPECT_EQ(overlay.GetRescanCount(), 1);
    overlay.mPath.SetValue("/nowhere/logo.png");
    for (int i = 0; i < 3; ++i) {
        const FilterPass p = overlay.DescribePass(0, frame);
        EXPECT_EQ(p.program, FilterProgram::Overlay);
        EXPECT_EQ(p.imageFile, "/nowhere/logo.png");
        EXPECT_FLOAT_EQ(p.texAlpha, 0.5f);
    }
    EXPECT_EQ(overlay.GetRescanCount(), 2);
}

TEST_F(FilterKindsTest, ValuesFromProjectTextAreClamped) {
    ProjectReader_cls::ParseText("FilterCtrl::New::Blur_cls::Blur\nFilterCtrl::New::FocalBlur_cls::Focal\n"
                                 "FilterCtrl::New::FilterDepth_cls::Depth\n");
    ASSERT_EQ(Names(), (std::vector<wxString>{"Blur", "Focal", "Depth"}));
    auto& blur = static_cast<Blur_cls&>(Get("Blur"));
    auto& focal = static_cast<FocalBlur_cls&>(Get("Focal"));
    struct Case {
        const char* quality;
        double width, depthMax;
        int passQuality;
        float passWidth;
        float passDepthMax;
    };
    const Case cases[] = {
        {"3", 0.02, 2.0, 3, 0.02f, 2.0f},          // in range: unchanged
        {"0", 0.0, 0.0, 1, 0.0f, 1e-6f},           // zero: no blur, smallest depth
        {"-7", -0.3, -4.0, 1, 0.0f, 1e-6f},        // negative: nothing
        {"100000000", 1e9, 1e30, 32, 0.5f, 1e30f}, // huge: capped
        {"junk", NAN, NAN, 1, 0.0f, 1.0f},         // unreadable
    };
    FilterFrame frame;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quality);
        blur.mQuality.SetValue(c.quality);
        focal.mQuality.SetValue(c.quality);
        blur.FindParamGroup("Width")->SetInitialValues(c.width, 0, 0, 0);
        Get("Depth").FindParamGroup("DepthMax")->SetInitialValues(c.depthMax, 0, 0, 0);
        EXPECT_EQ(blur.DescribePass(0, frame).quality, c.passQuality);
        EXPECT_EQ(focal.DescribePass(0, frame).quality, c.passQuality);
        EXPECT_FLOAT_EQ(blur.DescribePass(0, frame).width, c.passWidth);
        EXPECT_FLOAT_EQ(Get("Depth").DescribePass(0, frame).depthMax, c.passDepthMax);
    }
}

TEST_F(FilterKindsTest, NewAndDeleteAreUndoable) {
    gFilterCtrl->CommandNew("Blur_cls", "Blur");
    gFilterCtrl->CommandNew("Blur_cls", "Blur");
    gFilterCtrl->CommandNew("NoSuch_cls", "X"); // records nothing
    EXPECT_EQ(Names(), (std::vector<wxString>{"Blur", "Blur.001"}));
    EXPECT_EQ(gUndoHistory->GetCount(), 2);
    gUndoHistory->Undo();
    EXPECT_EQ(Names(), std::vector<wxString>{"Blur"});
    gUndoHistory->Redo();
    EXPECT_EQ(Names(), (std::vector<wxString>{"Blur", "Blur.001"}));

    // Deleting the middle one of three and undoing brings it back in the middle
    // with its settings and keys.
    gFilterCtrl->CommandNew("Exposure_cls", "Exposure");
    gFilterCtrl->CommandMove("Exposure", 1);
    ASSERT_EQ(Names(), (std::vector<wxString>{"Blur", "Exposure", "Blur.001"}));
    const double keys[] = {0, 0.1, 0.9, 0, 0, 1, 0.3, 0.7, 0, 0};
    Get("Exposure").FindParamGroup("Level")->LoadKeyTable(2, keys);
    Get("Exposure").mValidity.SetValue("0");
    const wxString before = Written();
    gFilterCtrl->CommandDelete("Exposure");
    EXPECT_EQ(Names(), (std::vector<wxString>{"Blur", "Blur.001"}));
    gUndoHistory->Undo();
    EXPECT_EQ(Names(), (std::vector<wxString>{"Blur", "Exposure", "Blur.001"}));
    EXPECT_EQ(Written(), before);
    gUndoHistory->Redo();
    EXPECT_EQ(Names(), (std::vector<wxString>{"Blur", "Blur.001"}));

    // Deleting the last one records no move step.
    const int count = gUndoHistory->GetCount();
    gFilterCtrl->CommandDelete("Blur.001");
    for (int i = count; i < gUndoHistory->GetCount(); ++i)
        EXPECT_FALSE(gUndoHistory->GetUndoTexts()[static_cast<size_t>(i)].Contains("::Move::"));
    gFilterCtrl->CommandDelete("Nobody");
    gUndoHistory->Undo();
    EXPECT_EQ(Names(), (std::vector<wxString>{"Blur", "Blur.001"}));
}

TEST_F(FilterKindsTest, MovesAndSwitchesAreUndoable) {
    for (const char* n : {"A", "B", "C"})
        gFilterCtrl->CommandNew("Blur_cls", n);
    const int count = gUndoHistory->GetCount();
    gFilterCtrl->CommandMove("A", 0); // its own index
    gFilterCtrl->CommandMove("A", 1); // the next index
    gFilterCtrl->CommandMove("Z", 2); // nobody
    EXPECT_EQ(gUndoHistory->GetCount(), count);
    gFilterCtrl->CommandMove("A", 3);
    EXPECT_EQ(Names(), (std::vector<wxString>{"B", "C", "A"}));
    gUndoHistory->Undo();
    EXPECT_EQ(Names(), (std::vector<wxString>{"A", "B", "C"}));
    gUndoHistory->Redo();
    EXPECT_EQ(Names(), (std::vector<wxString>{"B", "C", "A"}));

    gFilterCtrl->CommandSetValidity("B", true); // already on
    EXPECT_EQ(gUndoHistory->GetCount(), count + 1);
    gFilterCtrl->CommandSetValidity("B", false);
    EXPECT_FALSE(Get("B").IsValid());
    EXPECT_TRUE(gFilterCtrl->HasValidFilter("Blur_cls")); // A and C still run
    gUndoHistory->Undo();
    EXPECT_TRUE(Get("B").IsValid());
    gUndoHistory->Redo();
    EXPECT_FALSE(Get("B").IsValid());
}

TEST_F(FilterKindsTest, StackRoundTripsThroughProjectText) {
    gFilterCtrl->CommandNew("Exposure_cls", "Exposure");
    gFilterCtrl->CommandNew("Blur_cls", "Blur");
    gFilterCtrl->CommandNew("RemoveAlpha_cls", "Remove Alpha");
    gFilterCtrl->CommandNew("FocalBlur_cls", "FocalBlur");
    gFilterCtrl->CommandNew("FilterDepth_cls", "Depth Buffer");
    gFilterCtrl->CommandMove("Blur", 0);
    gFilterCtrl->CommandSetValidity("Remove Alpha", false);
    static_cast<Blur_cls&>(Get("Blur")).mType.SetValue("2");
    static_cast<RemoveAlpha_cls&>(Get("Remove Alpha")).mConvert.SetValue("1");
    const double keys[] = {0, 0.01, 0, 0, 0, 1, 0.05, 0, 0, 0};
    Get("Blur").FindParamGroup("Width")->LoadKeyTable(2, keys);
    const wxString text = Written();

    gFilterCtrl->Clear();
    ProjectReader_cls::ParseText(text);
    EXPECT_EQ(Names(),
              (std::vector<wxString>{"Blur", "Exposure", "Remove Alpha", "FocalBlur", "Depth Buffer"}));
    EXPECT_EQ(Written(), text);
    EXPECT_FALSE(Get("Remove Alpha").IsValid());
    EXPECT_EQ(static_cast<Blur_cls&>(Get("Blur")).GetPassCount(), 4);
    EXPECT_EQ(gFilterCtrl->FindParam("Blur::Width::W")->KeyCount(), 2);
}

} // namespace
