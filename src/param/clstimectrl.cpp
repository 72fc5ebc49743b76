/*
 * Keeps the scene's frame position, work area and sub-frame settings, converts between them and
 * normalised time, and drives playback, frame output and export. Setters record an undo and a redo
 * text and step the history instead of writing the item; ExecuteCommand understands those texts,
 * stores the value and posts the refresh. Playback differs: PlayStep writes the position items
 * directly, while StartPlay and StopPlay record where the run began and ended. In output and
 * export runs PlayStep holds the position until a flag reports the current frame as drawn or
 * exported. Time arithmetic reads its counts through getters that return at least 1.
 */
#include "param/clstimectrl.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include <wx/intl.h>

#include "core/clsapphooks.h"
#include "core/clsjobtime.h"
#include "core/clsmemoryaccount.h"
#include "core/clsnumtext.h"
#include "core/clsrequire.h"
#include "core/clstokenizer.h"
#include "core/clsundohistory.h"
#include "filter/clsrenderoutputsettings.h"
#include "core/clsprogramstate.h"
#include "param/clsmotionblurctrl.h"
#include "param/clstimechangenotice.h"

// Panel words joined by "::" and posted as one request whenever a command or a playback step has
// changed the time settings.
const wxString TimeCtrl::kTimeRefresh =
    "TIMELINE::GRAPH::COLOR_CURVE::VIEW3D::PROPERTY_OBJECT::PROPERTY_MATERIAL::PROPERTY_MODIFIER::"
    "PROPERTY_DATAPROC::PROPERTY_SCENE::PROPERTY_INFO";

namespace {

// Takes long long so that callers can add and multiply int values without overflow before the
// result is narrowed. Both bounds must themselves fit in an int.
int ClampInt(long long v, long long lo, long long hi) {
    if (v < lo) return static_cast<int>(lo);
    if (v > hi) return static_cast<int>(hi);
    return static_cast<int>(v);
}

int ReadInt(const ConfItem& item) {
    return ClampInt(item.GetInt(), INT_MIN, INT_MAX);
}

// Counts used as divisors and steps: at least 1.
int ReadCount(const ConfItem& item) {
    return ClampInt(item.GetInt(), 1, INT_MAX);
}

// Floor division for a positive divisor.
long long FloorDiv(long long a, long long b) {
    // C++ division truncates toward zero, so a negative quotient with a remainder needs one less:
    // -1 / 2 gives 0 with remainder -1, and the result becomes -1.
    long long q = a / b;
    if ((a % b != 0) && (a < 0)) --q;
    return q;
}

void PostRequest(const wxString& text) {
    AppHooks::PostRequest(text);
}

// Splits a normalised time into a whole frame and the nearest sub-frame, and returns the unrounded
// fraction of the frame. With 100 frames of 2 sub-frames, 0.255 gives frame 25, fraction 0.5 and
// sub-frame 1. Both counts must be at least 1.
double SplitTimeWith(double t, int frameMax, int subFrameMax, int& frame, int& subFrame) {
    const double fm = frameMax;
    // The small offset keeps a time that lies on a frame from falling into the one before: 0.29 *
    // 100 comes out just under 29 in doubles, and a bare floor would give 28.
    const double x = std::floor(fm * t + 0.000001);
    // NaN and infinity have no integer value, so they yield frame 0, sub-frame 0 and fraction 0.
    if (!std::isfinite(x)) {
        frame = 0;
        subFrame = 0;
        return 0.0;
    }
    // Converting a double beyond the long long range is undefined, so the value is limited to 1e18
    // either way before the cast and to the int range after it.
    frame = ClampInt(static_cast<long long>(std::fmax(std::fmin(x, 1e18), -1e18)), INT_MIN, INT_MAX);
    const double fraction = (t - frame / fm) * fm;
    // The added 0.5 turns the truncating cast below into rounding to the nearest sub-frame.
    const double s = subFrameMax * fraction + 0.5;
    subFrame = std::isfinite(s)
                   ? ClampInt(static_cast<long long>(std::fmax(std::fmin(s, 1e18), -1e18)), INT_MIN, INT_MAX)
                   : 0;
    return fraction;
}

} // namespace

