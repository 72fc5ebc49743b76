#include "simdata/clsparticlelinks.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <wx/log.h>
#include <wx/utils.h>

#include "core/clsthreadinstance.h"
#include "simdata/clsparticlearraypool.h"
#include "simdata/clsparticleforrender.h"
#include "simdata/clsparticlesnap.h"

namespace {

constexpr int kWaitSleepMs = 3;
constexpr long kWaitLimitMs = 5000;

// Sets *slot to v when it is unclaimed (-1) or larger; several workers may
// claim one slot.
inline void ClaimMin(int32_t* slot, int32_t v) {
    int32_t cur = __atomic_load_n(slot, __ATOMIC_RELAXED);
    while ((cur < 0 || v < cur) &&
           !__atomic_compare_exchange_n(slot, &cur, v, true, __ATOMIC_RELAXED, __ATOMIC_RELAXED)) {
    }
}

// What one pass over both snapshots finds out before linking: whether the
// IDs of each ascend, and the range of B's IDs. The pass also clears B.prev.
template <class Id> struct IdSurvey {
    bool aAscending = true;
    bool bAscending = true;
    Id bLow = 0;
    Id bHigh = 0;
    // A's last ID, and whether B's IDs ascend when those above it are left
    // out (B holds new particles with IDs beyond A's here and there).
    Id aTop = 0;
    bool bAscendingUpToATop = true;
};

template <class Id>
IdSurvey<Id> SurveyIds(const Id* aIds, int32_t aCount, const Id* bIds, int32_t bCount, int32_t* prev,
                       bool oneFewer) {
    IdSurvey<Id> out;
    const Id firstB = bCount > 0 ? bIds[0] : Id(0);
    out.bLow = out.bHigh = firstB;
    const Id top = aCount > 0 ? aIds[aCount - 1] : Id(0);
    out.aTop = top;
    // Per range of B: its first and last ID up to A's last, in range order.
    struct Span {
        int32_t start;
        bool any;
        Id first, last;
    };
    std::vector<Span> spans;
    std::mutex merge;
    ForParticleRanges(std::max(aCount, bCount), oneFewer, [&](int32_t s, int32_t e) {
        // Each range also checks the step into it from the one before;
        // branch-free, each array read once.
        int aDown = 0, bDown = 0, keptDown = 0;
        for (int32_t i = std::max(s, 1); i < std::min(e, aCount); ++i)
            aDown |= aIds[i] < aIds[i - 1];
        const int32_t bEnd = std::min(e, bCount);
        Id low = firstB, high = firstB;
        bool any = false;
        Id first = 0, last = std::numeric_limits<Id>::min();
        for (int32_t j = s; j < bEnd; ++j) {
            const Id v = bIds[j];
            bDown |= j > 0 && v < bIds[j - 1];
            low = std::min(low, v);
            high = std::max(high, v);
            const bool kept = v <= top;
            keptDown |= kept && v < last;
            first = any || !kept ? first : v;
            any = any || kept;
            last = kept ? v : last;
        }
        // A fill of its own: the library's fill of a large block stores
        // without reading the old contents first.
        if (s < bEnd) std::fill(prev + s, prev + bEnd, -1);
        const bool aUp = aDown == 0, bUp = bDown == 0;
        std::lock_guard<std::mutex> lock(merge);
        out.aAscending = out.aAscending && aUp;
        out.bAscending = out.bAscending && bUp;
        out.bAscendingUpToATop = out.bAscendingUpToATop && keptDown == 0;
        if (s < bEnd) {
            out.bLow = std::min(out.bLow, low);
            out.bHigh = std::max(out.bHigh, high);
            spans.push_back({s, any, first, last});
        }
    });
    std::sort(spans.begin(), spans.end(), [](const Span& x, const Span& y) { return x.start < y.start; });
    bool anyBefore = false;
    Id lastBefore = 0;
    for (const Span& span : spans) {
        if (!span.any) continue;
        if (anyBefore && span.first < lastBefore) out.bAscendingUpToATop = false;
        anyBefore = true;
        lastBefore = span.last;
    }
    return out;
}

// Where each ID of B is, for B whose IDs are not ascending, the first
// position kept for a repeated ID: a table indexed by ID when the IDs lie
// close together (a few entries per particle at most), else a sorted private
// index of (ID, position).
template <class Id> class SortedIdIndex {
public:
    // lo and hi: the smallest and the largest of the IDs.
    SortedIdIndex(const Id* ids, int32_t count, Id lo, Id hi, bool oneFewer) : mIds(ids), mCount(count) {
        if (count <= 0) return;
        mLow = lo;
        // Negative IDs, or a span of more than about four entries per
        // particle, take the sorted index.
        const bool narrow = lo >= 0 && static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo) <
                                           static_cast<uint64_t>(count) * 4 + 1024;
        // From the pool: linking steps one after another reuses the pages.
        if (narrow) mTable = ParticleArrayPool::Take<int32_t>(static_cast<int64_t>(hi - lo) + 1);
        if (mTable) {
            mTableSize = static_cast<size_t>(hi - lo) + 1;
            FillTable(oneFewer);
            return;
        }
        mEntries.resize(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i)
            mEntries[static_cast<size_t>(i)] = {ids[i], i};
        std::sort(mEntries.begin(), mEntries.end());
    }
    ~SortedIdIndex() { ParticleArrayPool::Give(mTable); }
    SortedIdIndex(const SortedIdIndex&) = delete;
    SortedIdIndex& operator=(const SortedIdIndex&) = delete;
    bool HasTable() const { return mTable != nullptr; }
    // The table's answer: an entry counts only when B holds the wanted ID
    // there, so the table is never cleared and its stale entries are no
    // answers.
    int32_t FindInTable(Id wanted) const {
        if (wanted < mLow || static_cast<uint64_t>(wanted - mLow) >= mTableSize) return -1;
        const int32_t j = mTable[static_cast<size_t>(wanted - mLow)];
        return j >= 0 && j < mCount && mIds[j] == wanted ? j : -1;
    }
    int32_t FindSorted(Id wanted) const {
        auto it = std::lower_bound(mEntries.begin(), mEntries.end(), std::make_pair(wanted, int32_t(-1)));
        return (it != mEntries.end() && it->first == wanted) ? it->second : -1;
    }

private:
    static constexpr int32_t kSamples = 256;

