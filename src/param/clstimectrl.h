#pragma once
#include <cstdint>

#include <wx/stopwatch.h>
#include <wx/string.h>

#include "core/clsconflistcontainer.h"

class LineSource;

// The values that time splitting and expressions need, taken on the main
// thread so that a worker evaluating a copy never reads the live items.
struct TimeSnapshot {
    int mFrameMax = 100;
    int mSubFrameMax = 2;
    int mCurrentSubFrameIndex = 0;

    // TimeCtrl::SplitTime on these values.
    double SplitTime(double t, int& frame, int& subFrame) const;
};

// Kind of key that value edits create ("DefaultKey=").
enum DefaultKeyMode : int32_t {
    DefaultKeyMode_Linear = 0,
    DefaultKeyMode_Ease1 = 1,
    DefaultKeyMode_Ease0 = 2,
    DefaultKeyMode_Step = 3,
    DefaultKeyMode_Auto = 4,
};

// The program-wide time controller: scene length, current frame and
// sub-frame, work area, sub-frame stepping, repeat, playback and output runs.
// Normalised time 0 is frame 0 and 1 is frame FrameMax. Every value lives only
// as the text of its settings item and is parsed anew on every read.
class TimeCtrl : public ConfListContainer_cls {
public:
    TimeCtrl();
    ~TimeCtrl() override;

    void InitSettings();

    // ---- time arithmetic ----
    // The normalised time of a frame, sub-frame and blur sample; 0.0 for
    // every one of them in a scene of no length ("FrameMax=" below 1).
    double FrameToTime(int frame, int subFrame, int blurSample) const;
    double GetCurrentTime(bool ignoreBlur) const;
    double GetNextSampleTime(bool ignoreBlur) const;
    double SplitTime(double t, int& frame, int& subFrame) const;
    double QuantizeTime(double t, int mode) const;
    void StepSubFrames(int& frame, int& subFrame, int n) const;
    int SubFrameIndex(int frame, int subFrame) const;
    int GetCurrentSubFrameIndex() const;
    double GetSubFrameDuration() const;
    double GetWorkAreaStartTime() const;
    double GetWorkAreaEndTime() const;
    double GetWorkAreaMidTime() const;
    void GetDefaultKey(int& type, double& ease) const;
    wxString GetProgressText(double percent) const;
    TimeSnapshot TakeSnapshot() const;

    // ---- values as read from the items ----
    // Counts that serve as divisors or steps read as at least 1, whatever
    // text a project or a panel stored.
    int GetFrameMax() const;
    int GetSubFrameMax() const;
    int GetSubFrameStepping() const;
    int GetFrameCurrent() const;
    int GetSubFrameCurrent() const;
    int GetWAMin() const;
    int GetWAMax() const;
    int GetWASubMin() const;
    int GetWASubMax() const;
    bool GetRepeat() const;
    // Motion-blur values of MotionBlurCtrl (defaults when it does not exist).
    int GetBlurQuality() const;
    double GetBlurLength() const;
    int GetBlurSampleIndex() const;
    bool UseMotionBlur() const;

    // ---- undoable setters and composite moves ----
    void SetWAMin(int frame);
    void SetWAMax(int frame);
    void SetFrameMax(int frameCount);
    void SetFrameCurrent(int frame);
    void SetSubFrameCurrent(int subFrame);
    void SetRepeat(bool on);
    void ToEnd(int direction);
    void ToNext(int n, bool wholeFrames);
    void SetTime(double t);

    // ---- playback ----
    void StartPlay(int direction);
    void StopPlay();
    void StartOutputPlay(bool singleImage);
    // The export run of a data viewer: like an animation output run, on the
    // export flags. A single run (a file name without a number) writes the
    // frame on show once and stops there, so the time stays where it was.
    void StartExportPlay(bool single = false);
    // One playback step, called once per idle event; true when it did work.
    bool PlayStep();
    bool IsPlaying() const { return mPlayDirection != 0; }

    // Handles a dispatched project or command line.
    bool ExecuteCommand(LineSource& lines, const wxString& owner, const wxString& rest);

    static const wxString kTimeRefresh;

    ConfItem mFrameMax{ConfItemKind_Int};
    ConfItem mFrameCurrent{ConfItemKind_Int};
    ConfItem mWAMin{ConfItemKind_Int};
    ConfItem mWAMax{ConfItemKind_Int};
    ConfItem mWASubMin{ConfItemKind_Int};
    ConfItem mWASubMax{ConfItemKind_Int};
    ConfItem mSubFrameMax{ConfItemKind_Int};
    ConfItem mSubFrameStepping{ConfItemKind_Int};
    ConfItem mSubFrameCurrent{ConfItemKind_Int};
    ConfItem mInterpolateComposite{ConfItemKind_Choice};
    ConfItem mDefaultKey{ConfItemKind_Choice};
    ConfItem mRepeat{ConfItemKind_Bool};

    wxStopWatch mStopWatch;
    bool mStopWatchArmed = false;
    int mPlayDirection = 0;
    bool mOutputMode = false;
    bool mSingleFrameOutput = false;
    bool mExportMode = false;
    bool mSingleExport = false;
    bool mFrameDrawn = false;     // set by the frame renderer after capturing an output frame
    bool mExportStepDone = false; // set by a data viewer after writing one frame's export
    // Set by a data viewer while an output frame is drawn without the data of
    // its time (still being prepared in the background): that frame is not
    // saved, and is drawn again when the data is there.
    bool mFrameDataPending = false;
    // Weight of the second image of an interpolated composite: written by the
    // objects that draw it, read by the frame renderer when it blends.
    double mCompositeFraction = 0.0;

private:
    // viewOnly: the item is where the user looks (the current frame), not
    // part of what the document shows.
    void SetIntUndoable(ConfItem& item, const char* command, int value, bool viewOnly = false);
    void PostTimeRefresh() const;
};

// The program-wide time controller, owned by the program-wide objects.
inline TimeCtrl* gTimeCtrl = nullptr;

// The scene's current time (motion blur not applied), as objects and views
// read it while they draw or edit.
double SceneTimeNow();
