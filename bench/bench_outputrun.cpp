// End to end: 20 frames of a 1M-particle series rendered to 1920 x 1080 PNG
// files through the program's own output run (Render Anim in the running
// program, every output pixel rendered: a 2048 buffer whose centred band is
// averaged down), beside a minimal GL program of ours that reads the same
// files, draws the same points at 1920 x 1080 and writes PNG files with
// libpng on one thread, in the same run. Run under Xvfb.
//
// The 20 frames stay under the default memory limit of 1024 MB. The same run
// over 100 frames (BM_OutputRun100Frames1M, about 2 GB of steps) streams
// through it twice, so it shows what the run costs at the limit, where steps
// released make room for the next ones; it writes its other 80 steps when
// it first runs.
//
// Each run of the program also notes its resident memory once the run ended
// ("rss_after_run_MB") and once its project was closed ("rss_after_close_MB",
// by opening a project without objects), then sets the series up again.
// bench/outputrun/trim_rounds.py runs it in alternating rounds to compare
// the program with itself with the allocator's hand-back made a no-op.
#include <png.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/glcanvas.h>
#include <wx/ribbon/toolbar.h>

#include "benchratio.h"
#include "benchwindow.h"
#include "common/particlefiles.h"
#include "common/pngfixtures.h"
#include "common/runningprogram.h"
#include "common/tempdir.h"
#include "mygl/clsimagesavering.h"
#include "filter/clsrenderoutputsettings.h"
#include "glcanvas/clsglcanvas.h"
#include "mygl/clsglextention.h"
#include "param/clstimectrl.h"
#include "property/clsproperty.h"
#include "property/clspropertyobject.h"
#include "property/clspropertyrender.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/dataviewer/clsparticle.h"
#include "simdata/clsparticleformat.h"
#include "simdata/clsparticleformatdesc.h"

namespace {

constexpr int kFrames = 20;
constexpr int kLongFrames = 100;
constexpr size_t kParticles = 1000000;
constexpr int kWidth = 1920, kHeight = 1080;

testutil::RunningProgram* gRun = nullptr;
testutil::TempDir* gData = nullptr;
ParticleFormatDesc_cls gFormat;

std::string StepFile(int s) {
    char name[32];
    std::snprintf(name, sizeof name, "dust_%04d.dat", s);
    return gData->Path(name);
}

// The process's resident memory in MB, from /proc/self/status ("VmRSS:").
double ResidentMB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 6, "VmRSS:") == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return -1.0;
}

bool SetUpParticleObject(testutil::RunningProgram& run);

// Closes the project as opening another does, with one that holds no object
// (and the default memory limit).
bool CloseProject(testutil::RunningProgram& run) {
    const std::string empty = gData->Path("empty.mvx");
    if (!testutil::WriteFile(empty,
                             "ConfItemList::Begin::Preference\nMemoryLimitMB=1024\nConfItemList::End\n") ||
        !run.controller->Load(wxString::FromUTF8(empty), true))
        return false;
    testutil::PumpEvents(20);
    return run.FindPanels();
}

// Closes the project and notes the resident memory after that; then the
// series is set up again.
bool CloseProjectAndSetUpAgain(testutil::RunningProgram& run, benchmark::State& state) {
    if (!CloseProject(run)) return false;
    state.counters["rss_after_close_MB"] = ResidentMB();
    return SetUpParticleObject(run);
}

int FilesIn(const testutil::TempDir& dir, const char* pattern, int frames) {
    int n = 0;
    for (int f = 0; f < frames; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, pattern, f);
        if (access(dir.Path(name).c_str(), F_OK) == 0) ++n;
    }
    return n;
}

