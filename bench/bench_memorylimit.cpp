// Soaks: playback of long data series under the memory limit.
//
// Particles: a series
// of 60 steps of one million particles each (sparse files in the object's
// default layout) is played forward in a loop with "MemoryLimitMB=" at 512,
// each cycle as the main window runs it: the play step, the object's frame
// preparation as a draw makes it (its read-ahead and the background
// preparation of the next frame included), then the idle step of the memory
// limit. After each draw the data held by the series is measured and the
// highest figure is reported against the limit plus one step (the target),
// with the process's peak resident size.
//
// Volumes: 40 steps of a 128^3 8-bit DF3 grid (sparse files) played the same
// way with "MemoryLimitMB=" at 40.
//
// Both report the resident size at the end of the first loop through the
// series and at the end of the soak: after the first loop it stays flat.
//
// Run: bench_memorylimit [--soak_seconds=600] [benchmark flags]
// (default 60 s; the soak for the record runs 600 s).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>

#include "app/clsmaincontroller.h"
#include "app/clspreference.h"
#include "common/particlefiles.h"
#include "misc/clsglobalobjects.h"
#include "param/clstimectrl.h"
#include "sceneobj/clsparentobj.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clssceneobjfactory.h"
#include "sceneobj/dataviewer/clsparticle.h"
#include "sceneobj/dataviewer/clsvolumebox.h"
#include "simdata/clsparticlesequence.h"
#include "simdata/clsvolumesequence.h"

