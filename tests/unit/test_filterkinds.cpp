// The filter kinds and the list's undoable commands: defaults, pass schedules,
// values clamped from project text, and commands that undo, redo and
// round-trip through the project text.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "common/globalsfixture.h"
#include "common/logcapture.h"
#include "core/clsundohistory.h"
#include "fileio/clsprojectreader.h"
#include "filter/clsblur.h"
#include "filter/clsexposure.h"
#include "filter/clsfilterctrl.h"
#include "filter/clsfilterdepth.h"
#include "filter/clsfocalblur.h"
#include "filter/clsglare.h"
#include "filter/clslegend.h"
#include "filter/clsoverlay.h"
#include "filter/clsremovealpha.h"
#include "filter/clsssao.h"
#include "param/clsparam.h"
#include "param/clsparamgroup.h"

namespace {

// Creates the real filter kinds in the global list and checks them from two ends: the render
// passes they describe and the project text they write. Settings and channel values go in through
// items, parameter groups or parsed text, and DescribePass turns them into the program, widths and
// limits of a pass, kept within range. The command tests go through the undo history, comparing
// names and the written text before and after. The list is global, so it is emptied at teardown
// and between the cases of a loop.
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
    // The cast to the base class is unchecked, and tests often cast further to a kind, so the name
    // must belong to a filter created with that very class.
    static FilterBase_cls& Get(const wxString& name) {
        Attribute_cls* f = gFilterCtrl->FindByName(name);
        EXPECT_NE(f, nullptr) << name;
        return *static_cast<FilterBase_cls*>(f);
    }
    // The text of the whole list: comparing two of these covers order, settings and keys in one
    // step.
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
    // The order of the lines counts as much as the values: Validity comes first, then the settings
    // of the kind in the order it writes them.
    const Case cases[] = {
        {"Blur_cls", "Validity=1\nType=0\nKernel=1\nQuality=3\nUseGamma=1\nConfItemList::End\n"},
        {"Exposure_cls", "Validity=1\nConfItemList::End\n"},
        {"FilterDepth_cls", "Validity=1\nConfItemList::End\n"},
        {"FocalBlur_cls", "Validity=1\nQuality=3\nType=1\nUseGamma=1\nConfItemList::End\n"},
        {"RemoveAlpha_cls", "Validity=1\nExtremeAlpha=0\nConvert=0\nBackgroundTile=0\nConfItemList::End\n"},
        {"Overlay_cls", "Validity=1\nstrPath=NONE\nsequenceOffset=0\nSequence=0\nFit=0\nConfItemList::End\n"},
        {"Glare_cls", "Validity=1\nType=0\nQuality=3\nNumber=3\nConfItemList::End\n"},
        {"SSAO_cls", "Validity=1\nQuality=3\nFactor=0.5\nRadius=1\nType=0\nConfItemList::End\n"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(gFilterCtrl->NewFilter(c.className, "F")) << c.className;
        wxString block;
        gFilterCtrl->FindByName("F")->WriteBlock(block);
        // Searches for one unbroken run from the head of the block to its end line, so a setting
        // that is added, lost or moved fails the case, not just a changed default.
        EXPECT_TRUE(block.Contains("ConfItemList::Begin::FilterCtrl::F\nShy=0\n" + wxString(c.settings)))
            << c.className << "\n"
            << block;
        // Emptied so that the next class can use the name F again and be found by it.
        gFilterCtrl->Clear();
    }
}

TEST_F(FilterKindsTest, PassesFollowTheKindsSettings) {
    FilterFrame frame; // no camera: focus 10, size 0.03
    ASSERT_TRUE(gFilterCtrl->NewFilter("Blur_cls", "Blur"));
    auto& blur = static_cast<Blur_cls&>(Get("Blur"));
    // With gamma on, one blur takes two passes: the blur with gamma 2.2, then an exposure pass
    // with 0.4545, which is 1 / 2.2 and brings the picture back. Its levels 0 to 1 leave the range
    // alone.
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
    // Asserted rather than expected because the loop below asks for passes 0 to 3.
    ASSERT_EQ(blur.GetPassCount(), 4);
    const FilterProgram programs[] = {FilterProgram::Blur, FilterProgram::Exposure, FilterProgram::Blur,
                                      FilterProgram::Exposure};
    const float gammas[] = {2.2f, 0.4545f, 2.2f, 0.4545f};
    for (int k = 0; k < 4; ++k) {
        p = blur.DescribePass(k, frame);
        EXPECT_EQ(p.program, programs[k]) << k;
        EXPECT_FLOAT_EQ(p.gamma, gammas[k]) << k;
    }
    // The setting 2 does not reach the program. It is split into a pass of type 0 and one of type
    // 1, and with gamma on the restoring pass between them puts the second at index 2.
    EXPECT_EQ(blur.DescribePass(0, frame).type, 0);
    EXPECT_EQ(blur.DescribePass(2, frame).type, 1);
    // Without gamma the restoring passes disappear, so the count halves and the vertical pass
    // moves up from index 2 to 1, with a neutral gamma of 1.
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
    // Channel values are doubles while the pass wants integers. The fraction is cut towards zero,
    // so -12.7 gives -12 and not -13. Not-a-number becomes 0 and 1e30 stops at 1000000, because
    // converting such values directly to int is undefined in C++.
    const struct {
        double hue;
        int expected;
    } hues[] = {{12.7, 12}, {-12.7, -12}, {0.0, 0}, {NAN, 0}, {1e30, 1000000}};
    for (const auto& h : hues) {
        exposure.FindParamGroup("Hue")->SetInitialValues(h.hue, 0, 0, 0);
        // Saturation follows the same conversion rule as hue, so both are fed the same number.
        exposure.FindParamGroup("Saturation")->SetInitialValues(h.hue, 0, 0, 0);
        p = exposure.DescribePass(0, frame);
        EXPECT_EQ(p.hueOffset, h.expected) << h.hue;
        EXPECT_EQ(p.saturation, h.expected) << h.hue;
    }

    ASSERT_TRUE(gFilterCtrl->NewFilter("FocalBlur_cls", "FocalBlur"));
    p = Get("FocalBlur").DescribePass(0, frame);
    EXPECT_EQ(p.program, FilterProgram::FocalBlurB);
    EXPECT_EQ(p.depth, FilterDepthUse::SecondUnit);
    // These two come from the frame's values for a missing camera: the distance is the focus of
    // 10, and the base width is a tenth of the size 0.03.
    EXPECT_FLOAT_EQ(p.focalDistance, 10.0f);
    EXPECT_FLOAT_EQ(p.widthBase, 0.003f);
    // The setting picks the program itself: 1, the default, gives FocalBlurB and 0 gives
    // FocalBlur.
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
    // A straight line between the keys would give 3 at time 0.5. The tolerance accepts 2 to 4, so
    // the test shows that the frame's time is used without fixing the shape of the curve.
    EXPECT_NEAR(Get("Depth Buffer").DescribePass(0, frame).depthMax, 3.0f, 1.0f);
    EXPECT_GT(Get("Depth Buffer").DescribePass(0, frame).depthMax, 1.0f);
}

TEST_F(FilterKindsTest, OverlayScansAChangedPathOnce) {
    ASSERT_TRUE(gFilterCtrl->NewFilter("Overlay_cls", "Overlay"));
    auto& overlay = static_cast<Overlay_cls&>(Get("Overlay"));
    FilterFrame frame;
    // Describing a pass is what triggers the scan, and the initial path NONE counts as the first
    // one.
    EXPECT_EQ(overlay.DescribePass(0, frame).imageFile, "NONE");
    EXPECT_EQ(overlay.GetRescanCount(), 1);
    overlay.mPath.SetValue("/nowhere/logo.png");
    // The path changed once, so three passes add a single scan and the count goes from 1 to 2.
    // Scanning per pass would give 4.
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
    // Quality is held to 1 to 32 and width to 0 to 0.5. The depth has a floor of 1e-6 but no
    // ceiling here, so 1e30 passes through. Values that are not numbers fall back to quality 1,
    // width 0 and depth 1.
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
        // Sets the channel values directly, since the keys of a project can hold numbers that no
        // setting's range has checked.
        blur.FindParamGroup("Width")->SetInitialValues(c.width, 0, 0, 0);
        Get("Depth").FindParamGroup("DepthMax")->SetInitialValues(c.depthMax, 0, 0, 0);
        // The limits are checked on the described pass, the last stop before the program, wherever
        // on the way the value was corrected.
        EXPECT_EQ(blur.DescribePass(0, frame).quality, c.passQuality);
        EXPECT_EQ(focal.DescribePass(0, frame).quality, c.passQuality);
        EXPECT_FLOAT_EQ(blur.DescribePass(0, frame).width, c.passWidth);
        EXPECT_FLOAT_EQ(Get("Depth").DescribePass(0, frame).depthMax, c.passDepthMax);
    }
}