    // Enters position j of B unless the slot names an earlier position of
    // B that holds the same ID (a stale entry names one of another ID, or
    // lies outside B).
    void Enter(size_t slot, int32_t j) {
        const int32_t cur = mTable[slot];
        if (cur >= 0 && cur < j && mIds[cur] == mIds[j]) return;
        mTable[slot] = j;
    }

    // The table without locks. Each worker owns a band of slots, the IDs its
    // own positions mostly hold; it enters those of its band and sets the
    // others aside. Then each worker enters, from all that was set aside,
    // those of its band. B whose IDs nearly ascend (new ones here and there)
    // reads its IDs once and sets little aside. Entering keeps the smallest
    // position of an ID whatever the order.
    void FillTable(bool oneFewer) {
        const int32_t count = mCount;
        // Band starts from a sample of B's IDs: the smallest sampled slot at
        // or after each sample, so the starts never fall as positions rise.
        int64_t floor[kSamples];
        for (int32_t k = kSamples - 1; k >= 0; --k) {
            const int64_t at = int64_t(count) * k / kSamples;
            const int64_t slot = static_cast<int64_t>(mIds[at] - mLow);
            floor[k] = k == kSamples - 1 ? slot : std::min(slot, floor[k + 1]);
        }
        const size_t size = mTableSize;
        auto bandStart = [&](int32_t s) -> size_t {
            if (s <= 0) return 0;
            if (s >= count) return size;
            return static_cast<size_t>(floor[int64_t(s) * kSamples / count]);
        };
        // A worker sets its positions aside at the front of its own range
        // of one array from the pool (no growing lists, no fresh pages).
        std::unique_ptr<int32_t[]> aside = ParticleArrayPool::Take<int32_t>(count);
        if (!aside) {
            for (int32_t j = 0; j < count; ++j)
                Enter(static_cast<size_t>(mIds[j] - mLow), j);
            return;
        }
        std::vector<std::pair<int32_t, int32_t>> lists; // start and length in `aside`
        size_t asideCount = 0;
        std::mutex asideMutex;
        ForParticleRanges(count, oneFewer, [&](int32_t s, int32_t e) {
            const size_t from = bandStart(s), to = bandStart(e);
            int32_t* mine = aside.get() + s;
            int32_t kept = 0;
            for (int32_t j = s; j < e; ++j) {
                const size_t slot = static_cast<size_t>(mIds[j] - mLow);
                if (slot >= from && slot < to)
                    Enter(slot, j);
                else
                    mine[kept++] = j;
            }
            if (kept == 0) return;
            std::lock_guard<std::mutex> lock(asideMutex);
            asideCount += static_cast<size_t>(kept);
            lists.emplace_back(s, kept);
        });
        // A few are entered here: another pass of all workers would cost more.
        if (asideCount <= static_cast<size_t>(count) / 16) {
            for (const auto& list : lists)
                for (int32_t k = 0; k < list.second; ++k) {
                    const int32_t j = aside[list.first + k];
                    Enter(static_cast<size_t>(mIds[j] - mLow), j);
                }
        } else {
            ForParticleRanges(count, oneFewer, [&](int32_t s, int32_t e) {
                const size_t from = bandStart(s), to = bandStart(e);
                for (const auto& list : lists)
                    for (int32_t k = 0; k < list.second; ++k) {
                        const int32_t j = aside[list.first + k];
                        const size_t slot = static_cast<size_t>(mIds[j] - mLow);
                        if (slot >= from && slot < to) Enter(slot, j);
                    }
            });
        }
        ParticleArrayPool::Give(aside);
    }

