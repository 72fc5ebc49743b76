#include "simdata/clsparticlearraypool.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/clsplatform.h"

namespace {

struct IdleBlock {
    void* p;
    size_t bytes;
    const void* type;
    void (*del)(void*);
    MemoryAccount::Charge charge; // the block's bytes, until it is deleted
};

struct LentBlock {
    size_t capacity; // bytes of the block
    size_t used;     // bytes its user asked for
    uint64_t check;  // the limit's check it was made fresh under; 0 if kept
    MemoryAccount::Charge charge;
};

struct PoolState {
    std::mutex mutex;
    std::vector<IdleBlock> idle; // oldest first
    std::unordered_map<void*, LentBlock> lent;
    int64_t idleBytes = 0;
    int64_t lentBytes = 0;
    int64_t slackBytes = 0;
    int64_t idleLimit = 0;
    uint64_t check = 1; // counts SetIdleLimit calls
    std::atomic<int64_t> reuses{0};
};

// Never destroyed: records freed during the program's exit still give
// their arrays back.
PoolState& State() {
    static PoolState* state = new PoolState;
    return *state;
}

// A block is handed out for arrays of at least half its size, so the slack
// it carries stays below what its user counts.
bool Fits(size_t capacity, size_t bytes) {
    return capacity >= bytes && capacity / 2 <= bytes;
}

// Removes idle blocks, oldest first, until at most `keep` bytes stay idle;
// the removed ones are returned for deletion outside the lock.
std::vector<IdleBlock> TrimTo(PoolState& s, int64_t keep) {
    std::vector<IdleBlock> out;
    size_t k = 0;
    while (k < s.idle.size() && s.idleBytes > keep) {
        s.idleBytes -= static_cast<int64_t>(s.idle[k].bytes);
        out.push_back(std::move(s.idle[k]));
        ++k;
    }
    s.idle.erase(s.idle.begin(), s.idle.begin() + static_cast<std::ptrdiff_t>(k));
    return out;
}

// Deletes the blocks; their charges go with them.
void Delete(std::vector<IdleBlock>& blocks) {
    for (IdleBlock& b : blocks) {
        b.del(b.p);
        b.charge.Reset();
    }
    blocks.clear();
}

} // namespace

void* ParticleArrayPool::TakeKept(const void* type, size_t bytes) {
    PoolState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    size_t best = s.idle.size();
    for (size_t k = 0; k < s.idle.size(); ++k) {
        const IdleBlock& b = s.idle[k];
        if (b.type != type || !Fits(b.bytes, bytes)) continue;
        if (best == s.idle.size() || b.bytes < s.idle[best].bytes) best = k;
    }
    if (best == s.idle.size()) return nullptr;
    IdleBlock b = std::move(s.idle[best]);
    s.idle.erase(s.idle.begin() + static_cast<std::ptrdiff_t>(best));
    s.idleBytes -= static_cast<int64_t>(b.bytes);
    s.lentBytes += static_cast<int64_t>(b.bytes);
    s.lent.insert_or_assign(b.p, LentBlock{b.bytes, bytes, 0, std::move(b.charge)});
    s.slackBytes += static_cast<int64_t>(b.bytes - bytes);
    s.reuses.fetch_add(1, std::memory_order_relaxed);
    return b.p;
}

void ParticleArrayPool::MakeRoom(size_t bytes) {
    PoolState& s = State();
    std::vector<IdleBlock> out;
    {
        // The new array takes its size from the room under the limit (below
        // zero when overdrawn, so that what it gives back never exceeds what
        // it took); idle blocks go only when the rest no longer fits. Trimming
        // by the new size whatever the room emptied the pool of a large
        // series whenever a small array was made, so a new frame found none.
        std::lock_guard<std::mutex> lock(s.mutex);
        s.idleLimit -= static_cast<int64_t>(bytes);
        out = TrimTo(s, s.idleLimit);
    }
    Delete(out);
}

void ParticleArrayPool::Lend(void* p, size_t bytes, MemoryAccount::Charge charge) {
    // Before their first touch: faulting in a frame's arrays by 4 KiB pages
    // made the first frame of a large series cost many steady ones.
    Platform::AdviseHugePages(p, bytes);
    PoolState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.lentBytes += static_cast<int64_t>(bytes);
    s.lent.insert_or_assign(p, LentBlock{bytes, bytes, s.check, std::move(charge)});
}

bool ParticleArrayPool::Keep(void* p, const void* type, Deleter del, MemoryAccount::Charge& dropped) {
    // Idle blocks are given back when the account runs short.
    static const bool reclaimable = (MemoryAccount::AddReclaimer(&ParticleArrayPool::Reclaim), true);
    (void)reclaimable;
    PoolState& s = State();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        const auto it = s.lent.find(p);
        if (it == s.lent.end()) return false;
        LentBlock b = std::move(it->second);
        s.lent.erase(it);
        s.lentBytes -= static_cast<int64_t>(b.capacity);
        s.slackBytes -= static_cast<int64_t>(b.capacity - b.used);
        // An array made since the last check gives its room back.
        if (b.check == s.check) s.idleLimit += static_cast<int64_t>(b.capacity);
        // Empty blocks and those beyond the limit are not worth keeping.
        if (b.capacity > 0 && s.idleBytes + static_cast<int64_t>(b.capacity) <= s.idleLimit) {
            s.idle.push_back(IdleBlock{p, b.capacity, type, del, std::move(b.charge)});
            s.idleBytes += static_cast<int64_t>(b.capacity);
            return true;
        }
        dropped = std::move(b.charge);
    }
    return false;
}

bool ParticleArrayPool::Refit(void* p, size_t bytes) {
    PoolState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    const auto it = s.lent.find(p);
    if (it == s.lent.end() || !Fits(it->second.capacity, bytes)) return false;
    s.slackBytes += static_cast<int64_t>(it->second.used) - static_cast<int64_t>(bytes);
    it->second.used = bytes;
    return true;
}

void ParticleArrayPool::SetIdleLimit(int64_t bytes) {
    PoolState& s = State();
    std::vector<IdleBlock> out;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.idleLimit = std::max<int64_t>(0, bytes);
        ++s.check;
        out = TrimTo(s, s.idleLimit);
    }
    Delete(out);
}

int64_t ParticleArrayPool::IdleLimit() {
    PoolState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return std::max<int64_t>(0, s.idleLimit);
}

int64_t ParticleArrayPool::IdleBytes() {
    PoolState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.idleBytes;
}

int64_t ParticleArrayPool::SlackBytes() {
    PoolState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.slackBytes;
}

void ParticleArrayPool::ReleaseIdle() {
    PoolState& s = State();
    std::vector<IdleBlock> out;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        out = TrimTo(s, 0);
    }
    Delete(out);
}

int64_t ParticleArrayPool::ReuseCount() {
    return State().reuses.load(std::memory_order_relaxed);
}

int64_t ParticleArrayPool::BlockBytes(const void* p) {
    if (!p) return 0;
    PoolState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    const auto it = s.lent.find(const_cast<void*>(p));
    return it == s.lent.end() ? 0 : static_cast<int64_t>(it->second.capacity);
}

int64_t ParticleArrayPool::ChargedBytes() {
    PoolState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.lentBytes + s.idleBytes;
}

int64_t ParticleArrayPool::Reclaim(int64_t bytes) {
    PoolState& s = State();
    std::vector<IdleBlock> out;
    int64_t freed = 0;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        const int64_t before = s.idleBytes;
        out = TrimTo(s, std::max<int64_t>(0, s.idleBytes - bytes));
        freed = before - s.idleBytes;
    }
    Delete(out);
    return freed;
}
