/*
 * Holds one animated channel: a list of keys in time order, its evaluation at a time, its edits
 * and its text block. Undoable edits do not change keys themselves; they build undo and redo
 * command texts and give them to the history, whose words ExecuteCommand carries out on the
 * channel. Evaluation reads a table derived from the keys, which FillEvalTable rebuilds once the
 * keys have changed. Searches by time rely on the key order, so a changed time must be followed by
 * a sort before the next search.
 */
#include "param/clsparam.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <wx/log.h>

#include "core/clslinesource.h"
#include "core/clsnumtext.h"
#include "core/clsrequire.h"
#include "core/clstokenizer.h"
#include "core/clsundohistory.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"

// Copies the fields one by one, the owner pointer included, so the copy still names the source's
// owner. The global change count is raised because the target item now has a new value.
void CopyConfItem(ConfItem& dst, const ConfItem& src) {
    dst.mOwner = src.mOwner;
    dst.mKey = src.mKey;
    dst.mValue = src.mValue;
    dst.mRefreshTag = src.mRefreshTag;
    dst.mKind = src.mKind;
    dst.mChangeCounter = src.mChangeCounter;
    dst.mFilePath = src.mFilePath;
    dst.mComponentCount = src.mComponentCount;
    dst.mStringList = src.mStringList;
    ConfItem::CountAnyChange();
}

namespace {

wxString G(double v) {
    return wxString(NumText::FormatG(v));
}

void RecordAndDo(const wxString& undo, const wxString& redo) {
    REQUIRE_GLOBAL(gUndoHistory).RecordAndDo(undo, redo);
}

int FrameMaxNow() {
    return REQUIRE_GLOBAL(gTimeCtrl).GetFrameMax();
}

// A key text begins with a finite time.
bool LooksLikeKeyText(const wxString& line) {
    wxString rest = line;
    double t;
    // A settings line such as "Name=x" does not begin with a number and fails here, which is how
    // ReadBlock notices that the keys have ended early.
    return ParseKeyReal(TakeFirstToken(rest, "::"), t);
}

} // namespace

// ---------------------------------------------------------------- lifecycle

Param::Param(ParamGroup* owner, const wxString& name, int dimIndex) : mDimIndex(dimIndex), mOwner(owner) {
    mColors.SetDefaults();
    mName.SetKeyAndValue("Name=", name);
    mTimeDepend.SetKeyAndValue("TimeDepend=", "0");
    mLocked.SetKeyAndValue("Locked=", "0");
    mExtrapolate.SetKeyAndValue("Extrapolate=", "0");
    // A channel starts with one default key at time 0 and value 0, since evaluation and the edits
    // of a constant channel use key 0.
    mKeys.push_back(Key());
}

// A copy or a moved channel is watched anew; watches stay with the original.
Param::Param(const Param& o)
    : Watchable(), mColors(o.mColors), mDimIndex(o.mDimIndex), mOwner(o.mOwner), mEditCount(o.mEditCount),
      mTangentCache(o.mTangentCache), mBoundLogged(o.mBoundLogged), mKeys(o.mKeys) {
    CopyConfItem(mName, o.mName);
    CopyConfItem(mTimeDepend, o.mTimeDepend);
    CopyConfItem(mLocked, o.mLocked);
    CopyConfItem(mExtrapolate, o.mExtrapolate);
}

// Being noexcept lets std::vector move channels instead of copying them when it grows.
Param::Param(Param&& o) noexcept
    : Watchable(), mColors(o.mColors), mDimIndex(o.mDimIndex), mOwner(o.mOwner), mEditCount(o.mEditCount),
      mTangentCache(o.mTangentCache), mBoundLogged(o.mBoundLogged), mKeys(std::move(o.mKeys)) {
    o.KeysChanged(); // its keys are gone; its table must go too
    CopyConfItem(mName, o.mName);
    CopyConfItem(mTimeDepend, o.mTimeDepend);
    CopyConfItem(mLocked, o.mLocked);
    CopyConfItem(mExtrapolate, o.mExtrapolate);
}

// ---------------------------------------------------------------- lookups

ConfItem* Param::FindSetting(const wxString& key) {
    // Keys are compared with their "=", as in "TimeDepend=". The name is left out, so callers
    // cannot reach it as a setting.
    if (key == mTimeDepend.mKey) return &mTimeDepend;
    if (key == mExtrapolate.mKey) return &mExtrapolate;
    if (key == mLocked.mKey) return &mLocked;
    return nullptr;
}

// Makes a command path end in this channel's name without doubling it: for a channel "x", "A::B"
// becomes "A::B::x", and "A::B::x" stays as it is.
void Param::AppendNameToPath(wxString& path) const {
    if (GetLastToken(path, "::") != GetName()) path << "::" << GetName();
}

int Param::FindCurrentKey() const {
    // Selected and current flags lie within the flag span, so scans can skip the keys outside it.
    // Code that sets a flag must widen the span, as NoteFlagAt does, or the flag is not found
    // here.
    for (size_t i = FlagSpanLo(); i < FlagSpanHi(); ++i)
        if (mKeys[i].mCurrent) return static_cast<int>(i);
    return -1;
}

int Param::FindKeyAt(double t) const {
    // A plain scan needs no key order, so unlike FindSegment it also works between a changed time
    // and the sort that follows.
    for (size_t i = 0; i < mKeys.size(); ++i)
        if (SameTime(t, mKeys[i].mTime)) return static_cast<int>(i);
    return -1;
}

bool Param::HasKeyAt(double t) const {
    return FindKeyAt(t) >= 0;
}

int Param::FindSegment(double t) const {
    // Keys are in time order, so the keys at or before t (within the
    // tolerance) form a prefix; a NaN time lies before every key.
    const auto after = std::partition_point(mKeys.begin(), mKeys.end(),
                                            [t](const Key& k) { return t >= k.mTime - kTimeTolerance; });
    // Keys at 0, 0.5 and 1 give 1 for t = 0.7, -1 for a time before the first key and 2 from the
    // last key onwards.
    return static_cast<int>(after - mKeys.begin()) - 1;
}