// Same arithmetic as TimeCtrl::SplitTime, but on the counts held in the snapshot, so the result
// does not follow later changes to the scene length. Counts below 1 are read as 1 because they
// divide.
double TimeSnapshot::SplitTime(double t, int& frame, int& subFrame) const {
    return SplitTimeWith(t, mFrameMax < 1 ? 1 : mFrameMax, mSubFrameMax < 1 ? 1 : mSubFrameMax, frame,
                         subFrame);
}

TimeCtrl::TimeCtrl() {
    InitSettings();
    mStopWatch.Start();
}

TimeCtrl::~TimeCtrl() = default;

// Ties each item to its key text and default. The default work area, 0 to 100, spans the whole
// default scene of 100 frames, each with 2 sub-frames.
void TimeCtrl::InitSettings() {
    SetListName("TimeCtrl");
    AddItem(&mFrameMax, "FrameMax=", "100", "");
    AddItem(&mFrameCurrent, "FrameCurrent=", "0", "");
    AddItem(&mWAMin, "WAMin=", "0", "");
    AddItem(&mWAMax, "WAMax=", "100", "");
    AddItem(&mWASubMin, "WASubMin=", "0", "");
    AddItem(&mWASubMax, "WASubMax=", "0", "");
    AddItem(&mSubFrameMax, "SubFrameMax=", "2", "TIMELINE");
    AddItem(&mSubFrameStepping, "SubFrameStepping=", "1", "TIMELINE");
    AddItem(&mSubFrameCurrent, "SubFrameCurrent=", "0", "");
    AddItem(&mInterpolateComposite, "InterpolateComposite=", "0", "TIMELINE::VIEW3D");
    AddItem(&mDefaultKey, "DefaultKey=", "4", "TIMELINE");
    AddItem(&mRepeat, "Repeat=", "0", "");
}

// ---------------------------------------------------------------- values

int TimeCtrl::GetFrameMax() const {
    // A stored 0 or negative count reads as 1 here, so code that must recognise a scene of no
    // length has to look at the item itself, as FrameToTime does.
    return ReadCount(mFrameMax);
}
int TimeCtrl::GetSubFrameMax() const {
    return ReadCount(mSubFrameMax);
}
int TimeCtrl::GetSubFrameStepping() const {
    return ReadCount(mSubFrameStepping);
}
int TimeCtrl::GetFrameCurrent() const {
    return ReadInt(mFrameCurrent);
}
int TimeCtrl::GetSubFrameCurrent() const {
    return ReadInt(mSubFrameCurrent);
}
int TimeCtrl::GetWAMin() const {
    return ReadInt(mWAMin);
}
int TimeCtrl::GetWAMax() const {
    return ReadInt(mWAMax);
}
int TimeCtrl::GetWASubMin() const {
    return ReadInt(mWASubMin);
}
int TimeCtrl::GetWASubMax() const {
    return ReadInt(mWASubMax);
}
bool TimeCtrl::GetRepeat() const {
    return mRepeat.GetInt() != 0;
}

int TimeCtrl::GetBlurQuality() const {
    // Blur settings live in the motion blur controller, so gMotionBlurCtrl has to be set before
    // any blur getter runs, and also before FrameToTime converts a frame of a scene with a length.
    return REQUIRE_GLOBAL(gMotionBlurCtrl).GetBlurQuality();
}
double TimeCtrl::GetBlurLength() const {
    return REQUIRE_GLOBAL(gMotionBlurCtrl).GetBlurLength();
}
int TimeCtrl::GetBlurSampleIndex() const {
    return REQUIRE_GLOBAL(gMotionBlurCtrl).mSampleIndex;
}
bool TimeCtrl::UseMotionBlur() const {
    return REQUIRE_GLOBAL(gMotionBlurCtrl).UseMotionBlur();
}

// ---------------------------------------------------------------- arithmetic