TEST_F(FilterKindsTest, GlareAndOcclusionPassesCarryTheirValues) {
    FilterFrame frame;
    ASSERT_TRUE(gFilterCtrl->NewFilter("Glare_cls", "Glare"));
    FilterBase_cls& glare = Get("Glare");
    FilterPass p = glare.DescribePass(0, frame);
    EXPECT_EQ(p.program, FilterProgram::Glare);
    EXPECT_EQ(p.depth, FilterDepthUse::None);
    EXPECT_EQ(p.type, 0);
    EXPECT_EQ(p.quality, 3);
    EXPECT_EQ(p.rayNum, 3);
    EXPECT_FLOAT_EQ(p.width, 0.01f);
    EXPECT_FLOAT_EQ(p.offset, 0.0f);
    EXPECT_FLOAT_EQ(p.crit, 0.7f);
    EXPECT_FLOAT_EQ(p.enhance, 1.0f);
    EXPECT_FLOAT_EQ(p.fade, 0.9f);
    // One group feeds two fields: its first channel is the enhancement and its second the fade.
    // The last two numbers have no counterpart in this pass.
    glare.FindParamGroup("Enh./Fade")->SetInitialValues(2.0, 0.5, 0, 0);
    glare.FindParamGroup("Offset")->SetInitialValues(30.0, 0, 0, 0);
    static_cast<Glare_cls&>(glare).mType.SetValue("1");
    p = glare.DescribePass(0, frame);
    EXPECT_EQ(p.type, 1);
    EXPECT_FLOAT_EQ(p.enhance, 2.0f);
    EXPECT_FLOAT_EQ(p.fade, 0.5f);
    EXPECT_FLOAT_EQ(p.offset, 30.0f);

    ASSERT_TRUE(gFilterCtrl->NewFilter("SSAO_cls", "SSAO"));
    FilterBase_cls& ssao = Get("SSAO");
    // The third component is out of range on purpose: 0.25 and 0.5 must arrive unchanged while 2.0
    // is cut to 1.
    ssao.FindParamGroup("BaseColor")->SetInitialValues(0.25, 0.5, 2.0, 0);
    p = ssao.DescribePass(0, frame);
    EXPECT_EQ(p.program, FilterProgram::SSAO);
    EXPECT_EQ(p.depth, FilterDepthUse::SecondUnit);
    EXPECT_EQ(p.quality, 3);
    EXPECT_EQ(p.type, 0);
    EXPECT_FLOAT_EQ(p.factor, 0.5f);
    EXPECT_FLOAT_EQ(p.radius, 1.0f);
    EXPECT_FLOAT_EQ(p.baseColor[0], 0.25f);
    EXPECT_FLOAT_EQ(p.baseColor[1], 0.5f);
    EXPECT_FLOAT_EQ(p.baseColor[2], 1.0f); // a component is 0 to 1
}

