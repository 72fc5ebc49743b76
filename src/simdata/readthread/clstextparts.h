#pragma once
// A text held whole in memory (an inflated gzip file), parsed in parts at once
// on several threads. Parts start at line starts, so a reader that knows how
// many records the lines before a part hold parses each part as one pass over
// the whole text would.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "core/clsworkerpool.h"

namespace TextParts {

// Bytes of text per part (a smaller text is parsed in one), and at most this
// many parts.
constexpr int64_t kPartBytes = 4LL << 20;
constexpr int kMaxParts = 4;

// The parts' bounds: bound[k] to bound[k + 1] for k below the part count
// (bound.size() - 1); each bound but the last is a line start.
inline std::vector<const char*> Split(const char* begin, const char* end) {
    const int64_t bytes = end - begin;
    const int parts = static_cast<int>(std::clamp<int64_t>(bytes / kPartBytes, 1, kMaxParts));
    std::vector<const char*> bound(static_cast<size_t>(parts) + 1, end);
    bound[0] = begin;
    for (int k = 1; k < parts; ++k) {
        const char* at = std::max(begin + bytes * k / parts, bound[k - 1]);
        const void* nl = at < end ? std::memchr(at, '\n', static_cast<size_t>(end - at)) : nullptr;
        bound[k] = nl ? static_cast<const char*>(nl) + 1 : end;
    }
    return bound;
}

// Runs work(0) ... work(parts - 1) at once, on the calling thread and the
// program's worker pool; returns when every part is parsed.
inline void Run(int parts, const std::function<void(int)>& work) {
    WorkerPool::Shared().Run(parts, parts, [&work](int32_t part, int32_t) { work(part); });
}

// Calls line(begin, end) for each line of [p, end) without its line feed; a
// last line without a line feed counts.
template <class Line> void ForEachLine(const char* p, const char* end, Line&& line) {
    while (p < end) {
        const void* nl = std::memchr(p, '\n', static_cast<size_t>(end - p));
        const char* stop = nl ? static_cast<const char*>(nl) : end;
        if (!line(p, stop)) return;
        p = stop + 1;
    }
}

} // namespace TextParts