double TimeCtrl::FrameToTime(int f, int s, int k) const {
    // A scene of no length (0 stored, or less, or no number) has one time,
    // 0: every frame, sub-frame and sample lies there, and its length
    // divides nothing.
    if (mFrameMax.GetInt() < 1) return 0.0;
    // Builds the time from the smallest unit outward: sample k is a share of the blur length,
    // measured in sub-frames, then sub-frames become frames and frames a share of the scene. With
    // 100 frames, 2 sub-frames, length 1 and quality 4, frame 10, sub-frame 1, sample 2 gives
    // ((0.5 + 1) / 2 + 10) / 100 = 0.1075.
    const double frameMax = GetFrameMax();
    const double subFrameMax = GetSubFrameMax();
    const double length = GetBlurLength();
    const double quality = GetBlurQuality();
    return ((k * length / quality + s) / subFrameMax + f) / frameMax;
}

double TimeCtrl::GetCurrentTime(bool ignoreBlur) const {
    int k = GetBlurSampleIndex();
    // ignoreBlur takes effect only while InterpolateComposite is on; otherwise the current sample
    // still shifts the time.
    if (mInterpolateComposite.GetInt() != 0 && ignoreBlur) k = 0;
    return FrameToTime(GetFrameCurrent(), GetSubFrameCurrent(), k);
}

// Gives the time of the next sample to be evaluated: the next blur sample within this sub-frame
// while one is left, otherwise sample 0 of the position one step further on. The current position
// does not change.
double TimeCtrl::GetNextSampleTime(bool ignoreBlur) const {
    bool blur = UseMotionBlur();
    if (mInterpolateComposite.GetInt() != 0 && ignoreBlur) blur = false;
    const int next = GetBlurSampleIndex() + 1;
    if (blur && next < GetBlurQuality()) return FrameToTime(GetFrameCurrent(), GetSubFrameCurrent(), next);
    int f, s;
    StepSubFrames(f, s, 1);
    return FrameToTime(f, s, 0);
}

double TimeCtrl::SplitTime(double t, int& frame, int& subFrame) const {
    return SplitTimeWith(t, GetFrameMax(), GetSubFrameMax(), frame, subFrame);
}

// Copies plain numbers, so the holder can split times without reaching back to this controller.
// The counts come from the getters and are therefore at least 1.
TimeSnapshot TimeCtrl::TakeSnapshot() const {
    TimeSnapshot s;
    s.mFrameMax = GetFrameMax();
    s.mSubFrameMax = GetSubFrameMax();
    s.mCurrentSubFrameIndex = GetCurrentSubFrameIndex();
    return s;
}

// Snaps a time to a whole frame: mode 1 goes down, mode 2 up, and other values go to the nearest
// frame with halves upward. With 100 frames, 0.257 becomes 0.25 in mode 1 and 0.26 in the others.
double TimeCtrl::QuantizeTime(double t, int mode) const {
    const int frameMax = GetFrameMax();
    const double x = frameMax * t;
    double w;
    switch (mode) {
    case 1:
        w = std::floor(x);
        break;
    case 2:
        w = std::ceil(x);
        break;
    default:
        w = std::floor(x + 0.5);
        break;
    }
    return static_cast<float>(w) / static_cast<double>(frameMax);
}

void TimeCtrl::StepSubFrames(int& frame, int& subFrame, int n) const {
    // Whole-number carries instead of loops: any step count ends at once.
    const long long subMax = GetSubFrameMax();
    long long f = GetFrameCurrent();
    // n counts steps of SubFrameStepping sub-frames and may be negative. With 2 sub-frames and a
    // stepping of 1, one step back from frame 5, sub-frame 0 gives s = -1, a carry of -1, and so
    // frame 4, sub-frame 1.
    long long s =
        static_cast<long long>(GetSubFrameCurrent()) + static_cast<long long>(n) * GetSubFrameStepping();
    const long long carry = FloorDiv(s, subMax);
    s -= carry * subMax;
    f += carry;
    frame = ClampInt(f, INT_MIN, INT_MAX);
    // After the carry s lies between 0 and subMax - 1, so the cast cannot lose anything. The frame
    // is not held to the scene or the work area; callers do that.
    subFrame = static_cast<int>(s);
}

int TimeCtrl::SubFrameIndex(int frame, int subFrame) const {
    // Numbers the sub-frames through the whole scene: with 2 per frame, frame 10, sub-frame 1 is
    // 21. The frame is widened before the multiplication so that a large one cannot overflow int.
    return ClampInt(static_cast<long long>(frame) * GetSubFrameMax() + subFrame, INT_MIN, INT_MAX);
}