namespace {

constexpr int kSteps = 60;
constexpr int64_t kParticles = 1000000;
constexpr int kLimitMB = 512;
double gSoakSeconds = 60.0;

std::string Folder() {
    static std::string folder = [] {
        char tmpl[] = "/tmp/morvalen-soak-XXXXXX";
        const char* p = mkdtemp(tmpl);
        return std::string(p ? p : "/tmp");
    }();
    return folder;
}

// One file per step in the default layout, its body a hole (no disk space).
bool WriteSeries(int64_t& bytesPerParticle) {
    for (int s = 0; s < kSteps; ++s) {
        char name[64];
        std::snprintf(name, sizeof name, "/soak_%04d.dat", s);
        if (!testutil::WriteHollowDefaultStep(Folder() + name, static_cast<int32_t>(kParticles),
                                              static_cast<float>(s), &bytesPerParticle))
            return false;
    }
    return true;
}

// The resident size now, from the kernel's page counts.
double ResidentMB() {
    long pages = 0, resident = 0;
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0.0;
    const int got = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    if (got != 2) return 0.0;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

// Resident size at the end of the first loop and its largest value after it.
struct ResidentWatch {
    int loops = 0;
    double afterFirstLoop = 0.0;
    double mostAfter = 0.0;
    int lastFrame = -1;
    void Frame(int frame) {
        if (lastFrame >= 0 && frame < lastFrame) {
            ++loops;
            const double now = ResidentMB();
            if (loops == 1) afterFirstLoop = now;
            mostAfter = std::max(mostAfter, now);
        }
        lastFrame = frame;
    }
    void Report(benchmark::State& state) const {
        state.counters["loops"] = loops;
        state.counters["rss_after_loop1_MB"] = afterFirstLoop;
        state.counters["rss_most_later_MB"] = mostAfter;
        std::printf(
            "resident after the first loop %.1f MB, at most %.1f MB over the %d loops after it (%+.1f MB)\n",
            afterFirstLoop, mostAfter, loops > 0 ? loops - 1 : 0, mostAfter - afterFirstLoop);
    }
};

int64_t PeakResidentMB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// The memory limit and a work area of the series' steps, played on repeat
// one sub-frame a step from the first.
void SetUpPlayback(int limitMB, int steps) {
    gPreference->mMemoryLimitMB.SetInt(limitMB);
    gTimeCtrl->mFrameMax.SetInt(steps);
    gTimeCtrl->mSubFrameMax.SetInt(1);
    gTimeCtrl->mFrameCurrent.SetInt(0);
    gTimeCtrl->mWAMin.SetInt(0);
    gTimeCtrl->mWAMax.SetInt(steps - 1);
    gTimeCtrl->mRepeat.SetInt(1);
}

// Plays the scene for gSoakSeconds as the main window does: each step draws
// the frame (`drawFrame` prepares it and gives the data held then, in MB),
// then the idle step keeps the data under the limit and prefetches while the
// time stands.
template <typename DrawFrame>
void Play(ParentObj_cls& root, int limitMB, ResidentWatch& watch, int64_t& cycles, int64_t& releases,
          double& peakMB, DrawFrame drawFrame) {
    gTimeCtrl->StartPlay(1);
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < gSoakSeconds) {
        const bool played = gTimeCtrl->PlayStep();
        // The draw of the frame: the object's first preparation of it.
        root.ClearDrawnFlags();
        root.ResetDrawFlags();
        root.FlagLinkedTargets();
        peakMB = std::max(peakMB, drawFrame());
        int idleMB = 0;
        if (root.KeepDataUnderLimit(limitMB, idleMB)) ++releases;
        if (!played) root.PrefetchData();
        ++cycles;
        watch.Frame(static_cast<int>(gTimeCtrl->mFrameCurrent.GetInt()));
    }
    gTimeCtrl->StopPlay();
}

void BM_PlaybackUnderMemoryLimit(benchmark::State& state) {
    int64_t bytesPerParticle = 0;
    if (!WriteSeries(bytesPerParticle)) {
        state.SkipWithError("the series cannot be written");
        return;
    }
    const double stepMB = static_cast<double>(bytesPerParticle * kParticles) / 1048576.0;

    MainController controller;
    controller.mSettingsDir = Folder();
    CreateGlobalObjects();
    SetUpPlayback(kLimitMB, kSteps);
    ParentObj_cls& root = gSceneObjCtrl->mRoot;
    auto* particle = static_cast<Particle_cls*>(
        root.AppendChild(SceneObjFactory::Create("Particle_cls", &root, "ANY", "Soak")));
    particle->mPath.SetValue(Folder() + "/soak_0000.dat");
    ParticleSequence_cls& sequence = particle->GetSequence();

    int64_t cycles = 0, releases = 0;
    double peakMB = 0.0;
    ResidentWatch watch;
    for (auto _ : state)
        Play(root, kLimitMB, watch, cycles, releases, peakMB, [&] {
            particle->PrepareDraw(0, 0, 1);
            particle->mDrawn = 1;
            // What the series holds now, the read in flight included (the
            // worker that prepares the next frame is waited for first, as
            // the next draw does).
            particle->WaitForPrepareNext();
            return static_cast<double>(sequence.CalcMemoryMB());
        });
    particle->WaitForPrepareNext();
    watch.Report(state);
    DeleteGlobalObjects();
    state.counters["cycles"] = static_cast<double>(cycles);
    state.counters["releases"] = static_cast<double>(releases);
    state.counters["peak_data_MB"] = peakMB;
    state.counters["limit_plus_step_MB"] = kLimitMB + stepMB;
    state.counters["peak_rss_MB"] = static_cast<double>(PeakResidentMB());
    std::printf(
        "\nplayback %.0f s, %lld cycles, %lld releases: peak data %.0f MB against the limit %d MB plus "
        "one step (%.1f MB) = %.1f MB: %s (%.2f steps over the limit); peak resident %lld MB\n",
        gSoakSeconds, static_cast<long long>(cycles), static_cast<long long>(releases), peakMB, kLimitMB,
        stepMB, kLimitMB + stepMB, peakMB <= kLimitMB + stepMB ? "within" : "OVER",
        (peakMB - kLimitMB) / stepMB, static_cast<long long>(PeakResidentMB()));
}
BENCHMARK(BM_PlaybackUnderMemoryLimit)->Iterations(1)->Unit(benchmark::kSecond);

constexpr int kVolumeSteps = 40;
constexpr int kVolumeSide = 128;
constexpr int kVolumeLimitMB = 40;

// One DF3 file per step: the six header bytes, the voxels as a hole.
bool WriteVolumeSeries() {
    const int64_t n = int64_t(kVolumeSide) * kVolumeSide * kVolumeSide;
    for (int s = 0; s < kVolumeSteps; ++s) {
        char name[64];
        std::snprintf(name, sizeof name, "/vsoak_%04d.df3", s);
        const std::string path = Folder() + name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return false;
        const unsigned char header[6] = {kVolumeSide >> 8,   kVolumeSide & 0xff, kVolumeSide >> 8,
                                         kVolumeSide & 0xff, kVolumeSide >> 8,   kVolumeSide & 0xff};
        const bool ok = std::fwrite(header, 1, 6, f) == 6;
        std::fclose(f);
        if (!ok || truncate(path.c_str(), static_cast<off_t>(6 + n)) != 0) return false;
    }
    return true;
}

void BM_VolumePlaybackUnderMemoryLimit(benchmark::State& state) {
    if (!WriteVolumeSeries()) {
        state.SkipWithError("the series cannot be written");
        return;
    }
    const double stepMB = static_cast<double>(int64_t(kVolumeSide) * kVolumeSide * kVolumeSide) / 1048576.0;
    MainController controller;
    controller.mSettingsDir = Folder();
    CreateGlobalObjects();
    SetUpPlayback(kVolumeLimitMB, kVolumeSteps);
    ParentObj_cls& root = gSceneObjCtrl->mRoot;
    auto* volume = static_cast<VolumeBox_cls*>(
        root.AppendChild(SceneObjFactory::Create("VolumeBox_cls", &root, "ANY", "Soak")));
    volume->mPath.SetValue(Folder() + "/vsoak_0000.df3");
    auto& sequence = static_cast<VolumeSequence_cls&>(*volume->GetDataSequence());

    int64_t cycles = 0, releases = 0;
    double peakMB = 0.0;
    ResidentWatch watch;
    for (auto _ : state)
        Play(root, kVolumeLimitMB, watch, cycles, releases, peakMB, [&] {
            volume->PrepareDraw(0, 0, true);
            volume->mDrawn = 1;
            volume->WaitForPrepareNext();
            return static_cast<double>(sequence.CalcMemoryMB());
        });
    volume->WaitForPrepareNext();
    sequence.ReleaseAll();
    DeleteGlobalObjects();
    state.counters["cycles"] = static_cast<double>(cycles);
    state.counters["releases"] = static_cast<double>(releases);
    state.counters["peak_data_MB"] = peakMB;
    state.counters["limit_plus_step_MB"] = kVolumeLimitMB + stepMB;
    state.counters["peak_rss_MB"] = static_cast<double>(PeakResidentMB());
    std::printf(
        "\nvolume playback %.0f s, %lld cycles, %lld releases: peak data %.0f MB against the limit %d MB "
        "plus one step (%.1f MB) = %.1f MB: %s; peak resident %lld MB\n",
        gSoakSeconds, static_cast<long long>(cycles), static_cast<long long>(releases), peakMB,
        kVolumeLimitMB, stepMB, kVolumeLimitMB + stepMB,
        peakMB <= kVolumeLimitMB + stepMB ? "within" : "OVER", static_cast<long long>(PeakResidentMB()));
    watch.Report(state);
}
BENCHMARK(BM_VolumePlaybackUnderMemoryLimit)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    // Own flag first; the rest are the benchmark library's.
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--soak_seconds=", 15) == 0)
            gSoakSeconds = std::atof(argv[i] + 15);
        else
            rest.push_back(argv[i]);
    }
    int n = static_cast<int>(rest.size());
    wxInitializer init;
    wxLog::SetLogLevel(wxLOG_Warning); // the per-step read records would flood the output
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    wxFileName::Rmdir(Folder(), wxPATH_RMDIR_RECURSIVE);
    benchmark::Shutdown();
    return 0;
}
