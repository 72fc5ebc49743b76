#include "core/clsparallelsort.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr int kWorkers = 4;

// Maps a float key to an unsigned integer of the same order: negative values
// have every bit flipped, non-negative ones only the sign bit. -0 sorts just
// before +0 (the two compare equal, so either order is ascending); NaNs land
// at the ends instead of breaking the order of everything else.
inline uint32_t OrderedBits(float key) {
    uint32_t u;
    std::memcpy(&u, &key, sizeof u);
    return (u & 0x80000000u) ? ~u : (u | 0x80000000u);
}

// Least-significant-digit radix sort of [first, last) in four byte passes
// through the scratch of the same length; the result ends in the source.
void RadixSortRange(SortPair* first, SortPair* last, SortPair* scratch) {
    const size_t n = static_cast<size_t>(last - first);
    if (n < 2) return;
    if (n < 256) {
        std::sort(first, last, [](const SortPair& a, const SortPair& b) {
            return OrderedBits(a.key) < OrderedBits(b.key);
        });
        return;
    }
    size_t counts[4][256] = {};
    for (size_t i = 0; i < n; ++i) {
        const uint32_t u = OrderedBits(first[i].key);
        ++counts[0][u & 0xff];
        ++counts[1][(u >> 8) & 0xff];
        ++counts[2][(u >> 16) & 0xff];
        ++counts[3][u >> 24];
    }
    SortPair* src = first;
    SortPair* dst = scratch;
    for (int pass = 0; pass < 4; ++pass) {
        const int shift = pass * 8;
        // A pass whose digit is the same for every entry moves nothing.
        if (counts[pass][(OrderedBits(src[0].key) >> shift) & 0xff] == n) continue;
        size_t offset[256];
        size_t sum = 0;
        for (int b = 0; b < 256; ++b) {
            offset[b] = sum;
            sum += counts[pass][b];
        }
        for (size_t i = 0; i < n; ++i)
            dst[offset[(OrderedBits(src[i].key) >> shift) & 0xff]++] = src[i];
        std::swap(src, dst);
    }
    if (src != first) std::copy(src, src + n, first);
}

// How many of the first `rank` entries of the merge of a and b come from a,
// taking a's entry first on equal keys (a stable merge). The split points of
// consecutive ranks never cross, so workers merge disjoint pieces.
int64_t CoRank(int64_t rank, const SortPair* a, int64_t na, const SortPair* b, int64_t nb) {
    int64_t lo = std::max<int64_t>(0, rank - nb);
    int64_t hi = std::min<int64_t>(rank, na);
    while (lo < hi) {
        const int64_t i = lo + (hi - lo) / 2; // candidate count from a
        const int64_t j = rank - i;
        // Too few from a when a[i] must precede b[j - 1].
        if (j > 0 && i < na && OrderedBits(a[i].key) <= OrderedBits(b[j - 1].key))
            lo = i + 1;
        else
            hi = i;
    }
    return lo;
}

// Stable merge of a and b into out, |a| + |b| entries; a's entry first on
// equal keys, chosen without a branch while both runs last (keys are random).
// Keys compare by their ordered bits, the order the radix pass gave, so NaN
// keys cannot make the split points of CoRank disagree with the merge.
void MergeRuns(const SortPair* a, const SortPair* aEnd, const SortPair* b, const SortPair* bEnd,
               SortPair* out) {
    while (a < aEnd && b < bEnd) {
        const bool takeB = OrderedBits(b->key) < OrderedBits(a->key);
        *out++ = takeB ? *b : *a;
        b += takeB;
        a += !takeB;
    }
    out = std::copy(a, aEnd, out);
    std::copy(b, bEnd, out);
}

// Merges the runs [aBegin, aEnd) and [bBegin, bEnd) of the source into the
// destination starting at aBegin; part `part` of `parts` writes its share of
// the output, split at matching ranks.
void MergePart(const SortPair* source, SortPair* destination, int32_t aBegin, int32_t aEnd, int32_t bBegin,
               int32_t bEnd, int part, int parts) {
    const SortPair* a = source + aBegin;
    const SortPair* b = source + bBegin;
    const int64_t na = aEnd - aBegin;
    const int64_t nb = bEnd - bBegin;
    const int64_t total = na + nb;
    const int64_t r0 = total * part / parts;
    const int64_t r1 = total * (part + 1) / parts;
    const int64_t i0 = CoRank(r0, a, na, b, nb);
    const int64_t i1 = CoRank(r1, a, na, b, nb);
    MergeRuns(a + i0, a + i1, b + (r0 - i0), b + (r1 - i1), destination + aBegin + r0);
}