int TimeCtrl::GetCurrentSubFrameIndex() const {
    return SubFrameIndex(GetFrameCurrent(), GetSubFrameCurrent());
}

double TimeCtrl::GetSubFrameDuration() const {
    return 1.0 / GetFrameMax() / GetSubFrameMax();
}

double TimeCtrl::GetWorkAreaStartTime() const {
    return FrameToTime(GetWAMin(), GetWASubMin(), 0);
}

double TimeCtrl::GetWorkAreaEndTime() const {
    // When the work area ends on the scene's last frame, its end sub-frame is ignored; otherwise
    // the end time would lie beyond the end of the scene.
    if (GetWAMax() == GetFrameMax()) return FrameToTime(GetWAMax(), 0, 0);
    return FrameToTime(GetWAMax(), GetWASubMax(), 0);
}

double TimeCtrl::GetWorkAreaMidTime() const {
    const long long a = GetSubFrameMax(); // never 0: counts read as at least 1
    // Drops the end sub-frame under the same condition as GetWorkAreaEndTime, so both methods use
    // the same end.
    const long long e = GetWAMax() == GetFrameMax() ? 0 : GetWASubMax();
    // Adds the two ends as sub-frame indexes and halves the sum. A work area from 10 to 15 with 2
    // sub-frames per frame gives 50 / 2 = 25, which is frame 12, sub-frame 1.
    const long long m = ((static_cast<long long>(GetWAMin()) + GetWAMax()) * a + e + GetWASubMin()) / 2;
    return FrameToTime(ClampInt(m / a, INT_MIN, INT_MAX), static_cast<int>(m % a), 0);
}

// Turns the default key setting into a key type and an ease. Both ease modes share type 2 and
// differ only in the ease value. Callers must initialise both arguments, since an unlisted setting
// writes neither.
void TimeCtrl::GetDefaultKey(int& type, double& ease) const {
    switch (mDefaultKey.GetInt()) {
    case DefaultKeyMode_Linear:
        type = 1;
        ease = 1.0;
        break;
    case DefaultKeyMode_Ease1:
        type = 2;
        ease = 1.0;
        break;
    case DefaultKeyMode_Ease0:
        type = 2;
        ease = 0.0;
        break;
    case DefaultKeyMode_Step:
        type = 0;
        ease = 1.0;
        break;
    case DefaultKeyMode_Auto:
        type = -1;
        ease = 1.0;
        break;
    default:
        break; // the caller's values stand
    }
}

wxString TimeCtrl::GetProgressText(double percent) const {
    // Elapsed time counts from the first step that PlayStep lets through, because the stopwatch is
    // started again there.
    wxString out = FormatDuration(mStopWatch.Time() / 1000);
    out << _("passed") << "(" << wxString(NumText::Format("%.1f", percent)) << "%) ";
    out << _("Expected Time") << FormatExpectedTime(mStopWatch, percent);
    return out;
}

// ---------------------------------------------------------------- setters

void TimeCtrl::PostTimeRefresh() const {
    PostRequest(kTimeRefresh);
}

void TimeCtrl::SetIntUndoable(ConfItem& item, const char* command, int value, bool viewOnly) {
    // Compares the raw stored value, not the clamped getter: with 0 stored, SetFrameMax(1) still
    // records a change although GetFrameMax already returns 1. An equal value leaves no entry in
    // the history.
    const long long current = item.GetInt();
    if (current == value) return;
    UndoHistory_cls& history = REQUIRE_GLOBAL(gUndoHistory);
    wxString undo, redo;
    // The command word must be one that ExecuteCommand knows; an unknown word is consumed there
    // without changing anything, and so undo and redo would do nothing.
    undo << "TimeCtrl::" << command << "::" << current;
    redo << "TimeCtrl::" << command << "::" << value;
    history.Record(undo, redo,
                   viewOnly ? UndoHistory_cls::Changes::ViewOnly : UndoHistory_cls::Changes::Document);
    history.Step(+1);
}

