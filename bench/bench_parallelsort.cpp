// Draw-order sort: ParallelSort against std::sort and, when built with TBB,
// against tbb::parallel_sort on four threads, on the same records in the same
// run. Prints the speed ratios for each size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <thread>
#include <vector>

#include <wx/init.h>

#ifdef MORVALEN_HAVE_TBB
#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/parallel_sort.h>
#endif

#include "core/clsparallelsort.h"

namespace {

// Builds the n records on the first call and hands every sorter a reference to that same vector. A
// std::map keeps its elements in place when others are added, so the reference stays valid while
// further sizes are cached.
const std::vector<SortPair>& Input(int32_t n) {
    static std::map<int32_t, std::vector<SortPair>> cache;
    auto it = cache.find(n);
    if (it != cache.end()) return it->second;
    // The fixed seed makes each start of the program sort the same keys.
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> depth(-1000.0f, 1000.0f);
    std::vector<SortPair> v(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        v[i] = SortPair{i, depth(rng)};
    return cache.emplace(n, std::move(v)).first->second;
}

// Seconds per iteration by record count, filled by RatioReporter and read in main. gTbbTime stays
// empty in a build without TBB, so main can look into it without conditional code.
std::map<int32_t, double> gStdTime, gParallelTime, gTbbTime;

void BM_StdSort(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    const std::vector<SortPair>& in = Input(n);
    std::vector<SortPair> work(in.size());
    for (auto _ : state) {
        // The unsorted records are copied back in each iteration with the clock stopped; without
        // the copy, the second iteration would sort data already in order.
        state.PauseTiming();
        work = in;
        state.ResumeTiming();
        std::sort(work.begin(), work.end(),
                  [](const SortPair& a, const SortPair& b) { return a.key < b.key; });
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_ParallelSort(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    const std::vector<SortPair>& in = Input(n);
    std::vector<SortPair> work(in.size());
    for (auto _ : state) {
        state.PauseTiming();
        work = in;
        state.ResumeTiming();
        ParallelSort(work.data(), n);
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

#ifdef MORVALEN_HAVE_TBB
void BM_TbbSort4(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    const std::vector<SortPair>& in = Input(n);
    std::vector<SortPair> work(in.size());
    // The limit holds as long as this object lives, so it ends with this benchmark. The thread
    // that calls the sort counts as one of the four.
    tbb::global_control threads(tbb::global_control::max_allowed_parallelism, 4);
    for (auto _ : state) {
        state.PauseTiming();
        work = in;
        state.ResumeTiming();
        tbb::parallel_sort(work.begin(), work.end(),
                           [](const SortPair& a, const SortPair& b) { return a.key < b.key; });
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
#endif

// Collects the mean real time of each run so the ratio can be printed.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Prints the usual console rows first, then stores the times. With repetitions the last one
    // overwrites those before it.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            // Aggregate rows such as mean and median are not runs of their own, and a run without
            // iterations would divide by zero below.
            if (r.run_type != Run::RT_Iteration || r.iterations == 0) continue;
            std::string name = r.benchmark_name();
            // "BM_StdSort/1000000/real_time" gives 1000000: stol starts after the first slash and
            // stops at the next. A benchmark registered here needs a numeric first argument, since
            // stol throws on a name without one.
            int32_t n = static_cast<int32_t>(std::stol(name.substr(name.find('/') + 1)));
            // The accumulated time is in seconds whatever unit the console shows: 0.5 s over 10
            // iterations is stored as 0.05, which main prints as 50.00 ms.
            double t = r.real_accumulated_time / static_cast<double>(r.iterations);
            if (name.rfind("BM_StdSort", 0) == 0) gStdTime[n] = t;
            if (name.rfind("BM_ParallelSort", 0) == 0) gParallelTime[n] = t;
            if (name.rfind("BM_TbbSort4", 0) == 0) gTbbTime[n] = t;
        }
    }
};

} // namespace

BENCHMARK(BM_StdSort)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ParallelSort)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond)->UseRealTime();
#ifdef MORVALEN_HAVE_TBB
BENCHMARK(BM_TbbSort4)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

int main(int argc, char** argv) {
    wxInitializer init; // the sort's workers are GUI-library threads
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nhardware threads: %u\n", std::thread::hardware_concurrency());
    for (const auto& [n, tStd] : gStdTime) {
        auto it = gParallelTime.find(n);
        // A filter on the command line can leave a size without its ParallelSort time; such a size
        // is passed over.
        if (it == gParallelTime.end() || it->second <= 0) continue;
        std::printf("%d records: std::sort %.2f ms, ParallelSort %.2f ms, speed-up %.2fx\n", n, tStd * 1e3,
                    it->second * 1e3, tStd / it->second);
        // Here a ratio above 1 means that ParallelSort was the faster one.
        auto tbbIt = gTbbTime.find(n);
        if (tbbIt != gTbbTime.end())
            std::printf("%d records: tbb::parallel_sort (4 threads) %.2f ms, ParallelSort is %.2fx TBB\n", n,
                        tbbIt->second * 1e3, tbbIt->second / it->second);
    }
    benchmark::Shutdown();
    return 0;
}
