// The particle modifiers and data processors on frames of 1M and 10M
// particles at 1, 4 and 6 workers at most, each beside a plain pass over the same
// arrays on as many threads in the same run (the memory-bandwidth bound).
// Printed ratios (speed of the entry over the speed of its bound):
// - filtering by index ranges and by distance, apparent size, particle size
//   beside BM_Bound (reads keys and sizes, reads and writes weights and size
//   factors); target at least 0.5 at 4 workers;
// - merge (1M + 0.5M) beside BM_MergeBound (the same bytes copied into
//   arrays of the sum), target 0.5;
// - exclusion by ID beside BM_ExcludeBound (both ID lists and the target's
//   sizes read, the weights written), target 0.25;
// - downsizing by index (factor 3) in a frame preparation beside
//   BM_DownsizeBound (the snapshot arrays read, every third particle written
//   to each array the preparation writes).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/init.h>

#include "benchratio.h"
#include "core/clsconfitem.h"
#include "app/clsmaincontroller.h"
#include "misc/clsglobalobjects.h"
#include "modifier/clsmodifyapparentsizeexe.h"
#include "modifier/clsmodifyparticlesizeexe.h"
#include "modifier/clsparticledownsizing.h"
#include "modifier/clsparticleexcludeexe.h"
#include "modifier/clsparticlefiltering.h"
#include "modifier/clsparticlefilteringexe.h"
#include "modifier/clsmodifyapparentsize.h"
#include "modifier/clsmodifyparticlesize.h"
#include "modifier/clsparticlemergeexe.h"
#include "param/clsattributesnapshot.h"
#include "param/clsparamgroup.h"
#include "sceneobj/object/clscolorcurve.h"
#include "simdata/clsobjectstatecopy.h"
#include "simdata/clsparticlearraypool.h"
#include "common/particleframes.h"
#include "simdata/clsparticleforrender.h"
#include "simdata/clsparticlesnap.h"

namespace {

constexpr int32_t k1M = 1000000;
constexpr int32_t k10M = 10000000;

struct WorkerCount {
    explicit WorkerCount(int threads) { SetParticleWorkerOverride(threads); }
    ~WorkerCount() { SetParticleWorkerOverride(0); }
};

// A frame of n particles: ascending IDs step `idStep`, keys -1 .. -100,
// sizes 0.001, types 0 .. 3, values.
std::unique_ptr<ParticleForRender_cls> MakeFrame(int32_t n, int32_t idStep) {
    auto f = std::make_unique<ParticleForRender_cls>();
    const bool values[3] = {true, false, false};
    f->AllocFrameArrays(n, true, false, values);
    for (int32_t i = 0; i < n; ++i) {
        for (int c = 0; c < 3; ++c)
            f->mpXYZ[3 * int64_t(i) + c] = float(i % 1000) * 0.01f;
        f->mpSize[i] = 0.001f;
        f->mpType[i] = uint8_t(i & 3);
        f->mpID[i] = i * idStep;
        f->mpValue[0][i] = float(i % 100);
        f->mpApparentSize[i] = 1.0f;
        f->mpSizeAlpha[i] = 1.0f;
        f->mpCurveU[i] = f->mpCurveV[i] = 0.0f;
        f->mpMatFlag[i] = 0;
        f->mpSortPair[i] = SortPair{i, -1.0f - float(i % 100)};
    }
    f->mHasIds = true;
    return f;
}

ParticleForRender_cls& Frame(int32_t n) {
    static std::map<int32_t, std::unique_ptr<ParticleForRender_cls>> cache;
    auto& f = cache[n];
    if (!f) f = MakeFrame(n, 1);
    return *f;
}

template <class Entry> std::unique_ptr<AttributeSnapshot> Snap(Entry& e) {
    auto s = std::make_unique<AttributeSnapshot>();
    e.MakeSnapshot(*s);
    return s;
}

// Runs kernel(start, end) over [0, n) on `threads` threads: this one and
// threads kept from call to call, which take slices of the range until none
// is left. The call returns when every slice is done, without waiting for a
// thread that has not been given a time slice yet (on a busy machine that
// can take longer than the pass itself); such a thread finds nothing left.
class PlainPool {
public:
    ~PlainPool() {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mStop = true;
        }
        mWake.notify_all();
        for (auto& t : mThreads)
            t.join();
    }
    void Run(int64_t n, int threads, const std::function<void(int64_t, int64_t)>& kernel) {
        while (static_cast<int>(mThreads.size()) < threads - 1)
            mThreads.emplace_back([this] { Serve(); });
        auto job = std::make_shared<Job>();
        job->n = n;
        job->slice = std::max<int64_t>(1, n / (8 * threads));
        job->kernel = &kernel;
        job->helpers = threads - 1;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mJob = job;
            ++mGeneration;
        }
        if (threads > 1) mWake.notify_all();
        job->Work();
        std::unique_lock<std::mutex> lock(job->mutex);
        job->finished.wait(lock, [&] { return job->done == job->n; });
    }