// Every participant waits here until all have arrived; the last to arrive
// wakes the others at once (no polling between the stages).
class StageBarrier {
public:
    void SetParties(int parties) { mParties = parties; }
    void Arrive() {
        std::unique_lock<std::mutex> lock(mMutex);
        const unsigned generation = mGeneration;
        if (++mArrived == mParties) {
            mArrived = 0;
            ++mGeneration;
            mWake.notify_all();
            return;
        }
        mWake.wait(lock, [&] { return mGeneration != generation; });
    }

private:
    std::mutex mMutex;
    std::condition_variable mWake;
    int mParties = 1;
    int mArrived = 0;
    unsigned mGeneration = 0;
};

// The merge scratch of the calling thread, kept between calls so that sorting
// every frame does not fault in fresh pages each time. Each thread that sorts
// (the main thread, a background preparation) has its own.
SortPair* ScratchFor(int32_t count) {
    thread_local std::unique_ptr<SortPair[]> buffer;
    thread_local int32_t capacity = 0;
    if (count > capacity) {
        buffer.reset();
        buffer.reset(new SortPair[static_cast<size_t>(count)]);
        capacity = count;
    }
    return buffer.get();
}

struct SortJob {
    SortPair* pairs = nullptr;
    SortPair* scratch = nullptr;
    int32_t bounds[kWorkers + 1] = {};
    StageBarrier barrier;
    // Helpers start only once the number of participants is known.
    std::mutex gateMutex;
    std::condition_variable gate;
    int participants = 0;

    void Helper(int p) {
        {
            std::unique_lock<std::mutex> lock(gateMutex);
            gate.wait(lock, [&] { return participants > 0; });
        }
        Run(p);
    }

    // Participant p does the parts p, p + participants, ... of every stage;
    // with all four present that is one part each.
    void Run(int p) {
        const int n = participants;
        // Stage 1: each quarter sorted through its own piece of the scratch.
        for (int w = p; w < kWorkers; w += n)
            RadixSortRange(pairs + bounds[w], pairs + bounds[w + 1], scratch + bounds[w]);
        barrier.Arrive();
        // Stage 2: quarters 0+1 and 2+3 into the scratch, two parts per pair.
        for (int w = p; w < kWorkers; w += n) {
            const int pair = w / 2;
            MergePart(pairs, scratch, bounds[2 * pair], bounds[2 * pair + 1], bounds[2 * pair + 1],
                      bounds[2 * pair + 2], w % 2, 2);
        }
        barrier.Arrive();
        // Stage 3: the two halves back into the caller's array, split four ways.
        for (int w = p; w < kWorkers; w += n)
            MergePart(scratch, pairs, bounds[0], bounds[2], bounds[2], bounds[4], w, kWorkers);
    }
};

} // namespace

void ParallelSort(SortPair* pairs, int32_t count) {
    if (!pairs || count <= 1) return;
    if (count < 4 * 256) {
        // Too few for threads to pay.
        std::sort(pairs, pairs + count, [](const SortPair& a, const SortPair& b) { return a.key < b.key; });
        return;
    }
    SortJob job;
    job.pairs = pairs;
    job.scratch = ScratchFor(count);
    const int32_t q = count / kWorkers;
    for (int i = 0; i < kWorkers; ++i)
        job.bounds[i] = i * q;
    job.bounds[kWorkers] = count;

    // The caller is participant 0. When the system gives fewer threads, the
    // ones there are share the parts; joining wakes the caller as soon as the
    // last helper ends.
    std::vector<std::thread> helpers;
    helpers.reserve(kWorkers - 1);
    for (int p = 1; p < kWorkers; ++p) {
        try {
            helpers.emplace_back(&SortJob::Helper, &job, p);
        } catch (const std::system_error&) {
            break;
        }
    }
    {
        std::lock_guard<std::mutex> lock(job.gateMutex);
        job.participants = 1 + static_cast<int>(helpers.size());
        job.barrier.SetParties(job.participants);
    }
    job.gate.notify_all();
    job.Run(0);
    for (std::thread& t : helpers)
        t.join();
}