void TimeCtrl::SetWAMin(int frame) {
    SetIntUndoable(mWAMin, "SetWAMin", frame);
}
void TimeCtrl::SetWAMax(int frame) {
    SetIntUndoable(mWAMax, "SetWAMax", frame);
}
void TimeCtrl::SetFrameMax(int frameCount) {
    // Raised to 1 before recording, so that the redo text already carries the count that will be
    // stored.
    SetIntUndoable(mFrameMax, "SetFrameMax", frameCount < 1 ? 1 : frameCount);
}
void TimeCtrl::SetFrameCurrent(int frame) {
    // Moving the current position is recorded as ViewOnly, unlike the work area and length
    // setters, which count as document changes.
    SetIntUndoable(mFrameCurrent, "SetFrameCurrent", frame, true);
}
void TimeCtrl::SetSubFrameCurrent(int subFrame) {
    SetIntUndoable(mSubFrameCurrent, "SetSubFrameCurrent", subFrame, true);
}

void TimeCtrl::SetRepeat(bool on) {
    // Compared as on or off, so any nonzero stored value counts as on and the undo text writes it
    // back as 1.
    const bool current = GetRepeat();
    if (current == on) return;
    UndoHistory_cls& history = REQUIRE_GLOBAL(gUndoHistory);
    wxString undo, redo;
    undo << "TimeCtrl::SetRepeat::" << (current ? 1 : 0);
    redo << "TimeCtrl::SetRepeat::" << (on ? 1 : 0);
    history.Record(undo, redo);
    history.Step(+1);
}

// Direction 1 goes to the work area's end and -1 to its start; any other value goes to frame 0,
// sub-frame 0. The block keeps the frame and sub-frame edits together in the history.
void TimeCtrl::ToEnd(int direction) {
    int f = 0, s = 0;
    if (direction == 1) {
        f = GetWAMax();
        s = GetWASubMax();
    } else if (direction == -1) {
        f = GetWAMin();
        s = GetWASubMin();
    }
    UndoHistory_cls& history = REQUIRE_GLOBAL(gUndoHistory);
    history.OpenBlock("ToEnd");
    SetFrameCurrent(f);
    SetSubFrameCurrent(s);
    history.CloseBlock("ToEnd");
}

// Moves by whole frames, keeping the sub-frame, or by sub-frame steps with carry. The result is
// held to the scene, not to the work area.
void TimeCtrl::ToNext(int n, bool wholeFrames) {
    int f, s;
    if (wholeFrames) {
        f = ClampInt(static_cast<long long>(GetFrameCurrent()) + n, INT_MIN, INT_MAX);
        s = GetSubFrameCurrent();
    } else {
        StepSubFrames(f, s, n);
    }
    if (f < 0) {
        f = 0;
        s = 0;
    } else if (f >= GetFrameMax()) {
        // The last valid position is frame GetFrameMax() with sub-frame 0, which is time 1, so a
        // sub-frame kept from a whole-frame move has to be dropped here.
        f = GetFrameMax();
        s = 0;
    }
    UndoHistory_cls& history = REQUIRE_GLOBAL(gUndoHistory);
    history.OpenBlock("ToNext");
    SetFrameCurrent(f);
    SetSubFrameCurrent(s);
    history.CloseBlock("ToNext");
}

void TimeCtrl::SetTime(double t) {
    int f, s;
    SplitTime(t, f, s);
    const bool frameDiffers = f != GetFrameCurrent();
    const bool subDiffers = s != GetSubFrameCurrent();
    // Only the parts that differ are recorded, and the block is opened just when there are two
    // edits to hold together. A time that splits to the current position leaves the history
    // untouched.
    if (frameDiffers && subDiffers) {
        UndoHistory_cls& history = REQUIRE_GLOBAL(gUndoHistory);
        history.OpenBlock("NT");
        SetFrameCurrent(f);
        SetSubFrameCurrent(s);
        history.CloseBlock("NT");
    } else if (frameDiffers) {
        SetFrameCurrent(f);
    } else if (subDiffers) {
        SetSubFrameCurrent(s);
    }
}

// ---------------------------------------------------------------- playback