    const Id* mIds;
    int32_t mCount;
    Id mLow = 0;
    std::unique_ptr<int32_t[]> mTable;
    size_t mTableSize = 0;
    std::vector<std::pair<Id, int32_t>> mEntries;
};

// How a particle of A finds its partner in B.
enum class Lookup { Hint, Table, Sorted, Walk };

// What a look-up other than the hint search goes by: the index of B, or for
// the walk A's last ID.
template <class Id> struct LinkFinder {
    const SortedIdIndex<Id>* index = nullptr;
    Id top = 0;
};

// Of the ID of A's particle i, its position in B: a search near the hint in
// ascending B (the hint moves on behind it), else the index.
template <class Id, Lookup L>
[[gnu::always_inline]] inline int32_t PartnerOf(const Id* aIds, int32_t i, const Id* bIds, int32_t bCount,
                                                const LinkFinder<Id>& find, int32_t& hint) {
    if constexpr (L == Lookup::Table) {
        return find.index->FindInTable(aIds[i]);
    } else if constexpr (L == Lookup::Sorted) {
        return find.index->FindSorted(aIds[i]);
    } else if constexpr (L == Lookup::Walk) {
        // A ascending, B ascending but for IDs above A's last (never a
        // partner): one walk through B per range, the hint its position
        // (-1 before the first look-up). A position is passed only for an
        // ID below the wanted one, so the first position of an ID is the
        // one found.
        const Id wanted = aIds[i];
        const Id top = find.top;
        int32_t r = hint;
        if (r < 0) {
            // Jumps to the range's first ID, each to the next ID up to A's
            // last at or after 1000 places on while that is below the
            // wanted one.
            r = 0;
            for (;;) {
                int64_t q = int64_t(r) + 1000;
                while (q < bCount && bIds[q] > top)
                    ++q;
                if (q >= bCount || !(bIds[q] < wanted)) break;
                r = static_cast<int32_t>(q);
            }
        }
        while (r < bCount && (bIds[r] > top || bIds[r] < wanted))
            ++r;
        hint = r;
        return r < bCount && bIds[r] == wanted ? r : -1;
    } else {
        const Id wanted = aIds[i];
        const int32_t h = std::min(hint, std::max(bCount - 1, 0));
        // Where the hint already stands on the first of the ID (ascending B:
        // no earlier position holds it), which the search would find too.
        int32_t j;
        if (h < bCount && bIds[h] == wanted && (h == 0 || bIds[h - 1] != wanted))
            j = h;
        else
            j = FindLinkedIndex<Id>(bIds, bCount, h, wanted);
        hint = j >= 0 ? j + 1 : i;
        return j;
    }
}