int Param::GetAdjacentKeyIndex(int direction, double t) const {
    // A time of -1 stands for the current time. With keys at 0, 0.5 and 1, t = 0.7 gives 2 for
    // direction 1 and 1 for direction -1; t = 0.5, which is on a key, gives 2 and 0.
    if (t == -1.0) t = REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false);
    int i = FindSegment(t);
    if (HasKeyAt(t))
        i += direction;
    else if (direction == 1)
        i += 1;
    const int n = KeyCount();
    // The result may be -1 or the key count, meaning that there is no key on that side; callers
    // must check before using it as an index.
    if (i < -1) i = -1;
    if (i > n) i = n;
    return i;
}

bool Param::HasSelectedKey() const {
    // Lists ask on every paint; a channel may hold many keys.
    const int known = mSelectedState.load(std::memory_order_relaxed);
    // A negative state means not known yet. Code that changes a selection flag calls
    // SelectionChanged, or this answer would go stale.
    if (known >= 0) return known != 0;
    bool any = false;
    for (size_t i = FlagSpanLo(); i < FlagSpanHi() && !any; ++i)
        any = mKeys[i].mSelected;
    mSelectedState.store(any ? 1 : 0, std::memory_order_relaxed);
    return any;
}

int Param::CountSelectedKeys() const {
    int n = 0;
    for (size_t i = FlagSpanLo(); i < FlagSpanHi(); ++i)
        if (mKeys[i].mSelected) ++n;
    return n;
}

bool Param::OwnerLinked() const {
    return mOwner && mOwner->IsLinked();
}

bool Param::IsKeyAlignedInGroup(int k) const {
    // In a group that is not linked, no key counts as aligned; in a linked one, every channel must
    // have a key at the same time.
    if (!OwnerLinked() || k < 0 || k >= KeyCount()) return false;
    const double t = mKeys[static_cast<size_t>(k)].mTime;
    for (const Param& dim : mOwner->mDims)
        if (!dim.HasKeyAt(t)) return false;
    return true;
}