private:
    struct Job {
        int64_t n = 0, slice = 1;
        const std::function<void(int64_t, int64_t)>* kernel = nullptr;
        std::atomic<int64_t> next{0};
        std::atomic<int> helpers{0}; // pool threads that may still join
        std::mutex mutex;
        std::condition_variable finished;
        int64_t done = 0;
        void Work() {
            int64_t mine = 0;
            for (int64_t s = next.fetch_add(slice); s < n; s = next.fetch_add(slice)) {
                const int64_t e = std::min(n, s + slice);
                (*kernel)(s, e);
                mine += e - s;
            }
            std::lock_guard<std::mutex> lock(mutex);
            done += mine;
            if (mine > 0 && done == n) finished.notify_one();
        }
    };
    void Serve() {
        uint64_t seen = 0;
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock<std::mutex> lock(mMutex);
                mWake.wait(lock, [&] { return mStop || mGeneration != seen; });
                if (mStop) return;
                seen = mGeneration;
                job = mJob;
            }
            // Only as many pool threads as the call asked for take part.
            if (job->helpers.fetch_sub(1) > 0) job->Work();
        }
    }
    std::vector<std::thread> mThreads;
    std::mutex mMutex;
    std::condition_variable mWake;
    std::shared_ptr<Job> mJob;
    uint64_t mGeneration = 0;
    bool mStop = false;
};

void Split(int32_t n, int threads, const std::function<void(int64_t, int64_t)>& kernel) {
    static PlainPool pool;
    pool.Run(n, threads, kernel);
}

void BM_Bound(benchmark::State& st) {
    const int32_t n = int32_t(st.range(0));
    ParticleForRender_cls& f = Frame(n);
    for (auto _ : st) {
        Split(n, int(st.range(1)), [&](int64_t s, int64_t e) {
            float* w = f.mpWeight.get();
            float* scale = f.mpApparentSize.get();
            const float* size = f.mpSize.get();
            const SortPair* pairs = f.mpSortPair.get();
            for (int64_t i = s; i < e; ++i) {
                const float a = scale[i] * size[i] / -pairs[i].key;
                w[i] = a > 0.5f ? 0.0f : w[i];
                scale[i] = a > 1.0f ? scale[i] * 0.5f : scale[i];
            }
        });
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * n);
}

void BM_FilterIndex(benchmark::State& st) {
    const int32_t n = int32_t(st.range(0));
    WorkerCount workers(int(st.range(1)));
    ParticleForRender_cls& f = Frame(n);
    ParticleFiltering_cls entry("F", "P");
    entry.mFilteringString.SetValue(wxString::Format("0-%d-2,%d-%d", n, n / 3, n / 2));
    entry.mFilteringType.SetInt(2); // force showing: the frame stays as it is
    auto snap = Snap(entry);
    for (auto _ : st)
        ParticleFilteringExe_cls(*snap, 0.0).Execute(f, false);
    st.SetItemsProcessed(st.iterations() * n);
}

