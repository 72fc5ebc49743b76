// The legend and overlay filters at their default settings on a 1920 x 1080
// target, beside a pass that copies the same target through the same pass
// runner in the same run. Run under Xvfb.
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
#include "filter/clsoverlay.h"
#include "glcanvas/clsglcanvas.h"
#include "misc/clsglobalobjects.h"
#include "mygl/clsfilterpassrunner.h"
#include "mygl/clsglframebuffer.h"
#include "mygl/clsglrelease.h"
#include "mygl/clsviewstate.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

// A filter whose one pass draws the image unchanged: the runner's own cost.
class CopyFilter : public FilterBase_cls {
public:
    explicit CopyFilter(const wxString& name) : FilterBase_cls("BenchCopy_cls", name) {}
};

GLTargetSlot gSlot;
std::unique_ptr<GLFrameBuffer> gSource;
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
    for (auto _ : state) {
        GLFrameBuffer* out = FilterPassRunner::RenderFilters(*gFilterCtrl, gSource.get(), frame, view,
                                                             nullptr, nullptr, false, 0);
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

} // namespace

BENCHMARK(BM_CopyPass)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Legend)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Overlay)->Unit(benchmark::kMillisecond)->UseRealTime();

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
        benchratio::RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        reporter.PrintRatio("BM_Legend", "BM_CopyPass", "within 2x");
        reporter.PrintRatio("BM_Overlay", "BM_CopyPass", "within 2x");
        canvas->SetGLContext();
        gSource.reset();
        ReleaseGlobalGLObjects();
        DeleteGlobalObjects();
        wxRemoveFile(gImagePath);
        frame->Destroy();
    }
    benchmark::Shutdown();
    wxEntryCleanup();
    return 0;
}
