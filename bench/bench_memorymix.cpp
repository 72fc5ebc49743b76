// Soak: resident memory against the memory account in the running program.
//
// The program is started as a user starts it (under Xvfb), and a mixed scene
// is built in it: three volume boxes of 128 MB each (512^3 8-bit grids),
// eight isosurfaces of those volumes drawn with two motion-blur samples, a
// series of 500,000 particles and a series of streamlines of 2 million
// vertices. It plays on repeat under "MemoryLimitMB=" (512 unless
// --limit_mb= says otherwise) for --soak_seconds= (default 60) while the
// main window draws and runs its idle loop. Every 100 ms the process's
// resident size (VmRSS of /proc/self/status) is set against what the memory
// account holds; the report gives the resident size of the started program
// before the scene (the base), and over the soak the account's peak against
// the limit and the resident size less the account (lowest, highest, last),
// which stays near the base when everything the program holds for data is
// charged and nothing is held twice.
//
// Run: xvfb-run -a -s "-screen 0 1600x1200x24 +extension GLX" bench_memorymix [--soak_seconds=600]
// [--limit_mb=512] [--scene=volumes,isosurfaces,particles,streamlines] (the kinds of object in the
// scene; isosurfaces without volumes draw their volumes hidden)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/image.h>

#include "app/clspreference.h"
#include "common/particlefiles.h"
#include "benchwindow.h"
#include "common/runningprogram.h"
#include "common/tempdir.h"
#include "core/clsmemoryaccount.h"
#include "param/clsmotionblurctrl.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clssceneobjfactory.h"
#include "sceneobj/dataviewer/clsisosurface.h"
#include "sceneobj/dataviewer/clsparticle.h"
#include "sceneobj/dataviewer/clsstreamline.h"
#include "sceneobj/dataviewer/clsvolumebox.h"
#include "sceneobj/object/clsisosurfprop.h"

namespace {

constexpr int kSide = 512; // 128 MB a grid
constexpr int kParticleSteps = 4;
constexpr int64_t kParticles = 500000;
constexpr int kStreamSteps = 2;
constexpr int64_t kStreamVertices = 2000000;
constexpr double kMB = 1048576.0;

double gSoakSeconds = 60.0;
int gLimitMB = 512;
// The kinds of object in the scene ("volumes,isosurfaces,particles,streamlines").
std::string gScene = "volumes,isosurfaces,particles,streamlines";
testutil::TempDir* gData = nullptr;
testutil::RunningProgram* gRun = nullptr;
double gBaseResident = 0.0, gBaseHeld = 0.0;

// The process's resident size now.
double ResidentMB() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0.0;
    char line[256];
    double kb = 0.0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmRSS:", 6) == 0) kb = std::atof(line + 6);
    std::fclose(f);
    return kb / 1024.0;
}

double HeldMB() {
    return static_cast<double>(MemoryAccount::HeldBytes()) / kMB;
}

// A soft ball in a 512^3 grid: 255 at the centre, 0 from 0.45 of the side.
bool WriteBall(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const unsigned char header[6] = {kSide >> 8,   kSide & 0xff, kSide >> 8,
                                     kSide & 0xff, kSide >> 8,   kSide & 0xff};
    bool ok = std::fwrite(header, 1, 6, f) == 6;
    std::vector<unsigned char> row(kSide);
    for (int z = 0; z < kSide && ok; ++z)
        for (int y = 0; y < kSide && ok; ++y) {
            const double dy = (y + 0.5) / kSide - 0.5, dz = (z + 0.5) / kSide - 0.5;
            for (int x = 0; x < kSide; ++x) {
                const double dx = (x + 0.5) / kSide - 0.5;
                const double r2 = (dx * dx + dy * dy + dz * dz) / (0.45 * 0.45);
                row[static_cast<size_t>(x)] = r2 >= 1.0 ? 0 : static_cast<unsigned char>(255.0 * (1.0 - r2));
            }
            ok = std::fwrite(row.data(), 1, row.size(), f) == row.size();
        }
    return std::fclose(f) == 0 && ok;
}

