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
#include <zlib.h>

#include "benchinflate.h"
#include "benchratio.h"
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
        // The buffer is taken as stale, so every iteration reads the file again.
        snap.loadedPath.clear();
        auto copy = format.MakeCopy();
        if (!snap.ReadData(copy, 0)) state.SkipWithError("no read");
        benchmark::DoNotOptimize(snap.data8[12345]);
    }
    const int64_t probe = 7 + n * (9 + n * 11);
    const uint8_t want =
        static_cast<uint8_t>((0.5f + 0.5f * std::sin(0.05f * 7) * std::cos(0.07f * 9 + 0.03f * 11)) * 255.0f);
    if (!snap.data8 || std::abs(int(snap.data8[probe]) - int(want)) > 1) state.SkipWithError("wrong voxels");
}

void VdbArgs(benchmark::internal::Benchmark* b) {
    for (int64_t n : {128, 256})
        for (int64_t c : {0, 1})
            b->Args({n, c});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

// A gzip 16-bit DF3 step of 256^3 voxels of a smooth field, as a simulation
// writes them: the program's read (inflation, byte order, into the step)
// beside the two inflaters on the same file. The step read streams straight
// into the step: whole-buffer inflation is faster alone, but needs a second
// buffer of the step's size whose first page faults cost more than it saves.
constexpr int kDf3Side = 256;
std::string gDf3GzipPath;
size_t gDf3Bytes = 0;

void MakeDf3Gzip() {
    std::string bytes;
    const int n = kDf3Side;
    bytes.reserve(6 + size_t(2) * n * n * n);
    for (int k = 0; k < 3; ++k) {
        bytes.push_back(static_cast<char>(n >> 8));
        bytes.push_back(static_cast<char>(n & 0xFF));
    }
    for (int z = 0; z < n; ++z)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const float v = 0.5f + 0.5f * std::sin(0.05f * x) * std::cos(0.07f * y + 0.03f * z);
                const auto u = static_cast<uint16_t>(v * 65535.0f);
                bytes.push_back(static_cast<char>(u >> 8));
                bytes.push_back(static_cast<char>(u & 0xFF));
            }
    gDf3Bytes = bytes.size();
    gDf3GzipPath = gDir + "/step.df3.gz";
    gzFile gz = gzopen(gDf3GzipPath.c_str(), "wb");
    if (gz) {
        gzwrite(gz, bytes.data(), static_cast<unsigned>(bytes.size()));
        gzclose(gz);
    }
}

void BM_Df3GzipStepRead(benchmark::State& state) {
    VolumeFormat_cls format(nullptr, "V");
    format.mDF3GZBitType.SetValue("1");
    VolumeSnap_cls snap(nullptr, 0);
    snap.SetFileName(gDf3GzipPath);
    snap.SetPath(format, false);
    for (auto _ : state) {
        snap.loadedPath.clear();
        auto copy = format.MakeCopy();
        if (!snap.ReadData(copy, 0)) state.SkipWithError("no read");
        benchmark::DoNotOptimize(snap.data16[12345]);
    }
    const uint16_t want = static_cast<uint16_t>(
        (0.5f + 0.5f * std::sin(0.05f * 7) * std::cos(0.07f * 9 + 0.03f * 11)) * 65535.0f);
    const int64_t probe = 7 + kDf3Side * (9 + int64_t(kDf3Side) * 11);
    if (!snap.data16 || snap.data16[probe] != want) state.SkipWithError("wrong voxels");
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(gDf3Bytes));
}

BENCHMARK(BM_Df3GzipStepRead)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(BM_OpenVdbRead)->Apply(VdbArgs);
BENCHMARK(BM_VdbStepRead)->Apply(VdbArgs);

} // namespace

int main(int argc, char** argv) {
    wxInitializer init;
    wxLog::EnableLogging(false);
    benchmark::Initialize(&argc, argv);
    char tmpl[] = "/tmp/morvalen-bench-XXXXXX";
    const char* d = mkdtemp(tmpl);
    gDir = d ? d : "/tmp";
    MakeDf3Gzip();
    benchinflate::Register("Df3", gDf3GzipPath, gDf3Bytes, 256u << 10);
    benchratio::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchinflate::PrintRatio(reporter, "Df3");
    reporter.PrintPairedRatios("BM_Df3GzipStepRead", "BM_InflateZlibDf3",
                               "the step read over streaming inflation alone, into a reused buffer");
    for (int n : {128, 256})
        for (int c : {0, 1}) {
            const std::string args = "/" + std::to_string(n) + "/" + std::to_string(c);
            reporter.PrintPairedRatios("BM_VdbStepRead" + args, "BM_OpenVdbRead" + args,
                                       c == 0 ? "time at most 1.5 (blosc)" : "time at most 1.5 (zip)");
        }
    benchmark::Shutdown();
    wxFileName::Rmdir(gDir, wxPATH_RMDIR_RECURSIVE);
    return 0;
}