// Render Anim of the running program over the first `frames` frames.
void OutputRun(benchmark::State& state, int frames) {
    testutil::RunningProgram& run = *gRun;
    for (auto _ : state) {
        state.PauseTiming();
        testutil::TempDir shots;
        gTimeCtrl->mWAMin.SetValue("0");
        gTimeCtrl->mWAMax.SetValue(wxString::Format("%d", frames));
        gTimeCtrl->mSubFrameMax.SetValue("1");
        RenderOutputSettings& out = *gRenderOutputSettings;
        out.mSizeIndex.SetValue("0");
        out.mWidth.SetValue(wxString::Format("%d", kWidth));
        out.mHeight.SetValue(wxString::Format("%d", kHeight));
        out.mFileFormat.SetValue(wxString::FromUTF8(shots.Path("out_%04d.png")));
        out.GetFileSequence().SetFileName(out.mFileFormat.GetValue(), 0);
        run.view->bufSizeIdx.SetValue("4"); // 2048: every output pixel is rendered
        run.ShowPage(Property_cls::Slot_Render);
        state.ResumeTiming();
        wxCommandEvent press(wxEVT_BUTTON, 5056);
        run.property->GetRenderPage()->GetEventHandler()->ProcessEvent(press);
        if (!gTimeCtrl->mOutputMode) {
            state.SkipWithError("the output run did not start");
            break;
        }
        testutil::PumpUntil([] { return !gTimeCtrl->mOutputMode; }, 3600000);
        gImageSaveRing->WaitAll();
        state.PauseTiming();
        const int written = FilesIn(shots, "out_%04d.png", frames);
        state.counters["files"] = written;
        if (written != frames) state.SkipWithError("not every frame was written");
        state.counters["rss_after_run_MB"] = ResidentMB();
        if (!CloseProjectAndSetUpAgain(run, state)) {
            state.SkipWithError("the project could not be closed and set up again");
            break;
        }
        state.ResumeTiming();
    }
}

void BM_OutputRun20Frames1M(benchmark::State& state) {
    OutputRun(state, kFrames);
}

bool WriteSteps(int from, int to);

// The same over 100 frames, about twice the default memory limit of steps.
void BM_OutputRun100Frames1M(benchmark::State& state) {
    // The steps beyond the first 20 are written once, and the series is
    // opened again so that the object sees them.
    if (!WriteSteps(kFrames, kLongFrames) || !CloseProject(*gRun) || !SetUpParticleObject(*gRun)) {
        state.SkipWithError("the 100 steps could not be set up");
        for (auto _ : state) {
        }
        return;
    }
    OutputRun(state, kLongFrames);
}

// Offset of the positions within a particle's record, the record's stride
// and where the body starts, from the same format description.
struct Layout {
    size_t header = 0, stride = 0, xyz = 0;
};
Layout LayoutOf(const ParticleFormatDesc_cls& f) {
    Layout l;
    for (int32_t code : f.GetHeaderCodes())
        l.header += static_cast<size_t>(HeaderFieldBytes(code));
    for (int32_t code : f.GetBodyCodes(1)) {
        if (code == ParticleBodyField_XYZ) l.xyz = l.stride;
        l.stride += static_cast<size_t>(BodyFieldBytes(code));
    }
    return l;
}

bool WritePng(const std::string& path, std::vector<unsigned char>& rgb) {
    pngfixture::ImageFormat format;
    format.width = kWidth;
    format.height = kHeight;
    // OpenGL rows are bottom-up.
    std::vector<png_bytep> rows;
    for (int y = kHeight - 1; y >= 0; --y)
        rows.push_back(&rgb[static_cast<size_t>(y) * kWidth * 3]);
    return pngfixture::WriteRowPointers(path, format, rows);
}

// The floor: read each step's file, draw its points into a 1920 x 1080
// target, read the pixels back and write them with libpng, one thread.
void BM_MinimalGLPng20Frames1M(benchmark::State& state) {
    GLCanvas_cls* canvas = gRun->view->GetCanvas();
    canvas->SetGLContext();
    const Layout layout = LayoutOf(gFormat);
    GLuint fbo = 0, colour = 0, depth = 0, vbo = 0;
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &colour);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kWidth, kHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    glGenBuffers(1, &vbo);
    std::vector<char> bytes;
    std::vector<float> xyz(3 * kParticles);
    std::vector<unsigned char> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
    for (auto _ : state) {
        state.PauseTiming();
        testutil::TempDir shots;
        state.ResumeTiming();
        for (int s = 0; s < kFrames; ++s) {
            FILE* fp = std::fopen(StepFile(s).c_str(), "rb");
            if (!fp) break;
            std::fseek(fp, 0, SEEK_END);
            bytes.resize(static_cast<size_t>(std::ftell(fp)));
            std::fseek(fp, 0, SEEK_SET);
            const size_t got = std::fread(bytes.data(), 1, bytes.size(), fp);
            std::fclose(fp);
            const size_t n = std::min(kParticles, (got - layout.header) / layout.stride);
            for (size_t i = 0; i < n; ++i)
                std::memcpy(&xyz[3 * i], &bytes[layout.header + i * layout.stride + layout.xyz], 12);
            glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            glViewport(0, 0, kWidth, kHeight);
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glEnable(GL_DEPTH_TEST);
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glFrustum(-0.0533, 0.0533, -0.03, 0.03, 0.1, 200.0);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            glTranslatef(0.0f, 0.0f, -40.0f);
            glBindBuffer(GL_ARRAY_BUFFER, vbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(n * 12), xyz.data(), GL_STREAM_DRAW);
            glEnableClientState(GL_VERTEX_ARRAY);
            glVertexPointer(3, GL_FLOAT, 0, nullptr);
            glColor3f(1.0f, 1.0f, 1.0f);
            glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(n));
            glDisableClientState(GL_VERTEX_ARRAY);
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            char name[32];
            std::snprintf(name, sizeof name, "min_%04d.png", s);
            if (!WritePng(shots.Path(name), rgb)) state.SkipWithError("a PNG was not written");
        }
        state.PauseTiming();
        const int written = FilesIn(shots, "min_%04d.png", kFrames);
        state.counters["files"] = written;
        if (written != kFrames) state.SkipWithError("not every frame was written");
        state.ResumeTiming();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteBuffers(1, &vbo);
    glDeleteRenderbuffers(1, &colour);
    glDeleteRenderbuffers(1, &depth);
    glDeleteFramebuffers(1, &fbo);
}