TEST_F(FilterKindsTest, TheViewKeepsDepthWhileAFilterThatReadsItIsValid) {
    struct Case {
        const char* className;
        bool needsDepth;
    };
    // The three kinds that need depth are the ones whose passes ask for it, as a second texture
    // unit or as the image itself.
    const Case cases[] = {
        {"SSAO_cls", true},     {"FocalBlur_cls", true}, {"FilterDepth_cls", true},
        {"Glare_cls", false},   {"Blur_cls", false},     {"Legend_cls", false},
        {"Overlay_cls", false}, {"Exposure_cls", false}, {"RemoveAlpha_cls", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        ASSERT_TRUE(gFilterCtrl->NewFilter(c.className, "F"));
        EXPECT_EQ(gFilterCtrl->HasValidDepthFilter(), c.needsDepth);
        // A depth filter that is switched off must not count. For the other kinds the answer was
        // false before and has to stay so.
        Get("F").mValidity.SetValue("0");
        EXPECT_FALSE(gFilterCtrl->HasValidDepthFilter());
        // The question is put to the whole list, so a depth filter left over from one case would
        // change the answer of the next.
        gFilterCtrl->Clear();
    }
}

TEST_F(FilterKindsTest, LoopCountsAndSpansFromProjectTextStayInTheirRowsRanges) {
    struct Case {
        const char* name;
        const char* className;
        const char* line; // a hand-edited settings line
        const char* key;
        const char* kept; // the value the filter holds after reading
        bool logged;
    };
    // The ranges are 1 to 32 for both glare counts, 1 to 64 for occlusion quality and 0 to 100 for
    // its radius. A value outside is moved to the nearest end, so 99999 becomes 32 and -4 becomes
    // 1, and is logged; a radius that is not a number becomes 0. A value inside, the limit 64
    // included, is kept without a log line.
    const Case cases[] = {
        {"glare quality in range", "Glare_cls", "Quality=12", "Quality=", "12", false},
        {"glare quality huge", "Glare_cls", "Quality=2000000000", "Quality=", "32", true},
        {"glare quality zero", "Glare_cls", "Quality=0", "Quality=", "1", true},
        {"glare ray count huge", "Glare_cls", "Number=99999", "Number=", "32", true},
        {"glare ray count negative", "Glare_cls", "Number=-4", "Number=", "1", true},
        {"occlusion quality in range", "SSAO_cls", "Quality=64", "Quality=", "64", false},
        {"occlusion quality huge", "SSAO_cls", "Quality=100000", "Quality=", "64", true},
        {"occlusion quality negative", "SSAO_cls", "Quality=-1", "Quality=", "1", true},
        {"occlusion radius in range", "SSAO_cls", "Radius=2.5", "Radius=", "2.5", false},
        {"occlusion radius huge", "SSAO_cls", "Radius=1e30", "Radius=", "100", true},
        {"occlusion radius negative", "SSAO_cls", "Radius=-3", "Radius=", "0", true},
        {"occlusion radius not a number", "SSAO_cls", "Radius=nan", "Radius=", "0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The project text of a new filter with the one line edited by hand.
        ASSERT_TRUE(gFilterCtrl->NewFilter(c.className, "F"));
        // The item belongs to the filter and dies with the Clear below, so it is used for editing
        // the text and looked up again after reading.
        ConfItem* item = Get("F").FindItem(c.key);
        ASSERT_NE(item, nullptr);
        wxString text = Written();
        // Exactly one replacement proves that the case really edited its line. The line breaks on
        // both sides make the whole line match, so "Quality=3" cannot hit the start of a longer
        // value.
        ASSERT_EQ(
            text.Replace("\n" + item->GetKey() + item->GetValue() + "\n", wxString("\n") + c.line + "\n"),
            1u);
        gFilterCtrl->Clear();
        // Capturing starts just before the reading, so messages from creating or clearing the
        // filter do not count.
        testutil::LogCapture log;
        ProjectReader_cls::ParseText(text);
        ASSERT_EQ(gFilterCtrl->GetCount(), 1);
        EXPECT_EQ(Get("F").FindItem(c.key)->GetValue(), c.kept);
        // The message has to name the key, so that someone who edited the text by hand can find
        // the line.
        EXPECT_EQ(log.Contains(c.key), c.logged);
        gFilterCtrl->Clear();
    }
    // The pass never hands the program more than the rows allow.
    ProjectReader_cls::ParseText("FilterCtrl::New::Glare_cls::G\nFilterCtrl::New::SSAO_cls::S\n");
    // Writing the value field skips the correction done on reading, which leaves the limits inside
    // DescribePass as the ones under test.
    Get("G").FindItem("Quality=")->mValue = "5000"; // past the setters, as a panel's text would be
    Get("S").FindItem("Radius=")->mValue = "1e9";
    FilterFrame frame;
    EXPECT_EQ(Get("G").DescribePass(0, frame).quality, 32);
    EXPECT_FLOAT_EQ(Get("S").DescribePass(0, frame).radius, 100.0f);
}

TEST_F(FilterKindsTest, NewAndDeleteAreUndoable) {
    // A name already in use gets a numbered ending, so the second Blur becomes Blur.001. An
    // unknown class adds neither a filter nor an undo step, which keeps the count at 2.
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
    // Index 1 is where Blur.001 stands, so Exposure is put in front of it and ends up in the
    // middle.
    gFilterCtrl->CommandMove("Exposure", 1);
    ASSERT_EQ(Names(), (std::vector<wxString>{"Blur", "Exposure", "Blur.001"}));
    const double keys[] = {0, 0.1, 0.9, 0, 0, 1, 0.3, 0.7, 0, 0};
    Get("Exposure").FindParamGroup("Level")->LoadKeyTable(2, keys);
    Get("Exposure").mValidity.SetValue("0");
    // Taken after the keys and the validity are set, so that the comparison after undo covers them
    // and the position together.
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
    // A filter re-created by undo is appended, which is already the right place for the last one.
    // Just the entries recorded from the old count onwards are searched, since the earlier
    // deletion did need a move.
    for (int i = count; i < gUndoHistory->GetCount(); ++i)
        EXPECT_FALSE(gUndoHistory->GetUndoTexts()[static_cast<size_t>(i)].Contains("::Move::"));
    gFilterCtrl->CommandDelete("Nobody");
    // This also shows that deleting an unknown name recorded nothing: an extra step would be
    // undone here instead, and Blur.001 would stay missing.
    gUndoHistory->Undo();
    EXPECT_EQ(Names(), (std::vector<wxString>{"Blur", "Blur.001"}));
}

TEST_F(FilterKindsTest, MovesAndSwitchesAreUndoable) {
    for (const char* n : {"A", "B", "C"})
        gFilterCtrl->CommandNew("Blur_cls", n);
    const int count = gUndoHistory->GetCount();
    // Neither index changes the order, because a filter is placed in front of the one at the index
    // given. Such moves and unknown names must not leave undo steps that do nothing.
    gFilterCtrl->CommandMove("A", 0); // its own index
    gFilterCtrl->CommandMove("A", 1); // the next index
    gFilterCtrl->CommandMove("Z", 2); // nobody
    EXPECT_EQ(gUndoHistory->GetCount(), count);
    // Index 3 equals the length of the list and so means the end. Undo has to find the way back to
    // index 0.
    gFilterCtrl->CommandMove("A", 3);
    EXPECT_EQ(Names(), (std::vector<wxString>{"B", "C", "A"}));
    gUndoHistory->Undo();
    EXPECT_EQ(Names(), (std::vector<wxString>{"A", "B", "C"}));
    gUndoHistory->Redo();
    EXPECT_EQ(Names(), (std::vector<wxString>{"B", "C", "A"}));

    gFilterCtrl->CommandSetValidity("B", true); // already on
    // The one step above the old count is the move; switching on a filter that is already on adds
    // none.
    EXPECT_EQ(gUndoHistory->GetCount(), count + 1);
    gFilterCtrl->CommandSetValidity("B", false);
    EXPECT_FALSE(Get("B").IsValid());
    // The question is about a class and not one filter, so B being off does not turn it false.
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
    gFilterCtrl->CommandNew("Glare_cls", "Glare");
    gFilterCtrl->CommandNew("SSAO_cls", "SSAO");
    gFilterCtrl->CommandNew("Overlay_cls", "Overlay");
    gFilterCtrl->CommandNew("Legend_cls", "Legend");
    // Blur was created second; the move puts it before Exposure, so the text must keep the order
    // of the list and not that of creation.
    gFilterCtrl->CommandMove("Blur", 0);
    gFilterCtrl->CommandSetValidity("Remove Alpha", false);
    static_cast<Blur_cls&>(Get("Blur")).mType.SetValue("2");
    static_cast<RemoveAlpha_cls&>(Get("Remove Alpha")).mConvert.SetValue("1");
    // The same two keys, 0.01 at time 0 and 0.05 at time 1, serve a width, a colour and an alpha
    // group below, so keyed channels are covered in three kinds.
    const double keys[] = {0, 0.01, 0, 0, 0, 1, 0.05, 0, 0, 0};
    Get("Blur").FindParamGroup("Width")->LoadKeyTable(2, keys);
    static_cast<Glare_cls&>(Get("Glare")).mType.SetValue("1");
    static_cast<Glare_cls&>(Get("Glare")).mNumber.SetValue("6");
    Get("Glare").FindParamGroup("Enh./Fade")->SetInitialValues(3.0, 0.75, 0, 0);
    static_cast<SSAO_cls&>(Get("SSAO")).mRadius.SetValue("2.5");
    static_cast<SSAO_cls&>(Get("SSAO")).mType.SetValue("2");
    Get("SSAO").FindParamGroup("BaseColor")->LoadKeyTable(2, keys);
    auto& overlay = static_cast<Overlay_cls&>(Get("Overlay"));
    // The space in the file name has to survive, so the value must be read to the end of its line.
    overlay.mPath.SetValue("/images/logo 1.png");
    overlay.mSequenceOffset.SetValue("4");
    overlay.mSequence.SetValue("1");
    overlay.mFit.SetValue("1");
    Get("Overlay").FindParamGroup("Alpha")->LoadKeyTable(2, keys);
    // The value itself contains an equals sign and a space, so reading must not split it at the
    // second "=".
    static_cast<Legend_cls&>(Get("Legend")).mFormatTime.SetValue("t=%.2f s");
    static_cast<Legend_cls&>(Get("Legend")).mClrCurveTicScale.SetValue("2");
    const wxString text = Written();

    gFilterCtrl->Clear();
    ProjectReader_cls::ParseText(text);
    EXPECT_EQ(Names(), (std::vector<wxString>{"Blur", "Exposure", "Remove Alpha", "FocalBlur", "Depth Buffer",
                                              "Glare", "SSAO", "Overlay", "Legend"}));
    // Equal texts show that what was written is read back. They cannot show a setting that is left
    // out of both texts, which is why single values are checked below.
    EXPECT_EQ(Written(), text);
    EXPECT_EQ(static_cast<Glare_cls&>(Get("Glare")).mNumber.GetInt(), 6);
    EXPECT_DOUBLE_EQ(gFilterCtrl->FindParam("Glare::Enh./Fade::Fa")->ValueAt(0), 0.75);
    EXPECT_EQ(static_cast<SSAO_cls&>(Get("SSAO")).mRadius.GetValue(), "2.5");
    EXPECT_EQ(gFilterCtrl->FindParam("SSAO::BaseColor::R")->KeyCount(), 2);
    EXPECT_EQ(static_cast<Overlay_cls&>(Get("Overlay")).mPath.GetValue(), "/images/logo 1.png");
    EXPECT_EQ(static_cast<Overlay_cls&>(Get("Overlay")).mFit.GetInt(), 1);
    EXPECT_EQ(gFilterCtrl->FindParam("Overlay::Alpha::A")->KeyCount(), 2);
    EXPECT_EQ(static_cast<Legend_cls&>(Get("Legend")).mFormatTime.GetValue(), "t=%.2f s");
    EXPECT_FALSE(Get("Remove Alpha").IsValid());
    // Four passes follow from the restored type 2 together with gamma, which was left on.
    EXPECT_EQ(static_cast<Blur_cls&>(Get("Blur")).GetPassCount(), 4);
    EXPECT_EQ(gFilterCtrl->FindParam("Blur::Width::W")->KeyCount(), 2);
}

} // namespace