// Sets next[i] for A's particles in [s, e) and claims their partners'
// B.prev; a partner of another type is dropped. With A ascending, a repeated
// ID of A gives up a partner that an earlier particle of that ID (and of the
// partner's type) holds, counted in `repeated`; every B.prev has one writer.
// Otherwise the smallest position claims B.prev and the others let go after.
template <class Id, Lookup L, bool AAscending>
void LinkRange(const Id* aIds, const Id* bIds, int32_t bCount, const unsigned char* ta,
               const unsigned char* tb, const LinkFinder<Id>& find, int32_t* next, int32_t* prev, int32_t s,
               int32_t e, int64_t& repeated) {
    int32_t hint = L == Lookup::Walk ? -1 : s;
    const bool typed = ta && tb;
    for (int32_t i = s; i < e; ++i) {
        int32_t j = PartnerOf<Id, L>(aIds, i, bIds, bCount, find, hint);
        if (j >= bCount || (j >= 0 && typed && ta[i] != tb[j])) j = -1;
        if constexpr (AAscending) {
            for (int32_t k = i - 1; j >= 0 && k >= 0 && aIds[k] == aIds[i]; --k)
                if (!typed || ta[k] == tb[j]) {
                    j = -1;
                    ++repeated;
                }
            next[i] = j;
            if (j >= 0) prev[j] = i;
        } else {
            next[i] = j;
            if (j >= 0) ClaimMin(prev + j, i);
        }
    }
}

template <class Id, Lookup L>
void LinkRanges(bool aAscending, const Id* aIds, int32_t aCount, const Id* bIds, int32_t bCount,
                const unsigned char* ta, const unsigned char* tb, const LinkFinder<Id>& find, int32_t* next,
                int32_t* prev, bool oneFewer, std::atomic<int64_t>& repeated) {
    ForParticleRanges(aCount, oneFewer, [&](int32_t s, int32_t e) {
        int64_t mine = 0;
        if (aAscending)
            LinkRange<Id, L, true>(aIds, bIds, bCount, ta, tb, find, next, prev, s, e, mine);
        else
            LinkRange<Id, L, false>(aIds, bIds, bCount, ta, tb, find, next, prev, s, e, mine);
        repeated.fetch_add(mine, std::memory_order_relaxed);
    });
}

// The first position of B at or after which a walk for `wanted` stops: the
// first with an ID up to `top` and not below `wanted`, when B's IDs up to
// `top` ascend. A halving search whose probes step over the IDs above `top`,
// then a walk.
template <class Id> int32_t WalkStart(const Id* bIds, int32_t bCount, Id top, Id wanted) {
    int32_t lo = 0, hi = bCount;
    while (hi - lo > 64) {
        const int32_t mid = lo + (hi - lo) / 2;
        int32_t m = mid;
        while (m < hi && bIds[m] > top)
            ++m;
        if (m < hi && bIds[m] < wanted)
            lo = m + 1;
        else
            hi = mid;
    }
    int32_t r = lo;
    while (r < bCount && (bIds[r] > top || bIds[r] < wanted))
        ++r;
    return r;
}

// The walk's block of particles linked one to one, and how often a range
// looks whether another has found the IDs out of order.
constexpr int kWalkBlock = 8;
constexpr int32_t kWalkCheckEvery = 1 << 14;

// Whether a[0..kWalkBlock) equal b[0..kWalkBlock) and each of a is below the
// next (a[kWalkBlock] too); 32-bit IDs four lanes at a time where the
// processor has them.
template <class Id> [[gnu::always_inline]] inline bool OneToOne(const Id* a, const Id* b) {
#if defined(__SSE2__)
    if constexpr (sizeof(Id) == 4) {
        static_assert(kWalkBlock % 4 == 0, "whole lanes");
        __m128i all = _mm_set1_epi32(-1);
        for (int k = 0; k < kWalkBlock; k += 4) {
            const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k));
            const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k));
            const __m128i vn = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k + 1));
            all = _mm_and_si128(all, _mm_and_si128(_mm_cmpeq_epi32(va, vb), _mm_cmpgt_epi32(vn, va)));
        }
        return _mm_movemask_epi8(all) == 0xffff;
    }
#endif
    bool same = true;
    for (int k = 0; k < kWalkBlock; ++k)
        same &= a[k] == b[k] && a[k] < a[k + 1];
    return same;
}

// What the walk of one range finds out about the orders of the IDs.
template <class Id> struct WalkResult {
    bool inOrder = true; // A's IDs ascend, and B's up to A's last in the owned positions
    int64_t repeated = 0;
};

