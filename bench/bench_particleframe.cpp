// Particle frame preparation between two snapshots (default layout: positions,
// velocities, 32-bit IDs, sizes), by index and by ID, on 1 and 4 workers,
// against a plain linear interpolation of the same arrays on as many threads
// in the same run (the memory-bandwidth bound). Prints the ratio of each case
// to its bound: by index is to reach 0.5, by ID 0.25.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <wx/init.h>

#include "core/clsconfitem.h"
#include "param/clsattributesnapshot.h"
#include "simdata/clsobjectstatecopy.h"
#include "simdata/clsparticleforrender.h"
#include "simdata/clsparticlesnap.h"

namespace {

struct Pair {
    std::unique_ptr<ParticleSnap_cls> now, next;
};

// Two snapshots of n particles; IDs ascending (sorted on read), a few percent
// of the particles replaced between the steps.
Pair& Snapshots(int32_t n) {
    static std::map<int32_t, Pair> cache;
    auto it = cache.find(n);
    if (it != cache.end()) return it->second;
    Pair p;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (int s = 0; s < 2; ++s) {
        auto snap = std::make_unique<ParticleSnap_cls>(nullptr, s);
        snap->count = snap->trueCount = n;
        snap->time = s;
        snap->xyz.reset(new float[size_t(3) * n]);
        snap->velocity.reset(new float[size_t(3) * n]);
        snap->id.reset(new int32_t[size_t(n)]);
        snap->size.reset(new float[size_t(n)]);
        snap->hasVelocity = snap->hasId = snap->hasSize = 1;
        for (int64_t i = 0; i < n; ++i) {
            for (int c = 0; c < 3; ++c) {
                snap->xyz[3 * i + c] = u(rng);
                snap->velocity[3 * i + c] = u(rng);
            }
            // Every 32nd particle of the second step is a new one.
            snap->id[i] = int32_t(s == 1 && i % 32 == 31 ? i + n : i);
            snap->size[i] = 1.0f;
        }
        snap->preparedPath = wxString::Format("bench%d", s);
        snap->PublishLoaded();
        (s == 0 ? p.now : p.next) = std::move(snap);
    }
    return cache.emplace(n, std::move(p)).first->second;
}

ObjectStateCopy_cls* State(bool byId) {
    auto* state = new ObjectStateCopy_cls;
    state->worldMatrix = Matrix44d_cls();
    auto add = [&](const char* key, const char* value) {
        state->settings.AddItem(new ConfItem(ConfItemKind_Text), key, value, "");
    };
    add("InterpType=", "1");
    add("InterpolateBy=", byId ? "1" : "0");
    add("SortType=", "0");
    auto material = std::make_unique<AttributeSnapshot>();
    material->mClassName.SetValue("MaterialParticle_cls");
    state->attributes.push_back(std::move(material));
    return state;
}

std::map<std::string, double> gTimes;

// Mode 0 plain loop, 1 by index, 2 by ID with the links kept between frames,
// 3 by ID with the links rebuilt for every frame.
void BM_Frame(benchmark::State& st) {
    const int32_t n = static_cast<int32_t>(st.range(0));
    const int mode = static_cast<int>(st.range(1));
    const int threads = static_cast<int>(st.range(2));
    Pair& p = Snapshots(n);
    SetParticleWorkerOverride(threads);
    ParticleForRender_cls frame;
    std::vector<float> outXyz(static_cast<size_t>(3) * n);
    std::vector<float> outSize(static_cast<size_t>(n));
    int frameNo = 0;
    if (mode != 0) {
        // Playback reuses the frame's arrays: the first frame (allocation and
        // page faults) is not what is measured.
        ObjectStateCopy_cls* s = State(mode >= 2);
        frame.PrepareData(p.now.get(), p.next.get(), nullptr, nullptr, 0, 0, 0, 0.05, s, s, 0.0, ViewFrame(),
                          false, false, false);
    }
    for (auto _ : st) {
        const double t = 0.1 + 0.8 * ((frameNo++ % 7) / 7.0);
        if (mode == 0) {
            std::vector<std::thread> pool;
            for (int w = 0; w < threads; ++w)
                pool.emplace_back([&, w] {
                    const int64_t s = int64_t(n) * w / threads, e = int64_t(n) * (w + 1) / threads;
                    const float* a = p.now->xyz.get();
                    const float* b = p.next->xyz.get();
                    const float ft = float(t);
                    for (int64_t i = 3 * s; i < 3 * e; ++i)
                        outXyz[size_t(i)] = a[i] * (1.0f - ft) + b[i] * ft;
                    for (int64_t i = s; i < e; ++i)
                        outSize[size_t(i)] = p.now->size[i] * (1.0f - ft) + p.next->size[i] * ft;
                });
            for (auto& th : pool)
                th.join();
            benchmark::DoNotOptimize(outXyz.data());
            continue;
        }
        if (mode == 3) {
            st.PauseTiming();
            p.now->linkStarted = 0;
            p.now->linksToNextDone = 0;
            p.now->linksComputed = 0;
            st.ResumeTiming();
        }
        ObjectStateCopy_cls* s = State(mode >= 2);
        frame.PrepareData(p.now.get(), p.next.get(), nullptr, nullptr, 0, 0, 0, t, s, s, 0.0, ViewFrame(),
                          false, false, false);
        benchmark::DoNotOptimize(frame.mpXYZ.get());
    }
    SetParticleWorkerOverride(0);
    st.SetItemsProcessed(st.iterations() * n);
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                gTimes[r.benchmark_name()] = r.real_accumulated_time / double(r.iterations);
    }
};

} // namespace

BENCHMARK(BM_Frame)
    ->ArgsProduct({{1000000, 10000000}, {0, 1, 2, 3}, {1, 4}})
    ->ArgNames({"n", "mode", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv) {
    wxInitializer init;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nhardware threads: %u\n", std::thread::hardware_concurrency());
    const char* names[4] = {"plain loop", "by index", "by ID (links kept)", "by ID (links rebuilt)"};
    for (int n : {1000000, 10000000})
        for (int threads : {1, 4}) {
            auto key = [&](int mode) {
                return "BM_Frame/n:" + std::to_string(n) + "/mode:" + std::to_string(mode) +
                       "/threads:" + std::to_string(threads) + "/real_time";
            };
            auto base = gTimes.find(key(0));
            if (base == gTimes.end()) continue;
            for (int mode = 1; mode <= 3; ++mode) {
                auto it = gTimes.find(key(mode));
                if (it == gTimes.end() || it->second <= 0) continue;
                std::printf("%d particles, %d thread(s): %s %.2f ms, plain loop %.2f ms, ratio %.2f\n", n,
                            threads, names[mode], it->second * 1e3, base->second * 1e3,
                            base->second / it->second);
            }
        }
    benchmark::Shutdown();
    return 0;
}
