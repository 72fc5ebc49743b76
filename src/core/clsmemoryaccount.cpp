#include "core/clsmemoryaccount.h"

#include <algorithm>
#include <atomic>

#include <wx/log.h>

#include "core/clsapphooks.h"
#include "platform/clsplatform.h"
#include "platform/clsprocessmemory.h"

namespace {

std::atomic<int64_t> gHeld{0};
std::atomic<int64_t> gTestLimit{-1};
std::atomic<int64_t> gPeak{0};
std::atomic<int64_t> gGivenBack{0};
// What was given back, and the most held since, at the last hand-back to the
// system; and what a test runs in its place.
std::atomic<int64_t> gGivenBackAtHandBack{0};
std::atomic<int64_t> gPeakSinceHandBack{0};
std::atomic<void (*)()> gTestHandBack{nullptr};
constexpr int kReclaimers = 4;
std::atomic<MemoryAccount::Reclaimer> gReclaimers[kReclaimers] = {};
// Set while this thread runs the reclaimer: what it gives back may itself be
// charged, and must not call it again.
thread_local bool tReclaiming = false;

// Takes bytes when they fit; two threads asking at once cannot both pass on
// the same room.
bool TryTake(int64_t bytes) {
    const int64_t limit = MemoryAccount::LimitBytes();
    int64_t held = gHeld.load(std::memory_order_relaxed);
    do {
        if (held > limit || bytes > limit - held) return false;
    } while (!gHeld.compare_exchange_weak(held, held + bytes, std::memory_order_relaxed));
    return true;
}

// Gives the keepers of reusable memory a chance to free what is missing.
bool Reclaim(int64_t bytes) {
    if (tReclaiming) return false;
    int64_t missing = bytes - MemoryAccount::RoomBytes();
    if (missing <= 0) return true;
    tReclaiming = true;
    int64_t freed = 0;
    for (auto& slot : gReclaimers) {
        const MemoryAccount::Reclaimer reclaim = slot.load(std::memory_order_acquire);
        if (!reclaim || freed >= missing) continue;
        freed += reclaim(missing - freed);
    }
    tReclaiming = false;
    return freed > 0;
}

void RaiseTo(std::atomic<int64_t>& most, int64_t value) {
    int64_t now = most.load(std::memory_order_relaxed);
    while (value > now && !most.compare_exchange_weak(now, value, std::memory_order_relaxed)) {
    }
}

void NotePeak(int64_t held) {
    RaiseTo(gPeak, held);
    RaiseTo(gPeakSinceHandBack, held);
}

constexpr int64_t kMB = 1048576;
constexpr int64_t kGiB = 1024 * kMB;

// What the process may take: the machine's memory, or its own smaller limit
// where it runs in a container or control group.
int64_t MachineBytes() {
    return Platform::UsableMemoryBytes();
}

// The one place the preference is read.
int64_t PreferenceMB() {
    return AppHooks::PreferenceInt("MemoryLimitMB=", 1024);
}

} // namespace

