// Evaluating a Hermite channel of 10, 1000 and 100000 keys at one million
// times, beside a plain reference evaluation of the same curve (binary search
// over arrays, precomputed tangents). The program prints each ratio.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/init.h>

#include "benchratio.h"
#include "param/clsparam.h"

namespace {

constexpr int kSamples = 1000000;
// main builds the benchmark names from these counts, so they must match the Arg lists of the three
// benchmarks.
const int kKeyCounts[] = {10, 1000, 100000};

// Spreads the keys evenly over times 0 to 1; 10 keys lie 1/9 apart. It needs at least 2 keys,
// since a single one would divide 0 by 0 and get NaN as its time.
Param MakeChannel(int keys) {
    Param p(nullptr, "x", 0);
    p.mTimeDepend.SetValue("1");
    std::vector<Key> list;
    for (int i = 0; i < keys; ++i) {
        Key k;
        k.mTime = static_cast<double>(i) / (keys - 1);
        k.mValue = std::sin(i * 0.37) * 10.0;
        k.mType = KeyType_Hermite;
        k.mEase = (i % 7 == 0) ? 0.0 : 1.0;
        list.push_back(k);
    }
    p.SetKeys(std::move(list));
    return p;
}

// Sample times from a little before the first key to a little after the last.
std::vector<double> SampleTimes() {
    // The times ascend from about -0.05 to 1.05, so roughly 4.5% of them fall before the first key
    // and as many after the last, which exercises both end cases.
    std::vector<double> times(kSamples);
    for (int i = 0; i < kSamples; ++i)
        times[static_cast<size_t>(i)] = (i + 0.5) / kSamples * 1.1 - 0.05;
    return times;
}

// Computed once and shared, so the benchmarks sample identical times; they call it before their
// timed loops.
const std::vector<double>& Times() {
    static const std::vector<double> times = SampleTimes();
    return times;
}

void BM_ParamValueAt(benchmark::State& state) {
    const Param p = MakeChannel(static_cast<int>(state.range(0)));
    const std::vector<double>& times = Times();
    for (auto _ : state) {
        double sum = 0;
        for (double t : times)
            sum += p.ValueAt(t);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_ParamValueAt)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same with the tangents cached, as the curve editors sample.
void BM_ParamValueAtCachedTangents(benchmark::State& state) {
    const int keys = static_cast<int>(state.range(0));
    Param p = MakeChannel(keys);
    // Done before the loop, so the cost of filling the cache is not part of the measured time.
    p.CacheTangents();
    const std::vector<double>& times = Times();
    for (auto _ : state) {
        double sum = 0;
        for (double t : times)
            sum += p.ValueAt(t);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_ParamValueAtCachedTangents)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Reference: sorted arrays, binary search, precomputed tangents.
void BM_ReferenceHermite(benchmark::State& state) {
    const int keys = static_cast<int>(state.range(0));
    const Param p = MakeChannel(keys);
    // Time, value, tangent and ease of the keys in separate arrays, so the search reads nothing
    // but times.
    std::vector<double> t, v, m, w;
    for (int k = 0; k < keys; ++k) {
        const Key& key = p.GetKey(k);
        t.push_back(key.mTime);
        v.push_back(key.mValue);
        m.push_back(p.GetTangent(k));
        w.push_back(key.mEase);
    }
    const std::vector<double>& times = Times();
    for (auto _ : state) {
        double sum = 0;
        for (double x : times) {
            // Finds the first key later than x. With 10 keys and x = 0.5 that is key 5 (0.556), so
            // the segment starts at key 4 (0.444) and s is 0.5. An x exactly on a key starts the
            // segment at that key.
            const size_t hi = static_cast<size_t>(std::upper_bound(t.begin(), t.end(), x) - t.begin());
            if (hi == 0) {
                sum += v.front();
                continue;
            }
            if (hi == t.size()) {
                sum += v.back();
                continue;
            }
            const size_t a = hi - 1;
            const double d = t[hi] - t[a], s = (x - t[a]) / d;
            // Tangents are slopes over time; multiplying by the segment length d makes them slopes
            // over s. An ease of 0, as on keys 0, 7 and 14, flattens the curve at that key.
            const double m0 = w[a] * m[a] * d, m1 = w[hi] * m[hi] * d;
            // The cubic gives v[a] at s = 0 and v[hi] at s = 1; with both tangents 0 it passes
            // halfway between them at s = 0.5.
            sum += v[a] + s * m0 + s * s * (3 * v[hi] - 3 * v[a] - 2 * m0 - m1) +
                   s * s * s * (2 * v[a] - 2 * v[hi] + m0 + m1);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_ReferenceHermite)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    wxInitializer init; // the channel's settings are wx strings
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchratio::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The ratios are printed after the runs because the reporter has to have received both times
    // of a pair.
    for (int keys : kKeyCounts) {
        const std::string arg = "/" + std::to_string(keys);
        reporter.PrintRatio("BM_ParamValueAt" + arg, "BM_ReferenceHermite" + arg, "time at most 2");
        reporter.PrintRatio("BM_ParamValueAtCachedTangents" + arg, "BM_ReferenceHermite" + arg,
                            "time at most 2");
    }
    benchmark::Shutdown();
    return 0;
}
