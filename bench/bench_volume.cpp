// Volume steps read by the program beside the libraries' own reading of the
// same files, in one run: a VDB step (through the module, into the step's
// 8-bit box) beside OpenVDB's io::File read of the same grid, for dense grids
// of 128^3 and 256^3 written with blosc and with zip; a 16-bit 512^3 DF3 step
// beside fread of the same page-cached bytes into a reused buffer. Run with
// repetitions and --benchmark_enable_random_interleaving: the program prints
// the ratio of each repetition's pair, median [min .. max].
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <openvdb/openvdb.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>

#include "simdata/clsvolumeformat.h"
#include "simdata/clsvolumesnap.h"

namespace {

std::string gDir;

const char* CompressionName(int64_t c) {
    return c == 0 ? "blosc" : "zip";
}

// A dense n^3 grid of a smooth field in 0 ... 1, every voxel active.
std::string VdbFile(int64_t n, int64_t compression) {
    static std::map<std::pair<int64_t, int64_t>, std::string> made;
    auto& path = made[{n, compression}];
    if (!path.empty()) return path;
    path = gDir + "/g" + std::to_string(n) + CompressionName(compression) + ".vdb";
    openvdb::initialize();
    openvdb::FloatGrid::Ptr grid = openvdb::FloatGrid::create(0.0f);
    grid->setName("density");
    auto access = grid->getAccessor();
    const int side = static_cast<int>(n);
    for (int z = 0; z < side; ++z)
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                access.setValueOn(openvdb::Coord(x, y, z),
                                  0.5f + 0.5f * std::sin(0.05f * x) * std::cos(0.07f * y + 0.03f * z));
    openvdb::io::File file(path);
    file.setCompression(compression == 0 ? openvdb::io::COMPRESS_BLOSC | openvdb::io::COMPRESS_ACTIVE_MASK
                                         : openvdb::io::COMPRESS_ZIP | openvdb::io::COMPRESS_ACTIVE_MASK);
    file.write(openvdb::GridPtrVec{grid});
    return path;
}

void BM_OpenVdbRead(benchmark::State& state) {
    const std::string path = VdbFile(state.range(0), state.range(1));
    for (auto _ : state) {
        openvdb::io::File file(path);
        file.open(false); // everything read now, as the program's step read does
        openvdb::GridBase::Ptr grid = file.readGrid("density");
        file.close();
        benchmark::DoNotOptimize(grid.get());
    }
}

void BM_VdbStepRead(benchmark::State& state) {
    const int64_t n = state.range(0);
    const std::string path = VdbFile(n, state.range(1));
    VolumeFormat_cls format(nullptr, "V");
    const std::string box = std::to_string(n) + " " + std::to_string(n) + " " + std::to_string(n);
    format.mVDBBoxSize.SetValue(box);
    VolumeSnap_cls snap(nullptr, 0);
    snap.SetFileName(path);
    snap.SetPath(format, false);
    for (auto _ : state) {
        snap.readRequested = 0;
        snap.loaded.store(0);
        auto copy = format.MakeCopy();
        if (!snap.ReadData(copy, 0)) state.SkipWithError("no read");
        benchmark::DoNotOptimize(snap.data8[12345]);
    }
    const int64_t probe = 7 + n * (9 + n * 11);
    const uint8_t want =
        static_cast<uint8_t>((0.5f + 0.5f * std::sin(0.05f * 7) * std::cos(0.07f * 9 + 0.03f * 11)) * 255.0f);
    if (!snap.data8 || std::abs(int(snap.data8[probe]) - int(want)) > 1) state.SkipWithError("wrong voxels");
}

constexpr int64_t kDf3Side = 512;
const size_t kDf3Bytes = size_t(kDf3Side) * kDf3Side * kDf3Side * 2;

std::string Df3File() {
    static std::string path;
    if (!path.empty()) return path;
    path = gDir + "/vol.df3";
    FILE* f = std::fopen(path.c_str(), "wb");
    const unsigned char header[6] = {2, 0, 2, 0, 2, 0};
    std::fwrite(header, 1, 6, f);
    std::vector<unsigned char> row(size_t(kDf3Side) * 2);
    for (int64_t r = 0; r < kDf3Side * kDf3Side; ++r) {
        for (int64_t x = 0; x < kDf3Side; ++x) {
            row[2 * x] = static_cast<unsigned char>(r);
            row[2 * x + 1] = static_cast<unsigned char>(x);
        }
        std::fwrite(row.data(), 1, row.size(), f);
    }
    std::fclose(f);
    return path;
}

void BM_FreadDF3(benchmark::State& state) {
    const std::string path = Df3File();
    std::unique_ptr<char[]> buffer(new char[kDf3Bytes]);
    std::memset(buffer.get(), 0, kDf3Bytes);
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "rb");
        std::fseek(f, 6, SEEK_SET);
        const size_t got = std::fread(buffer.get(), 1, kDf3Bytes, f);
        std::fclose(f);
        if (got != kDf3Bytes) state.SkipWithError("short read");
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kDf3Bytes));
}

