// Output runs as a user meets them in the running program: Render Anim is
// clicked and the run goes on by itself to its last frame, with no further
// input; the status bar shows progress and, at the end, how many images were
// written and where; the abort button stops a run. Status fields leave their
// initial texts as soon as the program has something to say.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <wx/bmpbuttn.h>
#include <wx/gauge.h>

#include "common/logcapture.h"
#include "common/runningprogram.h"
#include "common/tempdir.h"
#include "common/useranswers.h"
#include "common/userhands.h"
#include "core/clscommandids.h"
#include "core/clsapphooks.h"
#include "filter/clsrenderoutputsettings.h"
#include "mygl/clsimagesavering.h"
#include "param/clstimectrl.h"
#include "property/clspropertyrender.h"

namespace {

std::string FrameFile(const testutil::TempDir& dir, int n) {
    char name[32];
    std::snprintf(name, sizeof name, "run_%04d.png", n);
    return dir.Path(name);
}

// Frames 0 .. count - 1 of the work area go to small numbered PNG files; the
// only 3D view renders them.
void PrepareRun(testutil::RunningProgram& run, const testutil::TempDir& shots, int count) {
    run.PrepareOutputRun(shots.Path("run_%04d.png"), 48, 32, count);
}

int FilesWritten(const testutil::TempDir& dir, int upTo) {
    int n = 0;
    for (int f = 0; f < upTo; ++f)
        if (access(FrameFile(dir, f).c_str(), F_OK) == 0) ++n;
    return n;
}

// A running program with a folder for the images and the log captured; the
// log level the program sets is put back afterwards.
class OutputRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(run.started);
        log = std::make_unique<testutil::LogCapture>();
    }
    void TearDown() override {
        log.reset(); // before the program's own log goes
        run.Quit();
        wxLog::SetLogLevel(oldLevel);
    }

    testutil::TempDir settings;
    testutil::TempDir shots;
    const wxLogLevel oldLevel = wxLog::GetLogLevel();
    testutil::RunningProgram run{settings.Root()};
    std::unique_ptr<testutil::LogCapture> log;
};

TEST_F(OutputRun, RenderAnimWritesEveryFrameWithoutFurtherInputAndSaysSo) {
    // Once painted, the status bar no longer shows its initial texts.
    EXPECT_TRUE(testutil::PumpUntil(
        [&] {
            for (int field : {1, 2, 3, 4, 5})
                if (run.StatusField(field) == wxString::Format("field_%d", field)) return false;
            return true;
        },
        5000))
        << run.StatusField(2) << " | " << run.StatusField(4) << " | " << run.StatusField(5);

    constexpr int kFrames = 30;
    PrepareRun(run, shots, kFrames);
    wxWindow* anim = run.property->GetRenderPage()->FindWindow(5056);
    ASSERT_NE(anim, nullptr);
    ASSERT_TRUE(testutil::RunningProgram::ClickOn(anim));
    ASSERT_TRUE(testutil::PumpUntil([] { return gTimeCtrl->mOutputMode; }, 5000))
        << "the click started no run";

    // From here on nothing but the program's own events.
    EXPECT_TRUE(testutil::RunEventLoopUntil([&] { return FilesWritten(shots, kFrames) == kFrames; }, 60000))
        << FilesWritten(shots, kFrames) << " of " << kFrames << " frames written";
    ASSERT_TRUE(testutil::PumpUntil([] { return !gTimeCtrl->mOutputMode; }, 20000));
    EXPECT_EQ(FilesWritten(shots, kFrames + 1), kFrames) << "nothing past the work area";
    // Every save, the first of the run too, read back into memory mapped
    // while its frame rendered, not into fresh memory of the main thread.
    EXPECT_EQ(gImageSaveRing->GetFreshAllocations(), 0);

    const wxString summary =
        wxString::Format("Output ended: %d images written to %s", kFrames, wxString::FromUTF8(shots.Root()));
    EXPECT_TRUE(log->Contains(summary.utf8_string()));
    EXPECT_EQ(run.frame->GetProgressGauge()->GetValue(), 100);
}