// Particle steps in the object's default layout, their bodies holes (all
// particles at the origin).
bool WriteParticles() {
    for (int s = 0; s < kParticleSteps; ++s) {
        char name[32];
        std::snprintf(name, sizeof name, "dust_%04d.dat", s);
        if (!testutil::WriteHollowDefaultStep(gData->Path(name), static_cast<int32_t>(kParticles),
                                              static_cast<float>(s)))
            return false;
    }
    return true;
}

// Streamline steps: lines of 100 vertices on a spiral, "x y z u index".
bool WriteStreamlines() {
    for (int s = 0; s < kStreamSteps; ++s) {
        char name[32];
        std::snprintf(name, sizeof name, "lines_%04d.txt", s);
        std::FILE* f = std::fopen(gData->Path(name).c_str(), "w");
        if (!f) return false;
        for (int64_t i = 0; i < kStreamVertices; ++i) {
            const double a = 0.01 * static_cast<double>(i % 100) + 0.001 * static_cast<double>(i / 100);
            std::fprintf(f, "%.4f %.4f %.4f %.3f %lld\n", std::cos(a) * (0.5 + 0.1 * s), std::sin(a),
                         0.00002 * static_cast<double>(i) - 1.0, static_cast<double>(i % 100) / 100.0,
                         static_cast<long long>(i / 100));
        }
        if (std::fclose(f) != 0) return false;
    }
    return true;
}

template <class T> T* Add(const char* kind, const wxString& name) {
    ParentObj_cls* root = &gSceneObjCtrl->mRoot;
    return static_cast<T*>(root->AppendChild(SceneObjFactory::Create(kind, root, "ANY", name)));
}

bool InScene(const char* kind) {
    return gScene.find(kind) != std::string::npos;
}

void BuildScene() {
    for (int b = 0; b < 3; ++b) {
        if (!InScene("volumes") && !InScene("isosurfaces")) break;
        auto* v = Add<VolumeBox_cls>("VolumeBox_cls", wxString::Format("Box%d", b));
        v->mPath.SetValue(gData->Path("ball.df3"));
        v->mDataSequence.SetValue("0");
        v->FindParamGroup("Position", "")->SetInitialValues(1.2 * (b - 1), 0, 0, 0);
        // Seen only through its surfaces when volumes are not asked for.
        if (!InScene("volumes")) v->mVisible.SetValue("0");
    }
    for (int k = 0; k < 8 && InScene("isosurfaces"); ++k) {
        auto* iso = Add<Isosurface_cls>("Isosurface_cls", wxString::Format("Iso%d", k));
        iso->mVolumeLink.SetValue(wxString::Format("Box%d", k % 3));
        iso->GetIsosurfProp().FindParamGroup("Threshold")->SetInitialValues(0.15 + 0.1 * k, 0, 0, 0);
    }
    if (InScene("particles")) {
        auto* p = Add<Particle_cls>("Particle_cls", "Dust");
        p->mPath.SetValue(gData->Path("dust_0000.dat"));
    }
    if (InScene("streamlines")) {
        auto* s = Add<Streamline_cls>("Streamline_cls", "Lines");
        s->mPath.SetValue(gData->Path("lines_0000.txt"));
    }
}

struct Watch {
    double most = 0.0, least = 1e300, last = 0.0, heldMost = 0.0, residentMost = 0.0;
    int samples = 0;
    void Sample() {
        const double resident = ResidentMB(), held = HeldMB();
        const double over = resident - held;
        most = std::max(most, over);
        least = std::min(least, over);
        last = over;
        heldMost = std::max(heldMost, held);
        residentMost = std::max(residentMost, resident);
        ++samples;
    }
};

