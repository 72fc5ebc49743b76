// Time controller: time arithmetic, undoable commands and playback runs, and
// the hand-back of freed memory when a run ends.
#include <cmath>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <wx/filename.h>

#include "common/handbacks.h"
#include "common/paramworld.h"
#include "core/clsprogramstate.h"
#include "filter/clsrenderoutputsettings.h"
#include "param/clsmotionblurctrl.h"
#include "param/clstimechangenotice.h"

namespace {

using testutil::ParamWorld;
using Pos = std::pair<int, int>;

class TimeCtrlTest : public ParamWorld {
protected:
    TimeCtrl& T() { return *gTimeCtrl; }
    void Set(const char* key, const char* value) { T().FindItem(key)->SetValue(value); }
    Pos Now() { return {T().GetFrameCurrent(), T().GetSubFrameCurrent()}; }
    void GoTo(int f, int s) {
        T().mFrameCurrent.SetInt(f);
        T().mSubFrameCurrent.SetInt(s);
    }
    // Plays until playback stops; the positions shown after each step.
    std::vector<Pos> PlayOut(int limit = 1000) {
        std::vector<Pos> shown;
        while (T().IsPlaying() && limit-- > 0) {
            if (!T().PlayStep()) break;
            shown.push_back(Now());
        }
        return shown;
    }
};

TEST_F(TimeCtrlTest, ArithmeticWithDefaults) {
    EXPECT_DOUBLE_EQ(T().FrameToTime(10, 1, 2), 0.10625);
    int f, s;
    EXPECT_DOUBLE_EQ(T().SplitTime(0.29, f, s), 0.0);
    EXPECT_EQ(Pos(f, s), Pos(29, 0));
    T().SplitTime(0.1049, f, s);
    EXPECT_EQ(Pos(f, s), Pos(10, 1));

    GoTo(5, 0);
    T().StepSubFrames(f, s, -1);
    EXPECT_EQ(Pos(f, s), Pos(4, 1));
    GoTo(5, 1);
    T().StepSubFrames(f, s, 3);
    EXPECT_EQ(Pos(f, s), Pos(7, 0));
    T().StepSubFrames(f, s, -2000000000); // big steps end at once
    EXPECT_EQ(s, 1);

    EXPECT_DOUBLE_EQ(T().QuantizeTime(0.1234, 0), static_cast<float>(12) / 100.0);
    EXPECT_DOUBLE_EQ(T().QuantizeTime(0.1234, 2), static_cast<float>(13) / 100.0);
    EXPECT_EQ(T().GetCurrentSubFrameIndex(), 11);
    EXPECT_DOUBLE_EQ(T().GetSubFrameDuration(), 0.005);

    Set("WAMin=", "10");
    Set("WAMax=", "100");
    Set("WASubMax=", "1");
    EXPECT_DOUBLE_EQ(T().GetWorkAreaEndTime(), 1.0); // the last frame has no sub-frames
    Set("WAMax=", "50");
    EXPECT_DOUBLE_EQ(T().GetWorkAreaEndTime(), T().FrameToTime(50, 1, 0));
    EXPECT_DOUBLE_EQ(T().GetWorkAreaMidTime(), T().FrameToTime(30, 0, 0));

    gMotionBlurCtrl->mSampleIndex = 2;
    EXPECT_DOUBLE_EQ(T().GetCurrentTime(false), T().FrameToTime(5, 1, 2));
    EXPECT_DOUBLE_EQ(T().GetCurrentTime(true), T().GetCurrentTime(false));
    Set("InterpolateComposite=", "1");
    EXPECT_DOUBLE_EQ(T().GetCurrentTime(true), T().FrameToTime(5, 1, 0));
    gMotionBlurCtrl->mUseMotionBlur.SetValue("1");
    EXPECT_DOUBLE_EQ(T().GetNextSampleTime(false), T().FrameToTime(5, 1, 3));
    gMotionBlurCtrl->mSampleIndex = 3;
    EXPECT_DOUBLE_EQ(T().GetNextSampleTime(false), T().FrameToTime(6, 0, 0));
}

// The normalised time of frames, sub-frames and blur samples for scene
// lengths of 0 (also as stored below 0 or as no number), 1 and 100, with 4
// sub-frames a frame and 4 blur samples of length 0.5. A scene of no length
// has the one time 0.0 wherever its frame and sub-frame stand; the other
// lengths divide by themselves, and nothing divides by 0.
TEST_F(TimeCtrlTest, FrameTimesForSceneLengthsOfZeroOneAndMore) {
    Set("SubFrameMax=", "4");
    gMotionBlurCtrl->mBlurQuality.SetValue("4");
    gMotionBlurCtrl->mBlurLength.SetValue("0.5");
    const struct {
        const char* length;
        int frame, subFrame, sample;
        double time;
    } cases[] = {
        {"0", 0, 0, 0, 0.0},         {"0", 7, 3, 1, 0.0}, // 7.78125 if the length were read as 1
        {"0", 100, 2, 0, 0.0},       {"0", -2, 1, 0, 0.0},        {"-3", 7, 3, 1, 0.0},
        {"abc", 7, 3, 1, 0.0},       {"1", 0, 0, 0, 0.0},         {"1", 0, 2, 0, 0.5},
        {"1", 1, 0, 0, 1.0},         {"1", 7, 3, 1, 7.78125},     {"100", 0, 0, 0, 0.0},
        {"100", 10, 1, 2, 0.103125}, {"100", 7, 3, 1, 0.0778125}, {"100", 100, 0, 0, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "length " << c.length << ", frame " << c.frame << ", sub-frame "
                                          << c.subFrame << ", sample " << c.sample);
        Set("FrameMax=", c.length);
        EXPECT_DOUBLE_EQ(T().FrameToTime(c.frame, c.subFrame, c.sample), c.time);
        GoTo(c.frame, c.subFrame);
        gMotionBlurCtrl->mSampleIndex = c.sample;
        EXPECT_DOUBLE_EQ(T().GetCurrentTime(false), c.time);
        gMotionBlurCtrl->mSampleIndex = 0;
        // The frame a time falls in, as the data objects split it.
        int f = -1, s = -1;
        const double fraction = T().SplitTime(T().GetCurrentTime(false), f, s);
        EXPECT_TRUE(std::isfinite(fraction));
        if (std::atoi(c.length) < 1) {
            EXPECT_EQ(Pos(f, s), Pos(0, 0));
            EXPECT_DOUBLE_EQ(fraction, 0.0);
        } else if (c.frame >= 0) {
            EXPECT_EQ(Pos(f, s), Pos(c.frame, c.subFrame));
        }
    }
    // The work area and the next sample of a scene of no length lie at 0.0 too.
    Set("FrameMax=", "0");
    Set("WAMin=", "2");
    Set("WAMax=", "9");
    Set("WASubMax=", "3");
    gMotionBlurCtrl->mUseMotionBlur.SetValue("1");
    EXPECT_DOUBLE_EQ(T().GetWorkAreaStartTime(), 0.0);
    EXPECT_DOUBLE_EQ(T().GetWorkAreaEndTime(), 0.0);
    EXPECT_DOUBLE_EQ(T().GetWorkAreaMidTime(), 0.0);
    EXPECT_DOUBLE_EQ(T().GetNextSampleTime(false), 0.0);
    EXPECT_DOUBLE_EQ(T().QuantizeTime(0.0, 0), 0.0);
}

TEST_F(TimeCtrlTest, DivisorsReadAsAtLeastOne) {
    for (const char* bad : {"0", "-4", "abc", "nan"}) {
        Set("FrameMax=", bad);
        Set("SubFrameMax=", bad);
        Set("SubFrameStepping=", bad);
        gMotionBlurCtrl->mBlurQuality.SetValue(bad);
        gMotionBlurCtrl->mBlurLength.SetValue("nan");
        EXPECT_EQ(T().GetFrameMax(), 1) << bad;
        const double t = T().GetCurrentTime(false);
        EXPECT_TRUE(std::isfinite(t)) << bad;
        int f, s;
        GoTo(3, 0);
        T().StepSubFrames(f, s, 1); // must end
        EXPECT_EQ(Pos(f, s), Pos(4, 0));
        EXPECT_TRUE(std::isfinite(T().QuantizeTime(0.5, 0)));
        EXPECT_TRUE(std::isfinite(T().GetWorkAreaMidTime()));
    }
    // The command and the setter store at least 1.
    LineSource none;
    T().ExecuteCommand(none, "TimeCtrl", "SetFrameMax::0");
    EXPECT_EQ(T().mFrameMax.mValue, "1");
    T().SetFrameMax(-5);
    EXPECT_EQ(T().mFrameMax.mValue, "1");
}

TEST_F(TimeCtrlTest, DefaultKeyModes) {
    struct Case {
        const char* mode;
        int type;
        double ease;
    };
    const Case cases[] = {{"0", 1, 1}, {"1", 2, 1}, {"2", 2, 0}, {"3", 0, 1}, {"4", -1, 1}, {"7", 99, 9}};
    for (const Case& c : cases) {
        Set("DefaultKey=", c.mode);
        int type = 99;
        double ease = 9;
        T().GetDefaultKey(type, ease);
        EXPECT_EQ(type, c.type) << c.mode;
        EXPECT_EQ(ease, c.ease) << c.mode;
    }
}

TEST_F(TimeCtrlTest, CommandsRecordAndOneUndoReturns) {
    GoTo(95, 1);
    T().ToNext(10, true);
    EXPECT_EQ(Now(), Pos(100, 0));
    Undo();
    EXPECT_EQ(Now(), Pos(95, 1));
    GoTo(5, 0);
    T().ToNext(-10, true);
    EXPECT_EQ(Now(), Pos(0, 0));
    T().ToNext(3, false);
    EXPECT_EQ(Now(), Pos(1, 1));

    Set("WAMin=", "10");
    Set("WASubMin=", "1");
    T().ToEnd(-1);
    EXPECT_EQ(Now(), Pos(10, 1));
    T().SetTime(0.42);
    EXPECT_EQ(Now(), Pos(42, 0));
    EXPECT_EQ(gUndoHistory->GetRedoTexts().back(), "CloseBlock::NT\n");
    Undo();
    EXPECT_EQ(Now(), Pos(10, 1));
    const int count = gUndoHistory->GetCount();
    T().SetTime(T().GetCurrentTime(false)); // already there: nothing recorded
    T().SetFrameCurrent(10);
    EXPECT_EQ(gUndoHistory->GetCount(), count);

    T().SetRepeat(true);
    EXPECT_TRUE(T().GetRepeat());
    Undo();
    EXPECT_FALSE(T().GetRepeat());
}

TEST_F(TimeCtrlTest, DispatchedLinesAndNotice) {
    LineSource none;
    EXPECT_TRUE(T().ExecuteCommand(none, "TimeCtrl", "Skip"));
    EXPECT_TRUE(T().ExecuteCommand(none, "TimeCtrl", "StartPlay(dummy)"));
    EXPECT_FALSE(T().ExecuteCommand(none, "Other", "SetFrameMax::5"));
    controller->mRequestQueue.clear();
    wxString text = "TimeCtrl::SetFrameMax::200\n";
    ProjectReader_cls::ParseText(text);
    EXPECT_EQ(T().GetFrameMax(), 200);
    EXPECT_TRUE(gTimeChangeNotice->mFrameCountChanged);
    EXPECT_EQ(gTimeChangeNotice->mPreviousFrameCount, 100);
    EXPECT_EQ(controller->mRequestQueue.size(), 1u);
    controller->ProcessRequests();
    EXPECT_EQ(gTimeChangeNotice->mPreviousFrameCount, -1);

    // The settings block of a project.
    ProjectReader_cls::ParseText("ConfItemList::Begin::TimeCtrl\nFrameMax=300\nRepeat=1\nConfItemList::End\n"
                                 "ConfItemList::Begin::MotionBlurCtrl\nBlurQuality=8\nConfItemList::End\n"
                                 "ConfItemList::Begin::ImageOutput\nRenderFromIn=0\nConfItemList::End\n");
    EXPECT_EQ(T().GetFrameMax(), 300);
    EXPECT_TRUE(T().GetRepeat());
    EXPECT_EQ(gMotionBlurCtrl->GetBlurQuality(), 8);
    EXPECT_EQ(gRenderOutputSettings->mRenderFromIn.GetInt(), 0);
    wxString out;
    ProjectReader_cls::GetWriter(ProjectOwner_TimeCtrl)(out);
    EXPECT_TRUE(out.StartsWith("ConfItemList::Begin::TimeCtrl\nFrameMax=300\nFrameCurrent=0\n"));
    out.clear();
    gRenderOutputSettings->WriteBlock(out);
    // The output path is written absolute; the value itself stays as it was set.
    wxFileName outputPath(gRenderOutputSettings->mFileFormat.mValue);
    outputPath.MakeAbsolute();
    EXPECT_EQ(gRenderOutputSettings->mFileFormat.mValue, "preview.png");
    EXPECT_EQ(out,
              "ConfItemList::Begin::ImageOutput\nImageType=0\nImageAlpha=0\nStereoOutput=0\nFileFormat=" +
                  outputPath.GetFullPath() +
                  "\nWidth=640\nHeight=360\nSizeType=1\nSizeIndex=6\nRenderFromIn=0\nConfItemList::End\n");
}

TEST_F(TimeCtrlTest, PlaybackSequences) {
    struct Case {
        const char* what;
        int direction;
        bool repeat;
        int waMin;
        Pos start;
        std::vector<Pos> shown; // the first steps (all of them when playback stops)
        bool stops;
    };
    const Case cases[] = {
        {"forward to the end", +1, false, 0, {99, 0}, {{99, 1}, {100, 0}}, true},
        {"forward wraps", +1, true, 0, {99, 0}, {{99, 1}, {0, 0}, {0, 1}}, false},
        {"backward stops at the scene start", -1, true, 0, {0, 1}, {{0, 0}}, true},
        {"backward wraps at the work-area start", -1, true, 10, {10, 1}, {{100, 0}, {99, 1}}, false},
        {"backward stops at the work-area start", -1, false, 10, {11, 0}, {{10, 1}, {10, 0}}, true},
        {"forward from before the work area", +1, false, 10, {3, 0}, {{3, 1}, {10, 0}}, true},
        {"forward from before the work area wraps", +1, true, 10, {3, 0}, {{3, 1}, {100, 0}}, false},
    };
    for (const Case& c : cases) {
        Set("Repeat=", c.repeat ? "1" : "0");
        Set("WAMin=", std::to_string(c.waMin).c_str());
        GoTo(c.start.first, c.start.second);
        T().StartPlay(c.direction);
        std::vector<Pos> shown;
        for (size_t i = 0; i < c.shown.size() && T().IsPlaying(); ++i) {
            EXPECT_TRUE(T().PlayStep());
            shown.push_back(Now());
        }
        EXPECT_EQ(shown, c.shown) << c.what;
        EXPECT_EQ(!T().IsPlaying(), c.stops) << c.what;
        if (T().IsPlaying()) T().StopPlay();
        EXPECT_FALSE(T().PlayStep()) << c.what;
    }
}

TEST_F(TimeCtrlTest, PlayTwiceStopsAndUndoReturnsToStart) {
    GoTo(20, 1);
    T().StartPlay(+1);
    for (int i = 0; i < 5; ++i)
        T().PlayStep();
    T().StartPlay(-1); // reverses, a second StartPlay block
    EXPECT_EQ(T().mPlayDirection, -1);
    T().PlayStep();
    T().StartPlay(-1); // pressing the same direction again stops
    EXPECT_FALSE(T().IsPlaying());
    const Pos stopped = Now();
    EXPECT_EQ(stopped, Pos(22, 1));
    Undo(); // the stop block does nothing backwards
    Undo(); // the reversal returns to where it began
    EXPECT_EQ(Now(), Pos(23, 0));
    Undo();
    EXPECT_EQ(Now(), Pos(20, 1));
    Redo(3);
    EXPECT_EQ(Now(), stopped);
}

TEST_F(TimeCtrlTest, OutputRunWaitsForEveryDrawnFrame) {
    Set("WAMin=", "2");
    Set("WAMax=", "4");
    Set("Repeat=", "1"); // an output run never wraps
    GoTo(50, 0);
    T().StartOutputPlay(false);
    EXPECT_EQ(Now(), Pos(2, 0)); // "RenderFromIn=" 1: from the work-area start
    EXPECT_TRUE(T().mOutputMode);
    std::vector<Pos> drawn;
    int idle = 0;
    while (T().IsPlaying() && idle < 100) {
        ++idle;
        if (!T().PlayStep()) {
            // The frame renderer draws the frame shown and opens the gate.
            drawn.push_back(Now());
            T().mFrameDrawn = true;
        }
    }
    EXPECT_EQ(drawn, (std::vector<Pos>{{2, 0}, {2, 1}, {3, 0}, {3, 1}}));
    EXPECT_EQ(Now(), Pos(4, 0));
    EXPECT_FALSE(T().mOutputMode);
    EXPECT_FALSE(T().mFrameDrawn);

    // From the current frame when "RenderFromIn=" is 0; a single image stops after its frame.
    gRenderOutputSettings->mRenderFromIn.SetValue("0");
    GoTo(3, 1);
    T().StartOutputPlay(true);
    EXPECT_EQ(Now(), Pos(3, 1));
    EXPECT_TRUE(T().mSingleFrameOutput);
    EXPECT_FALSE(T().PlayStep());
    T().StartOutputPlay(true); // the render command toggles
    EXPECT_FALSE(T().mOutputMode);
    EXPECT_FALSE(T().IsPlaying());
}

TEST_F(TimeCtrlTest, ExportRunWrapsAndWaitsForEachExport) {
    Set("WAMin=", "1");
    Set("WAMax=", "3");
    Set("SubFrameMax=", "1");
    Set("Repeat=", "1");
    T().StartExportPlay();
    std::vector<Pos> exported;
    for (int idle = 0; idle < 50 && exported.size() < 4; ++idle) {
        if (!T().PlayStep()) {
            exported.push_back(Now());
            T().mExportStepDone = true;
        }
    }
    EXPECT_EQ(exported, (std::vector<Pos>{{1, 0}, {2, 0}, {1, 0}, {2, 0}}));
    T().StopPlay();
    EXPECT_FALSE(T().mExportMode);
}

// The abort button ends an output or export run whose frame never comes (no
// view draws it, the exporting object is not drawn): the wait for the frame
// does not hold the abort back.
TEST_F(TimeCtrlTest, AbortEndsARunWhoseFrameNeverComes) {
    for (const bool exportRun : {false, true}) {
        SCOPED_TRACE(exportRun ? "export run" : "output run");
        if (exportRun)
            T().StartExportPlay();
        else
            T().StartOutputPlay(false);
        EXPECT_FALSE(T().PlayStep()) << "the run waits for its frame";
        EXPECT_TRUE(T().IsPlaying());
        AbortRequested = true;
        EXPECT_TRUE(T().PlayStep());
        EXPECT_FALSE(T().IsPlaying());
        EXPECT_FALSE(T().mOutputMode);
        EXPECT_FALSE(T().mExportMode);
        EXPECT_FALSE(AbortRequested);
    }
}

// A single export run (a file name without a number) writes the frame on
// show and stops there: the time stays where it was, also outside the work
// area, and one undo step leads back to it.
TEST_F(TimeCtrlTest, SingleExportRunStaysOnItsFrame) {
    Set("WAMin=", "5");
    Set("WAMax=", "5");
    GoTo(12, 0);
    T().StartExportPlay(true);
    EXPECT_EQ(Now(), Pos(12, 0));
    EXPECT_FALSE(T().PlayStep()) << "the run waits for its export";
    T().mExportStepDone = true;
    EXPECT_TRUE(T().PlayStep());
    EXPECT_FALSE(T().IsPlaying());
    EXPECT_FALSE(T().mExportMode);
    EXPECT_EQ(Now(), Pos(12, 0));
    gUndoHistory->Undo();
    EXPECT_EQ(Now(), Pos(12, 0));

    // A numbered run plays the work area from its start, as before.
    T().StartExportPlay(false);
    EXPECT_EQ(Now(), Pos(5, 0));
    T().StopPlay();
}

TEST_F(TimeCtrlTest, AbortStopsPlaybackAndProgressText) {
    T().StartPlay(+1);
    AbortRequested = true;
    EXPECT_TRUE(T().PlayStep());
    EXPECT_FALSE(T().IsPlaying());
    EXPECT_FALSE(AbortRequested);
    const wxString text = T().GetProgressText(12.5);
    EXPECT_TRUE(text.Contains("sec")) << text;
    EXPECT_TRUE(text.Contains("passed(12.5%) Expected Time")) << text;
}

// Every way playback or an output or export run ends hands what the run freed
// back to the system once; a stop while nothing plays, playback going on
// and a run waiting for its frame do not.
TEST_F(TimeCtrlTest, EveryEndOfARunHandsFreedMemoryBackOnce) {
    const struct {
        const char* what;
        std::function<void()> run;
        int handBacks;
    } rows[] = {
        {"playback reaching the end",
         [&] {
             GoTo(3, 0);
             T().StartPlay(+1);
             PlayOut();
         },
         1},
        {"playback stopped by pressing its direction again",
         [&] {
             T().StartPlay(+1);
             T().PlayStep();
             T().StartPlay(+1);
         },
         1},
        {"playback turned round, then stopped",
         [&] {
             T().StartPlay(+1);
             T().PlayStep();
             T().StartPlay(-1);
             T().PlayStep();
             T().StopPlay();
         },
         1},
        {"playback going round and round",
         [&] {
             Set("Repeat=", "1");
             T().StartPlay(+1);
             for (int i = 0; i < 50; ++i)
                 T().PlayStep();
         },
         0},
        {"playback aborted",
         [&] {
             T().StartPlay(+1);
             AbortRequested = true;
             T().PlayStep();
         },
         1},
        {"an output run to its last frame",
         [&] {
             T().StartOutputPlay(false);
             for (int idle = 0; idle < 100 && T().IsPlaying(); ++idle)
                 if (!T().PlayStep()) T().mFrameDrawn = true;
         },
         1},
        {"an output run waiting for its frame",
         [&] {
             T().StartOutputPlay(false);
             T().PlayStep();
         },
         0},
        {"an output run ended with its button",
         [&] {
             T().StartOutputPlay(false);
             T().PlayStep();
             T().StartOutputPlay(false);
         },
         1},
        {"an export run stopped",
         [&] {
             T().StartExportPlay();
             T().StopPlay();
         },
         1},
        {"a stop while nothing plays", [&] { T().StopPlay(); }, 0},
    };
    Set("WAMin=", "2");
    Set("WAMax=", "4");
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        GoTo(2, 0);
        Set("Repeat=", "0");
        {
            testutil::HandBacks handBacks;
            r.run();
            EXPECT_EQ(handBacks.Count(), r.handBacks);
        }
        if (T().IsPlaying()) T().StopPlay();
    }
    EXPECT_FALSE(AbortRequested);
}

} // namespace
