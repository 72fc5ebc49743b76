#pragma once
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

#include <wx/string.h>

#include "core/clsconfitem.h"
#include "core/clswatchable.h"
#include "param/clskey.h"
#include "param/clstimelinerowcolors.h"

class LineSource;
class ParamGroup;

// One key-framed channel: a scalar value at any normalised time. A channel is
// one dim of a ParamGroup. Between two keys the value follows the left key's
// type; outside the keys it is held or extrapolated. A channel that is not
// time-dependent is the constant value of its first key.
//
// Edits never change keys in place: they record (undo, redo) command texts in
// the undo history and replay the redo text through the project dispatcher,
// which brings it back here through ExecuteCommand.
//
// Windows that keep a channel hold it through a Watch: a channel is a value in
// its group's list, so a watch also reads null once the list moved it.
class Param : public Watchable {
public:
    static constexpr double kTimeTolerance = 1e-6;
    // Bounds of what a key holds, applied where keys are read or changed:
    // within them every step of an evaluation (differences, tangents, the
    // Hermite terms) stays finite, so no finite key gives a NaN or an
    // infinity. Slopes are bounded where tangents are computed.
    static constexpr double kKeyTimeLimit = 1e12;
    static constexpr double kKeyValueLimit = 1e100;
    static constexpr double kKeyEaseLimit = 1e6;
    static constexpr double kSlopeLimit = 1e150;
    // Two times closer than the tolerance are one key time.
    static bool SameTime(double a, double b) { return a - kTimeTolerance < b && b < a + kTimeTolerance; }

    Param(ParamGroup* owner, const wxString& name, int dimIndex);
    Param(const Param& other);
    Param(Param&& other) noexcept;
    Param& operator=(const Param&) = delete;
    Param& operator=(Param&&) = delete;
    ~Param() = default;

    // ---- lookups ----
    ConfItem* FindSetting(const wxString& key);
    void AppendNameToPath(wxString& path) const;
    int FindCurrentKey() const;
    int FindKeyAt(double t) const;
    bool HasKeyAt(double t) const;
    int FindSegment(double t) const;
    // -1 for t means the current time; results run from -1 to the key count.
    int GetAdjacentKeyIndex(int direction, double t) const;
    bool HasSelectedKey() const;
    int CountSelectedKeys() const;
    bool IsKeyAlignedInGroup(int k) const;

    // ---- evaluation ----
    double GetTangent(int k) const;
    double ValueAt(double t) const;
    void SortKeys();

    // ---- undoable edits ----
    void InsertKey(double v, double t, wxString path, int type, double ease, bool single);
    void InsertKeyAtTime(double t, wxString path, int type, double ease, bool single);
    void DeleteKeyAt(double t, wxString path, bool single);
    void SetKeyValue(int i, double v, wxString path);
    void SetKeyType(int i, int type, wxString path);
    void SetKeyEaseFactor(int i, double ease, wxString path);
    void SetValueAtCurrentTime(double v, wxString path);
    void SetValueAtTime(double t, double v, wxString path, int type, double ease);
    void MoveKey(int i, double dt, double dv, wxString path);
    // Where a key at time r lands when moved by dt: snapped to the grid, but
    // a move by no time leaves the key's time as it is (a key between frames
    // whose value alone is changed stays between them).
    double MovedKeyTime(double r, double dt) const { return dt == 0.0 ? r : SnapTime(r + dt); }
    void MoveSelectedKeys(double dt, double dv, wxString path);
    void ScaleKeyTimes(double f, wxString path);
    bool ToggleKeyType(wxString path, int i, bool m1, bool m2, bool m3);
    void PasteKey(const wxString& timeField, const wxString& rest, double pasteTime, double refTime,
                  wxString path);

    // ---- direct operations (no undo record) ----
    bool ExecuteCommand(const wxString& first, wxString rest);
    bool SelectKeysNear(double t, bool sel, bool keep, double tol);
    bool SelectKey(int i, bool sel, bool keep, double tol);
    void SelectAllKeys(bool single);
    void MirrorKeys();

    // ---- text ----
    void WriteBlock(wxString& out) const;
    // Reads the channel's lines from `currentLine` on (the line after the
    // "Name=" line). Returns false when not even that line belongs to the
    // channel block (nothing consumed). A later line that does not belong to
    // it (the block's end, the next channel) is handed back in `leftover` so
    // that the group reader takes it; the key reader stops at such a line
    // whatever count "keyNum=" promised.
    bool ReadBlock(LineSource& lines, wxString currentLine, wxString* leftover = nullptr);