void BM_ReadDF3(benchmark::State& state) {
    const std::string path = Df3File();
    VolumeFormat_cls format(nullptr, "V");
    VolumeSnap_cls snap(nullptr, 0);
    snap.SetFileName(path);
    snap.SetPath(format, false);
    for (auto _ : state) {
        snap.readRequested = 0;
        snap.loaded.store(0);
        auto copy = format.MakeCopy();
        if (!snap.ReadData(copy, 0)) state.SkipWithError("no read");
        benchmark::DoNotOptimize(snap.data16[12345]);
    }
    if (!snap.data16 || snap.data16[513] != 257) state.SkipWithError("wrong voxels");
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kDf3Bytes));
}

void VdbArgs(benchmark::internal::Benchmark* b) {
    for (int64_t n : {128, 256})
        for (int64_t c : {0, 1})
            b->Args({n, c});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_OpenVdbRead)->Apply(VdbArgs);
BENCHMARK(BM_VdbStepRead)->Apply(VdbArgs);
BENCHMARK(BM_FreadDF3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadDF3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps every repetition's time, to pair the repetitions of a measurement
// and its baseline.
class PairReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& reports) override {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& r : reports) {
            if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
            std::string name = r.run_name.str();
            const std::string suffix = "/real_time";
            if (name.size() > suffix.size() &&
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                name.resize(name.size() - suffix.size());
            mTimes[name].push_back({r.GetAdjustedRealTime(), r.GetAdjustedCPUTime()});
        }
    }
    // measured / baseline time of each repetition pair, real and CPU time
    // (the CPU time is the steadier on a busy machine): median [min .. max].
    void PrintRatios(const std::string& measured, const std::string& baseline, const char* target) const {
        const auto m = mTimes.find(measured), b = mTimes.find(baseline);
        if (m == mTimes.end() || b == mTimes.end()) {
            std::printf("ratio %s / %s: not measured\n", measured.c_str(), baseline.c_str());
            return;
        }
        for (int cpu = 0; cpu < 2; ++cpu) {
            std::vector<double> ratios;
            for (size_t i = 0; i < std::min(m->second.size(), b->second.size()); ++i)
                ratios.push_back(cpu ? m->second[i].second / b->second[i].second
                                     : m->second[i].first / b->second[i].first);
            std::sort(ratios.begin(), ratios.end());
            const size_t k = ratios.size();
            const double median = k % 2 ? ratios[k / 2] : 0.5 * (ratios[k / 2 - 1] + ratios[k / 2]);
            std::printf("ratio %s / %s, %s time: %.3f [%.3f .. %.3f] over %zu repetitions (target: %s)\n",
                        measured.c_str(), baseline.c_str(), cpu ? "CPU" : "real", median, ratios.front(),
                        ratios.back(), k, target);
        }
    }

private:
    std::map<std::string, std::vector<std::pair<double, double>>> mTimes;
};

} // namespace

int main(int argc, char** argv) {
    wxInitializer init;
    wxLog::EnableLogging(false);
    benchmark::Initialize(&argc, argv);
    char tmpl[] = "/tmp/morvalen-bench-XXXXXX";
    const char* d = mkdtemp(tmpl);
    gDir = d ? d : "/tmp";
    PairReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (int n : {128, 256})
        for (int c : {0, 1}) {
            const std::string args = "/" + std::to_string(n) + "/" + std::to_string(c);
            reporter.PrintRatios("BM_VdbStepRead" + args, "BM_OpenVdbRead" + args,
                                 c == 0 ? "time at most 1.5 (blosc)" : "time at most 1.5 (zip)");
        }
    reporter.PrintRatios("BM_ReadDF3", "BM_FreadDF3", "time at most 1.43, speed at least 0.7");
    benchmark::Shutdown();
    wxFileName::Rmdir(gDir, wxPATH_RMDIR_RECURSIVE);
    return 0;
}