// The walk of A's range [s, e) through B's positions [from, to): next[i] for
// A's particles, and B.prev of every position passed, in order. `pending` is
// the B.prev of the position the walk stands on. Ends early, out of order,
// when A's or B's IDs are seen to fall or another range has failed.
template <class Id, bool Typed>
WalkResult<Id> WalkRange(const Id* aIds, const Id* bIds, Id top, const unsigned char* ta,
                         const unsigned char* tb, int32_t* next, int32_t* prev, int32_t s, int32_t e,
                         int32_t from, int32_t to, const std::atomic<bool>& failed) {
    WalkResult<Id> out;
    int32_t r = from;
    int down = 0;
    Id last = std::numeric_limits<Id>::min();
    Id before = s < e ? aIds[s] : Id(0);
    int32_t pending = -1;
    int64_t repeated = 0;
    int32_t checkAt = s + kWalkCheckEvery;
    for (int32_t i = s; i < e; ++i) {
        if (i >= checkAt) {
            checkAt += kWalkCheckEvery;
            if (down || failed.load(std::memory_order_relaxed)) {
                out.inOrder = false;
                return out;
            }
        }
        // Most particles are in both steps: a block of A whose IDs rise
        // past the last one and equal those of B where the walk stands
        // links one to one (each ID above the last: no repeat, no fall).
        if (i + kWalkBlock < e && r + kWalkBlock <= to) {
            bool same = (i == s || before < aIds[i]) && OneToOne(aIds + i, bIds + r);
            if constexpr (Typed)
                for (int k = 0; k < kWalkBlock; ++k)
                    same &= ta[i + k] == tb[r + k];
            if (same) {
                for (int k = 0; k < kWalkBlock; ++k) {
                    next[i + k] = r + k;
                    __atomic_store_n(prev + r + k, i + k, __ATOMIC_RELAXED);
                }
                before = last = aIds[i + kWalkBlock - 1];
                i += kWalkBlock - 1;
                r += kWalkBlock;
                pending = -1;
                continue;
            }
        }
        const Id wanted = aIds[i];
        down |= wanted < before;
        while (r < to) {
            const Id v = bIds[r];
            const bool kept = v <= top;
            if (kept && !(v < wanted)) break;
            down |= kept && v < last;
            last = kept ? v : last;
            __atomic_store_n(prev + r, pending, __ATOMIC_RELAXED);
            pending = -1;
            ++r;
        }
        int32_t j = r < to && bIds[r] == wanted ? r : -1;
        if constexpr (Typed)
            if (j >= 0 && ta[i] != tb[j]) j = -1;
        // A repeated ID of A: an earlier particle of it holds the partner
        // when its type is the partner's.
        if (j >= 0 && i > s && before == wanted)
            for (int32_t k = i - 1; j >= 0 && k >= s && aIds[k] == wanted; --k)
                if (!Typed || ta[k] == tb[j]) {
                    j = -1;
                    ++repeated;
                }
        next[i] = j;
        pending = j >= 0 ? i : pending;
        before = wanted;
    }
    while (r < to) {
        const Id v = bIds[r];
        const bool kept = v <= top;
        down |= kept && v < last;
        last = kept ? v : last;
        __atomic_store_n(prev + r, pending, __ATOMIC_RELAXED);
        pending = -1;
        ++r;
    }
    out.inOrder = down == 0;
    out.repeated = repeated;
    return out;
}

// A.next and B.prev in one walk per range, for A whose IDs ascend and B whose
// IDs ascend but for those above A's last (never a partner); false when the
// walk finds the IDs in another order, and then what it wrote is no answer.
// Each range of A owns the positions of B from where a walk for its first ID
// stops to where one for the next range's first stops, and writes B.prev
// there once, in order, as the walk passes. Before the orders are known to
// hold, ranges of B may overlap: B.prev is stored with relaxed atomics then.
template <class Id>
bool LinkByWalk(const Id* aIds, int32_t aCount, const Id* bIds, int32_t bCount, const unsigned char* ta,
                const unsigned char* tb, int32_t* next, int32_t* prev, bool oneFewer, int64_t& repeated) {
    const Id top = aIds[aCount - 1];
    const bool typed = ta && tb;
    auto ownedFrom = [&](int32_t s) {
        if (s <= 0) return int32_t(0);
        if (s >= aCount) return bCount;
        return WalkStart(bIds, bCount, top, aIds[s]);
    };
    std::vector<WalkResult<Id>> walks;
    std::mutex merge;
    std::atomic<bool> failed{false};
    ForParticleRanges(aCount, oneFewer, [&](int32_t s, int32_t e) {
        const int32_t from = ownedFrom(s), to = ownedFrom(e);
        // A repeated ID across a range border would have two ranges look at
        // one position of B.
        if (from > to || (s > 0 && s < e && !(aIds[s - 1] < aIds[s]))) {
            failed.store(true, std::memory_order_relaxed);
            return;
        }
        const WalkResult<Id> walk =
            typed ? WalkRange<Id, true>(aIds, bIds, top, ta, tb, next, prev, s, e, from, to, failed)
                  : WalkRange<Id, false>(aIds, bIds, top, ta, tb, next, prev, s, e, from, to, failed);
        if (!walk.inOrder) failed.store(true, std::memory_order_relaxed);
        std::lock_guard<std::mutex> lock(merge);
        walks.push_back(walk);
    });
    if (failed.load()) return false;
    // No check between ranges: a range's first position of B is the first
    // at or after every ID up to A's last that the search for it passed
    // below its wanted ID, so what the range before holds up to A's last
    // lies below the range's first ID of A, and what the range holds from
    // there on at or above it; each range checks its own.
    repeated = 0;
    for (const WalkResult<Id>& walk : walks)
        repeated += walk.repeated;
    return true;
}