    // ---- settings ----
    bool IsTimeDependent() const { return mTimeDependFlag.Get(mTimeDepend); }
    bool IsExtrapolated() const { return mExtrapolateFlag.Get(mExtrapolate); }
    const wxString& GetName() const { return mName.mValue; }
    int KeyCount() const { return static_cast<int>(mKeys.size()); }
    int EditCount() const { return mEditCount; }
    bool HasTangentCache() const { return mTangentCache; }
    // Counts every change of any channel's keys or key selection,
    // program-wide: views that keep a picture of keys draw anew when it moved.
    static uint64_t AnyKeyChangeCount() { return sAnyKeyChange.load(std::memory_order_relaxed); }

    // ---- keys ----
    // The keys in time order; edits go through the members below so that the
    // order and the tangent cache stay right.
    const std::vector<Key>& GetKeys() const { return mKeys; }
    const Key& GetKey(int i) const { return mKeys[static_cast<size_t>(i)]; }
    // Replaces every key (no undo record); the keys are put in time order,
    // keys at the same time in the order given.
    void SetKeys(std::vector<Key> keys);
    // Changes key i through `edit` (no undo record); a changed time puts the
    // keys back in time order.
    template <class Edit> void EditKey(int i, Edit&& edit) {
        Key key = GetKey(i);
        edit(key);
        ReplaceKey(i, key);
    }
    void ReplaceKey(int i, const Key& key);
    void SetKeySelected(int i, bool selected);
    void DeselectAllKeys();
    // Counts a change that a bake or a revision text must notice.
    void MarkEdited() { ++mEditCount; }
    void CacheTangents();
    void ClearTangentCache() {
        mTangentCache = false;
        KeysChanged();
    }

    TimelineRowColors mColors;
    ConfItem mName{ConfItemKind_Text};
    ConfItem mTimeDepend{ConfItemKind_Bool};
    ConfItem mLocked{ConfItemKind_Bool};
    ConfItem mExtrapolate{ConfItemKind_Bool};
    int32_t mDimIndex = 0;
    ParamGroup* mOwner = nullptr; // not owned

private:
    // A flag setting read as an integer once per change of the setting (its
    // change counter), not parsed from its text on every evaluation. Relaxed
    // atomics: evaluations of one channel may run on several threads, and
    // any of them may refresh the word.
    class CachedFlag {
    public:
        bool Get(const ConfItem& item) const {
            const uint32_t counter = static_cast<uint32_t>(item.mChangeCounter);
            const uint64_t word = mWord.load(std::memory_order_relaxed);
            if ((word & kValid) != 0 && static_cast<uint32_t>(word >> 32) == counter) return (word & 1) != 0;
            const bool on = item.GetInt() != 0;
            mWord.store((static_cast<uint64_t>(counter) << 32) | kValid | (on ? 1u : 0u),
                        std::memory_order_relaxed);
            return on;
        }
        void Invalidate() { mWord.store(0, std::memory_order_relaxed); }

    private:
        static constexpr uint64_t kValid = 2;
        mutable std::atomic<uint64_t> mWord{0};
    };

    bool OwnerLinked() const;
    // Brings the key's time, value and ease within their limits; the first
    // key of the channel that needs it is logged.
    void BoundKey(Key& key);
    void BoundKeys(std::vector<Key>& keys);
    double SnapTime(double t) const;
    // Moves key i by (dt, dv) as one recorded step, without a block;
    // `deletedBefore` tells whether a key at the target that stood before key i
    // was deleted.
    void MoveKeyRecorded(int i, double dt, double dv, const wxString& path, bool& deletedBefore);
    // Puts keys read from text in time order and merges keys at the same time
    // (the later one in the text wins), each with a log record.
    void OrderReadKeys(std::vector<Key>& keys) const;

