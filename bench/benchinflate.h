#pragma once
// The two ways of inflating a gzip file, side by side on the same file in the
// same run: zlib's streaming interface in pieces (as a reader that does not
// know the inflated size reads) and libdeflate's whole-buffer call (the
// compressed file read whole, then inflated in one call into a buffer of the
// size its trailer states). Both write into buffers made once, so the pair
// measures inflation and the file read, not page faults.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <zlib.h>

#include "benchratio.h"

namespace benchinflate {

struct InflatePair {
    std::string path;
    size_t inflated = 0;
    size_t compressed = 0;
    std::unique_ptr<char[]> in, out;
};

inline std::vector<std::unique_ptr<InflatePair>>& Pairs() {
    static std::vector<std::unique_ptr<InflatePair>> pairs;
    return pairs;
}

// Inflates the file through zlib's stream in pieces of `piece` bytes.
inline size_t InflateStreaming(InflatePair& p, unsigned piece) {
    gzFile gz = gzopen(p.path.c_str(), "rb");
    if (!gz) return 0;
    gzbuffer(gz, piece);
    size_t total = 0;
    for (;;) {
        const size_t room = p.inflated + piece - total;
        const int got = gzread(gz, p.out.get() + total, static_cast<unsigned>(std::min<size_t>(room, piece)));
        if (got <= 0) break;
        total += static_cast<size_t>(got);
    }
    gzclose(gz);
    return total;
}

inline size_t InflateWhole(InflatePair& p, libdeflate_decompressor* d) {
    FILE* f = std::fopen(p.path.c_str(), "rb");
    if (!f) return 0;
    const size_t got = std::fread(p.in.get(), 1, p.compressed, f);
    std::fclose(f);
    size_t produced = 0;
    if (libdeflate_gzip_decompress(d, p.in.get(), got, p.out.get(), p.inflated, &produced) !=
        LIBDEFLATE_SUCCESS)
        return 0;
    return produced;
}

// Registers BM_InflateZlib<name> and BM_InflateLibdeflate<name> for a gzip
// file of `inflated` bytes; `piece` is the streaming reader's piece size.
inline void Register(const std::string& name, const std::string& path, size_t inflated, unsigned piece) {
    auto p = std::make_unique<InflatePair>();
    p->path = path;
    p->inflated = inflated;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f) {
        std::fseek(f, 0, SEEK_END);
        p->compressed = static_cast<size_t>(std::ftell(f));
        std::fclose(f);
    }
    p->in.reset(new char[p->compressed + 1]);
    p->out.reset(new char[inflated + piece]);
    InflatePair* pair = p.get();
    Pairs().push_back(std::move(p));
    benchmark::RegisterBenchmark(("BM_InflateZlib" + name).c_str(),
                                 [pair, piece](benchmark::State& state) {
                                     size_t got = 0;
                                     for (auto _ : state)
                                         got = InflateStreaming(*pair, piece);
                                     if (got != pair->inflated) state.SkipWithError("zlib lost bytes");
                                     state.SetBytesProcessed(state.iterations() *
                                                             static_cast<int64_t>(pair->inflated));
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("BM_InflateLibdeflate" + name).c_str(),
                                 [pair](benchmark::State& state) {
                                     libdeflate_decompressor* d = libdeflate_alloc_decompressor();
                                     size_t got = 0;
                                     for (auto _ : state)
                                         got = InflateWhole(*pair, d);
                                     libdeflate_free_decompressor(d);
                                     if (got != pair->inflated) state.SkipWithError("libdeflate lost bytes");
                                     state.SetBytesProcessed(state.iterations() *
                                                             static_cast<int64_t>(pair->inflated));
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

inline void PrintRatio(const benchratio::RatioReporter& reporter, const std::string& name) {
    reporter.PrintPairedRatios("BM_InflateLibdeflate" + name, "BM_InflateZlib" + name,
                               "below 1 where the whole-buffer inflater is used");
}

} // namespace benchinflate