// A.next from the IDs, in parallel: each particle of A looks its ID up in B
// (hint search while B is ascending, else an index), and a partner of
// another type is dropped. Of several particles of A sharing an ID only the
// first with a partner keeps it. B.prev gets the partners' positions, -1
// elsewhere. Returns how many particles lost their link to an earlier one
// of the same ID.
template <class Id>
int64_t LinkById(const Id* aIds, int32_t aCount, const Id* bIds, int32_t bCount, const unsigned char* ta,
                 const unsigned char* tb, int32_t* next, int32_t* prev, bool oneFewer) {
    // Steps as the readers leave them are linked in one walk; other orders
    // are surveyed first and take the look-up that fits.
    int64_t walked = 0;
    if (LinkByWalk(aIds, aCount, bIds, bCount, ta, tb, next, prev, oneFewer, walked)) return walked;
    const IdSurvey<Id> survey = SurveyIds(aIds, aCount, bIds, bCount, prev, oneFewer);
    // B ascending but for new IDs beyond all of A's (and A ascending) is
    // walked through without an index.
    const bool walk = !survey.bAscending && survey.aAscending && survey.bAscendingUpToATop;
    std::unique_ptr<SortedIdIndex<Id>> index;
    if (!survey.bAscending && !walk)
        index = std::make_unique<SortedIdIndex<Id>>(bIds, bCount, survey.bLow, survey.bHigh, oneFewer);
    const LinkFinder<Id> found{index.get(), survey.aTop};
    std::atomic<int64_t> repeated{0};
    const bool up = survey.aAscending;
    if (walk)
        LinkRanges<Id, Lookup::Walk>(up, aIds, aCount, bIds, bCount, ta, tb, found, next, prev, oneFewer,
                                     repeated);
    else if (!found.index)
        LinkRanges<Id, Lookup::Hint>(up, aIds, aCount, bIds, bCount, ta, tb, found, next, prev, oneFewer,
                                     repeated);
    else if (found.index->HasTable())
        LinkRanges<Id, Lookup::Table>(up, aIds, aCount, bIds, bCount, ta, tb, found, next, prev, oneFewer,
                                      repeated);
    else
        LinkRanges<Id, Lookup::Sorted>(up, aIds, aCount, bIds, bCount, ta, tb, found, next, prev, oneFewer,
                                       repeated);
    // A whose IDs ascend (as the readers leave them) holds a repeated ID in
    // adjacent places, so whether an earlier one took the partner is read
    // from the IDs and types alone.
    if (up) return repeated.load();
    ForParticleRanges(aCount, oneFewer, [&](int32_t s, int32_t e) {
        int64_t mine = 0;
        for (int32_t i = s; i < e; ++i) {
            const int32_t j = next[i];
            if (j >= 0 && prev[j] != i) {
                next[i] = -1;
                ++mine;
            }
        }
        repeated.fetch_add(mine, std::memory_order_relaxed);
    });
    return repeated.load();
}

// Waits for another preparation's links; true when they are done.
bool WaitForLinks(const ParticleSnap_cls& a) {
    long waited = 0;
    while (!a.linksToNextDone.load(std::memory_order_acquire)) {
        if (waited > kWaitLimitMs) {
            wxLogMessage("Wait ID Calc Timeout B");
            return false;
        }
        wxMilliSleep(kWaitSleepMs);
        waited += kWaitSleepMs;
    }
    return true;
}