    // What an evaluation reads of one key, packed: the keys' other fields
    // stay out of the search's way, and `slope` (the tangent times the key's
    // Hermite weight) depends on the neighbouring keys and the extrapolation
    // and tangent-cache flags, so it is computed once per change instead of on
    // every evaluation.
    struct EvalKey {
        double time;
        double value;
        double slope;
        int32_t type;
    };
    // The state word of a filled table: both flag settings' change counters
    // and the top bit. Change counters only count up from 0, so a table is
    // never taken as filled while the word is 0 (not filled, or the keys or
    // the tangent cache changed since) or kEvalFilling.
    static constexpr uint64_t kEvalFilled = uint64_t{1} << 63;
    static constexpr uint64_t kEvalFilling = 1;
    uint64_t FilledEvalState() const {
        return ((static_cast<uint64_t>(static_cast<uint32_t>(mTimeDepend.mChangeCounter)) << 32) |
                static_cast<uint32_t>(mExtrapolate.mChangeCounter)) |
               kEvalFilled;
    }
    // Evaluates from a filled table: the steps of ValueWithoutTable with the
    // flags, the end rules and the slopes read from the table.
    [[gnu::always_inline]] inline double ValueFromTable(double t) const;
    // Fills the table for the present keys and flags unless another thread
    // does so; tells whether it is filled.
    bool FillEvalTable() const;
    // Entry k of the table for the present keys; the slopes beyond the ends.
    void FillEvalEntry(size_t k) const;
    void FillEvalEnds() const;
    // ValueAt when the table is not filled: fills it, or evaluates on the
    // keys themselves while another thread fills it.
    [[gnu::cold]] double ValueFillingTable(double t) const;
    double ValueWithoutTable(double t, bool extrapolated) const;
    // The value before the first key (`before`) or after the last one.
    double ValueBeyondKeys(double t, bool before, bool extrapolated) const;

    // The number of keys at or before t (within the tolerance), the keys
    // being in time order; `timeOf` reads a key's time from either layout.
    template <class K> static size_t KeysAtOrBefore(const K* keys, size_t n, double t, double K::*timeOf) {
        size_t end = 0;
        for (size_t count = n; count > 0;) {
            const size_t half = count / 2;
            if (t >= keys[end + half].*timeOf - kTimeTolerance) {
                end += half + 1;
                count -= half + 1;
            } else {
                count = half;
            }
        }
        return end;
    }
    // The cubic Hermite segment from (t0, v0) to (t1, v1); the slopes are the
    // keys' tangents times their weights.
    static double HermiteValue(double t, double t0, double v0, double t1, double v1, double slope0,
                               double slope1) {
        const double d = t1 - t0;
        const double s = (t - t0) / d;
        const double m0 = slope0 * d;
        const double m1 = slope1 * d;
        return v0 + s * m0 + s * s * (3 * v1 - 3 * v0 - 2 * m0 - m1) +
               s * s * s * (2 * v0 - 2 * v1 + m0 + m1);
    }
    // Every change of the key list or of the tangent cache: the next
    // evaluation fills the table anew, and a selected or current key may now
    // stand anywhere.
    void KeysChanged() {
        // A key whose time was set in place may no longer be at that index.
        if (mTimeSetAt != kNoKey) mTimeSetMany = true;
        mEvalPartial = false;
        mEvalState.store(0, std::memory_order_relaxed);
        mFlagLo = 0;
        mFlagHi = SIZE_MAX;
        SelectionChanged();
    }
    // A change of key i's time, value, type or ease in place (the list and
    // the keys' flags unchanged): when the table was filled for the present
    // flags, the next evaluation refills only the entries around the keys
    // changed meanwhile, so that editing one key of a long channel does not
    // cost a pass over all of it.
    void KeyChangedAt(size_t i) { KeysChangedIn(i, i + 1); }
    void KeysChangedIn(size_t lo, size_t hi) {
        const uint64_t state = mEvalState.load(std::memory_order_relaxed);
        if (state == FilledEvalState() && state == mEvalBuiltState) {
            mEvalPartial = true;
            mEvalDirtyLo = lo;
            mEvalDirtyHi = hi;
        } else if (mEvalPartial && state == 0) {
            mEvalDirtyLo = std::min(mEvalDirtyLo, lo);
            mEvalDirtyHi = std::max(mEvalDirtyHi, hi);
        } else {
            mEvalPartial = false;
        }
        mEvalState.store(0, std::memory_order_relaxed);
        SelectionChanged();
    }
    // The index span [lo, hi) outside which no key is selected or current,
    // clamped to the keys.
    size_t FlagSpanLo() const { return std::min(mFlagLo, mKeys.size()); }
    size_t FlagSpanHi() const { return std::min(mFlagHi, mKeys.size()); }
    // Key i now carries a flag.
    void NoteFlagAt(size_t i) {
        if (mFlagLo >= mFlagHi) {
            mFlagLo = i;
            mFlagHi = i + 1;
        } else {
            mFlagLo = std::min(mFlagLo, i);
            mFlagHi = std::max(mFlagHi, i + 1);
        }
    }
    // Clears the selected and/or current flag of every key (only the flag
    // span is visited).
    void ClearKeyFlags(bool selected, bool current);
    // Every change of a key's selection or of the key list.
    void SelectionChanged() {
        mSelectedState.store(-1, std::memory_order_relaxed);
        sAnyKeyChange.fetch_add(1, std::memory_order_relaxed);
    }

