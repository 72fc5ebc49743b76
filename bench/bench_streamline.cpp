// Streamline reading and frame preparation against plain baselines, in one
// run: the reader on a generated file of 10M vertices (text and gzip) beside
// a plain std::from_chars pass over the same numbers (the text read into
// memory first); and the frame of 10M vertices between two steps, with a
// filter and a transparency-by-value entry on, beside a plain linear
// interpolation loop over the same arrays. A paused frame is also measured:
// it neither rebuilds nor uploads. The program prints each ratio.
//
// The four steps it holds and the gzip file read whole need more than the
// default memory limit: the program sets the limit it needs, and a refused
// read fails its benchmark with the refusal's record instead of measuring a
// read that did nothing.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>
#include <zlib.h>

#include "benchinflate.h"
#include "benchratio.h"
#include "core/clsconflistcontainer.h"
#include "core/clsmemoryaccount.h"
#include "modifier/clsstreamfiltering.h"
#include "modifier/clsstreamsetalpha.h"
#include "param/clsattributesnapshot.h"
#include "simdata/clsobjectstatecopy.h"
#include "simdata/clsstreamlineforrender.h"
#include "simdata/clsstreamlineformat.h"
#include "simdata/clsstreamlinesnap.h"

#include <unistd.h>

namespace {

constexpr int32_t kVertices = 10000000;

// Keeps the warnings and errors the reads log (a refusal among them); the
// rest of the log is dropped.
class Refusals : public wxLog {
public:
    // The first record since the last call, or "" when there was none.
    std::string Take() {
        wxLog::FlushActive();
        std::string first = mRecords.empty() ? std::string() : mRecords.front();
        mRecords.clear();
        return first;
    }

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override {
        if (level <= wxLOG_Warning) mRecords.push_back(msg.utf8_string());
    }

private:
    std::vector<std::string> mRecords;
};
Refusals* gRefusals = nullptr;

// Makes a log target the active one while it lives.
struct ActiveLog {
    explicit ActiveLog(wxLog* log) { delete wxLog::SetActiveTarget(log); }
    ~ActiveLog() { wxLog::SetActiveTarget(nullptr); }
    ActiveLog(const ActiveLog&) = delete;
    ActiveLog& operator=(const ActiveLog&) = delete;
};

// What the steps and reads of this program hold at once: four steps of the
// file's vertices, and a gzip file read whole (its compressed bytes and the
// text they unfold to), with room to spare.
int64_t NeededBytes(size_t textBytes, size_t gzipBytes) {
    const int64_t step = int64_t(kVertices + 2) * StreamlineSnap_cls::kBytesPerVertex;
    return 4 * step + int64_t(textBytes) + int64_t(gzipBytes) + (int64_t(64) << 20);
}

std::string gDir, gTextPath, gGzipPath;
std::string gText;
std::unique_ptr<char[]> gTextBuffer;
std::unique_ptr<StreamlineSnap_cls> gSnapText, gSnapGzip, gA, gB;

void MakeFiles() {
    char tmpl[] = "/tmp/morvalen-bench-XXXXXX";
    const char* d = mkdtemp(tmpl);
    gDir = d ? d : "/tmp";
    gTextPath = gDir + "/lines.txt";
    gGzipPath = gDir + "/lines.txt.gz";
    gText.reserve(static_cast<size_t>(kVertices) * 40);
    char line[128];
    uint32_t seed = 7;
    for (int32_t i = 0; i < kVertices; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const float r = static_cast<float>(seed >> 8) / 16777216.0f;
        const int n = std::snprintf(line, sizeof line, "%.4f %.4f %.4f %.3f %.3f %d\n", 0.001f * (i % 1000),
                                    r, -r, 0.5f * r, r, i % 1000 == 0 ? i / 1000 : 0);
        gText.append(line, static_cast<size_t>(n));
    }
    FILE* f = std::fopen(gTextPath.c_str(), "wb");
    if (f) {
        std::fwrite(gText.data(), 1, gText.size(), f);
        std::fclose(f);
    }
    gzFile gz = gzopen(gGzipPath.c_str(), "wb1");
    if (gz) {
        gzwrite(gz, gText.data(), static_cast<unsigned>(gText.size()));
        gzclose(gz);
    }
}

std::unique_ptr<StreamlineSnap_cls> Prepared(const std::string& path) {
    auto s = std::make_unique<StreamlineSnap_cls>(nullptr, 0);
    s->SetPath(path);
    s->Allocate();
    return s;
}

void Read(StreamlineSnap_cls& s) {
    StreamlineFormat_cls format(nullptr, "S");
    format.mVersion.SetValue("1");
    auto copy = format.MakeCopy();
    // A fresh read of the same file each time.
    s.contentTag.clear();
    s.ReadData(copy, false);
}

// Why the last read of the step did not give the whole file ("" when it
// did): a record it logged (a refusal), or its lines missing.
std::string ReadFailure(const StreamlineSnap_cls& s) {
    const std::string record = gRefusals->Take();
    if (!record.empty()) return record;
    if (s.vertexCount != kVertices + 2 || s.lineIndex[kVertices] != 9999) return "the reader lost lines";
    return std::string();
}

void BM_FromCharsBaseline(benchmark::State& state) {
    for (auto _ : state) {
        FILE* f = std::fopen(gTextPath.c_str(), "rb");
        const size_t got = f ? std::fread(gTextBuffer.get(), 1, gText.size(), f) : 0;
        if (f) std::fclose(f);
        const char* p = gTextBuffer.get();
        const char* end = p + got;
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

// Every repetition checks its read: one that was refused or lost lines
// fails the benchmark, saying why.
void ReadRepeatedly(benchmark::State& state, StreamlineSnap_cls& snap) {
    for (auto _ : state) {
        Read(snap);
        const std::string failure = ReadFailure(snap);
        if (!failure.empty()) {
            state.SkipWithError(failure.c_str());
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(gText.size()));
}

void BM_TextReader(benchmark::State& state) {
    ReadRepeatedly(state, *gSnapText);
}

void BM_GzipReader(benchmark::State& state) {
    ReadRepeatedly(state, *gSnapGzip);
}

std::unique_ptr<ObjectStateCopy_cls> Processors() {
    auto state = std::make_unique<ObjectStateCopy_cls>();
    StreamFiltering_cls filter("StreamFiltering", "S");
    filter.mFilteringType.SetValue("1");
    filter.mFilteringString.SetValue("0-2-9999");
    StreamSetAlpha_cls alpha("StreamSetAlpha", "S");
    alpha.mCrit.SetValue("0.9");
    for (Attribute_cls* a : {static_cast<Attribute_cls*>(&filter), static_cast<Attribute_cls*>(&alpha)}) {
        auto snap = std::make_unique<AttributeSnapshot>();
        a->MakeSnapshot(*snap);
        state->attributes.push_back(std::move(snap));
    }
    return state;
}

void BM_PlainInterpolation(benchmark::State& state) {
    const int64_t n = gA->vertexCount;
    std::vector<float> xyz(3 * n), u(n), value(n);
    std::vector<int32_t> index(n);
    int k = 0;
    for (auto _ : state) {
        const float t = 0.25f + 0.001f * (++k % 100), s = 1.0f - t;
        const float *ax = gA->xyz.get(), *bx = gB->xyz.get();
        for (int64_t i = 0; i < 3 * n; ++i)
            xyz[i] = bx[i] * t + ax[i] * s;
        for (int64_t i = 0; i < n; ++i) {
            u[i] = gB->u[i] * t + gA->u[i] * s;
            value[i] = gB->value[i] * t + gA->value[i] * s;
        }
        std::memcpy(index.data(), gA->lineIndex.get(), 4 * n);
        benchmark::DoNotOptimize(xyz.data());
        benchmark::ClobberMemory();
    }
}

void BM_PrepareFrame(benchmark::State& state) {
    StreamlineForRender_cls frame;
    int k = 0;
    for (auto _ : state)
        frame.Prepare(gA.get(), gB.get(), 0, 0.25 + 0.001 * (++k % 100), Processors(), 0.0);
    if (frame.vertexCount != gA->vertexCount) state.SkipWithError("frame lost vertices");
}

void BM_PrepareFrameWithoutProcessors(benchmark::State& state) {
    StreamlineForRender_cls frame;
    int k = 0;
    for (auto _ : state)
        frame.Prepare(gA.get(), gB.get(), 0, 0.25 + 0.001 * (++k % 100), nullptr, 0.0);
}

void BM_PausedFrame(benchmark::State& state) {
    StreamlineForRender_cls frame;
    frame.Prepare(gA.get(), gB.get(), 0, 0.5, Processors(), 0.0);
    const int32_t version = frame.version;
    for (auto _ : state)
        frame.Prepare(gA.get(), gB.get(), 0, 0.5, Processors(), 0.0);
    if (frame.version != version) state.SkipWithError("a paused frame was rebuilt");
}

BENCHMARK(BM_FromCharsBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TextReader)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GzipReader)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainInterpolation)->Unit(benchmark::kMillisecond)->UseRealTime();
// Frames of a playing series reuse their arrays: several iterations each.
BENCHMARK(BM_PrepareFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_PrepareFrameWithoutProcessors)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_PausedFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    wxInitializer init;
    Refusals refusals;
    gRefusals = &refusals;
    const ActiveLog log(&refusals);
    wxLog::SetLogLevel(wxLOG_Warning);
    benchmark::Initialize(&argc, argv);
    MakeFiles();
    MemoryAccount::SetLimitForTesting(
        NeededBytes(gText.size(), static_cast<size_t>(wxFileName::GetSize(gGzipPath).GetValue())));
    std::printf("memory limit for this run: %lld MB\n", static_cast<long long>(MemoryAccount::LimitMB()));
    gTextBuffer.reset(new char[gText.size()]);
    std::memset(gTextBuffer.get(), 0, gText.size());
    gSnapText = Prepared(gTextPath);
    gSnapGzip = Prepared(gGzipPath);
    Read(*gSnapText);
    // The reader inflates a whole file of a stated size in one call; the
    // streaming inflater it replaced read pieces of 8 KiB.
    benchinflate::Register("Streamline", gGzipPath, gText.size(), 8192);
    gA = Prepared(gTextPath);
    Read(*gA);
    gB = Prepared(gTextPath);
    Read(*gB);
    // The steps the benchmarks read and blend are whole, or nothing is
    // measured.
    for (const StreamlineSnap_cls* s : {gSnapText.get(), gA.get(), gB.get()}) {
        const std::string failure = ReadFailure(*s);
        if (!failure.empty()) {
            std::fprintf(stderr, "bench_streamline: a step could not be read: %s\n", failure.c_str());
            wxFileName::Rmdir(gDir, wxPATH_RMDIR_RECURSIVE);
            return 1;
        }
    }
    for (int64_t i = 0; i < 3 * int64_t(gB->vertexCount); ++i)
        gB->xyz[i] += 1.0f;
    benchratio::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintPairedRatios("BM_FromCharsBaseline", "BM_TextReader", "speed at least 0.3");
    reporter.PrintPairedRatios("BM_FromCharsBaseline", "BM_GzipReader", "speed at least 0.5");
    benchinflate::PrintRatio(reporter, "Streamline");
    reporter.PrintRatio("BM_PrepareFrame", "BM_PlainInterpolation", "speed at least 0.5 at 4 threads");
    reporter.PrintRatio("BM_PrepareFrameWithoutProcessors", "BM_PlainInterpolation", "for comparison");
    gA.reset();
    gB.reset();
    gSnapText.reset();
    gSnapGzip.reset();
    benchmark::Shutdown();
    wxFileName::Rmdir(gDir, wxPATH_RMDIR_RECURSIVE);
    return 0;
}
