// Particle readers against plain baselines, in one run: the first read of a
// step by the binary reader (a 10M-particle file in the default layout into a
// new record, whose arrays come from those released steps left in the pool)
// against fread of the same file into a reused buffer of the same kind (as
// large, advised to use huge pages like the record's arrays, its pages
// mapped before timing), so the ratio measures reading; and the text reader
// on 1M lines, plain and gzip-compressed, against fread of the plain file
// followed by a plain std::from_chars loop over it. The gzip twin of the
// binary file is read beside its inflation alone. Both sides of each pair
// read the same bytes from the page cache. The program prints each ratio.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>
#include <zlib.h>

#include "benchinflate.h"
#include "benchratio.h"
#include "platform/clsplatform.h"
#include "simdata/clsparticlearraypool.h"
#include "simdata/clsparticleformat.h"
#include "simdata/clsparticleformatdesc.h"
#include "simdata/clsparticlesnap.h"
#include "simdata/readthread/clsparticleasciiread.h"
#include "simdata/readthread/clsparticlebinaryread.h"

namespace {

constexpr int64_t kBinaryParticles = 10000000;
constexpr int64_t kTextLines = 1000000;

std::string gDir;
std::string gBinaryPath;
std::string gTextPath;
std::string gGzipTextPath, gGzipBinaryPath;
std::string gText; // the text file's bytes, as written
// The text baseline's buffer, made once so that no timing pays for its pages.
std::unique_ptr<char[]> gTextBuffer;
// The text reader's destination, made and written once before any timing.
std::unique_ptr<ParticleSnap_cls> gTextSnap;

bool WriteAll(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

bool WriteGzip(const std::string& path, const std::string& bytes) {
    gzFile gz = gzopen(path.c_str(), "wb");
    if (!gz) return false;
    const int n = gzwrite(gz, bytes.data(), static_cast<unsigned>(bytes.size()));
    return gzclose(gz) == Z_OK && n == static_cast<int>(bytes.size());
}

void MakeFiles() {
    char tmpl[] = "/tmp/morvalen-bench-XXXXXX";
    const char* d = mkdtemp(tmpl);
    gDir = d ? d : "/tmp";
    gBinaryPath = gDir + "/particles.dat";
    gTextPath = gDir + "/particles.txt";

    std::mt19937 rng(1);
    std::uniform_real_distribution<float> u(-100.0f, 100.0f);
    // Default layout: ParticleNumber, Time; XYZ(float), Type(int), Size(float).
    std::string bin;
    bin.reserve(8 + 20 * kBinaryParticles);
    const int32_t n = static_cast<int32_t>(kBinaryParticles);
    const float time = 1.5f;
    bin.append(reinterpret_cast<const char*>(&n), 4);
    bin.append(reinterpret_cast<const char*>(&time), 4);
    for (int64_t i = 0; i < kBinaryParticles; ++i) {
        const float rec[3] = {u(rng), u(rng), u(rng)};
        const int32_t type = static_cast<int32_t>(i % 7);
        const float size = u(rng) + 101.0f;
        bin.append(reinterpret_cast<const char*>(rec), 12);
        bin.append(reinterpret_cast<const char*>(&type), 4);
        bin.append(reinterpret_cast<const char*>(&size), 4);
    }
    WriteAll(gBinaryPath, bin);
    gGzipBinaryPath = gBinaryPath + ".gz";
    WriteGzip(gGzipBinaryPath, bin);

    gText.reserve(static_cast<size_t>(kTextLines) * 60);
    gText += std::to_string(kTextLines) + "\n1.5\n";
    char line[160];
    for (int64_t i = 0; i < kTextLines; ++i) {
        std::snprintf(line, sizeof line, "%.9g %.9g %.9g %d %.9g\n", u(rng), u(rng), u(rng),
                      static_cast<int>(i % 7), u(rng) + 101.0f);
        gText += line;
    }
    WriteAll(gTextPath, gText);
    gGzipTextPath = gTextPath + ".gz";
    WriteGzip(gGzipTextPath, gText);
}

std::unique_ptr<ParticleFormatDesc_cls> Desc(int dataType) {
    ParticleFormat_cls f(nullptr, "Bench");
    f.mDataType.SetValue(dataType ? "1" : "0");
    auto d = std::make_unique<ParticleFormatDesc_cls>();
    d->Assign(f, false);
    return d;
}

constexpr int64_t kBinaryBytes = 8 + 20 * kBinaryParticles;

// The binary baseline's buffer, made once with the advice the record's
// arrays get, its pages mapped before any timing.
std::unique_ptr<char[]> gBinaryBuffer;

// The whole file into the reused buffer.
size_t FreadIntoReusedBuffer() {
    char* buffer = gBinaryBuffer.get();
    FILE* f = std::fopen(gBinaryPath.c_str(), "rb");
    if (!f) return 0;
    const size_t got = std::fread(buffer, 1, static_cast<size_t>(kBinaryBytes), f);
    std::fclose(f);
    benchmark::DoNotOptimize(buffer[static_cast<size_t>(kBinaryBytes) - 1]);
    return got;
}

// The file as a step is read for the first time: a new record probes it,
// makes its arrays (from the pool) and reads; then the record is released
// again, as the memory limit releases steps during playback.
int32_t ReadBinaryIntoNewRecord(const std::string& path) {
    ParticleSnap_cls snap(nullptr, 0);
    snap.SetPath(path);
    std::unique_ptr<ParticleFormatDesc_cls> desc = Desc(1);
    snap.NeedsRead(*desc);
    snap.ReadData(desc, false);
    benchmark::DoNotOptimize(snap.xyz[3 * (kBinaryParticles - 1)]);
    return snap.count;
}

int32_t ReadBinaryIntoNewRecord() {
    return ReadBinaryIntoNewRecord(gBinaryPath);
}

void ReadText(ParticleSnap_cls& snap, const std::string& path) {
    snap.loaded.store(0);
    (new ThreadParticleAsciiRead(&snap, path, Desc(0)))->RunHere();
}

void ReadText(ParticleSnap_cls& snap) {
    ReadText(snap, gTextPath);
}

// The text file read whole through an unbuffered stream, as the reader reads
// its windows, into the baseline's buffer; the bytes read.
size_t FreadText() {
    FILE* f = std::fopen(gTextPath.c_str(), "rb");
    if (!f) return 0;
    std::setvbuf(f, nullptr, _IONBF, 0);
    const size_t got = std::fread(gTextBuffer.get(), 1, gText.size(), f);
    std::fclose(f);
    return got;
}

void PrepareDestinations() {
    gBinaryBuffer.reset(new char[static_cast<size_t>(kBinaryBytes)]);
    Platform::AdviseHugePages(gBinaryBuffer.get(), static_cast<size_t>(kBinaryBytes));
    std::memset(gBinaryBuffer.get(), 0, static_cast<size_t>(kBinaryBytes));
    gTextBuffer.reset(new char[gText.size()]);
    std::memset(gTextBuffer.get(), 0, gText.size());
    gTextSnap = std::make_unique<ParticleSnap_cls>(nullptr, 0);
    gTextSnap->SetPath(gTextPath);
    gTextSnap->NeedsRead(*Desc(0));
    for (int i = 0; i < 2; ++i) {
        FreadIntoReusedBuffer();
        FreadText();
        ReadBinaryIntoNewRecord();
        ReadText(*gTextSnap);
    }
}

void BM_FreadBaseline(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(FreadIntoReusedBuffer());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBinaryBytes);
}

void BM_BinaryReader(benchmark::State& state) {
    int32_t count = 0;
    for (auto _ : state)
        count = ReadBinaryIntoNewRecord();
    if (count != kBinaryParticles) state.SkipWithError("binary reader lost particles");
    state.SetBytesProcessed(state.iterations() * kBinaryBytes);
}

void BM_FromCharsBaseline(benchmark::State& state) {
    for (auto _ : state) {
        const char* p = gTextBuffer.get();
        const char* end = p + FreadText();
        double sum = 0.0;
        while (p < end) {
            while (p < end && (*p == ' ' || *p == '\n'))
                ++p;
            double v = 0.0;
            const auto r = std::from_chars(p, end, v);
            sum += v;
            p = r.ptr == p ? p + 1 : r.ptr;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(gText.size()));
}

void BM_TextReader(benchmark::State& state) {
    ParticleSnap_cls& snap = *gTextSnap;
    for (auto _ : state) {
        ReadText(snap);
        benchmark::DoNotOptimize(snap.xyz[3 * (kTextLines - 1)]);
    }
    if (snap.count != kTextLines) state.SkipWithError("text reader lost particles");
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(gText.size()));
}

void BM_GzipTextReader(benchmark::State& state) {
    ParticleSnap_cls& snap = *gTextSnap;
    for (auto _ : state) {
        ReadText(snap, gGzipTextPath);
        benchmark::DoNotOptimize(snap.xyz[3 * (kTextLines - 1)]);
    }
    if (snap.count != kTextLines) state.SkipWithError("gzip text reader lost particles");
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(gText.size()));
}