    CachedFlag mTimeDependFlag;
    CachedFlag mExtrapolateFlag;
    int32_t mEditCount = 0;
    bool mTangentCache = false;
    bool mBoundLogged = false;
    std::vector<Key> mKeys;
    // FilledEvalState() while the members below match the keys and flags,
    // kEvalFilling while a thread fills them, 0 before the first fill and
    // after a change of the keys. They are written only by the thread that
    // set kEvalFilling, before it publishes the filled state.
    mutable std::atomic<uint64_t> mEvalState{0};
    // The filled state the table was last filled for, and, while
    // mEvalPartial, the index range of keys changed in place since then;
    // main thread only, read by the thread that fills.
    mutable uint64_t mEvalBuiltState = 0;
    mutable bool mEvalPartial = false;
    mutable size_t mEvalDirtyLo = 0;
    mutable size_t mEvalDirtyHi = 0;
    // See FlagSpanLo; the whole list until the first clearing.
    size_t mFlagLo = 0;
    size_t mFlagHi = SIZE_MAX;
    // The one key whose time was set in place since the keys were last in
    // order (a move sets a time, then sorts), so that the sort moves just
    // that key; with more than one, or after other changes, the sort sorts
    // them all.
    static constexpr size_t kNoKey = SIZE_MAX;
    size_t mTimeSetAt = kNoKey;
    bool mTimeSetMany = false;
    // Each key's time less the tolerance, the binary search's array (t is at
    // or after key k, within the tolerance, exactly when t >= mEvalLow[k]). A
    // channel that is not time-dependent (or has no key) is one key holding
    // its value.
    mutable std::vector<double> mEvalLow;
    mutable std::vector<EvalKey> mEvalKeys;
    mutable size_t mEvalCount = 0;
    // The slopes beyond the first and the last key, used while the matching
    // flag is set (extrapolation on, the key not a step).
    mutable double mEvalLeadSlope = 0.0;
    mutable double mEvalTrailSlope = 0.0;
    mutable bool mEvalLeadExtrapolates = false;
    mutable bool mEvalTrailExtrapolates = false;
    // HasSelectedKey's answer (1 or 0) until the keys or their selection
    // change; -1 when not known.
    mutable std::atomic<int> mSelectedState{-1};
    inline static std::atomic<uint64_t> sAnyKeyChange{0};
};

// Copies every field of a settings item (owner list, key, value, refresh tag,
// kind, change counter and the kind's extra word).
void CopyConfItem(ConfItem& dst, const ConfItem& src);

// Defined here so that loops sampling a channel (curve drawing, playback)
// inline the common case: one check of the table's state word, a binary
// search and one segment's formula.
[[gnu::always_inline]] inline double Param::ValueAt(double t) const {
    if (__builtin_expect(mEvalState.load(std::memory_order_acquire) != FilledEvalState(), 0))
        return ValueFillingTable(t);
    return ValueFromTable(t);
}

[[gnu::always_inline]] inline double Param::ValueFromTable(double t) const {
    const double* low = mEvalLow.data();
    const EvalKey* keys = mEvalKeys.data();
    const size_t n = mEvalCount;
    // Sample times usually come in order, so the search's branches are
    // predicted well; a NaN time lies before every key.
    size_t end = 0;
    for (size_t count = n; count > 0;) {
        const size_t half = count / 2;
        if (t >= low[end + half]) {
            end += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    if (end == 0) {
        const EvalKey& first = keys[0];
        if (!mEvalLeadExtrapolates) return first.value;
        return first.value + (t - first.time) * mEvalLeadSlope;
    }
    // Of the keys in time order only the segment's start can be a hit: the
    // key after it lies beyond t by more than the tolerance.
    const EvalKey& ka = keys[end - 1];
    if (SameTime(t, ka.time)) return ka.value;
    if (end == n) {
        if (!mEvalTrailExtrapolates) return ka.value;
        return ka.value + (t - ka.time) * mEvalTrailSlope;
    }
    const EvalKey& kb = keys[end];
    switch (ka.type) {
    case KeyType_Step:
        return ka.value;
    case KeyType_Linear: {
        const double s = (t - ka.time) / (kb.time - ka.time);
        return (1.0 - s) * ka.value + s * kb.value;
    }
    case KeyType_Hermite:
        return HermiteValue(t, ka.time, ka.value, kb.time, kb.value, ka.slope, kb.slope);
    default:
        return 0.0;
    }
}