namespace {

// A value within [-limit, limit]. NaN, which no reader lets in, passes as it
// is: the users of a channel already read it as "no value".
double Bounded(double v, double limit) {
    if (std::isnan(v)) return v;
    return std::min(limit, std::max(-limit, v));
}

bool Same(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

// The difference quotient of two keys, bounded: keys closer than the time
// tolerance (possible between edits) give a flat tangent, and keys very close
// together do not overflow.
double BoundedSlope(double dv, double span) {
    return span != 0.0 ? Bounded(dv / span, Param::kSlopeLimit) : 0.0;
}

} // namespace

void Param::BoundKey(Key& key) {
    const double time = Bounded(key.mTime, kKeyTimeLimit);
    const double value = Bounded(key.mValue, kKeyValueLimit);
    const double ease = Bounded(key.mEase, kKeyEaseLimit);
    // Same treats two NaN values as equal, so a NaN that Bounded passes through does not count as
    // a change or cause a warning.
    if (Same(time, key.mTime) && Same(value, key.mValue) && Same(ease, key.mEase)) return;
    // One warning per channel is enough: a long block with many such keys would otherwise flood
    // the log.
    if (!mBoundLogged) {
        mBoundLogged = true;
        wxLogWarning(
            "Channel '%s': a key at time %g with value %g and ease %g lies beyond the limits of keys "
            "(time within %g, value within %g, ease within %g); it is clamped to them",
            GetName(), key.mTime, key.mValue, key.mEase, kKeyTimeLimit, kKeyValueLimit, kKeyEaseLimit);
    }
    key.mTime = time;
    key.mValue = value;
    key.mEase = ease;
}

void Param::BoundKeys(std::vector<Key>& keys) {
    for (Key& k : keys)
        BoundKey(k);
}

// ---------------------------------------------------------------- evaluation

double Param::GetTangent(int k) const {
    const int n = KeyCount();
    if (k < 0 || k >= n) return 0.0;
    const Key& key = mKeys[static_cast<size_t>(k)];
    // Cached tangents are returned as they stand, even if the keys around them differ by now; that
    // is why SetKeys and ReplaceKey drop the cache.
    if (mTangentCache) return key.mTangent;
    if (!IsTimeDependent() || n == 1) return 0.0;
    auto v = [this](int i) { return mKeys[static_cast<size_t>(i)].mValue; };
    auto t = [this](int i) { return mKeys[static_cast<size_t>(i)].mTime; };
    auto slope = [&](int i, int j) { return BoundedSlope(v(j) - v(i), t(j) - t(i)); };
    auto forward = [&]() { return slope(k, k + 1); };
    auto backward = [&]() { return slope(k - 1, k); };
    auto central = [&]() { return slope(k - 1, k + 1); };
    const bool first = k == 0, last = k == n - 1;
    // A linear key uses the slope to its next key, a Hermite key the slope between its two
    // neighbours times its ease. For points (0, 0), (0.5, 1) and (1, 4) the middle key gets 2 if
    // linear and 4 times its ease if Hermite. End keys lack a neighbour: a last linear key and
    // both Hermite ends are flat unless the channel extrapolates.
    switch (key.mType) {
    case KeyType_Step:
        return 0.0;
    case KeyType_Linear:
        if (last) return IsExtrapolated() ? backward() : 0.0;
        return forward();
    case KeyType_Hermite:
        if (last) return IsExtrapolated() ? backward() * key.mEase : 0.0;
        if (first) return IsExtrapolated() ? forward() * key.mEase : 0.0;
        return central() * key.mEase;
    default:
        if (first) return forward();
        if (last) return backward();
        return central();
    }
}

namespace {

double Slope(const Key& a, const Key& b) {
    return BoundedSlope(b.mValue - a.mValue, b.mTime - a.mTime);
}

// What GetTangent gives for a key with keys on both sides and no cached
// tangents, without the checks that only the end keys need.
inline double InnerTangent(const Key* keys, size_t k) {
    // Reads the keys on both sides without a check, so k must be neither the first nor the last
    // index.
    switch (keys[k].mType) {
    case KeyType_Step:
        return 0.0;
    case KeyType_Linear:
        return Slope(keys[k], keys[k + 1]);
    case KeyType_Hermite:
        return Slope(keys[k - 1], keys[k + 1]) * keys[k].mEase;
    default:
        return Slope(keys[k - 1], keys[k + 1]);
    }
}

inline double HermiteWeight(const Key& k) {
    if (k.mType == KeyType_Step) return 0.0;
    if (k.mType == KeyType_Linear) return 1.0;
    return k.mEase;
}

} // namespace

// Outside the keys the end value is held, or continued in a straight line when extrapolating. With
// a first key at time 0.2, value 10 and tangent 5, time 0 gives 10 + (0 - 0.2) * 5 = 9. A step key
// at the end holds its value in both cases.
double Param::ValueBeyondKeys(double t, bool before, bool extrapolated) const {
    const Key& first = mKeys.front();
    if (before) { // also a NaN time
        if (first.mType == KeyType_Step || !extrapolated || mKeys.size() == 1) return first.mValue;
        return first.mValue + (t - first.mTime) * GetTangent(0);
    }
    const Key& last = mKeys.back();
    if (last.mType == KeyType_Step || !extrapolated) return last.mValue;
    return last.mValue + (t - last.mTime) * GetTangent(KeyCount() - 1);
}

// The same steps as ValueAt on the keys themselves, for the moment another
// thread fills the table.
double Param::ValueWithoutTable(double t, bool extrapolated) const {
    const size_t n = mKeys.size();
    const Key* keys = mKeys.data();
    const size_t end = KeysAtOrBefore(keys, n, t, &Key::mTime);
    // On a key, within the tolerance, its own value is returned without interpolating. The
    // segments below therefore start more than the tolerance after their first key.
    if (end > 0 && SameTime(t, keys[end - 1].mTime)) return keys[end - 1].mValue;
    if (end == 0 || end == n) return ValueBeyondKeys(t, end == 0, extrapolated);
    const Key& ka = keys[end - 1];
    if (ka.mType == KeyType_Step) return ka.mValue;
    const Key& kb = keys[end];
    if (ka.mType == KeyType_Linear) {
        // For keys 0.2 with value 10 and 0.6 with value 30, time 0.3 gives s = 0.25 and the value
        // 15.
        const double s = (t - ka.mTime) / (kb.mTime - ka.mTime);
        return (1.0 - s) * ka.mValue + s * kb.mValue;
    }
    if (ka.mType == KeyType_Hermite) {
        double tangentA, tangentB;
        if (mTangentCache) {
            tangentA = ka.mTangent;
            tangentB = kb.mTangent;
        } else {
            const size_t ia = end - 1;
            // InnerTangent needs a key on both sides, so the first and last keys go through
            // GetTangent, which knows the rules for the ends.
            tangentA = ia == 0 ? GetTangent(0) : InnerTangent(keys, ia);
            tangentB = end + 1 == n ? GetTangent(static_cast<int>(end)) : InnerTangent(keys, end);
        }
        return HermiteValue(t, ka.mTime, ka.mValue, kb.mTime, kb.mValue, HermiteWeight(ka) * tangentA,
                            HermiteWeight(kb) * tangentB);
    }
    return 0.0;
}

bool Param::FillEvalTable() const {
    // The counters are read before the flags: a change meanwhile (on this
    // thread) leaves a state that the next evaluation does not take.
    const uint64_t filled = FilledEvalState();
    uint64_t state = mEvalState.load(std::memory_order_acquire);
    if (state == filled) return true;
    // The state also serves as the lock: the thread that swaps in kEvalFilling fills the table,
    // and one that finds it there or loses the swap returns false at once instead of waiting.
    if (state == kEvalFilling ||
        !mEvalState.compare_exchange_strong(state, kEvalFilling, std::memory_order_acquire))
        return false;
    const size_t n = mKeys.size();
    const Key* keys = mKeys.data();
    // A partial refill is valid only if the table was built for this same state and key count;
    // otherwise its entries would not match the key indices.
    if (mEvalPartial && mEvalBuiltState == filled && mEvalCount == n && n > 1 && IsTimeDependent()) {
        // Keys changed in place since the last fill: their entries and their
        // neighbours' (whose tangents read them) are computed again.
        const size_t from = mEvalDirtyLo > 0 ? mEvalDirtyLo - 1 : 0;
        // A dirty range from 4 up to 5 refills entries 3, 4 and 5, cut off at the ends of the
        // list.
        const size_t to = std::min(n, mEvalDirtyHi + 1);
        for (size_t k = from; k < to; ++k)
            FillEvalEntry(k);
        FillEvalEnds();
        mEvalPartial = false;
        // The release store comes last, so a thread that sees the new state with an acquire load
        // also sees the finished entries.
        mEvalState.store(filled, std::memory_order_release);
        return true;
    }
    // Cleared first because the constant case below does not call FillEvalEnds and would otherwise
    // keep the slopes of an earlier fill.
    mEvalLeadExtrapolates = false;
    mEvalTrailExtrapolates = false;
    mEvalLeadSlope = 0.0;
    mEvalTrailSlope = 0.0;
    if (n == 0 || !IsTimeDependent()) {
        // One key holding the constant value (0 without keys) at every time.
        mEvalCount = 1;
        mEvalLow.assign(1, (n == 0 ? 0.0 : keys[0].mTime) - kTimeTolerance);
        mEvalKeys.assign(1, EvalKey{n == 0 ? 0.0 : keys[0].mTime, n == 0 ? 0.0 : keys[0].mValue, 0.0,
                                    n == 0 ? 0 : keys[0].mType});
    } else {
        mEvalCount = n;
        mEvalLow.resize(n);
        mEvalKeys.resize(n);
        for (size_t k = 0; k < n; ++k)
            FillEvalEntry(k);
        FillEvalEnds();
    }
    mEvalPartial = false;
    mEvalBuiltState = filled;
    mEvalState.store(filled, std::memory_order_release);
    return true;
}

void Param::FillEvalEntry(size_t k) const {
    const size_t n = mKeys.size();
    const Key* keys = mKeys.data();
    // End keys take the channel's own rule (flat or extrapolated); inner
    // keys the tangent between their neighbours; cached tangents as cached.
    const double tangent =
        mTangentCache || k == 0 || k + 1 == n ? GetTangent(static_cast<int>(k)) : InnerTangent(keys, k);
    // The tolerance is taken off in advance, so comparing a time with this bound follows the same
    // rule as FindSegment.
    mEvalLow[k] = keys[k].mTime - kTimeTolerance;
    mEvalKeys[k] = EvalKey{keys[k].mTime, keys[k].mValue, HermiteWeight(keys[k]) * tangent, keys[k].mType};
}

void Param::FillEvalEnds() const {
    // As ValueBeyondKeys extrapolates.
    const size_t n = mKeys.size();
    const Key* keys = mKeys.data();
    const bool extrapolated = IsExtrapolated();
    mEvalLeadSlope = 0.0;
    mEvalTrailSlope = 0.0;
    // Needs at least one key, which FillEvalTable ensures by handling the empty channel
    // separately. A lone key has no slope to lead in with, hence the count check at the front end.
    mEvalLeadExtrapolates = extrapolated && keys[0].mType != KeyType_Step && n > 1;
    if (mEvalLeadExtrapolates) mEvalLeadSlope = GetTangent(0);
    mEvalTrailExtrapolates = extrapolated && keys[n - 1].mType != KeyType_Step;
    if (mEvalTrailExtrapolates) mEvalTrailSlope = GetTangent(static_cast<int>(n - 1));
}

double Param::ValueFillingTable(double t) const {
    // If the table is not available, the value comes straight from the keys. The empty and
    // constant cases must be settled first, because ValueWithoutTable reads the first key and
    // treats the channel as animated.
    if (FillEvalTable()) return ValueFromTable(t);
    // Another thread fills the table meanwhile.
    if (mKeys.empty()) return 0.0;
    if (!IsTimeDependent()) return mKeys[0].mValue;
    return ValueWithoutTable(t, IsExtrapolated());
}

void Param::SortKeys() {
    const size_t i = mTimeSetAt;
    // ExecuteCommand notes which key had its time set. If it was a single key, that one is moved
    // into place; if several were set or none was noted, the whole list is sorted.
    const bool one = i != kNoKey && !mTimeSetMany && i < mKeys.size();
    mTimeSetAt = kNoKey;
    mTimeSetMany = false;
    if (!one) {
        KeysChanged();
        std::sort(mKeys.begin(), mKeys.end(), [](const Key& a, const Key& b) { return a.mTime < b.mTime; });
        return;
    }
    // The other keys are in order: the moved key travels to its place, and
    // only the keys it passed change their index.
    const Key moved = mKeys[i];
    // With times 0, 0.2, 0.5 and 1, setting key 1 to 0.7 shifts 0.5 down to index 1 and leaves the
    // moved key at index 2; lo is 1 and hi is 3, one past the last index touched.
    size_t j = i;
    while (j > 0 && moved.mTime < mKeys[j - 1].mTime) {
        mKeys[j] = mKeys[j - 1];
        --j;
    }
    while (j + 1 < mKeys.size() && mKeys[j + 1].mTime < moved.mTime) {
        mKeys[j] = mKeys[j + 1];
        ++j;
    }
    mKeys[j] = moved;
    const size_t lo = std::min(i, j), hi = std::max(i, j) + 1;
    // Flags travel with their keys, so a span that is in use must grow over the shifted indices.
    // An empty span means no key has a flag and can stay empty.
    if (mFlagLo < mFlagHi) {
        mFlagLo = std::min(mFlagLo, lo);
        mFlagHi = std::max(mFlagHi, hi);
    }
    KeysChangedIn(lo, hi);
}

void Param::SetKeys(std::vector<Key> keys) {
    BoundKeys(keys);
    // A stable sort keeps keys with equal times in the order given.
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.mTime < b.mTime; });
    mKeys = std::move(keys);
    KeysChanged();
    // The new keys did not come with tangents computed for this list, so cached ones must not be
    // used.
    mTangentCache = false;
}

