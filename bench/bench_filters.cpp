// The legend, overlay, glare and ambient-occlusion filters at their default
// settings on a 1920 x 1080 target, each beside a pass that copies the same
// target through the same pass runner; and how often the legend's time label
// is remade over 100 frames. Run under Xvfb.
//
// The GL here is software (llvmpipe): a draw returns at once and its pixels
// are written later by the rasteriser threads, so every timed run ends with
// glFinish, on both sides alike. On a shared machine the time of one pass
// swings severalfold with the load, so the copy and the filter are timed as
// pairs, one right after the other (alternating which goes first), and the
// ratio is the median over many pairs: a load that slows one run of a pair
// slows its neighbour too, and the median drops the pairs that straddle a
// change. The rasteriser's thread count is fixed (LP_NUM_THREADS, unless
// the caller set it): with one thread per core, any core taken by another
// process stalls the frame until its thread gets the core back, which on a
// loaded machine made single passes vary by 5x; fewer threads than cores
// leave room for the others and keep both sides of a pair on the same
// footing. Pin the process (taskset) to make the figures steadier still.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>

#include "app/clsmaincontroller.h"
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
constexpr int kPairs = 16;    // timed pairs per repetition
constexpr int kWarmPairs = 2; // untimed: the GL builds its shader variants on the first draws
constexpr int kRepetitions = 5;
constexpr const char* kRasteriserThreads = "4";

// A filter whose one pass draws the image unchanged: the runner's own cost.
class CopyFilter : public FilterBase_cls {
public:
    explicit CopyFilter(const wxString& name) : FilterBase_cls("BenchCopy_cls", name) {}
};

GLTargetSlot gSlot;
std::unique_ptr<GLFrameBuffer> gSource;
std::unique_ptr<GLFrameBuffer> gDepth; // a slanted plane's depth, for the filters that read it
std::string gImagePath;

struct Run {
    double wall, cpu; // seconds; cpu of every thread of the process, the rasteriser's included
};
struct Pair {
    double copy, filter;       // wall seconds
    double copyCpu, filterCpu; // process CPU seconds
    bool copyFirst;
};
std::map<std::string, std::vector<Pair>> gPairs; // by filter kind, every repetition's pairs

double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// One frame of the list's filters over the source, until its pixels are
// written. The CPU time counts what the work costs whoever else runs; the
// wall time is what a user waits.
Run TimedFrame(FilterCtrl& list, GLFrameBuffer* depth) {
    const float frame[3] = {-1, -1, -1};
    ViewState view;
    glFinish(); // nothing queued before is counted
    const double cpu = ProcessCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    GLFrameBuffer* out =
        FilterPassRunner::RenderFilters(list, gSource.get(), frame, view, nullptr, depth, false, 0);
    glFinish();
    const Run r{std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                ProcessCpuSeconds() - cpu};
    if (out != gSource.get()) delete out;
    return r;
}

// The kind's filter at its defaults against the copy pass, in pairs. The
// benchmark's time is the filter's; the counters give the copy's median
// and the median of the pairs' ratios in this repetition.
void BM_AgainstCopy(benchmark::State& state, const char* className) {
    FilterCtrl copyList, filterList;
    if (!copyList.NewFilter("BenchCopy_cls", "C") || !filterList.NewFilter(className, "F")) {
        state.SkipWithError("filter kind missing");
        return;
    }
    if (std::string(className) == "Overlay_cls")
        static_cast<Overlay_cls*>(filterList.FindByName("F"))->mPath.SetValue(gImagePath);
    // As the view does: a depth target only while a filter reads it.
    GLFrameBuffer* depth = filterList.HasValidDepthFilter() ? gDepth.get() : nullptr;
    for (int i = 0; i < kWarmPairs; ++i) {
        TimedFrame(copyList, nullptr);
        TimedFrame(filterList, depth);
    }
    std::vector<Pair>& all = gPairs[className];
    std::vector<double> copies, ratios;
    int n = 0;
    for (auto _ : state) {
        Run copy{}, filter{};
        const bool copyFirst = n++ % 2 == 0;
        if (copyFirst) {
            copy = TimedFrame(copyList, nullptr);
            filter = TimedFrame(filterList, depth);
        } else {
            filter = TimedFrame(filterList, depth);
            copy = TimedFrame(copyList, nullptr);
        }
        const Pair p{copy.wall, filter.wall, copy.cpu, filter.cpu, copyFirst};
        state.SetIterationTime(p.filter);
        all.push_back(p);
        copies.push_back(p.copy);
        ratios.push_back(p.filter / p.copy);
    }
    state.counters["copy_ms"] = Median(copies) * 1e3;
    state.counters["ratio"] = Median(ratios);
}