namespace MemoryAccount {

int64_t LimitBytes() {
    const int64_t forced = gTestLimit.load(std::memory_order_relaxed);
    if (forced >= 0) return forced;
    const int64_t machine = MachineBytes();
    const int64_t mb = PreferenceMB();
    // Without a figure from the system the preference stands alone.
    if (machine <= 0) return mb > 0 ? mb * kMB : INT64_MAX;
    if (mb <= 0 || mb > machine / kMB) return machine;
    return mb * kMB;
}

int64_t LimitMB() {
    return LimitBytes() / kMB;
}

int64_t DataLimitMB() {
    const int64_t mb = PreferenceMB();
    return mb > 0 ? std::min(mb, LimitMB()) : mb;
}

int64_t HeldBytes() {
    return gHeld.load(std::memory_order_relaxed);
}

int64_t GivenBackBytes() {
    return gGivenBack.load(std::memory_order_relaxed);
}

bool Fits(int64_t bytes) {
    if (bytes <= 0) return true;
    const int64_t limit = LimitBytes();
    const int64_t held = HeldBytes();
    return held <= limit && bytes <= limit - held;
}

int64_t RoomBytes() {
    return std::max<int64_t>(0, LimitBytes() - HeldBytes());
}

void AddReclaimer(Reclaimer reclaim) {
    for (auto& slot : gReclaimers) {
        Reclaimer empty = nullptr;
        if (slot.load(std::memory_order_acquire) == reclaim ||
            slot.compare_exchange_strong(empty, reclaim, std::memory_order_acq_rel))
            return;
    }
}

void RemoveReclaimer(Reclaimer reclaim) {
    for (auto& slot : gReclaimers) {
        Reclaimer held = reclaim;
        slot.compare_exchange_strong(held, nullptr, std::memory_order_acq_rel);
    }
}

void GiveBackKept() {
    for (auto& slot : gReclaimers)
        if (const Reclaimer reclaim = slot.load(std::memory_order_acquire)) reclaim(INT64_MAX);
}

bool MakeRoom(int64_t bytes) {
    if (Fits(bytes)) return true;
    Reclaim(bytes);
    return Fits(bytes);
}

int64_t HeldMB(int64_t bytes) {
    return std::max<int64_t>(bytes, 0) / kMB;
}

int64_t NeededMB(int64_t bytes) {
    return bytes <= 0 ? 0 : bytes / kMB + (bytes % kMB != 0 ? 1 : 0);
}

int64_t TextureLimitBytes() {
    const int64_t mb = AppHooks::PreferenceInt("MemoryLimitTexMB=", 512);
    // The preference holds 1 ... 2^20; a figure beyond it from elsewhere
    // cannot overflow the bytes.
    return std::clamp<int64_t>(mb, 1, int64_t(1) << 20) * kMB;
}

wxString RefusalText(const wxString& what, int64_t bytes, int64_t roomBytes, int64_t loadedBytes) {
    const int64_t limit = LimitBytes();
    const auto needMB = static_cast<long long>(NeededMB(bytes));
    if (bytes > limit)
        return wxString::Format("%s needs %lld MB, more than the memory limit of %lld MB "
                                "(preference \"MemoryLimitMB=\")",
                                what, needMB, static_cast<long long>(LimitMB()));
    const int64_t heldNow = HeldBytes();
    int64_t room = roomBytes >= 0 ? roomBytes : limit - heldNow;
    room = std::min(std::max<int64_t>(room, 0), std::max<int64_t>(bytes - 1, 0));
    // The held figure goes with the room (the two make the limit), unless
    // more than the limit is held now.
    const int64_t held = roomBytes >= 0 ? limit - room : std::max(limit - room, heldNow);
    const auto heldMB = static_cast<long long>(HeldMB(held));
    wxString counts;
    if (loadedBytes >= 0) {
        // Both figures truncated as the status bar truncates its own: the
        // part beyond the data is what is left of the held figure.
        const auto dataMB = std::min(static_cast<long long>(HeldMB(loadedBytes)), heldMB);
        counts = wxString::Format("%lld MB held: %lld MB of data, as the status bar shows, and %lld MB of "
                                  "frames, textures and buffers made from them",
                                  heldMB, dataMB, heldMB - dataMB);
    } else {
        counts = wxString::Format("%lld MB held by data and the frames, textures and buffers made from them",
                                  heldMB);
    }
    return wxString::Format("%s needs %lld MB, more than the %lld MB left of the memory limit of %lld MB "
                            "(preference \"MemoryLimitMB=\"; %s)",
                            what, needMB, static_cast<long long>(HeldMB(room)),
                            static_cast<long long>(LimitMB()), counts);
}

wxString TellRefused(const wxString& what, int64_t bytes, int64_t loadedBytes) {
    // More than the whole limit: no room another object gives up is enough.
    const wxString record =
        RefusalText(what, bytes, -1, loadedBytes) +
        (bytes > LimitBytes()
             ? "; it is not shown: raise \"Memory Limit(MB)\" on the Performance page of the "
               "Preference window"
             : "; it is not shown until there is room: raise \"Memory Limit(MB)\" on the "
               "Performance page of the Preference window, or hide or delete other data "
               "objects");
    wxLogWarning("%s", record);
    return record;
}

Charge& Charge::operator=(Charge&& other) noexcept {
    if (this != &other) {
        Reset();
        mBytes = other.mBytes;
        other.mBytes = 0;
    }
    return *this;
}

bool Charge::Add(int64_t bytes) {
    if (bytes <= 0) return true;
    if (!TryTake(bytes) && !(Reclaim(bytes) && TryTake(bytes))) return false;
    mBytes += bytes;
    NotePeak(gHeld.load(std::memory_order_relaxed));
    return true;
}

void Charge::AddAnyway(int64_t bytes) {
    if (bytes <= 0) return;
    NotePeak(gHeld.fetch_add(bytes, std::memory_order_relaxed) + bytes);
    mBytes += bytes;
}

void Charge::ShrinkTo(int64_t bytes) {
    bytes = std::max<int64_t>(bytes, 0);
    if (bytes >= mBytes) return;
    gHeld.fetch_sub(mBytes - bytes, std::memory_order_relaxed);
    gGivenBack.fetch_add(mBytes - bytes, std::memory_order_relaxed);
    mBytes = bytes;
}

void Charge::Reset() {
    ShrinkTo(0);
}

void HandBack() {
    if (void (*const instead)() = gTestHandBack.load(std::memory_order_acquire))
        instead();
    else
        Platform::ReturnFreeHeapMemory();
    gGivenBackAtHandBack.store(GivenBackBytes(), std::memory_order_relaxed);
    gPeakSinceHandBack.store(HeldBytes(), std::memory_order_relaxed);
}

bool HandBackNearLimit(bool streaming) {
    const int64_t limit = LimitBytes();
    const int64_t held = HeldBytes();
    const int64_t eighth = limit / 8;
    // Freed memory from above a limit that was lowered since.
    const bool aboveLimit = gPeakSinceHandBack.load(std::memory_order_relaxed) - std::max(limit, held) >=
                            std::max<int64_t>(eighth, 1);
    // A whole limit, and at least a GiB, passed through the account near its
    // limit, and no run streams on to take it again.
    const bool passedThrough =
        !streaming && limit - held < eighth &&
        GivenBackBytes() - gGivenBackAtHandBack.load(std::memory_order_relaxed) >= std::max(limit, kGiB);
    if (!aboveLimit && !passedThrough) return false;
    HandBack();
    return true;
}

void SetHandBackForTesting(void (*handBack)()) {
    gTestHandBack.store(handBack, std::memory_order_release);
}

int64_t PeakBytes() {
    return gPeak.load(std::memory_order_relaxed);
}

void ResetPeak() {
    gPeak.store(HeldBytes(), std::memory_order_relaxed);
}

void SetLimitForTesting(int64_t bytes) {
    gTestLimit.store(bytes, std::memory_order_relaxed);
}

} // namespace MemoryAccount
