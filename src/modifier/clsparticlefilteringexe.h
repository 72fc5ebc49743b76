#pragma once
// One particle filter applied to one frame: read from the entry's copy at
// the frame's time, so that later edits do not disturb a running preparation.
#include <cstdint>
#include <memory>
#include <set>

#include <wx/string.h>

#include "core/clssortpair.h"
#include "param/clsmodifierfactory.h"

class ParticleForRender_cls;
struct AttributeSnapshot;
struct ParticleModifierRun;

// The flag array of a filtering list ("a", "a-c", "a-b-c" fields split by
// ","): byte k is 1 when k is listed. Its length is one past the highest
// listed end, lowered to limit when limit is 0 or more. Null with length 0
// when nothing is listed; null with refused set when the length would reach
// ParticleFilteringExe_cls::kFlagCap.
std::unique_ptr<uint8_t[]> BuildListFlags(const wxString& list, int64_t limit, int64_t& length,
                                          bool& refused);

class ParticleFilteringExe_cls {
public:
    // Flag arrays of this many bytes or more are not made.
    static constexpr int64_t kFlagCap = 40 * (int64_t(1) << 20) - 256;

    ParticleFilteringExe_cls(const AttributeSnapshot& entry, double time);

    // Index and ID modes act before the sort keys (walk 0), distance mode
    // after them (walk 1).
    bool RunsInWalk(int32_t walk) const { return mValid && (mIndexType == 2) == (walk == 1); }
    void Execute(ParticleForRender_cls& frame, bool oneFewer);
    // The flag array of the filtering string for a frame of count
    // particles: byte k is 1 when index or ID k is listed. Null, with
    // GetFlagLength() 0, when nothing is listed or the array would reach the
    // cap (logged once per entry and text and frame while Execute runs).
    std::unique_ptr<uint8_t[]> MakeFlagArray(int64_t count);
    int64_t GetFlagLength() const { return mFlagLength; }
    bool WasRefused() const { return mRefused; }
    void RunDistanceWorkers(float* weight, const SortPair* pairs, int32_t count, bool oneFewer) const;

    static void RunWalk(const AttributeSnapshot& entry, ParticleModifierRun& run);
    // The kind's registration flags.
    static ModifierFlags Flags();

private:
    int64_t mFlagLength = 0;
    bool mRefused = false;               // the last flag array reached the cap
    std::set<wxString>* mTold = nullptr; // the frame's record of what was logged
    bool mValid = false;
    int32_t mFilteringType = 0;
    int32_t mIndexType = 0;
    int32_t mDistanceType = 0;
    wxString mFilteringString;
    wxString mEntryPath; // the entry's settings-list name, for the log
    float mCrit = 10.0f;
};