void BM_MixedSceneResidentAgainstAccount(benchmark::State& state) {
    const double base = gBaseResident;
    const double baseHeld = gBaseHeld;
    gPreference->mMemoryLimitMB.SetInt(gLimitMB);
    gPreference->mPrefetchLength.SetValue("4");
    gMotionBlurCtrl->mUseMotionBlur.SetValue("1");
    gMotionBlurCtrl->mBlurQuality.SetValue("2");
    gTimeCtrl->mFrameMax.SetInt(kParticleSteps);
    gTimeCtrl->mSubFrameMax.SetInt(2);
    gTimeCtrl->mWAMin.SetInt(0);
    gTimeCtrl->mWAMax.SetInt(kParticleSteps - 1);
    gTimeCtrl->mRepeat.SetInt(1);
    BuildScene();
    MemoryAccount::ResetPeak();
    Watch watch;
    for (auto _ : state) {
        gTimeCtrl->StartPlay(1);
        const auto start = std::chrono::steady_clock::now();
        auto next = start;
        while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() <
               gSoakSeconds) {
            testutil::PumpEvents(20);
            if (std::chrono::steady_clock::now() < next) continue;
            next += std::chrono::milliseconds(100);
            watch.Sample();
            if (watch.samples % 50 == 0)
                std::printf("%5.0f s: resident %7.1f MB, account %7.1f MB, resident - account %7.1f MB\n",
                            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                            ResidentMB(), HeldMB(), ResidentMB() - HeldMB());
        }
        gTimeCtrl->StopPlay();
    }
    const double peakHeld = static_cast<double>(MemoryAccount::PeakBytes()) / kMB;
    state.counters["base_resident_MB"] = base;
    state.counters["account_peak_MB"] = peakHeld;
    state.counters["resident_peak_MB"] = watch.residentMost;
    state.counters["over_account_least_MB"] = watch.least;
    state.counters["over_account_most_MB"] = watch.most;
    std::printf("\nbase: the started program holds %.1f MB resident (%.1f MB in the account)\n", base,
                baseHeld);
    std::printf(
        "soak %.0f s under a limit of %d MB, %d samples: the account peaked at %.1f MB (%s the limit); "
        "resident at most %.1f MB\n",
        gSoakSeconds, gLimitMB, watch.samples, peakHeld, peakHeld <= gLimitMB ? "within" : "OVER",
        watch.residentMost);
    std::printf("resident less the account: %.1f ... %.1f MB, last %.1f MB (the base is %.1f MB)\n",
                watch.least, watch.most, watch.last, base);
    gSceneObjCtrl->mRoot.DeleteChildren();
    testutil::PumpEvents(200);
}
BENCHMARK(BM_MixedSceneResidentAgainstAccount)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    // Own flags first; the rest are the benchmark library's.
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--soak_seconds=", 15) == 0)
            gSoakSeconds = std::atof(argv[i] + 15);
        else if (std::strncmp(argv[i], "--limit_mb=", 11) == 0)
            gLimitMB = std::atoi(argv[i] + 11);
        else if (std::strncmp(argv[i], "--scene=", 8) == 0)
            gScene = argv[i] + 8;
        else
            rest.push_back(argv[i]);
    }
    int n = static_cast<int>(rest.size());
    if (!benchwindow::StartForProgram(n, rest.data())) return 1;
    int status = 0;
    {
        testutil::TempDir settings;
        testutil::TempDir data;
        gData = &data;
        std::printf("writing the scene's files ...\n");
        if (!WriteBall(data.Path("ball.df3")) || !WriteParticles() || !WriteStreamlines()) {
            std::fprintf(stderr, "the scene's files cannot be written\n");
            return 1;
        }
        auto run = std::make_unique<testutil::RunningProgram>(settings.Root());
        gRun = run.get();
        if (!run->started) {
            std::fprintf(stderr, "the program did not start\n");
            status = 1;
        } else {
            // The started program with its window drawn, before any data.
            testutil::PumpEvents(500);
            gBaseResident = ResidentMB();
            gBaseHeld = HeldMB();
            benchmark::RunSpecifiedBenchmarks();
        }
        run->Quit();
        gRun = nullptr;
        gData = nullptr;
    }
    benchmark::Shutdown();
    wxEntryCleanup();
    return status;
}
