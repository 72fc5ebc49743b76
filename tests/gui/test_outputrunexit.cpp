// The end of the program after an output run: render targets made on a 3D
// view's canvas can be held by program-wide objects (the filter list's work
// targets) that outlive the main window. The program closes its window and
// then deletes its program-wide objects; neither step may reach the freed
// canvas. The AddressSanitizer stage of CI runs this file on its own.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <wx/log.h>
#include <wx/toplevel.h>

#include "common/glfixture.h"
#include "common/runningprogram.h"
#include "common/tempdir.h"
#include "common/useranswers.h"
#include "filter/clsfilterctrl.h"
#include "mygl/clsfilterpassrunner.h"
#include "mygl/clsglframebuffer.h"
#include "mygl/clsimagesavering.h"
#include "param/clstimectrl.h"
#include "property/clspropertyrender.h"

namespace {

using TargetsBeyondTheirCanvas = glfixture::GLTest;

TEST_F(TargetsBeyondTheirCanvas, AreDetachedWhenTheCanvasGoesAndWorkWithoutIt) {
    auto canvas = std::make_unique<GLTargetSlot>();
    auto kept = std::make_unique<GLFrameBuffer>(8, 8, canvas.get(), "mpCFBOforNavigatorLayer");
    {
        GLFrameBuffer passTarget(8, 8, canvas.get(), "");
        EXPECT_EQ(canvas->GetAttachedCount(), 2u);
    }
    EXPECT_EQ(canvas->GetAttachedCount(), 1u) << "a deleted target stays known to its canvas";
    ASSERT_TRUE(kept->MakeFBO(true, false));

    canvas.reset();
    EXPECT_EQ(kept->GetCanvas(), nullptr) << "the target still points at its deleted canvas";
    // It goes on as a target of no canvas: begun, drawn into, ended.
    ASSERT_TRUE(kept->Begin(true));
    EXPECT_EQ(kept->GetPrevious(), nullptr);
    kept->End();
    GLint bound = -1;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    kept.reset();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

int FilesWritten(const testutil::TempDir& dir, int upTo) {
    int n = 0;
    for (int f = 0; f < upTo; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "exit_%04d.png", f);
        if (access(dir.Path(name).c_str(), F_OK) == 0) ++n;
    }
    return n;
}

bool IsTopLevel(const wxWindow* window) {
    for (const wxWindow* w : wxTopLevelWindows)
        if (w == window) return true;
    return false;
}

TEST(OutputRunExit, RenderAnimThenTheWindowClosesAndTheProgramWideObjectsGo) {
    const wxLogLevel oldLevel = wxLog::GetLogLevel();
    testutil::TempDir settings;
    testutil::TempDir shots;
    testutil::RunningProgram run(settings.Root());
    ASSERT_TRUE(run.started);

    constexpr int kFrames = 3;
    run.PrepareOutputRun(shots.Path("exit_%04d.png"), 48, 32, kFrames);
    ASSERT_TRUE(testutil::RunningProgram::ClickOn(run.property->GetRenderPage()->FindWindow(5056)));
    ASSERT_TRUE(testutil::PumpUntil([] { return gTimeCtrl->mOutputMode; }, 5000))
        << "the click started no run";
    ASSERT_TRUE(testutil::PumpUntil([] { return !gTimeCtrl->mOutputMode; }, 60000)) << "the run did not end";
    gImageSaveRing->WaitAll();
    EXPECT_EQ(FilesWritten(shots, kFrames + 1), kFrames);

    // The program's own order: the main window closes as the user closes it
    // (its 3D view and the GL canvas go with it), then the program-wide
    // objects are deleted.
    FrameMain_cls* frame = run.frame;
    {
        testutil::DialogAnswers answers;
        answers.messageAnswer = wxID_NO;
        frame->Close();
        EXPECT_TRUE(testutil::PumpUntil([frame] { return !IsTopLevel(frame); }, 10000)) << "the window stays";
        testutil::PumpEvents(20);
    }
    // A work target of the filter list outlives the canvas it was made on.
    if (const GLFrameBuffer* work = FilterPassRunner::GetWorkTarget(*gFilterCtrl, 0)) {
        EXPECT_EQ(work->GetCanvas(), nullptr) << "a held target points at the deleted canvas";
    }
    DeleteGlobalObjects();
    run.controller.reset();
    wxLog::SetLogLevel(oldLevel);
}

} // namespace