TEST_F(OutputRun, TheAbortButtonStopsARunAndTheStatusBarSaysSo) {
    constexpr int kFrames = 1000;
    PrepareRun(run, shots, kFrames);
    EXPECT_FALSE(run.frame->GetAbortButton()->GetToolTipText().empty());
    ASSERT_TRUE(testutil::RunningProgram::ClickOn(run.property->GetRenderPage()->FindWindow(5056)));
    ASSERT_TRUE(testutil::PumpUntil([&] { return FilesWritten(shots, 10) >= 3; }, 30000));

    ASSERT_TRUE(testutil::RunningProgram::ClickOn(run.frame->GetAbortButton()));
    ASSERT_TRUE(testutil::PumpUntil([] { return !gTimeCtrl->mOutputMode; }, 20000)) << "the run goes on";
    gImageSaveRing->WaitAll();
    const int written = FilesWritten(shots, kFrames);
    EXPECT_LT(written, kFrames);
    EXPECT_EQ(run.StatusField(4), "Aborted");
    EXPECT_TRUE(log->Contains(
        wxString::Format("Output aborted: %d images written to %s", written, wxString::FromUTF8(shots.Root()))
            .utf8_string()));
}

// Which file each written image is and when it was last written.
struct FileStamp {
    ino_t inode = 0;
    long long seconds = 0, nanoseconds = 0;
    bool operator==(const FileStamp& o) const {
        return inode == o.inode && seconds == o.seconds && nanoseconds == o.nanoseconds;
    }
};

std::map<int, FileStamp> StampsOfWritten(const testutil::TempDir& dir, int upTo) {
    std::map<int, FileStamp> stamps;
    for (int f = 0; f < upTo; ++f) {
        struct stat st {};
        if (stat(FrameFile(dir, f).c_str(), &st) != 0) continue;
        stamps[f] = FileStamp{st.st_ino, static_cast<long long>(st.st_mtim.tv_sec),
                              static_cast<long long>(st.st_mtim.tv_nsec)};
    }
    return stamps;
}

TEST_F(OutputRun, OpeningAProjectEndsTheRunAndLeavesItsImagesAlone) {
    constexpr int kFrames = 1000;
    PrepareRun(run, shots, kFrames);
    // A project whose own run would write under the same numbered names.
    testutil::TempDir projects;
    const wxString project = wxString::FromUTF8(projects.Path("second.mvx"));
    ASSERT_TRUE(run.controller->Save(project));

    ASSERT_TRUE(testutil::RunningProgram::ClickOn(run.property->GetRenderPage()->FindWindow(5056)));
    ASSERT_TRUE(testutil::PumpUntil([&] { return FilesWritten(shots, 20) >= 3; }, 30000));
    gImageSaveRing->WaitAll();
    const std::map<int, FileStamp> before = StampsOfWritten(shots, kFrames);
    ASSERT_GE(before.size(), 3u);

    // The user opens the project through the ribbon while the run goes on.
    testutil::DialogAnswers answers;
    answers.chosen = project;
    answers.messageAnswer = wxID_NO; // unsaved changes of the first project are discarded
    testutil::UserHands hands;
    hands.ClickTool(run.frame, CommandId::kToolOpenProject);
    ASSERT_FALSE(HasFatalFailure());
    // The dialog's answer is taken and the project read within the click.
    ASSERT_TRUE(testutil::PumpUntil([&] { return !answers.picked.empty(); }, 20000)) << "no Open dialog";
    ASSERT_EQ(answers.picked, project);
    EXPECT_FALSE(gTimeCtrl->mOutputMode) << "the run goes on with the opened project";
    EXPECT_FALSE(gTimeCtrl->IsPlaying());

    // The status bar tells the end of the run; nothing more is written.
    EXPECT_TRUE(testutil::PumpUntil([&] { return log->Contains("Output ended: "); }, 20000));
    gImageSaveRing->WaitAll();
    const std::map<int, FileStamp> after = StampsOfWritten(shots, kFrames);
    for (const auto& [frame, stamp] : before) {
        const auto it = after.find(frame);
        ASSERT_NE(it, after.end()) << "image " << frame << " is gone";
        EXPECT_TRUE(it->second == stamp) << "image " << frame << " of the first run was written again";
    }
    EXPECT_FALSE(log->Contains("Output ended: 0 images"));
}

TEST_F(OutputRun, LoadingAProjectShowsItsProgress) {
    const wxString project = wxString::FromUTF8(shots.Path("progress.mvx"));
    ASSERT_TRUE(run.controller->Save(project));
    run.frame->ShowProgress(0, true);
    ASSERT_EQ(run.StatusField(2), "0%");
    ASSERT_TRUE(run.controller->Load(project, true));
    EXPECT_EQ(run.StatusField(2), "100%:Loaded");
    EXPECT_EQ(run.frame->GetProgressGauge()->GetValue(), 100);
    testutil::PumpEvents(50);
}

} // namespace
