// Saving a 1920 x 1080 frame through the save ring: the time the main thread
// is blocked per save (copying the pixels and starting the save thread)
// against the time the save thread then spends resampling, encoding and
// writing the file, both from the same run. The GL read-back that precedes a
// real save is not part of it (no context here). Target: blocked < 10 % of
// the write time, for the first save of a run as for the later ones.
// An output run prepares the ring as each frame starts to render; the first
// save here follows a stand-in render on the main thread after the same
// preparation. The first save of a ring that nothing prepared is shown
// beside it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <malloc.h>
#include <unistd.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/init.h>

#include "mygl/clsimagesavering.h"

namespace {

constexpr int kW = 1920, kH = 1080;
constexpr int kWarmUp = 2;
// The main thread's share of rendering the first frame: a light scene; the
// 1M-particle frames of bench_outputrun take seconds at this size.
constexpr double kRenderSeconds = 0.3;

struct Figures {
    double blocked = 0.0;      // seconds per save on the main thread
    double written = 0.0;      // seconds per save on the save thread
    double first = 0.0;        // seconds on the main thread, first save of a run
    double firstWritten = 0.0; // seconds on the save thread, first save of a run
    double prepared = 0.0;     // seconds the preparation took on its own thread
    double cold = 0.0;         // the same for a first save that nothing prepared
    double coldWritten = 0.0;
};
std::map<std::string, Figures> gFigures;

std::string Folder() {
    static std::string folder = [] {
        char tmpl[] = "/tmp/morvalen-bench-XXXXXX";
        const char* p = mkdtemp(tmpl);
        return std::string(p ? p : "/tmp");
    }();
    return folder;
}

// A smooth picture with some noise, like a rendered frame.
template <class T> std::vector<T> Picture(int channels, double scale) {
    std::vector<T> px(static_cast<size_t>(kW) * kH * channels);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> noise(0.0, 0.05);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            for (int c = 0; c < channels; ++c)
                px[(static_cast<size_t>(y) * kW + x) * channels + c] =
                    static_cast<T>(scale * (0.5 + 0.4 * ((x + c * 300) % kW) / kW + noise(rng)));
    return px;
}

enum Format { PNG8, PNG16, EXRHalf };

void BM_Save(benchmark::State& state) {
    const Format format = static_cast<Format>(state.range(0));
    const char* names[] = {"png8", "png16", "exr_half"};
    const std::vector<unsigned char> px8 =
        format == PNG8 ? Picture<unsigned char>(3, 255.0) : std::vector<unsigned char>();
    const std::vector<uint16_t> px16 =
        format == PNG16 ? Picture<uint16_t>(3, 65535.0) : std::vector<uint16_t>();
    const std::vector<float> pxf = format == EXRHalf ? Picture<float>(3, 1.0) : std::vector<float>();
    const std::string path = Folder() + "/frame." + (format == EXRHalf ? "exr" : "png");
    // One save; returns the seconds the calling thread was held.
    auto saveOnce = [&](ImageSaveRing& ring) {
        const auto t0 = std::chrono::steady_clock::now();
        bool ok = false;
        if (format == PNG8) {
            ok = ring.SaveRGB8(px8.data(), kW, kH, path);
        } else if (format == PNG16) {
            ok = ring.SaveRGB16(px16.data(), kW, kH, path);
        } else {
            // The read-back array that a real EXR save fills.
            FloatPixels copy = ring.TakeFloatPixels(pxf.size());
            if (copy) {
                std::memcpy(copy.get(), pxf.data(), pxf.size() * sizeof(float));
                ok = ring.SaveFloatPixels(std::move(copy), kW, kH, kW, kH, path, 3);
            }
        }
        if (!ok) state.SkipWithError("save refused");
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    // The first save of a fresh ring, in fresh memory, with the encoder
    // libraries not yet used by this format, against its own write time.
    auto firstSave = [&](bool prepared, double& blocked, double& written, double& preparing) {
        ImageSaveRing fresh;
        if (prepared) {
            const uint64_t pixels = static_cast<uint64_t>(kW) * kH;
            if (format == EXRHalf)
                fresh.PrepareFloatPixels(pixels * 3);
            else
                fresh.PreparePixels(pixels * (format == PNG16 ? 6 : 3));
            const auto until =
                std::chrono::steady_clock::now() + std::chrono::duration<double>(kRenderSeconds);
            while (std::chrono::steady_clock::now() < until) {
            }
        }
        blocked = saveOnce(fresh);
        fresh.WaitAll();
        written = fresh.GetTotalWriteSeconds();
        preparing = fresh.GetPreparationSeconds();
    };
    Figures& f = gFigures[names[format]];
    // Prepared first, so that it meets the libraries unused.
    double none = 0.0;
    firstSave(true, f.first, f.firstWritten, f.prepared);
    firstSave(false, f.cold, f.coldWritten, none);
    // The later saves of a run: one ring past its warm-up.
    ImageSaveRing ring;
    for (int k = 0; k < kWarmUp; ++k) {
        saveOnce(ring);
        ring.WaitAll();
    }
    const double writtenBefore = ring.GetTotalWriteSeconds();
    double blocked = 0.0;
    for (auto _ : state) {
        // The frame is rendered while earlier saves run; this run saves one
        // frame at a time so that the write time of each is its own.
        state.PauseTiming();
        ring.WaitAll();
        state.ResumeTiming();
        blocked += saveOnce(ring);
    }
    ring.WaitAll();
    const double n = static_cast<double>(state.iterations());
    f.blocked = blocked / n;
    f.written = (ring.GetTotalWriteSeconds() - writtenBefore) / n;
    state.counters["first_ms"] = f.first * 1e3;
    state.counters["first_write_ms"] = f.firstWritten * 1e3;
    state.counters["unprepared_first_ms"] = f.cold * 1e3;
    state.counters["blocked_ms"] = f.blocked * 1e3;
    state.counters["write_ms"] = f.written * 1e3;
}

} // namespace

BENCHMARK(BM_Save)->Arg(PNG8)->Arg(PNG16)->Arg(EXRHalf)->Unit(benchmark::kMillisecond)->Iterations(8);

int main(int argc, char** argv) {
    wxInitializer init; // save threads are GUI-library threads
    // Every frame-sized buffer comes fresh from the system, as in a run's
    // first saves, not from what an earlier measurement gave back: a fixed
    // threshold keeps the allocator from raising it and keeping such memory.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\n1920x1080 frame: main thread blocked vs save thread write time (target: below 10%%)\n");
    for (const auto& [name, f] : gFigures) {
        std::printf("%-9s later saves: blocked %.3f ms, written %.1f ms, ratio %.2f%%\n", name.c_str(),
                    f.blocked * 1e3, f.written * 1e3, f.written > 0.0 ? 100.0 * f.blocked / f.written : 0.0);
        std::printf(
            "%-9s first save:  blocked %.3f ms, written %.1f ms, ratio %.2f%% (its memory mapped in %.1f "
            "ms on a side thread during a %.0f ms render)\n",
            name.c_str(), f.first * 1e3, f.firstWritten * 1e3,
            f.firstWritten > 0.0 ? 100.0 * f.first / f.firstWritten : 0.0, f.prepared * 1e3,
            kRenderSeconds * 1e3);
        std::printf("%-9s first save, nothing prepared: blocked %.3f ms, written %.1f ms, ratio %.2f%%\n",
                    name.c_str(), f.cold * 1e3, f.coldWritten * 1e3,
                    f.coldWritten > 0.0 ? 100.0 * f.cold / f.coldWritten : 0.0);
    }
    wxFileName::Rmdir(Folder(), wxPATH_RMDIR_RECURSIVE);
    benchmark::Shutdown();
    return 0;
}
