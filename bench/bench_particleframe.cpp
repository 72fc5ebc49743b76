// Particle frame preparation between two snapshots (default layout: positions,
// velocities, 32-bit IDs, sizes), against a plain linear interpolation of the
// same arrays on as many threads in the same run (the memory-bandwidth bound,
// BM_LerpBound). Pairs, each printed as a ratio:
// - BM_FirstFrame/<n> beside BM_SteadyFrame/<n>: the first preparation of a
//   new frame object (as after a change of data or a new viewer, its arrays
//   taken from those that earlier frames left in the pool) against the next
//   frames of one object; target: first within 3x steady.
// - BM_RelinkById/<n>/<threads> beside BM_LerpBound: by ID, Now's IDs changed
//   before every frame (a step read again), so the links are built again for
//   every frame; target at least 0.25 of the bound's speed.
// - BM_FrameByIndex and BM_FrameById (links kept) beside BM_LerpBound; by
//   index the target is 0.5.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <wx/init.h>

#include "benchratio.h"
#include "core/clsconfitem.h"
#include "param/clsattributesnapshot.h"
#include "simdata/clsobjectstatecopy.h"
#include "simdata/clsparticlearraypool.h"
#include "common/particleframes.h"
#include "simdata/clsparticleforrender.h"
#include "simdata/clsparticlesnap.h"

namespace {

constexpr int32_t k1M = 1000000;
constexpr int32_t k10M = 10000000;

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

void Prepare(ParticleForRender_cls& frame, Pair& p, bool byId, double t) {
    ObjectStateCopy_cls* s = State(byId);
    frame.PrepareData(testutil::PrepareArgs(p.now.get(), s, s).Next(p.next.get()).Fraction(t));
    benchmark::DoNotOptimize(frame.mpXYZ.get());
}

// A fraction that differs from frame to frame, so every call rebuilds.
double Fraction(int& frameNo) {
    return 0.1 + 0.8 * ((frameNo++ % 7) / 7.0);
}

struct WorkerCount {
    explicit WorkerCount(int threads) { SetParticleWorkerOverride(threads); }
    ~WorkerCount() { SetParticleWorkerOverride(0); }
};

void BM_LerpBound(benchmark::State& st) {
    const int32_t n = static_cast<int32_t>(st.range(0));
    const int threads = static_cast<int>(st.range(1));
    Pair& p = Snapshots(n);
    std::vector<float> outXyz(static_cast<size_t>(3) * n);
    std::vector<float> outSize(static_cast<size_t>(n));
    int frameNo = 0;
    for (auto _ : st) {
        const float ft = static_cast<float>(Fraction(frameNo));
        std::vector<std::thread> pool;
        for (int w = 0; w < threads; ++w)
            pool.emplace_back([&, w] {
                const int64_t s = int64_t(n) * w / threads, e = int64_t(n) * (w + 1) / threads;
                const float* a = p.now->xyz.get();
                const float* b = p.next->xyz.get();
                for (int64_t i = 3 * s; i < 3 * e; ++i)
                    outXyz[size_t(i)] = a[i] * (1.0f - ft) + b[i] * ft;
                for (int64_t i = s; i < e; ++i)
                    outSize[size_t(i)] = p.now->size[i] * (1.0f - ft) + p.next->size[i] * ft;
            });
        for (auto& th : pool)
            th.join();
        benchmark::DoNotOptimize(outXyz.data());
    }
    st.SetItemsProcessed(st.iterations() * n);
}

// Mode 0 by index, 1 by ID with the links kept, 2 by ID with Now's IDs
// changed before every frame.
void Frames(benchmark::State& st, int mode) {
    const int32_t n = static_cast<int32_t>(st.range(0));
    WorkerCount workers(static_cast<int>(st.range(1)));
    Pair& p = Snapshots(n);
    ParticleForRender_cls frame;
    int frameNo = 0;
    // Playback reuses the frame's arrays: the first frame is measured apart.
    Prepare(frame, p, mode != 0, 0.05);
    for (auto _ : st) {
        if (mode == 2) {
            st.PauseTiming();
            p.now->MarkIdsChanged();
            st.ResumeTiming();
        }
        Prepare(frame, p, mode != 0, Fraction(frameNo));
    }
    st.SetItemsProcessed(st.iterations() * n);
}

void BM_FrameByIndex(benchmark::State& st) {
    Frames(st, 0);
}
void BM_FrameById(benchmark::State& st) {
    Frames(st, 1);
}
void BM_RelinkById(benchmark::State& st) {
    const int64_t before = Snapshots(static_cast<int32_t>(st.range(0))).now->linkBuilds.load();
    Frames(st, 2);
    const int64_t built = Snapshots(static_cast<int32_t>(st.range(0))).now->linkBuilds.load() - before;
    // Every timed frame builds the links (the untimed first one only when
    // an earlier run left them for other IDs).
    if (built < static_cast<int64_t>(st.iterations())) st.SkipWithError("links were not built per frame");
}

// By index on the default worker rule, as playback prepares frames.
void BM_SteadyFrame(benchmark::State& st) {
    const int32_t n = static_cast<int32_t>(st.range(0));
    Pair& p = Snapshots(n);
    ParticleForRender_cls frame;
    int frameNo = 0;
    Prepare(frame, p, false, 0.05);
    for (auto _ : st)
        Prepare(frame, p, false, Fraction(frameNo));
    st.SetItemsProcessed(st.iterations() * n);
}

void BM_FirstFrame(benchmark::State& st) {
    const int32_t n = static_cast<int32_t>(st.range(0));
    Pair& p = Snapshots(n);
    int frameNo = 0;
    for (auto _ : st) {
        auto frame = std::make_unique<ParticleForRender_cls>();
        Prepare(*frame, p, false, Fraction(frameNo));
        // The object goes as when the viewer changes its data; its arrays
        // stay in the pool for the next one. Not part of the first frame.
        st.PauseTiming();
        frame.reset();
        st.ResumeTiming();
    }
    st.SetItemsProcessed(st.iterations() * n);
}

} // namespace

BENCHMARK(BM_LerpBound)->Args({k10M, 4})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameByIndex)->Args({k10M, 4})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameById)->Args({k10M, 4})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RelinkById)->Args({k10M, 4})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SteadyFrame)->Arg(k1M)->Arg(k10M)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstFrame)->Arg(k1M)->Arg(k10M)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    wxInitializer init;
    benchmark::Initialize(&argc, argv);
    // The program keeps freed arrays within the room its memory limit leaves
    // (set at every idle); this is that room with a limit raised for data of
    // 10M particles.
    ParticleArrayPool::SetIdleLimit(int64_t(2048) << 20);
    benchratio::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nhardware threads: %u\n", std::thread::hardware_concurrency());
    for (int n : {k1M, k10M}) {
        const std::string arg = "/" + std::to_string(n) + "/real_time";
        reporter.PrintRatio("BM_FirstFrame" + arg, "BM_SteadyFrame" + arg, "time at most 3");
    }
    const std::string args = "/10000000/4/real_time";
    reporter.PrintRatio("BM_RelinkById" + args, "BM_LerpBound" + args, "speed at least 0.25");
    reporter.PrintRatio("BM_FrameByIndex" + args, "BM_LerpBound" + args, "speed at least 0.5");
    reporter.PrintRatio("BM_FrameById" + args, "BM_LerpBound" + args, "speed at least 0.25");
    benchmark::Shutdown();
    return 0;
}