// The gzip twin of the binary file: inflated whole, then read as the plain
// file is. Its floor is the inflation alone (BM_InflateLibdeflateParticleBinary).
void BM_GzipBinaryReader(benchmark::State& state) {
    int32_t count = 0;
    for (auto _ : state)
        count = ReadBinaryIntoNewRecord(gGzipBinaryPath);
    if (count != kBinaryParticles) state.SkipWithError("gzip binary reader lost particles");
    state.SetBytesProcessed(state.iterations() * kBinaryBytes);
}

BENCHMARK(BM_FreadBaseline)->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(1.0);
BENCHMARK(BM_BinaryReader)->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(1.0);
BENCHMARK(BM_FromCharsBaseline)->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(1.0);
BENCHMARK(BM_TextReader)->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(1.0);
BENCHMARK(BM_GzipTextReader)->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(1.0);
BENCHMARK(BM_GzipBinaryReader)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    wxInitializer init; // the binary reader reads ahead on a thread
    wxLog::EnableLogging(false);
    benchmark::Initialize(&argc, argv);
    // The program keeps released arrays within the room its memory limit
    // leaves (set at every idle); this is that room with the default limit.
    ParticleArrayPool::SetIdleLimit(int64_t(1024) << 20);
    MakeFiles();
    PrepareDestinations();
    // Gzip particle files inflate whole in one call when their stated size
    // fits; the streaming inflater they replaced read pieces of 8 KiB.
    benchinflate::Register("ParticleText", gGzipTextPath, gText.size(), 8192);
    benchinflate::Register("ParticleBinary", gGzipBinaryPath, static_cast<size_t>(kBinaryBytes), 8192);
    benchratio::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_BinaryReader", "BM_FreadBaseline", "time at most 1.5");
    reporter.PrintRatio("BM_TextReader", "BM_FromCharsBaseline", "speed at least 0.9");
    // Per repetition, baseline over reader: the reader's speed.
    const std::string warm = "/min_warmup_time:1.000";
    reporter.PrintPairedRatios("BM_FromCharsBaseline" + warm, "BM_TextReader" + warm, "speed at least 0.9");
    reporter.PrintPairedRatios("BM_FromCharsBaseline" + warm, "BM_GzipTextReader" + warm,
                               "speed at least 0.5");
    // Per repetition, the whole inflation of the binary twin over its read.
    reporter.PrintPairedRatios("BM_InflateLibdeflateParticleBinary", "BM_GzipBinaryReader",
                               "the inflation's share of the gzip binary read");
    benchinflate::PrintRatio(reporter, "ParticleText");
    benchinflate::PrintRatio(reporter, "ParticleBinary");
    gTextSnap.reset();
    gTextBuffer.reset();
    gBinaryBuffer.reset();
    benchmark::Shutdown();
    wxFileName::Rmdir(gDir, wxPATH_RMDIR_RECURSIVE);
    return 0;
}
