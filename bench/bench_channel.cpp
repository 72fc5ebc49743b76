// Evaluating a 1000-key Hermite channel at one million times, beside a plain
// reference evaluation of the same curve (binary search over arrays).
#include <algorithm>
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/init.h>

#include "param/clsparam.h"

namespace {

constexpr int kKeys = 1000;
constexpr int kSamples = 1000000;

Param MakeChannel() {
    Param p(nullptr, "x", 0);
    p.mTimeDepend.SetValue("1");
    p.mKeys.clear();
    for (int i = 0; i < kKeys; ++i) {
        Key k;
        k.mTime = static_cast<double>(i) / (kKeys - 1);
        k.mValue = std::sin(i * 0.37) * 10.0;
        k.mType = KeyType_Hermite;
        k.mEase = (i % 7 == 0) ? 0.0 : 1.0;
        p.mKeys.push_back(k);
    }
    return p;
}

double SampleTime(int i) {
    return (i + 0.5) / kSamples * 1.1 - 0.05;
} // a little outside both ends too

void BM_ParamValueAt(benchmark::State& state) {
    const Param p = MakeChannel();
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < kSamples; ++i)
            sum += p.ValueAt(SampleTime(i));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_ParamValueAt)->Unit(benchmark::kMillisecond);

// The same with the tangents cached, as the curve editors sample.
void BM_ParamValueAtCachedTangents(benchmark::State& state) {
    Param p = MakeChannel();
    for (int k = 0; k < kKeys; ++k)
        p.mKeys[static_cast<size_t>(k)].mTangent = p.GetTangent(k);
    p.mTangentCache = true;
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < kSamples; ++i)
            sum += p.ValueAt(SampleTime(i));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_ParamValueAtCachedTangents)->Unit(benchmark::kMillisecond);

// Reference: sorted arrays, binary search, precomputed tangents.
void BM_ReferenceHermite(benchmark::State& state) {
    const Param p = MakeChannel();
    std::vector<double> t, v, m, w;
    for (int k = 0; k < kKeys; ++k) {
        const Key& key = p.mKeys[static_cast<size_t>(k)];
        t.push_back(key.mTime);
        v.push_back(key.mValue);
        m.push_back(p.GetTangent(k));
        w.push_back(key.mEase);
    }
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < kSamples; ++i) {
            const double x = SampleTime(i);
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
            const double m0 = w[a] * m[a] * d, m1 = w[hi] * m[hi] * d;
            sum += v[a] + s * m0 + s * s * (3 * v[hi] - 3 * v[a] - 2 * m0 - m1) +
                   s * s * s * (2 * v[a] - 2 * v[hi] + m0 + m1);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_ReferenceHermite)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    wxInitializer init; // the channel's settings are wx strings
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