void TimeCtrl::StartPlay(int direction) {
    // Asking for the direction that is already playing acts as a toggle and stops the run.
    if (direction == mPlayDirection) {
        StopPlay();
        return;
    }
    UndoHistory_cls& history = REQUIRE_GLOBAL(gUndoHistory);
    history.OpenBlock("StartPlay");
    wxString undo;
    undo << "TimeCtrl::SetFrameCurrent::" << GetFrameCurrent();
    // Playing moves the current frame only: the document stays as saved.
    const auto viewOnly = UndoHistory_cls::Changes::ViewOnly;
    // The undo texts hold the position before the run, while the redo texts are words that
    // ExecuteCommand consumes without a change. StopPlay records the mirror image, so undoing past
    // the run returns to its start and redoing it jumps to its end.
    history.RecordAndDo(undo, "TimeCtrl::StartPlay(dummy)", viewOnly);
    undo.clear();
    undo << "TimeCtrl::SetSubFrameCurrent::" << GetSubFrameCurrent();
    history.RecordAndDo(undo, "TimeCtrl::Skip", viewOnly);
    history.CloseBlock("StartPlay");
    mPlayDirection = direction;
}

void TimeCtrl::StopPlay() {
    const bool wasPlaying = mPlayDirection != 0;
    UndoHistory_cls& history = REQUIRE_GLOBAL(gUndoHistory);
    history.OpenBlock("StopPlay");
    // Reads the position the run has reached, so whoever moves the items must do it before calling
    // StopPlay.
    wxString redo;
    redo << "TimeCtrl::SetFrameCurrent::" << GetFrameCurrent();
    const auto viewOnly = UndoHistory_cls::Changes::ViewOnly;
    history.RecordAndDo("TimeCtrl::Skip", redo, viewOnly);
    redo.clear();
    redo << "TimeCtrl::SetSubFrameCurrent::" << GetSubFrameCurrent();
    history.RecordAndDo("TimeCtrl::StopPlay(dummy)", redo, viewOnly);
    history.CloseBlock("StopPlay");
    mPlayDirection = 0;
    mSingleFrameOutput = false;
    mSingleExport = false;
    if (mOutputMode) {
        mOutputMode = false;
        mFrameDrawn = false;
        mFrameDataPending = false;
        PostRequest("PROPERTY_RENDER");
        mStopWatchArmed = false;
    }
    if (mExportMode) {
        mExportMode = false;
        PostRequest("PROPERTY_RENDER");
        mStopWatchArmed = false;
    }
    // What the run freed on its way (released steps, frames made anew) is
    // not taken again until something plays.
    if (wasPlaying) MemoryAccount::HandBack();
}

void TimeCtrl::StartOutputPlay(bool singleImage) {
    if (mOutputMode) {
        StopPlay();
        return;
    }
    // The jump to the work area's start comes before StartPlay, which records the current position
    // as the one that undo returns to.
    if (!singleImage && REQUIRE_GLOBAL(gRenderOutputSettings).mRenderFromIn.GetInt() != 0) ToEnd(-1);
    StartPlay(+1);
    mSingleFrameOutput = singleImage;
    mOutputMode = true;
    // The starting frame has not been drawn for this run yet; clearing the flag makes PlayStep
    // wait for it, so it is not skipped in the output.
    mFrameDrawn = false;
    mStopWatch.Start();
    mStopWatchArmed = false;
    PostRequest("PROPERTY_RENDER::VIEW3D");
}

void TimeCtrl::StartExportPlay(bool single) {
    if (!single) ToEnd(-1);
    StartPlay(+1);
    mExportMode = true;
    // For a single export PlayStep stops the run once the first export step is done, without
    // advancing the frame.
    mSingleExport = single;
    mExportStepDone = false;
    mStopWatch.Start();
    mStopWatchArmed = false;
    PostRequest("PROPERTY_RENDER::VIEW3D");
}

