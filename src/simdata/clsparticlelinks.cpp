#include "simdata/clsparticlelinks.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include <wx/log.h>
#include <wx/utils.h>

#include "core/clsthreadinstance.h"
#include "simdata/clsparticleforrender.h"
#include "simdata/clsparticlesnap.h"

namespace {

constexpr int kWaitSleepMs = 3;
constexpr long kWaitLimitMs = 5000;

// Where each ID of B is, for B whose IDs are not ascending, the first
// position kept for a repeated ID: a table indexed by ID when the IDs lie
// close together (a few entries per particle at most), else a sorted private
// index of (ID, position).
template <class Id> class SortedIdIndex {
public:
    SortedIdIndex(const Id* ids, int32_t count) {
        if (count <= 0) return;
        const auto [lo, hi] = std::minmax_element(ids, ids + count);
        mLow = *lo;
        // Negative IDs, or a span of more than about four entries per
        // particle, take the sorted index.
        const bool narrow = *lo >= 0 && static_cast<uint64_t>(*hi) - static_cast<uint64_t>(*lo) <
                                            static_cast<uint64_t>(count) * 4 + 1024;
        if (narrow) {
            mTable.assign(static_cast<size_t>(*hi - *lo) + 1, -1);
            for (int32_t i = 0; i < count; ++i) {
                int32_t& slot = mTable[static_cast<size_t>(ids[i] - mLow)];
                if (slot < 0) slot = i;
            }
            return;
        }
        mEntries.resize(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i)
            mEntries[static_cast<size_t>(i)] = {ids[i], i};
        std::sort(mEntries.begin(), mEntries.end());
    }
    int32_t Find(Id wanted) const {
        if (!mTable.empty()) {
            if (wanted < mLow || static_cast<uint64_t>(wanted - mLow) >= mTable.size()) return -1;
            return mTable[static_cast<size_t>(wanted - mLow)];
        }
        auto it = std::lower_bound(mEntries.begin(), mEntries.end(), std::make_pair(wanted, int32_t(-1)));
        return (it != mEntries.end() && it->first == wanted) ? it->second : -1;
    }

private:
    Id mLow = 0;
    std::vector<int32_t> mTable;
    std::vector<std::pair<Id, int32_t>> mEntries;
};

template <class Id> bool IsAscending(const Id* ids, int32_t count) {
    for (int32_t i = 1; i < count; ++i)
        if (ids[i] < ids[i - 1]) return false;
    return true;
}

// Fills A.next for [start, end) by the hint search (ascending B) or the index.
template <class Id> class LinkChunkWorker : public ThreadInstance_cls {
public:
    LinkChunkWorker(WorkerFlag* flag, int32_t start, int32_t end, const Id* aIds, const Id* bIds,
                    int32_t bCount, const SortedIdIndex<Id>* index, int32_t* next)
        : ThreadInstance_cls(flag, start, end), mAIds(aIds), mBIds(bIds), mBCount(bCount), mIndex(index),
          mNext(next) {}

protected:
    void Entry() override {
        if (mIndex) {
            for (int32_t i = mStart; i < mEnd; ++i)
                mNext[i] = mIndex->Find(mAIds[i]);
            return;
        }
        int32_t hint = mStart;
        for (int32_t i = mStart; i < mEnd; ++i) {
            const int32_t j =
                FindLinkedIndex<Id>(mBIds, mBCount, std::min(hint, std::max(mBCount - 1, 0)), mAIds[i]);
            mNext[i] = j;
            hint = j >= 0 ? j + 1 : i;
        }
    }

private:
    const Id* mAIds;
    const Id* mBIds;
    int32_t mBCount;
    const SortedIdIndex<Id>* mIndex;
    int32_t* mNext;
};

template <class Id>
void LinkById(const Id* aIds, int32_t aCount, const Id* bIds, int32_t bCount, int32_t* next, bool oneFewer) {
    std::unique_ptr<SortedIdIndex<Id>> index;
    if (!IsAscending(bIds, bCount)) index = std::make_unique<SortedIdIndex<Id>>(bIds, bCount);
    RunParticleWorkers(aCount, oneFewer, [&](WorkerFlag* f, int32_t s, int32_t e, int32_t) {
        return new LinkChunkWorker<Id>(f, s, e, aIds, bIds, bCount, index.get(), next);
    });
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
    if (a.linksToNextDone.load(std::memory_order_acquire)) return true;
    unsigned char idle = 0;
    if (!a.linkStarted.compare_exchange_strong(idle, 1, std::memory_order_acq_rel)) return WaitForLinks(a);

    // This preparation holds the claim and must end it with the done flag,
    // whatever happens, so that a waiting one never waits in vain.
    if (a.next && b.prev && a.count > 0) {
        const bool use32 = a.id != nullptr;
        int32_t* next = a.next.get();
        if (use32 && b.id)
            LinkById<int32_t>(a.id.get(), a.count, b.id.get(), b.count, next, oneFewerWorker);
        else if (!use32 && a.id64 && b.id64)
            LinkById<int64_t>(a.id64.get(), a.count, b.id64.get(), b.count, next, oneFewerWorker);
        else
            std::fill(next, next + a.count, -1);
        // One pass in order: a link whose types differ is dropped, and of
        // several particles of A sharing an ID only the first keeps the link,
        // so no two write one B.prev.
        int32_t* prev = b.prev.get();
        std::fill(prev, prev + b.count, -1);
        const unsigned char* ta = a.type.get();
        const unsigned char* tb = b.type.get();
        int64_t repeated = 0;
        for (int32_t i = 0; i < a.count; ++i) {
            const int32_t j = next[i];
            if (j < 0) continue;
            if (j >= b.count || (ta && tb && ta[i] != tb[j])) {
                next[i] = -1;
                continue;
            }
            if (prev[j] != -1) {
                next[i] = -1;
                ++repeated;
                continue;
            }
            prev[j] = i;
        }
        if (repeated > 0) wxLogMessage("Detect duplicated ID: num= %lld", static_cast<long long>(repeated));
        a.linksComputed.store(1, std::memory_order_release);
    }
    b.linksFromPrevDone.store(1, std::memory_order_release);
    a.linksToNextDone.store(1, std::memory_order_release);
    return a.linksComputed.load(std::memory_order_acquire) != 0;
}
