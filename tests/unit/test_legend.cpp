// The legend filter's settings: the time label's format taken from project
// text, the tic sizes read into their rows' ranges, and the round trip of its
// settings through the project text, and the time the label shows for a
// particle target: the time its step files carry.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "common/globalsfixture.h"
#include "common/logcapture.h"
#include "common/particlefiles.h"
#include "common/tempdir.h"
#include "fileio/clsprojectreader.h"
#include "filter/clsfilterctrl.h"
#include "filter/clslegend.h"
#include "misc/clslegendbars.h"
#include "param/clstimectrl.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clssceneobjfactory.h"
#include "sceneobj/dataviewer/clsparticle.h"
#include "simdata/clsparticleformat.h"
#include "simdata/clsparticleformatdesc.h"

namespace {

class LegendTest : public testutil::GlobalsFixture {
protected:
    void TearDown() override {
        gFilterCtrl->Clear();
        GlobalsFixture::TearDown();
    }
    static Legend_cls& Legend(const wxString& name) {
        Attribute_cls* f = gFilterCtrl->FindByName(name);
        EXPECT_NE(f, nullptr) << name;
        return *static_cast<Legend_cls*>(f);
    }
    static wxString Written() {
        wxString out;
        gFilterCtrl->Write(out);
        return out;
    }
};

TEST(LegendFormat, OnlyOneRealConversionIsFormatted) {
    struct Case {
        const char* format;
        const char* label;
        bool accepted;
    };
    const Case cases[] = {
        {"Time=%f", "Time=1.250000", true},
        {"t=%.2f s", "t=1.25 s", true},
        {"%+08.3e%%", "+1.250e+00%", true}, // flags, width, precision and a percent sign
        {"%g", "1.25", true},
        {"%%", "%%", false},                                  // no conversion: literal text
        {"%s", "%s", false},                                  // would read a string from the number
        {"%n", "%n", false},                                  // would write to memory
        {"%f %f", "%f %f", false},                            // a second argument that is not there
        {"", "", false},                                      // empty text
        {"%d", "%d", false},                                  // an integer conversion
        {"%lf", "%lf", false},                                // length modifiers are not taken
        {"%*f", "%*f", false},                                // width from an argument
        {"%999999f", "%999999f", false},                      // a huge width
        {"%.999999f", "%.999999f", false},                    // a huge precision
        {"Time=%", "Time=%", false},                          // a lone percent sign at the end
        {"Zeit=%f \xC3\xBC", "Zeit=1.250000 \xC3\xBC", true}, // non-ASCII text around it
    };
    for (const Case& c : cases) {
        const wxString format = wxString::FromUTF8(c.format);
        SCOPED_TRACE(c.format);
        bool accepted = !c.accepted;
        EXPECT_EQ(Legend_cls::FormatTimeLabel(format, 1.25, &accepted).utf8_string(), c.label);
        EXPECT_EQ(accepted, c.accepted);
    }
}

TEST_F(LegendTest, ARejectedFormatIsLoggedOnceAndShownAsText) {
    ASSERT_TRUE(gFilterCtrl->NewFilter("Legend_cls", "Legend"));
    Legend_cls& legend = Legend("Legend");
    EXPECT_EQ(legend.TimeLabel(0.5), "Time=0.500000");
    testutil::LogCapture log;
    legend.mFormatTime.SetValue("%s");
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(legend.TimeLabel(0.1 * frame), "%s");
    EXPECT_EQ(log.Count("\"%s\""), 1);
    legend.mFormatTime.SetValue("%.1f");
    EXPECT_EQ(legend.TimeLabel(2.0), "2.0");
    EXPECT_EQ(log.messages.size(), 1u);
}

TEST_F(LegendTest, TicSizesFromProjectTextAreReadIntoTheirRanges) {
    struct Case {
        const char* fontSize;
        const char* ticScale;
        long long keptFontSize, keptTicScale;
    };
    const Case cases[] = {
        {"3", "2", 3, 2},         // in range: unchanged
        {"0", "0", 0, 1},         // a tic scale of 0 would divide by zero
        {"-5", "-3", 0, 1},       // negative
        {"99999", "99999", 6, 4}, // huge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticScale);
        gFilterCtrl->Clear();
        testutil::LogCapture log;
        ProjectReader_cls::ParseText(wxString("FilterCtrl::New::Legend_cls::Legend\n"
                                              "ConfItemList::Begin::FilterCtrl::Legend\n"
                                              "ClrCurveTicFontSize=") +
                                     c.fontSize + "\nClrCurveTicScale=" + c.ticScale +
                                     "\nConfItemList::End\n");
        Legend_cls& legend = Legend("Legend");
        EXPECT_EQ(legend.mClrCurveTicFontSize.GetInt(), c.keptFontSize);
        EXPECT_EQ(legend.mClrCurveTicScale.GetInt(), c.keptTicScale);
        const bool clamped = c.keptTicScale != std::atoll(c.ticScale);
        EXPECT_EQ(log.Contains("ClrCurveTicScale="), clamped);
    }
}

TEST_F(LegendTest, DefaultsAndEditsRoundTripThroughProjectText) {
    ASSERT_TRUE(gFilterCtrl->NewFilter("Legend_cls", "Legend"));
    wxString block;
    Legend("Legend").WriteBlock(block);
    EXPECT_TRUE(
        block.Contains("Validity=1\nTarget=None\nTextFontDesc=Sans 24\nUseTime=1\nFormatTime=Time=%f\n"
                       "TimeOffsetX=0.03\nTimeOffsetY=0.03\nTimeScale=1\nUseClrCurve=1\n"
                       "ClrCurveOffsetX=0.6\nClrCurveOffsetY=0.03\nClrCurveScaleX=1\nClrCurveScaleY=1\n"
                       "ClrCurveTicFontSize=2\nClrCurveTicScale=1\nConfItemList::End\n"))
        << block;
    Legend_cls& legend = Legend("Legend");
    legend.mTarget.SetValue("Particle 1");
    legend.mFormatTime.SetValue("t = %.3f s");
    legend.mTimeScale.SetValue("2.5");
    legend.mClrCurveTicScale.SetValue("3");
    legend.mUseClrCurve.SetValue("0");
    const wxString text = Written();

    gFilterCtrl->Clear();
    ProjectReader_cls::ParseText(text);
    EXPECT_EQ(Written(), text);
    EXPECT_EQ(Legend("Legend").mFormatTime.GetValue(), "t = %.3f s");
    EXPECT_EQ(Legend("Legend").mClrCurveTicScale.GetInt(), 3);
}

} // namespace