void Param::ReplaceKey(int i, const Key& changed) {
    Key key = changed;
    BoundKey(key);
    // The index is not checked; the caller must pass an existing key.
    Key& target = mKeys[static_cast<size_t>(i)];
    const bool moved = target.mTime != key.mTime;
    target = key;
    KeysChanged();
    // Sorting is needed only when the time changed, and afterwards the key may stand at another
    // index than i.
    if (moved)
        std::stable_sort(mKeys.begin(), mKeys.end(),
                         [](const Key& a, const Key& b) { return a.mTime < b.mTime; });
    mTangentCache = false;
}

void Param::SetKeySelected(int i, bool selected) {
    mKeys[static_cast<size_t>(i)].mSelected = selected;
    // Deselecting leaves the span as wide as it was, which costs a longer scan but misses no flag.
    if (selected) NoteFlagAt(static_cast<size_t>(i));
    SelectionChanged();
}

void Param::ClearKeyFlags(bool selected, bool current) {
    for (size_t i = FlagSpanLo(); i < FlagSpanHi(); ++i) {
        Key& k = mKeys[i];
        if (selected) k.mSelected = false;
        if (current) k.mCurrent = false;
    }
    // The span can be emptied only when both flags were cleared; after clearing one kind, the
    // other may still be set inside it.
    if (selected && current) mFlagLo = mFlagHi = 0;
    SelectionChanged();
}

void Param::DeselectAllKeys() {
    ClearKeyFlags(true, false);
}

void Param::CacheTangents() {
    // The cache has to be off during the loop, or GetTangent would hand back the old cached
    // numbers instead of computing new ones.
    mTangentCache = false;
    for (size_t k = 0; k < mKeys.size(); ++k)
        mKeys[k].mTangent = GetTangent(static_cast<int>(k));
    mTangentCache = true;
    KeysChanged();
}

// ---------------------------------------------------------------- undoable edits

void Param::InsertKey(double v, double t, wxString path, int type, double ease, bool single) {
    // Checked before the group is asked, so a number that is not finite reaches neither the group
    // nor the command text.
    if (!std::isfinite(t) || !std::isfinite(v) || !std::isfinite(ease)) {
        wxLogWarning("Key not inserted into '%s': time, value or ease factor is not a number", path);
        return;
    }
    if (!single && OwnerLinked()) {
        mOwner->SetNewKeyAsGroup(v, t, path, type, ease);
        return;
    }
    // The new key goes right after the last key at or before t, which keeps the list in order:
    // with keys at 0 and 1, a key at 0.5 gets index 1, and one before the first key gets index 0.
    const int e = FindSegment(t);
    if (type == -1) {
        if (e < 0) {
            type = mKeys.empty() ? 0 : mKeys[0].mType;
        } else {
            const Key& before = mKeys[static_cast<size_t>(e)];
            // Type -1 means taking over the type of the key before. A Hermite key with ease 0
            // passes that on too, so the new key does not break a flat run.
            type = before.mType;
            if (before.mType == KeyType_Hermite && before.mEase == 0.0) ease = 0.0;
        }
    }
    wxString undo, redo;
    undo << path << "::DeleteKey::" << (e + 1);
    redo << path << "::InsertKey::" << (e + 1) << "::" << G(t) << "::0::" << G(v) << "::" << type
         << "::" << G(ease);
    RecordAndDo(undo, redo);
}