// A particle object reading the series in place of the initial box, in the
// view that renders.
bool SetUpParticleObject(testutil::RunningProgram& run) {
    ParentObj_cls& root = gSceneObjCtrl->mRoot;
    if (SceneObj_cls* box = root.FindByName("Box")) root.UnlinkChild(box);
    wxRibbonToolBarEvent click(wxEVT_RIBBONTOOLBAR_CLICKED, 5036, nullptr);
    wxQueueEvent(run.frame->GetEventHandler(), click.Clone());
    testutil::PumpEvents(30);
    Particle_cls* particle = nullptr;
    for (int i = 0; i < root.GetChildCount(); ++i)
        if (root.GetChild(i)->IsClass("Particle_cls"))
            particle = static_cast<Particle_cls*>(root.GetChild(i));
    if (!particle) return false;
    gSceneObjCtrl->SelectObject(particle->GetName(), false, true, false);
    testutil::PumpEvents(10);
    run.ShowPage(Property_cls::Slot_Object);
    {
        testutil::DialogAnswers answers;
        answers.chosen = wxString::FromUTF8(StepFile(0));
        wxCommandEvent choose(wxEVT_BUTTON, 5204);
        run.property->GetObjectPage()->GetEventHandler()->ProcessEvent(choose);
    }
    run.view->SetActiveView();
    return particle->mPath.GetValue() == wxString::FromUTF8(StepFile(0));
}

// The series written in the layout a new particle object reads, and the
// running program set up to show it.
bool SetUpProgram(testutil::RunningProgram& run) {
    if (!run.started) return false;
    ParticleFormat_cls format(nullptr, "P");
    gFormat.Assign(format, false);
    return WriteSteps(0, kFrames) && SetUpParticleObject(run);
}

// Steps from .. to - 1 of the series, each written once.
bool WriteSteps(int from, int to) {
    for (int s = from; s < to; ++s) {
        if (access(StepFile(s).c_str(), F_OK) == 0) continue;
        testutil::ParticleData d = testutil::RandomParticles(kParticles, 7u + s, static_cast<float>(s));
        // Small particles, as a dense cloud has them: a pixel or two on screen.
        for (float& size : d.size)
            size = 0.01f;
        if (!testutil::WriteFile(StepFile(s), testutil::BinaryParticleFile(gFormat, d))) return false;
    }
    return true;
}

} // namespace

BENCHMARK(BM_MinimalGLPng20Frames1M)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OutputRun20Frames1M)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OutputRun100Frames1M)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    if (!benchwindow::StartForProgram(argc, argv)) return 1;
    int status = 0;
    {
        testutil::TempDir settings;
        testutil::TempDir data;
        gData = &data;
        auto run = std::make_unique<testutil::RunningProgram>(settings.Root());
        gRun = run.get();
        if (!SetUpProgram(*run)) {
            std::fprintf(stderr, "the program could not be set up\n");
            status = 1;
        } else {
            benchratio::RatioReporter reporter;
            benchmark::RunSpecifiedBenchmarks(&reporter);
            reporter.PrintRatio("BM_OutputRun20Frames1M", "BM_MinimalGLPng20Frames1M", "time at most 1.5");
        }
        run->Quit();
        gRun = nullptr;
        gData = nullptr;
    }
    benchmark::Shutdown();
    wxEntryCleanup();
    return status;
}