namespace {

// A legend over a particle object whose three step files carry the times
// 1, 2 and 4 in their headers; frames step through them in quarters.
class LegendTimeTest : public LegendTest {
protected:
    void SetUp() override {
        LegendTest::SetUp();
        Legend_cls::SetLabelTimeSource(LegendLabelTime);
        gTimeCtrl->mFrameMax.SetValue("3");
        gTimeCtrl->mSubFrameMax.SetValue("4");
        ASSERT_TRUE(gFilterCtrl->NewFilter("Legend_cls", "Legend"));
    }
    void TearDown() override {
        gSceneObjCtrl->mRoot.DeleteChildren();
        Legend_cls::SetLabelTimeSource(nullptr);
        LegendTest::TearDown();
    }
    // The particle object "P" reading the series; null when a file could not be written.
    Particle_cls* AddSeries() {
        const float times[] = {1.0f, 2.0f, 4.0f};
        if (!testutil::WriteRandomDefaultSeries(dir.Path("t"), 3, 8, times)) return nullptr;
        ParentObj_cls* root = &gSceneObjCtrl->mRoot;
        std::unique_ptr<SceneObj_cls> made = SceneObjFactory::Create("Particle_cls", root, "ANY", "P");
        if (!made) return nullptr;
        auto* p = static_cast<Particle_cls*>(root->AppendChild(std::move(made)));
        p->mPath.SetValue(dir.Path("t_0000.dat"));
        return p;
    }
    static double SetTime(int frame, int subFrame) {
        gTimeCtrl->mFrameCurrent.SetInt(frame);
        gTimeCtrl->mSubFrameCurrent.SetInt(subFrame);
        return gTimeCtrl->GetCurrentTime(false);
    }
    // The object's draw of the current frame reads the steps it needs.
    static void Draw(Particle_cls& p) {
        gSceneObjCtrl->mRoot.ClearDrawnFlags();
        gSceneObjCtrl->mRoot.ResetDrawFlags();
        gSceneObjCtrl->mRoot.FlagLinkedTargets();
        p.PrepareDraw(0, 0, 1);
        p.mDrawn = 1;
        p.WaitForPrepareNext();
    }
    testutil::TempDir dir;
};

TEST_F(LegendTimeTest, AParticleTargetShowsItsStepTimesBlendedBetweenSteps) {
    Particle_cls* p = AddSeries();
    ASSERT_NE(p, nullptr);
    Legend_cls& legend = Legend("Legend");
    legend.mTarget.SetValue("P");
    const struct {
        int frame, subFrame;
        double time;
        const char* label;
    } cases[] = {
        {0, 0, 1.0, "Time=1.000000"},                                // on a step: its time
        {0, 1, 1.25, "Time=1.250000"},                               // a quarter from 1 towards 2
        {1, 0, 2.0, "Time=2.000000"},  {1, 2, 3.0, "Time=3.000000"}, // half way from 2 to 4
        {2, 3, 4.0, "Time=4.000000"}, // past the last step: the next is the last
    };
    for (const auto& c : cases) {
        const double t = SetTime(c.frame, c.subFrame);
        Draw(*p);
        const std::optional<double> v = legend.LabelTime(t);
        ASSERT_TRUE(v.has_value()) << c.frame << ":" << c.subFrame;
        EXPECT_NEAR(*v, c.time, 1e-6) << c.frame << ":" << c.subFrame;
        EXPECT_EQ(legend.TimeLabel(*v).utf8_string(), c.label);
    }
}

TEST_F(LegendTimeTest, WithoutParticleTargetOrReadStepsTheLabelFollowsTheRules) {
    Particle_cls* p = AddSeries();
    ASSERT_NE(p, nullptr);
    Legend_cls& legend = Legend("Legend");
    const double t = SetTime(1, 2);
    // No particle target: the normalised time.
    for (const char* target : {"None", "Legend"}) {
        legend.mTarget.SetValue(target);
        const std::optional<double> v = legend.LabelTime(t);
        ASSERT_TRUE(v.has_value()) << target;
        EXPECT_DOUBLE_EQ(*v, t) << target;
    }
    // A particle target whose steps are not read yet leaves the label as it is.
    legend.mTarget.SetValue("P");
    EXPECT_FALSE(legend.LabelTime(t).has_value()) << "nothing read";
    // Without the source installed the label shows the normalised time.
    Legend_cls::SetLabelTimeSource(nullptr);
    EXPECT_EQ(legend.LabelTime(t), std::optional<double>(t));
}

} // namespace