void Param::InsertKeyAtTime(double t, wxString path, int type, double ease, bool single) {
    // In a linked group, keys are set in the channels together, so the group does the insertion.
    if (!single && OwnerLinked()) {
        mOwner->InsertKeyAsGroup(t, path, type, ease);
        return;
    }
    InsertKey(ValueAt(t), t, path, type, ease, false);
}

void Param::DeleteKeyAt(double t, wxString path, bool single) {
    if (!single && OwnerLinked()) {
        mOwner->DeleteKeyAsGroup(t, path);
        return;
    }
    if (KeyCount() <= 1) return; // a channel keeps its last key
    const int a = FindSegment(t);
    // Only a key at that time is deleted; a time before the first key or
    // between keys names none.
    if (a < 0 || !SameTime(t, mKeys[static_cast<size_t>(a)].mTime)) return;
    const Key& k = mKeys[static_cast<size_t>(a)];
    wxString undo, redo;
    // The undo text carries the whole key with its selected flag, so undoing brings back the
    // selection as well.
    undo << path << "::InsertKey::" << a << "::" << G(k.mTime) << "::" << (k.mSelected ? 1 : 0)
         << "::" << G(k.mValue) << "::" << k.mType << "::" << G(k.mEase);
    redo << path << "::DeleteKey::" << a;
    RecordAndDo(undo, redo);
}

void Param::SetKeyValue(int i, double v, wxString path) {
    if (i < 0 || i >= KeyCount() || !std::isfinite(v)) return;
    const double old = mKeys[static_cast<size_t>(i)].mValue;
    // Setting the value it already has leaves no empty step in the history.
    if (v == old) return;
    wxString undo, redo;
    undo << path << "::Key::" << i << "::SetValue::" << G(old);
    redo << path << "::Key::" << i << "::SetValue::" << G(v);
    RecordAndDo(undo, redo);
}

void Param::SetKeyType(int i, int type, wxString path) {
    if (i < 0 || i >= KeyCount()) return;
    const int old = mKeys[static_cast<size_t>(i)].mType;
    if (type == old) return;
    AppendNameToPath(path);
    wxString undo, redo;
    undo << path << "::Key::" << i << "::SetType::" << old;
    redo << path << "::Key::" << i << "::SetType::" << type;
    RecordAndDo(undo, redo);
}

void Param::SetKeyEaseFactor(int i, double ease, wxString path) {
    if (i < 0 || i >= KeyCount() || !std::isfinite(ease)) return;
    const double old = mKeys[static_cast<size_t>(i)].mEase;
    if (ease == old) return;
    AppendNameToPath(path);
    wxString undo, redo;
    undo << path << "::Key::" << i << "::SetEaseFactor::" << G(old);
    redo << path << "::Key::" << i << "::SetEaseFactor::" << G(ease);
    RecordAndDo(undo, redo);
}

void Param::SetValueAtCurrentTime(double v, wxString path) {
    // A constant channel keeps its value in key 0, so that key is changed and no key is added.
    if (!IsTimeDependent()) {
        SetKeyValue(0, v, path);
        return;
    }
    const TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    const double t = time.GetCurrentTime(false);
    // A key already at the current time gets the new value; inserting another would put two keys
    // at one time.
    const int i = FindKeyAt(t);
    if (i >= 0) {
        SetKeyValue(i, v, path);
        return;
    }
    int type = -1;
    double ease = 1.0;
    time.GetDefaultKey(type, ease);
    InsertKey(v, t, path, type, ease, false);
}

void Param::SetValueAtTime(double t, double v, wxString path, int type, double ease) {
    if (!IsTimeDependent()) {
        SetKeyValue(0, v, path);
        return;
    }
    const int i = FindKeyAt(t);
    if (i >= 0) {
        SetKeyValue(i, v, path);
        return;
    }
    // Without a time controller the type stays -1, and InsertKey then takes it from the key
    // before.
    if (type == -1 && gTimeCtrl) gTimeCtrl->GetDefaultKey(type, ease);
    InsertKey(v, t, path, type, ease, false);
}

double Param::SnapTime(double t) const {
    const double n = (mOwner && mOwner->mSnap) ? 1024.0 : static_cast<double>(FrameMaxNow());
    // Rounds to the nearest step: with 100 steps, 0.333 becomes floor(33.3 + 0.5) / 100 = 0.33.
    return std::floor(t * n + 0.5) / n;
}