void BM_FilterDistance(benchmark::State& st) {
    const int32_t n = int32_t(st.range(0));
    WorkerCount workers(int(st.range(1)));
    ParticleForRender_cls& f = Frame(n);
    ParticleFiltering_cls entry("F", "P");
    entry.mIndexType.SetInt(2);
    entry.mFilteringType.SetInt(2);
    entry.FindParamGroup("Distance")->SetInitialValues(50, 0, 0, 0);
    auto snap = Snap(entry);
    for (auto _ : st)
        ParticleFilteringExe_cls(*snap, 0.0).Execute(f, false);
    st.SetItemsProcessed(st.iterations() * n);
}

void BM_ApparentSize(benchmark::State& st) {
    const int32_t n = int32_t(st.range(0));
    WorkerCount workers(int(st.range(1)));
    ParticleForRender_cls& f = Frame(n);
    ModifyApparentSize_cls entry("A", "P");
    entry.mLimitApparentMax.SetInt(1);
    auto snap = Snap(entry);
    const ModifyApparentSizeExe_cls exe(*snap, 0.0);
    for (auto _ : st) {
        exe.Execute(f.mpWeight.get(), f.mpSize.get(), f.mpApparentSize.get(), f.mpType.get(),
                    f.mpSortPair.get(), 1, n, false);
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * n);
}

