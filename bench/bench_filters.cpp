// The legend, overlay, glare and ambient-occlusion filters at their default
// settings on a 1920 x 1080 target, beside a pass that copies the same target
// through the same pass runner in the same run; and how often the legend's
// time label is remade over 100 frames. Run under Xvfb.
#include <cstdio>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>

#include "app/clsmaincontroller.h"
#include "benchratio.h"
#include "benchwindow.h"
#include "filter/clsfilterctrl.h"
#include "filter/clslegend.h"
#include "filter/clsoverlay.h"
#include "glcanvas/clsglcanvas.h"
#include "glsl/clsshaderlibrary.h"
#include "misc/clsglobalobjects.h"
#include "mygl/clsfilterpassrunner.h"
#include "mygl/clsglframebuffer.h"
#include "mygl/clsglrelease.h"
#include "mygl/clslegendimage.h"
#include "mygl/clsviewstate.h"
#include "param/clstimectrl.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjfactory.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

// A filter whose one pass draws the image unchanged: the runner's own cost.
class CopyFilter : public FilterBase_cls {
public:
    explicit CopyFilter(const wxString& name) : FilterBase_cls("BenchCopy_cls", name) {}
};

GLTargetSlot gSlot;
std::unique_ptr<GLFrameBuffer> gSource;
std::unique_ptr<GLFrameBuffer> gDepth; // a slanted plane's depth, for the filters that read it
std::string gImagePath;

void RunFilter(benchmark::State& state, const char* className) {
    gFilterCtrl->Clear();
    if (!gFilterCtrl->NewFilter(className, "F")) {
        state.SkipWithError("filter kind missing");
        return;
    }
    if (std::string(className) == "Overlay_cls")
        static_cast<Overlay_cls*>(gFilterCtrl->FindByName("F"))->mPath.SetValue(gImagePath);
    const float frame[3] = {-1, -1, -1};
    ViewState view;
    // As the view does: a depth target only while a filter reads it.
    GLFrameBuffer* depth = gFilterCtrl->HasValidDepthFilter() ? gDepth.get() : nullptr;
    for (auto _ : state) {
        GLFrameBuffer* out = FilterPassRunner::RenderFilters(*gFilterCtrl, gSource.get(), frame, view,
                                                             nullptr, depth, false, 0);
        glFinish();
        if (out != gSource.get()) delete out;
    }
    gFilterCtrl->Clear();
}

void BM_CopyPass(benchmark::State& state) {
    RunFilter(state, "BenchCopy_cls");
}
void BM_Legend(benchmark::State& state) {
    RunFilter(state, "Legend_cls");
}
void BM_Overlay(benchmark::State& state) {
    RunFilter(state, "Overlay_cls");
}
void BM_Glare(benchmark::State& state) {
    RunFilter(state, "Glare_cls");
}
void BM_SSAO(benchmark::State& state) {
    RunFilter(state, "SSAO_cls");
}

// A plane tilted away from the eye over the whole view, so every pixel of
// the ambient occlusion runs its full sampling.
void DrawDepthScene() {
    gDepth = std::make_unique<GLFrameBuffer>(kWidth, kHeight, &gSlot, "");
    gDepth->SetRequestedSize(kWidth, kHeight);
    if (!gDepth->MakeFBO(true, true) || !gDepth->Begin(true)) return;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-0.5, 0.5, -0.28, 0.28, 1.0, 50.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gShaderLibrary->CaptureProjection();
    glEnable(GL_DEPTH_TEST);
    glBegin(GL_QUADS);
    glVertex3f(-20, -20, -2);
    glVertex3f(20, -20, -2);
    glVertex3f(20, 20, -30);
    glVertex3f(-20, 20, -30);
    glEnd();
    glDisable(GL_DEPTH_TEST);
    gDepth->End();
}

// Time-label builds over 100 frames of a label that follows the time and of
// a fixed one, and the tic-label builds of a second legend showing the
// colour bar of particles.
void PrintLegendBuilds() {
    gTimeCtrl->SetFrameMax(200);
    ParentObj_cls* root = &gSceneObjCtrl->mRoot;
    root->AppendChild(SceneObjFactory::Create("Particle_cls", root, "", "P"));
    for (const char* format : {"Time=%f", "Legend"}) {
        gFilterCtrl->Clear();
        gFilterCtrl->NewFilter("Legend_cls", "L");
        gFilterCtrl->NewFilter("Legend_cls", "Bars");
        auto* legend = static_cast<Legend_cls*>(gFilterCtrl->FindByName("L"));
        legend->mFormatTime.SetValue(format);
        auto* bars = static_cast<Legend_cls*>(gFilterCtrl->FindByName("Bars"));
        bars->mTarget.SetValue("P");
        bars->mUseTime.SetValue("0");
        const float frame[3] = {-1, -1, -1};
        ViewState view;
        for (int i = 1; i <= 100; ++i) {
            gTimeCtrl->SetFrameCurrent(i);
            GLFrameBuffer* out = FilterPassRunner::RenderFilters(*gFilterCtrl, gSource.get(), frame, view,
                                                                 nullptr, nullptr, false, 0);
            if (out != gSource.get()) delete out;
        }
        std::printf("legend \"%s\": time label made %d times, tic labels %d times over 100 frames\n", format,
                    LegendImage::TimeLabelBuilds(*legend), LegendImage::TicLabelBuilds(*bars));
    }
    gFilterCtrl->Clear();
    root->DeleteChildren();
    gTimeCtrl->SetFrameCurrent(0);
}

} // namespace

BENCHMARK(BM_CopyPass)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Legend)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Overlay)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Glare)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SSAO)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    if (!benchwindow::Start(argc, argv)) return 1;
    wxInitAllImageHandlers();
    {
        MainController controller;
        CreateGlobalObjects();
        FilterFactory::Register<CopyFilter>("BenchCopy_cls");
        auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(256, 256));
        auto* canvas = new GLCanvas_cls(frame, GLCanvas_cls::DefaultAttributes());
        frame->Show();
        wxTheApp->Yield();
        canvas->SetGLContext();
        GLCanvas_cls::InitGLOnce();
        gImagePath = wxFileName::CreateTempFileName("morvalen-bench").ToStdString() + ".png";
        wxImage image(kWidth, kHeight);
        image.SetRGB(wxRect(0, 0, kWidth, kHeight), 200, 40, 40);
        image.SaveFile(gImagePath, wxBITMAP_TYPE_PNG);
        gSource = std::make_unique<GLFrameBuffer>(kWidth, kHeight, &gSlot, "mpCFBORenderOut");
        gSource->SetRequestedSize(kWidth, kHeight);
        gSource->MakeFBO(true, false);
        DrawDepthScene();
        benchratio::RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        reporter.PrintRatio("BM_Legend", "BM_CopyPass", "within 2x");
        reporter.PrintRatio("BM_Overlay", "BM_CopyPass", "within 2x");
        reporter.PrintRatio("BM_Glare", "BM_CopyPass", "within 8x");
        reporter.PrintRatio("BM_SSAO", "BM_CopyPass", "within 8x");
        PrintLegendBuilds();
        canvas->SetGLContext();
        gSource.reset();
        gDepth.reset();
        ReleaseGlobalGLObjects();
        DeleteGlobalObjects();
        wxRemoveFile(gImagePath);
        frame->Destroy();
    }
    benchmark::Shutdown();
    wxEntryCleanup();
    return 0;
}