void Param::MoveKeyRecorded(int i, double dt, double dv, const wxString& path, bool& deletedBefore) {
    deletedBefore = false;
    if (i < 0 || i >= KeyCount()) return;
    const double o = mKeys[static_cast<size_t>(i)].mValue;
    const double r = mKeys[static_cast<size_t>(i)].mTime;
    const double target = MovedKeyTime(r, dt);
    const double u = o + dv;
    if (!std::isfinite(target) || !std::isfinite(u)) return;
    if (SameTime(r, target)) {
        if (u == o) return;
        wxString undo, redo;
        undo << path << "::Key::" << i << "::SetValue::" << G(o);
        redo << path << "::Key::" << i << "::SetValue::" << G(u);
        RecordAndDo(undo, redo);
        return;
    }
    // A key at the target is replaced by the moved one.
    const int hit = FindSegment(target);
    // The moved key itself may be the one found at or before the target, so it is excluded from
    // the collision test.
    if (hit >= 0 && hit != i && SameTime(target, mKeys[static_cast<size_t>(hit)].mTime)) {
        const int before = KeyCount();
        DeleteKeyAt(target, path, true);
        // Deleting a key in front of the moved one shifts its index down by one. The key count is
        // compared first to confirm that the deletion took place.
        if (KeyCount() < before && hit < i) {
            --i;
            deletedBefore = true;
        }
    }
    const int A = FindSegment(target);
    // A is found before the time changes, while the list is still sorted. Moving later, the key
    // counts itself in A; moving earlier, it does not. With times 0, 0.2, 0.5 and 1, key 1 moved
    // to 0.7 gives A = 2 and B = 2, and key 2 moved to 0.1 gives A = 0 and B = 1.
    const int B = target > r ? A : A + 1;
    wxString undo, redo;
    // The steps mirror each other. Redo sets time and value at the old index i and sorts last.
    // Undo runs backwards: it restores time and value at the sorted index B, and the SortKey
    // recorded here comes last and puts the key back at i.
    undo << path << "::SortKey";
    redo << path << "::Key::" << i << "::SetX::" << G(target);
    RecordAndDo(undo, redo);
    if (u != o) {
        undo.clear();
        redo.clear();
        undo << path << "::Key::" << B << "::SetValue::" << G(o);
        redo << path << "::Key::" << i << "::SetValue::" << G(u);
        RecordAndDo(undo, redo);
    }
    undo.clear();
    redo.clear();
    undo << path << "::Key::" << B << "::SetX::" << G(r);
    redo << path << "::SortKey";
    RecordAndDo(undo, redo);
}

void Param::MoveKey(int i, double dt, double dv, wxString path) {
    if (i < 0 || i >= KeyCount()) return;
    AppendNameToPath(path);
    const double r = mKeys[static_cast<size_t>(i)].mTime;
    bool deletedBefore;
    if (SameTime(r, MovedKeyTime(r, dt))) {
        MoveKeyRecorded(i, dt, dv, path, deletedBefore); // a value change alone needs no block
        return;
    }
    // A move takes several history steps; the block holds them together, so that undo does not
    // stop at a half-moved, unsorted channel.
    REQUIRE_GLOBAL(gUndoHistory).OpenBlock("MoveKeyAndSort");
    MoveKeyRecorded(i, dt, dv, path, deletedBefore);
    REQUIRE_GLOBAL(gUndoHistory).CloseBlock("MoveKeyAndSort");
}

namespace {
// Finds the key that still stands at its original time `t` (exact match),
// among the keys from index `from` up to `to`.
int FindExact(const std::vector<Key>& keys, double t, bool selectedOnly, size_t from = 0,
              size_t to = SIZE_MAX) {
    for (size_t i = from; i < keys.size() && i < to; ++i)
        if (keys[i].mTime == t && (!selectedOnly || keys[i].mSelected)) return static_cast<int>(i);
    return -1;
}
bool NearAny(const std::vector<double>& times, double t) {
    for (double x : times)
        if (Param::SameTime(x, t)) return true;
    return false;
}
} // namespace

void Param::MoveSelectedKeys(double dt, double dv, wxString path) {
    if (!HasSelectedKey()) return;
    AppendNameToPath(path);
    REQUIRE_GLOBAL(gUndoHistory).OpenBlock("MoveKeyAndSort");
    // Every selected key moves exactly once: the keys are found again by
    // their original times (moves re-sort the channel), and a key that an
    // earlier move replaced is not moved any more.
    std::vector<double> order;
    for (size_t i = FlagSpanLo(); i < FlagSpanHi(); ++i)
        if (mKeys[i].mSelected) order.push_back(mKeys[i].mTime);
    // The key furthest along the direction of travel goes first. With keys at 0.2 and 0.3 moving
    // by 0.1, starting with 0.2 would land on 0.3 and replace it before it had moved.
    if (dt > 0) std::reverse(order.begin(), order.end());
    std::vector<double> landed;
    for (double t : order) {
        if (NearAny(landed, t)) continue;
        // The exact comparison works because a move rewrites only the time of the moved key. The
        // span is asked for again on each pass, since sorting and deleting can change it.
        const int i = FindExact(mKeys, t, true, FlagSpanLo(), FlagSpanHi());
        if (i < 0) continue;
        bool deletedBefore;
        const double target = MovedKeyTime(t, dt);
        MoveKeyRecorded(i, dt, dv, path, deletedBefore);
        landed.push_back(target);
    }
    REQUIRE_GLOBAL(gUndoHistory).CloseBlock("MoveKeyAndSort");
}

void Param::ScaleKeyTimes(double f, wxString path) {
    if (!IsTimeDependent() || f == 1.0 || !std::isfinite(f)) return;
    std::vector<double> order;
    for (const Key& k : mKeys)
        order.push_back(k.mTime);
    // When stretching, later keys move first: at f = 2, keys 0.2 and 0.4 go to 0.4 and 0.8, and
    // taking 0.2 first would replace the key at 0.4.
    if (f > 1.0) std::reverse(order.begin(), order.end());
    std::vector<double> landed;
    for (double t : order) {
        if (NearAny(landed, t)) continue; // replaced by an earlier move
        const int i = FindExact(mKeys, t, false);
        if (i < 0) continue;
        // The shift is the distance from t to f * t, so a key at time 0 stays where it is.
        MoveKey(i, (f - 1.0) * t, 0.0, path);
        landed.push_back(SnapTime(f * t));
    }
}

bool Param::ToggleKeyType(wxString path, int i, bool m1, bool m2, bool m3) {
    if (i < 0 || i >= KeyCount()) return false;
    const Key& k = mKeys[static_cast<size_t>(i)];
    int type;
    // Without m1, or with m2, the key becomes linear. With m1 alone it flips between Hermite and
    // linear, and with m1 and m3 it becomes a step.
    if (!m1 || m2)
        type = KeyType_Linear;
    else if (m3)
        type = KeyType_Step;
    else
        type = k.mType == KeyType_Hermite ? KeyType_Linear : KeyType_Hermite;
    if (type == k.mType) return false;
    if (OwnerLinked()) return mOwner->ChangeKeyTypeGroup(path, k.mTime, type);
    SetKeyType(i, type, path);
    return true;
}