// Over all pairs of all repetitions: the medians of both sides and of the
// pairs' ratios, against the target.
void PrintRatios() {
    struct Row {
        const char* kind;
        const char* target;
    };
    const Row rows[] = {{"Legend_cls", "within 2x"},
                        {"Overlay_cls", "within 2x"},
                        {"Glare_cls", "within 8x"},
                        {"SSAO_cls", "within 8x"}};
    for (const Row& row : rows) {
        const auto it = gPairs.find(row.kind);
        if (it == gPairs.end() || it->second.empty()) {
            std::printf("ratio %s / copy: not measured in this run\n", row.kind);
            continue;
        }
        std::vector<double> copies, filters, ratios, copyFirst, filterFirst, cpuRatios;
        for (const Pair& p : it->second) {
            cpuRatios.push_back(p.filterCpu / p.copyCpu);
            copies.push_back(p.copy);
            filters.push_back(p.filter);
            ratios.push_back(p.filter / p.copy);
            (p.copyFirst ? copyFirst : filterFirst).push_back(p.filter / p.copy);
        }
        std::sort(ratios.begin(), ratios.end());
        const size_t n = ratios.size();
        std::printf("ratio %s / copy over %zu pairs: median %.2f (quartiles %.2f-%.2f); filter %.2f ms, "
                    "copy %.2f ms (medians) (target: %s)\n",
                    row.kind, n, Median(ratios), ratios[n / 4], ratios[(3 * n) / 4], Median(filters) * 1e3,
                    Median(copies) * 1e3, row.target);
        std::printf("  median ratio with the copy run first %.2f, with the filter run first %.2f; "
                    "of CPU time (all threads) %.2f\n",
                    Median(copyFirst), Median(filterFirst), Median(cpuRatios));
    }
}

// A dim gradient with a grid of small bright squares: parts above the
// glare's criterion and parts below it.
void DrawPicture() {
    if (!gSource->Begin(true)) return;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kWidth, 0, kHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glBegin(GL_QUADS);
    glColor4f(0.1f, 0.2f, 0.3f, 1.0f);
    glVertex2f(0, 0);
    glVertex2f(kWidth, 0);
    glColor4f(0.5f, 0.4f, 0.3f, 1.0f);
    glVertex2f(kWidth, kHeight);
    glVertex2f(0, kHeight);
    glColor4f(1.0f, 0.95f, 0.9f, 1.0f);
    for (int y = 20; y < kHeight; y += 60)
        for (int x = 20; x < kWidth; x += 60) {
            glVertex2f(x, y);
            glVertex2f(x + 6, y);
            glVertex2f(x + 6, y + 6);
            glVertex2f(x, y + 6);
        }
    glEnd();
    gSource->End();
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

#define MORVALEN_AGAINST_COPY(kind, className)                                                               \
    BENCHMARK_CAPTURE(BM_AgainstCopy, kind, className)                                                       \
        ->Unit(benchmark::kMillisecond)                                                                      \
        ->UseManualTime()                                                                                    \
        ->Iterations(kPairs)                                                                                 \
        ->Repetitions(kRepetitions)                                                                          \
        ->ReportAggregatesOnly(true)
MORVALEN_AGAINST_COPY(Legend, "Legend_cls");
MORVALEN_AGAINST_COPY(Overlay, "Overlay_cls");
MORVALEN_AGAINST_COPY(Glare, "Glare_cls");
MORVALEN_AGAINST_COPY(SSAO, "SSAO_cls");

int main(int argc, char** argv) {
    // Before the GL starts: it reads the count when it makes its screen.
    setenv("LP_NUM_THREADS", kRasteriserThreads, 0);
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
        DrawPicture();
        std::printf("rasteriser threads (LP_NUM_THREADS): %s\n", std::getenv("LP_NUM_THREADS"));
        benchmark::RunSpecifiedBenchmarks();
        PrintRatios();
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
