// Wavefront loading against a plain number pass, in one run: a generated
// closed sphere OBJ of about 1M triangles is loaded from memory (parse,
// normals, vertices, adjacency) against std::from_chars over every number of
// the same bytes; then the quadtree inside test on that mesh in points per
// second. The program prints the load's ratio to its baseline. A single face
// of 100k and 1M corners (a flat disc) is loaded beside the number pass over
// its own text: adjacency stays near-linear however large one face is.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <wx/init.h>
#include <wx/log.h>

#include "benchratio.h"
#include "sceneobj/object/clswavefrontmesh.h"

namespace {

constexpr int kSlices = 1000;
constexpr int kStacks = 501; // 2 * 1000 * 500 triangles

std::string gText;

// A UV sphere of radius 1 with normals and texture coordinates, as exporters
// write them: "f p/t/n" corners, the seam column repeated.
std::string MakeSphere() {
    const double pi = 3.14159265358979323846;
    std::string s;
    s.reserve(static_cast<size_t>(kSlices + 1) * (kStacks + 1) * 90 +
              static_cast<size_t>(kSlices) * kStacks * 70);
    char buf[160];
    for (int i = 0; i <= kStacks; ++i) {
        const double th = pi * i / kStacks;
        for (int j = 0; j <= kSlices; ++j) {
            const double ph = 2 * pi * (j % kSlices) / kSlices;
            const double ring = (i == 0 || i == kStacks) ? 0.0 : std::sin(th);
            const double z = i == 0 ? 1.0 : i == kStacks ? -1.0 : std::cos(th);
            const double x = ring * std::cos(ph), y = ring * std::sin(ph);
            std::snprintf(buf, sizeof buf, "v %.7f %.7f %.7f\nvn %.5f %.5f %.5f\nvt %.5f %.5f\n", x, y, z, x,
                          y, z, double(j) / kSlices, double(i) / kStacks);
            s += buf;
        }
    }
    auto id = [](int i, int j) { return i * (kSlices + 1) + j + 1; };
    for (int i = 0; i < kStacks; ++i)
        for (int j = 0; j < kSlices; ++j) {
            const int a = id(i, j), b = id(i + 1, j), c = id(i + 1, j + 1), d = id(i, j + 1);
            if (i != 0) {
                std::snprintf(buf, sizeof buf, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, b, b, b, d, d, d);
                s += buf;
            }
            if (i != kStacks - 1) {
                std::snprintf(buf, sizeof buf, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", b, b, b, c, c, c, d, d, d);
                s += buf;
            }
        }
    return s;
}

// A flat disc of n corners written as one "f" line.
std::string MakeDisc(int n) {
    std::string s;
    char buf[80];
    for (int i = 0; i < n; ++i) {
        const double a = 6.283185307179586 * i / n;
        std::snprintf(buf, sizeof buf, "v %.7f %.7f 0\n", std::cos(a), std::sin(a));
        s += buf;
    }
    s += "f";
    for (int i = 1; i <= n; ++i)
        s += " " + std::to_string(i);
    s += "\n";
    return s;
}

const std::string& Disc(int n) {
    static std::map<int, std::string> texts;
    std::string& text = texts[n];
    if (text.empty()) text = MakeDisc(n);
    return text;
}

// Every number of the text through std::from_chars: the least any reader
// of these bytes has to do.
double NumberPass(const std::string& text) {
    double sum = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        const char c = *p;
        if ((c >= '0' && c <= '9') || c == '-') {
            float v = 0;
            const auto r = std::from_chars(p, end, v);
            sum += v;
            p = r.ptr > p ? r.ptr : p + 1;
        } else {
            ++p;
        }
    }
    return sum;
}

void BM_DiscFromChars(benchmark::State& state) {
    const std::string& text = Disc(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(NumberPass(text));
}
BENCHMARK(BM_DiscFromChars)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_LoadDisc(benchmark::State& state) {
    const std::string& text = Disc(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        WavefrontMesh mesh;
        mesh.LoadObjText(text, "", 0, false);
        benchmark::DoNotOptimize(mesh.adjacency.data());
    }
    state.counters["corners/s"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                     benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LoadDisc)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_FromCharsPass(benchmark::State& state) {
    for (auto _ : state) {
        const double sum = NumberPass(gText);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_FromCharsPass)->Unit(benchmark::kMillisecond);

void BM_LoadObj(benchmark::State& state) {
    int64_t triangles = 0;
    for (auto _ : state) {
        WavefrontMesh mesh;
        mesh.LoadObjText(gText, "", 0, false);
        triangles = mesh.GetTriangleCount();
        benchmark::DoNotOptimize(mesh.adjacency.data());
    }
    state.counters["triangles/s"] =
        benchmark::Counter(static_cast<double>(triangles), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LoadObj)->Unit(benchmark::kMillisecond);

void BM_Contains(benchmark::State& state) {
    static WavefrontMesh mesh;
    if (mesh.GetTriangleCount() == 0) {
        mesh.LoadObjText(gText, "", 0, false);
        mesh.BuildQuadtree();
    }
    std::vector<int32_t> flags(static_cast<size_t>(mesh.GetWeldedCount()));
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1.2f, 1.2f);
    std::vector<float> points(3 * 4096);
    for (float& v : points)
        v = u(rng);
    int64_t inside = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < points.size(); i += 3)
            inside += mesh.Contains(points[i], points[i + 1], points[i + 2], static_cast<int>(flags.size()),
                                    flags.data());
    }
    benchmark::DoNotOptimize(inside);
    state.counters["points/s"] = benchmark::Counter(4096.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Contains)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    wxInitializer init;
    wxLog::SetActiveTarget(new wxLogStderr);
    gText = MakeSphere();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchratio::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_LoadObj", "BM_FromCharsPass", "speed at least 0.3");
    for (const char* n : {"/100000", "/1000000"})
        reporter.PrintRatio(std::string("BM_LoadDisc") + n, std::string("BM_DiscFromChars") + n,
                            "time per corner flat as the face grows");
    benchmark::Shutdown();
    return 0;
}