// Whether A's links were made for B and for the IDs both hold now.
bool LinksMatch(const ParticleSnap_cls& a, const ParticleSnap_cls& b) {
    return a.linkedNext.load(std::memory_order_relaxed) == &b &&
           a.linkedRevision.load(std::memory_order_relaxed) == a.IdRevision() &&
           a.linkedNextRevision.load(std::memory_order_relaxed) == b.IdRevision();
}

} // namespace

template <class Id> int32_t FindLinkedIndex(const Id* ids, int32_t count, int32_t hint, Id wanted) {
    if (count <= 0) return -1;
    // Windows around the hint, each searched with a tenth of its reach as the
    // stride, then the whole array.
    for (int64_t reach : {10, 100, 1000, 10000}) {
        const int64_t from = std::max<int64_t>(0, int64_t(hint) - reach);
        const int64_t to = std::min<int64_t>(count, int64_t(hint) + reach);
        const int64_t at = SkipSearchAscendingIds(ids, from, to, wanted, std::max<int64_t>(1, reach / 10));
        if (at >= 0) return static_cast<int32_t>(at);
    }
    const int64_t at = SkipSearchAscendingIds(ids, 0, count, wanted, 1000);
    return at >= 0 ? static_cast<int32_t>(at) : -1;
}

template int32_t FindLinkedIndex<int32_t>(const int32_t*, int32_t, int32_t, int32_t);
template int32_t FindLinkedIndex<int64_t>(const int64_t*, int32_t, int32_t, int64_t);

bool EnsureParticleLinks(ParticleSnap_cls& a, ParticleSnap_cls& b, bool oneFewerWorker) {
    if (a.linksToNextDone.load(std::memory_order_acquire)) {
        if (LinksMatch(a, b)) return a.linksComputed.load(std::memory_order_acquire) != 0;
        // Links made for other IDs (a step read again, another next step)
        // are made again, by whichever preparation claims them first.
        static std::mutex resetMutex;
        std::lock_guard<std::mutex> lock(resetMutex);
        if (a.linksToNextDone.load(std::memory_order_acquire) && !LinksMatch(a, b)) {
            a.linksComputed.store(0, std::memory_order_relaxed);
            b.linksFromPrevDone.store(0, std::memory_order_relaxed);
            a.linkStarted.store(0, std::memory_order_relaxed);
            a.linksToNextDone.store(0, std::memory_order_release);
        }
    }
    unsigned char idle = 0;
    if (!a.linkStarted.compare_exchange_strong(idle, 1, std::memory_order_acq_rel)) return WaitForLinks(a);

    // This preparation holds the claim and must end it with the done flag,
    // whatever happens, so that a waiting one never waits in vain.
    if (a.next && b.prev && a.count > 0) {
        const bool use32 = a.id != nullptr;
        int32_t* next = a.next.get();
        int32_t* prev = b.prev.get();
        const int32_t bCount = b.count;
        int64_t repeated = 0;
        if (use32 && b.id)
            repeated = LinkById<int32_t>(a.id.get(), a.count, b.id.get(), bCount, a.type.get(), b.type.get(),
                                         next, prev, oneFewerWorker);
        else if (!use32 && a.id64 && b.id64)
            repeated = LinkById<int64_t>(a.id64.get(), a.count, b.id64.get(), bCount, a.type.get(),
                                         b.type.get(), next, prev, oneFewerWorker);
        else {
            std::fill(next, next + a.count, -1);
            std::fill(prev, prev + bCount, -1);
        }
        if (repeated > 0) wxLogMessage("Detect duplicated ID: num= %lld", static_cast<long long>(repeated));
        a.linksComputed.store(1, std::memory_order_release);
    }
    a.linkedNext.store(&b, std::memory_order_relaxed);
    a.linkedRevision.store(a.IdRevision(), std::memory_order_relaxed);
    a.linkedNextRevision.store(b.IdRevision(), std::memory_order_relaxed);
    a.linkBuilds.fetch_add(1, std::memory_order_relaxed);
    b.linksFromPrevDone.store(1, std::memory_order_release);
    a.linksToNextDone.store(1, std::memory_order_release);
    return a.linksComputed.load(std::memory_order_acquire) != 0;
}