void BM_ParticleSize(benchmark::State& st) {
    const int32_t n = int32_t(st.range(0));
    WorkerCount workers(int(st.range(1)));
    ParticleForRender_cls& f = Frame(n);
    ColorCurve_cls curve("Curve", RGBAChannelNames());
    const double rows[10] = {0, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    curve.LoadKeyTable(2, rows);
    curve.FindParamGroup("Range")->SetInitialValues(0, 100, 0, 0);
    ObjectStateCopy_cls state;
    state.attributes.push_back(Snap(curve));
    ModifyParticleSize_cls entry("S", "P");
    entry.mDependType.SetInt(3);
    auto snap = Snap(entry);
    for (auto _ : st) {
        ModifyParticleSizeExe_cls(*snap).Execute(state, f, 0.0, false);
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * n);
}

void BM_Exclude(benchmark::State& st) {
    const int32_t n = int32_t(st.range(0));
    WorkerCount workers(int(st.range(1)));
    static std::map<int32_t, std::unique_ptr<ParticleForRender_cls>> targets;
    auto& t = targets[n];
    if (!t) t = MakeFrame(n, 2); // every other ID of the frame
    ParticleForRender_cls& f = Frame(n);
    for (auto _ : st) {
        ParticleExcludeExe_cls(f, *t).Execute();
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * n);
}

void BM_ExcludeBound(benchmark::State& st) {
    const int32_t n = int32_t(st.range(0));
    ParticleForRender_cls& f = Frame(n);
    static std::map<int32_t, std::unique_ptr<ParticleForRender_cls>> targets;
    auto& t = targets[n];
    if (!t) t = MakeFrame(n, 2);
    for (auto _ : st) {
        Split(n, int(st.range(1)), [&](int64_t s, int64_t e) {
            for (int64_t i = s; i < e; ++i)
                f.mpWeight[i] = (f.mpID[i] ^ t->mpID[i]) < 0 || t->mpSize[i] == 0.0f ? f.mpWeight[i] : 1.0f;
        });
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * n);
}

void BM_Merge(benchmark::State& st) {
    const int32_t n = int32_t(st.range(0));
    WorkerCount workers(int(st.range(1)));
    auto t = MakeFrame(n / 2, 1);
    for (auto _ : st) {
        st.PauseTiming();
        auto f = MakeFrame(n, 1);
        st.ResumeTiming();
        ParticleMergeExe_cls(*f, *t).Execute();
        benchmark::DoNotOptimize(f->mNum);
        st.PauseTiming();
        f.reset();
        st.ResumeTiming();
    }
    st.SetItemsProcessed(st.iterations() * (n + n / 2));
}

// The bytes a merge moves per particle: xyz 12, curve 8, flag 1, size 4,
// type 1, weights 8, size factor 4, ID 4, one value 4, sort pair 8.
constexpr int kMergeBytes = 54;

void BM_MergeBound(benchmark::State& st) {
    const int32_t n = int32_t(st.range(0));
    const int64_t total = int64_t(n) + n / 2;
    std::vector<char> from(size_t(total * kMergeBytes), 1);
    for (auto _ : st) {
        std::unique_ptr<char[]> to(new char[size_t(total * kMergeBytes)]);
        Split(int32_t(total), int(st.range(1)), [&](int64_t s, int64_t e) {
            std::memcpy(to.get() + s * kMergeBytes, from.data() + s * kMergeBytes,
                        size_t((e - s) * kMergeBytes));
        });
        benchmark::DoNotOptimize(to.get());
    }
    st.SetItemsProcessed(st.iterations() * total);
}

std::unique_ptr<ParticleSnap_cls> gSnap;
ParticleSnap_cls& Snapshot(int32_t n) {
    if (gSnap && gSnap->count == n) return *gSnap;
    gSnap = std::make_unique<ParticleSnap_cls>(nullptr, 0);
    ParticleSnap_cls& s = *gSnap;
    s.count = s.trueCount = n;
    s.xyz.reset(new float[size_t(3) * n]);
    s.id.reset(new int32_t[size_t(n)]);
    s.size.reset(new float[size_t(n)]);
    s.hasId = s.hasSize = 1;
    for (int32_t i = 0; i < n; ++i) {
        for (int c = 0; c < 3; ++c)
            s.xyz[3 * int64_t(i) + c] = float(i % 1000);
        s.id[i] = i;
        s.size[i] = 1.0f;
    }
    s.preparedPath = "bench";
    s.PublishLoaded();
    return s;
}

void BM_Downsize(benchmark::State& st) {
    const int32_t n = int32_t(st.range(0));
    WorkerCount workers(int(st.range(1)));
    ParticleSnap_cls& snap = Snapshot(n);
    ParticleDownsizing_cls entry("D", "P");
    entry.mDownsize.SetInt(3);
    entry.mDownsizeType.SetInt(0);
    int step = 0;
    ParticleForRender_cls frame;
    const auto prepare = [&] {
        auto* state = new ObjectStateCopy_cls;
        state->worldMatrix = Matrix44d_cls();
        state->settings.AddOwnedItem(ConfItemKind_Text, "InterpType=", "0", "");
        auto material = std::make_unique<AttributeSnapshot>();
        material->mClassName.SetValue("MaterialParticle_cls");
        state->attributes.push_back(std::move(material));
        state->attributes.push_back(Snap(entry));
        frame.PrepareData(testutil::PrepareArgs(&snap, state, state).Step(++step));
    };
    // The frame's arrays exist from the previous frame during playback; the
    // first touch of fresh pages would otherwise decide the iteration count.
    prepare();
    for (auto _ : st)
        prepare();
    st.SetItemsProcessed(st.iterations() * n);
}

// The arrays a frame preparation by index writes for each kept particle
// (positions, type, size, both curve coordinates, material flag, size alpha,
// ID, sort pair, weight) from the snapshot arrays it reads (positions, sizes,
// IDs): the same bytes in and out as BM_Downsize, on as many threads.
void BM_DownsizeBound(benchmark::State& st) {
    const int32_t n = int32_t(st.range(0));
    ParticleSnap_cls& snap = Snapshot(n);
    const size_t out = size_t(n + 2) / 3;
    std::vector<float> xyz(3 * out), size(out), curveU(out), curveV(out), alpha(out), weight(out);
    std::vector<uint8_t> type(out), flag(out);
    std::vector<int32_t> id(out);
    std::vector<SortPair> pairs(out);
    for (auto _ : st) {
        Split(int32_t(out), int(st.range(1)), [&](int64_t s, int64_t e) {
            for (int64_t o = s; o < e; ++o) {
                const int64_t i = 3 * o;
                for (int c = 0; c < 3; ++c)
                    xyz[size_t(3 * o + c)] = snap.xyz[3 * i + c];
                type[size_t(o)] = 0;
                size[size_t(o)] = snap.size[i];
                curveU[size_t(o)] = 0.0f;
                curveV[size_t(o)] = 0.125f;
                flag[size_t(o)] = 0;
                alpha[size_t(o)] = 1.0f;
                id[size_t(o)] = snap.id[i];
                pairs[size_t(o)] = SortPair{int32_t(o), 0.0f};
                weight[size_t(o)] = 1.0f;
            }
        });
        benchmark::DoNotOptimize(xyz.data());
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * n);
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int n : {k1M, k10M})
        for (int t : {1, 4, 6})
            b->Args({n, t});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK(BM_Bound)->Apply(Sizes);
BENCHMARK(BM_FilterIndex)->Apply(Sizes);
BENCHMARK(BM_FilterDistance)->Apply(Sizes);
BENCHMARK(BM_ApparentSize)->Apply(Sizes);
BENCHMARK(BM_ParticleSize)->Apply(Sizes);
BENCHMARK(BM_ExcludeBound)->Apply(Sizes);
BENCHMARK(BM_Exclude)->Apply(Sizes);
BENCHMARK(BM_MergeBound)->Apply(Sizes);
BENCHMARK(BM_Merge)->Apply(Sizes);
BENCHMARK(BM_DownsizeBound)->Apply(Sizes);
BENCHMARK(BM_Downsize)->Apply(Sizes);

int main(int argc, char** argv) {
    wxInitializer init;
    benchmark::Initialize(&argc, argv);
    // Settings directory: a fresh one, so that nothing of the user's is read
    // or written.
    const wxString settings = wxFileName::CreateTempFileName("mvbench");
    wxRemoveFile(settings);
    wxMkdir(settings);
    MainController controller;
    controller.mSettingsDir = settings;
    CreateGlobalObjects();
    ParticleArrayPool::SetIdleLimit(int64_t(2048) << 20);
    benchratio::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nhardware threads: %u\n", std::thread::hardware_concurrency());
    const struct {
        const char* entry;
        const char* bound;
        const char* target;
    } pairs[] = {
        {"BM_FilterIndex", "BM_Bound", "speed at least 0.5"},
        {"BM_FilterDistance", "BM_Bound", "speed at least 0.5"},
        {"BM_ApparentSize", "BM_Bound", "speed at least 0.5"},
        {"BM_ParticleSize", "BM_Bound", "speed at least 0.5"},
        {"BM_Exclude", "BM_ExcludeBound", "speed at least 0.25"},
        {"BM_Merge", "BM_MergeBound", "speed at least 0.5"},
        {"BM_Downsize", "BM_DownsizeBound", "speed at least 0.5"},
    };
    for (int n : {k1M, k10M})
        for (int t : {1, 4, 6}) {
            const std::string args = "/" + std::to_string(n) + "/" + std::to_string(t) + "/real_time";
            for (const auto& p : pairs)
                reporter.PrintRatio(p.entry + args, p.bound + args, p.target);
        }
    // More threads must never make a pass slower: the plain pass, and every
    // entry, whose passes take fewer workers than they may have when their
    // work is too small to pay for them (pairs of interleaved repetitions).
    for (const char* entry : {"BM_Bound", "BM_FilterIndex", "BM_FilterDistance", "BM_ApparentSize",
                              "BM_ParticleSize", "BM_Exclude", "BM_Merge", "BM_Downsize"})
        for (int n : {k1M, k10M})
            for (int t : {4, 6}) {
                const std::string prefix = std::string(entry) + "/" + std::to_string(n) + "/";
                reporter.PrintPairedRatios(prefix + std::to_string(t), prefix + "1", "time at most 1.0");
            }
    benchmark::Shutdown();
    DeleteGlobalObjects();
    wxFileName::Rmdir(settings, wxPATH_RMDIR_RECURSIVE);
    return 0;
}