// Advances playback by one step and returns true when it moved or ended the run, false when
// nothing is playing or the current frame is still awaited.
bool TimeCtrl::PlayStep() {
    if (mPlayDirection == 0) return false;
    // The abort button ends every run, also one whose frame is never drawn
    // or written (no view shows it, its object is not drawn).
    if (AbortRequested.load()) {
        // Cleared as it is taken, so that the same request does not also end the next run.
        AbortRequested.store(false);
        StopPlay();
        return true;
    }
    if (mOutputMode && !mFrameDrawn) return false;
    if (mExportMode && !mExportStepDone) return false;
    if (mExportMode && mSingleExport) {
        StopPlay();
        return true;
    }
    // The stopwatch starts over at the first step that gets this far, so in an output or export
    // run the wait for the first frame is not part of the elapsed time.
    if (!mStopWatchArmed) {
        mStopWatch.Start();
        mStopWatchArmed = true;
    }
    REQUIRE_GLOBAL(gTimeChangeNotice).NoteTimeChange();

    const int waMin = GetWAMin();
    const int waMax = GetWAMax();
    int f, s;
    StepSubFrames(f, s, mPlayDirection);
    // An output run ignores Repeat; wrapping at the work area's end would keep it from finishing.
    const bool wrap = GetRepeat() && !mOutputMode;

    auto stopAt = [this](int frame) {
        // The final position is stored before StopPlay, which records the current frame and
        // sub-frame as its redo texts.
        mSubFrameCurrent.SetInt(0);
        mFrameCurrent.SetInt(frame);
        StopPlay();
        return true;
    };
    if (f <= 0 && s <= 0) return stopAt(0); // the scene start ends playback even when wrapping
    if (f <= waMin && s <= 0) {
        if (!wrap) return stopAt(waMin);
        mSubFrameCurrent.SetInt(0);
        mFrameCurrent.SetInt(waMax);
    } else if (f < waMax) {
        // Written straight to the items, not through the setters, so a run does not add a history
        // entry for each step.
        mSubFrameCurrent.SetInt(s);
        mFrameCurrent.SetInt(f);
    } else {
        // The end frame itself counts as reached: with a work area end of 100, stepping from frame
        // 99, sub-frame 1 gives frame 100, which either stops there or wraps to the work area's
        // start.
        if (!wrap) return stopAt(waMax);
        mSubFrameCurrent.SetInt(0);
        mFrameCurrent.SetInt(waMin);
    }
    // Each advanced frame must be drawn (or exported) before the next step,
    // or frames would be missing from a numbered output sequence.
    if (mOutputMode) mFrameDrawn = false;
    if (mExportMode) mExportStepDone = false;
    // Direct writes bypass ExecuteCommand, which otherwise posts this refresh.
    PostTimeRefresh();
    return true;
}

// ---------------------------------------------------------------- commands

bool TimeCtrl::ExecuteCommand(LineSource& lines, const wxString& owner, const wxString& rest) {
    // Settings lines are tried first, then commands such as "TimeCtrl::SetFrameCurrent::25". False
    // means the line belongs to another owner.
    if (ReadBlockLine(lines, owner, rest)) return true;
    if (owner != "TimeCtrl") return false;
    wxString args = rest;
    const wxString word = TakeFirstToken(args, "::");
    ConfItem* item = nullptr;
    if (word == "SetWAMin")
        item = &mWAMin;
    else if (word == "SetWAMax")
        item = &mWAMax;
    else if (word == "SetFrameMax")
        item = &mFrameMax;
    else if (word == "SetFrameCurrent")
        item = &mFrameCurrent;
    else if (word == "SetSubFrameCurrent")
        item = &mSubFrameCurrent;
    else if (word == "SetRepeat")
        item = &mRepeat;
    if (!item) return true; // "Skip", "StartPlay(dummy)", unknown words: consumed, no change
    wxString arg = TakeFirstToken(args, "::");
    if (item == &mFrameMax) {
        // Must run before the value is stored, while GetFrameMax still returns the count being
        // replaced.
        REQUIRE_GLOBAL(gTimeChangeNotice).NoteFrameCountChange(GetFrameMax());
        // The scene length divides every normalised time: never below 1.
        if (NumText::ParseLongLong(NumText::ToAscii(arg).c_str()) < 1) arg = "1";
    }
    if (item == &mFrameCurrent || item == &mSubFrameCurrent)
        REQUIRE_GLOBAL(gTimeChangeNotice).NoteTimeChange();
    // Stores without recording: undo and redo texts arrive here themselves, and recording them
    // again would add to the history being replayed.
    item->SetValue(arg);
    PostTimeRefresh();
    return true;
}

double SceneTimeNow() {
    // Passing false keeps the current blur sample in the time even while InterpolateComposite is
    // on.
    return REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false);
}