void Param::PasteKey(const wxString& timeField, const wxString& rest, double pasteTime, double refTime,
                     wxString path) {
    ++mEditCount;
    double copied;
    if (!ParseKeyReal(timeField, copied)) return;
    // The key keeps its distance from the reference time: copied at 0.3 with reference 0.2 and
    // pasted at 0.6, it lands at 0.7. Results outside 0 to 1 are dropped.
    double x = copied + pasteTime - refTime;
    // A key copied at an end lands exactly on it despite rounding.
    if (!std::isfinite(x) || x < -kTimeTolerance || x > 1.0 + kTimeTolerance) return;
    x = std::min(1.0, std::max(0.0, x));
    Key k;
    k = Key::FromText(timeField + "::" + rest, k);
    AppendNameToPath(path);
    const int old = FindKeyAt(x);
    if (old >= 0 && KeyCount() > 1) {
        // The key already there is removed first, since the pasted one replaces it rather than
        // merging with it.
        DeleteKeyAt(x, path, true);
        InsertKey(k.mValue, x, path, k.mType, k.mEase, true);
    } else if (old >= 0) {
        // The only key of the channel: insert the pasted key after it, then
        // remove the old one, so the channel never holds two keys at x.
        const Key prev = mKeys[static_cast<size_t>(old)];
        // DeleteKeyAt refuses to remove the last key, so the order is turned round here. `prev` is
        // a copy because inserting may move the vector's storage.
        InsertKey(k.mValue, x, path, k.mType, k.mEase, true);
        wxString undo, redo;
        undo << path << "::InsertKey::" << old << "::" << G(prev.mTime) << "::" << (prev.mSelected ? 1 : 0)
             << "::" << G(prev.mValue) << "::" << prev.mType << "::" << G(prev.mEase);
        redo << path << "::DeleteKey::" << old;
        RecordAndDo(undo, redo);
    } else {
        InsertKey(k.mValue, x, path, k.mType, k.mEase, true);
    }
    // The pasted key becomes selected and current, while keys selected earlier stay selected.
    SelectKeysNear(x, true, true, -1);
}

// ---------------------------------------------------------------- direct operations

bool Param::ExecuteCommand(const wxString& first, wxString rest) {
    ++mEditCount;
    // A settings command arrives as one field such as "Locked=1", so the items get the first
    // chance to take it.
    if (mTimeDepend.ReadLine(first) || mLocked.ReadLine(first) || mExtrapolate.ReadLine(first)) return true;
    auto takeIndex = [&rest]() {
        long long v = 0;
        ParseKeyInt(TakeFirstToken(rest, "::"), v);
        return v;
    };
    const long long n = KeyCount();
    if (first == "Key") {
        const long long i = takeIndex();
        if (i < 0 || i >= n) {
            wxLogWarning("Channel '%s': no key %lld (it has %lld)", GetName(), i, n);
            return false;
        }
        const wxString word = TakeFirstToken(rest, "::");
        KeyChangedAt(static_cast<size_t>(i));
        // Remembers which key had its time set until the next SortKey. Setting the same key again
        // is still one moved key; a second index forces a full sort.
        if (word == "SetX") {
            if (mTimeSetAt == kNoKey)
                mTimeSetAt = static_cast<size_t>(i);
            else if (mTimeSetAt != static_cast<size_t>(i))
                mTimeSetMany = true;
        }
        Key& key = mKeys[static_cast<size_t>(i)];
        const bool set = key.SetField(word, rest);
        // Command text can hold numbers beyond the key limits, so the field is bounded after it is
        // set. The list may be out of order until SortKey runs.
        BoundKey(key);
        return set;
    }
    if (first == "InsertKey") {
        const long long i = takeIndex();
        // The index may equal the key count, which appends the key.
        if (i < 0 || i > n) {
            wxLogWarning("Channel '%s': key index %lld outside 0 to %lld, key not inserted", GetName(), i, n);
            return false;
        }
        Key key = Key::FromText(rest);
        BoundKey(key);
        mKeys.insert(mKeys.begin() + static_cast<ptrdiff_t>(i), key);
        KeysChanged();
        return true;
    }
    if (first == "DeleteKey") {
        const long long i = takeIndex();
        if (i < 0 || i >= n || n <= 1) {
            wxLogWarning("Channel '%s': key %lld not deleted (it has %lld keys and keeps at least one)",
                         GetName(), i, n);
            return false;
        }
        mKeys.erase(mKeys.begin() + static_cast<ptrdiff_t>(i));
        KeysChanged();
        return true;
    }
    if (first == "SortKey") {
        SortKeys();
        return true;
    }
    return false;
}

bool Param::SelectKeysNear(double t, bool sel, bool keep, double tol) {
    // The default tolerance is a quarter of a frame: 0.0025 when the last frame is 100.
    if (tol == -1.0) tol = 0.25 / FrameMaxNow();
    SelectionChanged();
    if (!keep) ClearKeyFlags(true, false);
    // The first key after t - tol, the keys being in time order.
    const auto first =
        std::partition_point(mKeys.begin(), mKeys.end(), [&](const Key& k) { return !(t - tol < k.mTime); });
    // The key must lie strictly within tol of t. If none does, the result is false, but without
    // `keep` the old selection has already been cleared.
    if (first == mKeys.end() || !(first->mTime < t + tol)) return false;
    const size_t found = static_cast<size_t>(first - mKeys.begin());
    ClearKeyFlags(!keep, true);
    mKeys[found].mSelected = sel;
    mKeys[found].mCurrent = true;
    NoteFlagAt(found);
    return true;
}

bool Param::SelectKey(int i, bool sel, bool keep, double tol) {
    if (i < 0 || i >= KeyCount()) return false;
    // In a linked group, the channels select their keys near the same time, so the keys of one
    // moment stay selected together.
    if (OwnerLinked()) {
        const double t = mKeys[static_cast<size_t>(i)].mTime;
        if (tol == -1.0) tol = 0.25 / FrameMaxNow();
        bool any = false;
        for (Param& dim : mOwner->mDims)
            if (dim.SelectKeysNear(t, sel, keep, tol)) any = true;
        return any;
    }
    SelectionChanged();
    // Without `keep`, the selection in the rest of the group is cleared too, not just in this
    // channel.
    if (!keep && mOwner) mOwner->DeselectKeysExcept("");
    ClearKeyFlags(!keep, true);
    mKeys[static_cast<size_t>(i)].mSelected = sel;
    mKeys[static_cast<size_t>(i)].mCurrent = true;
    NoteFlagAt(static_cast<size_t>(i));
    return true;
}

