#include "simdata/clsparticlelinks.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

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
};

template <class Id>
IdSurvey<Id> SurveyIds(const Id* aIds, int32_t aCount, const Id* bIds, int32_t bCount, int32_t* prev,
                       bool oneFewer) {
    IdSurvey<Id> out;
    const Id firstB = bCount > 0 ? bIds[0] : Id(0);
    out.bLow = out.bHigh = firstB;
    std::mutex merge;
    ForParticleRanges(std::max(aCount, bCount), oneFewer, [&](int32_t s, int32_t e) {
        // Each range also checks the step into it from the one before.
        bool aUp = true, bUp = true;
        for (int32_t i = std::max(s, 1); i < std::min(e, aCount); ++i)
            if (aIds[i] < aIds[i - 1]) {
                aUp = false;
                break;
            }
        const int32_t bEnd = std::min(e, bCount);
        Id low = firstB, high = firstB;
        for (int32_t j = s; j < bEnd; ++j) {
            const Id v = bIds[j];
            if (j > 0 && v < bIds[j - 1]) bUp = false;
            low = std::min(low, v);
            high = std::max(high, v);
            prev[j] = -1;
        }
        std::lock_guard<std::mutex> lock(merge);
        out.aAscending = out.aAscending && aUp;
        out.bAscending = out.bAscending && bUp;
        if (s < bEnd) {
            out.bLow = std::min(out.bLow, low);
            out.bHigh = std::max(out.bHigh, high);
        }
    });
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
        std::vector<std::vector<std::pair<size_t, int32_t>>> aside;
        size_t asideCount = 0;
        std::mutex asideMutex;
        ForParticleRanges(count, oneFewer, [&](int32_t s, int32_t e) {
            const size_t from = bandStart(s), to = bandStart(e);
            std::vector<std::pair<size_t, int32_t>> mine;
            for (int32_t j = s; j < e; ++j) {
                const size_t slot = static_cast<size_t>(mIds[j] - mLow);
                if (slot >= from && slot < to)
                    Enter(slot, j);
                else
                    mine.emplace_back(slot, j);
            }
            if (mine.empty()) return;
            std::lock_guard<std::mutex> lock(asideMutex);
            asideCount += mine.size();
            aside.push_back(std::move(mine));
        });
        // A few are entered here: another pass of all workers would cost more.
        if (asideCount <= static_cast<size_t>(count) / 16) {
            for (const auto& list : aside)
                for (const auto& entry : list)
                    Enter(entry.first, entry.second);
            return;
        }
        ForParticleRanges(count, oneFewer, [&](int32_t s, int32_t e) {
            const size_t from = bandStart(s), to = bandStart(e);
            for (const auto& list : aside)
                for (const auto& entry : list)
                    if (entry.first >= from && entry.first < to) Enter(entry.first, entry.second);
        });
    }

    const Id* mIds;
    int32_t mCount;
    Id mLow = 0;
    std::unique_ptr<int32_t[]> mTable;
    size_t mTableSize = 0;
    std::vector<std::pair<Id, int32_t>> mEntries;
};

// How a particle of A finds its partner in B.
enum class Lookup { Hint, Table, Sorted };

// Of the ID of A's particle i, its position in B: a search near the hint in
// ascending B (the hint moves on behind it), else the index.
template <class Id, Lookup L>
[[gnu::always_inline]] inline int32_t PartnerOf(const Id* aIds, int32_t i, const Id* bIds, int32_t bCount,
                                                const SortedIdIndex<Id>* index, int32_t& hint) {
    if constexpr (L == Lookup::Table) {
        return index->FindInTable(aIds[i]);
    } else if constexpr (L == Lookup::Sorted) {
        return index->FindSorted(aIds[i]);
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
               const unsigned char* tb, const SortedIdIndex<Id>* index, int32_t* next, int32_t* prev,
               int32_t s, int32_t e, int64_t& repeated) {
    int32_t hint = s;
    const bool typed = ta && tb;
    for (int32_t i = s; i < e; ++i) {
        int32_t j = PartnerOf<Id, L>(aIds, i, bIds, bCount, index, hint);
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
                const unsigned char* ta, const unsigned char* tb, const SortedIdIndex<Id>* index,
                int32_t* next, int32_t* prev, bool oneFewer, std::atomic<int64_t>& repeated) {
    ForParticleRanges(aCount, oneFewer, [&](int32_t s, int32_t e) {
        int64_t mine = 0;
        if (aAscending)
            LinkRange<Id, L, true>(aIds, bIds, bCount, ta, tb, index, next, prev, s, e, mine);
        else
            LinkRange<Id, L, false>(aIds, bIds, bCount, ta, tb, index, next, prev, s, e, mine);
        repeated.fetch_add(mine, std::memory_order_relaxed);
    });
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
    const IdSurvey<Id> survey = SurveyIds(aIds, aCount, bIds, bCount, prev, oneFewer);
    std::unique_ptr<SortedIdIndex<Id>> index;
    if (!survey.bAscending)
        index = std::make_unique<SortedIdIndex<Id>>(bIds, bCount, survey.bLow, survey.bHigh, oneFewer);
    const SortedIdIndex<Id>* found = index.get();
    std::atomic<int64_t> repeated{0};
    const bool up = survey.aAscending;
    if (!found)
        LinkRanges<Id, Lookup::Hint>(up, aIds, aCount, bIds, bCount, ta, tb, found, next, prev, oneFewer,
                                     repeated);
    else if (found->HasTable())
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