void Param::SelectAllKeys(bool single) {
    if (!single && OwnerLinked())
        for (Param& dim : mOwner->mDims)
            dim.SelectAllKeys(true);
    // A constant channel has no keys to pick in time, so nothing is selected in it.
    if (IsTimeDependent()) {
        for (Key& k : mKeys)
            k.mSelected = true;
        mFlagLo = 0;
        mFlagHi = SIZE_MAX;
    }
    SelectionChanged();
}

void Param::MirrorKeys() {
    // Reversing first keeps the list in time order once the times are mirrored: 0, 0.2 and 1
    // become 1, 0.2 and 0, and then 0, 0.8 and 1.
    std::reverse(mKeys.begin(), mKeys.end());
    KeysChanged();
    for (Key& k : mKeys)
        k.mTime = 1.0 - k.mTime;
    // Mirroring can push a time past its limit, as one at the lower limit ends up 1 above the
    // upper one.
    BoundKeys(mKeys);
}

// ---------------------------------------------------------------- text

void Param::WriteBlock(wxString& out) const {
    // ReadBlock does not read this name line, so its caller has to take it first. The key count
    // must come before the keys, because reading relies on it.
    out << mName.mKey << EscapeConfValue(mName.mValue) << "\n";
    mTimeDepend.WritePlainLine(out);
    mLocked.WritePlainLine(out);
    mExtrapolate.WritePlainLine(out);
    out << "keyNum=" << KeyCount() << "\n";
    for (const Key& k : mKeys) {
        k.WriteText(out);
        out << "\n";
    }
}

bool Param::ReadBlock(LineSource& lines, wxString currentLine, wxString* leftover) {
    ++mEditCount;
    if (leftover) leftover->clear();
    auto firstField = [](const wxString& line) {
        wxString rest = line;
        return TakeFirstToken(rest, "::");
    };
    bool consumed = false;
    // The settings are tried once each in the order WriteBlock puts them. A missing line is
    // skipped, but one out of this order is not taken and ends up as the leftover.
    ConfItem* items[] = {&mTimeDepend, &mLocked, &mExtrapolate};
    for (ConfItem* item : items) {
        if (!item->ReadLine(firstField(currentLine))) continue;
        consumed = true;
        if (!lines.ReadLine(currentLine)) return true;
    }
    ConfItem keyNum(ConfItemKind_Int);
    keyNum.SetKeyAndValue("keyNum=", "0");
    if (!keyNum.ReadLine(firstField(currentLine))) {
        // Not part of this channel's block: the caller takes it.
        if (consumed && leftover) *leftover = currentLine;
        return consumed;
    }
    const long long n = keyNum.GetInt();
    if (n < 0) {
        wxLogWarning("Channel '%s': keyNum=%lld is negative; keys left as they were", GetName(), n);
        return true;
    }
    // Keys are gathered in a separate list, so the channel keeps its old ones until the block has
    // been read. Nothing is reserved from keyNum, so a huge count in the text costs no memory.
    std::vector<Key> keys;
    Key prev;
    wxString line;
    for (long long i = 0; i < n; ++i) {
        if (!lines.ReadLine(line)) {
            wxLogWarning("Channel '%s': keyNum=%lld but the text ends after %zu keys", GetName(), n,
                         keys.size());
            break;
        }
        if (!LooksLikeKeyText(line)) {
            // The block goes on (or ends) here: hand the line back.
            wxLogWarning("Channel '%s': keyNum=%lld but only %zu key lines follow", GetName(), n,
                         keys.size());
            if (leftover) *leftover = line;
            break;
        }
        // The previous key supplies the fields a line leaves out, so after a Hermite key a line
        // holding only "0.5" is again Hermite, with the same value and ease.
        prev = Key::FromText(line, prev);
        keys.push_back(prev);
    }
    if (keys.empty()) {
        // Evaluation and edits need a key: an empty channel keeps one constant key.
        wxLogMessage("Channel '%s' read without keys; it keeps one key at time 0", GetName());
        keys.push_back(Key());
    }
    BoundKeys(keys);
    // Times are bounded before ordering, because clamping can bring two different times together
    // and those keys must then be merged.
    OrderReadKeys(keys);
    mKeys.swap(keys);
    KeysChanged();
    return true;
}

void Param::OrderReadKeys(std::vector<Key>& keys) const {
    const bool ordered = std::is_sorted(keys.begin(), keys.end(),
                                        [](const Key& a, const Key& b) { return a.mTime < b.mTime; });
    bool sameTime = false;
    for (size_t i = 1; ordered && i < keys.size(); ++i)
        sameTime = sameTime || SameTime(keys[i - 1].mTime, keys[i].mTime);
    // A list already in order with distinct times, as WriteBlock normally produces, needs no
    // copying.
    if (ordered && !sameTime) return;
    if (!ordered) wxLogWarning("Channel '%s': keys were not in time order; they are sorted", GetName());
    // Each key with its place in the text, so that the later of two keys at
    // one time wins whichever of them has the smaller time.
    std::vector<std::pair<Key, size_t>> byTime;
    byTime.reserve(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        byTime.emplace_back(keys[i], i);
    std::stable_sort(byTime.begin(), byTime.end(),
                     [](const auto& a, const auto& b) { return a.first.mTime < b.first.mTime; });
    std::vector<std::pair<Key, size_t>> merged;
    merged.reserve(byTime.size());
    size_t dropped = 0;
    for (const auto& k : byTime) {
        if (!merged.empty() && SameTime(merged.back().first.mTime, k.first.mTime)) {
            ++dropped;
            // If the text gives time 0.5 first with value 1 and later with value 2, the key with
            // value 2 stays. The comparison uses places in the text, so it does not depend on how
            // the sort placed them.
            if (k.second > merged.back().second) merged.back() = k;
            continue;
        }
        merged.push_back(k);
    }
    if (dropped > 0)
        wxLogWarning(
            "Channel '%s': %zu keys shared a time with another key; the later one in the text is kept",
            GetName(), dropped);
    keys.clear();
    for (const auto& k : merged)
        keys.push_back(k.first);
}
