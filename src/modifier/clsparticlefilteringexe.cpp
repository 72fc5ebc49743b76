/*
 * Applies one filter to a frame by writing the particles' filter weights. RunWalk reads the entry
 * into a short-lived executor, which checks that this walk is its own and then calls Execute.
 * Index and ID modes turn the list text into a byte array through MakeFlagArray and BuildListFlags
 * and look each particle up in it; distance mode compares the sort keys instead and needs no list.
 * Both paths share the particles out to workers by range, so each weight must have a single
 * writer.
 */
#include "modifier/clsparticlefilteringexe.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <wx/log.h>

#include "core/clsconfitem.h"
#include "core/clstokenizer.h"
#include "modifier/clsmodifierbase.h"
#include "modifier/clsparticlerangeworker.h"
#include "param/clsattributesnapshot.h"
#include "param/clsparamgroup.h"
#include "simdata/clsobjectstatecopy.h"
#include "simdata/clsparticleforrender.h"
#include "simdata/clsparticlemodifierrun.h"

namespace {

// A decimal 64-bit integer from the start of the text (blanks and one sign
// allowed, anything after the digits ignored); false when it holds none.
bool ReadNumber(const wxString& text, int64_t& out) {
    const std::string s = TrimAsciiBlanks(text).ToStdString();
    size_t p = 0;
    if (p < s.size() && (s[p] == '-' || s[p] == '+')) ++p;
    // Tested by hand because strtoll returns 0 both for "0" and for text without digits: "-x"
    // fails here, while "12abc" reads as 12.
    if (p >= s.size() || s[p] < '0' || s[p] > '9') return false;
    out = std::strtoll(s.c_str(), nullptr, 10); // saturates far beyond the cap
    return true;
}

// One field of the list: start, end (or none) and step (1 when absent).
struct Field {
    int64_t start = 0;
    int64_t end = 0;
    bool hasEnd = false;
    int64_t step = 1;
};

// False for a field whose start, end or step holds no number: it selects
// nothing.
bool ReadField(const wxString& field, Field& f) {
    if (!ReadNumber(GetRangeStart(field), f.start)) return false;
    const wxString end = GetRangeEnd(field);
    // The helper's "-" stands for a missing end; the field then selects its start alone.
    f.hasEnd = end != "-";
    if (f.hasEnd && !ReadNumber(end, f.end)) return false;
    return ReadNumber(GetRangeStep(field), f.step);
}

std::vector<Field> ReadFields(wxString text) {
    std::vector<Field> fields;
    // Each TakeListField call has to consume some of the text, since only an empty text ends the
    // loop. A malformed field is dropped alone and later ones still count.
    while (!text.empty()) {
        Field f;
        if (ReadField(TakeListField(text), f)) fields.push_back(f);
    }
    return fields;
}

// A refused flag array is reported once per entry and text.
void LogRefused(std::set<wxString>* told, const wxString& entry, const wxString& text, int64_t length) {
    // With no set to remember in, every call logs; otherwise insert reports a key already present
    // and the message is dropped.
    if (told && !told->insert("filtering\n" + entry + "\n" + text).second) return;
    wxLogMessage(
        "Particle filtering \"%s\": the list \"%s\" reaches index %lld, beyond the limit of %lld; the "
        "filter is skipped",
        entry, text, static_cast<long long>(length),
        static_cast<long long>(ParticleFilteringExe_cls::kFlagCap));
}

} // namespace

ParticleFilteringExe_cls::ParticleFilteringExe_cls(const AttributeSnapshot& entry, double time) {
    mValid = IsEntryOn(entry);
    mFilteringType = static_cast<int32_t>(SnapInt(entry, "FilteringType="));
    mIndexType = static_cast<int32_t>(SnapInt(entry, "IndexType="));
    mDistanceType = static_cast<int32_t>(SnapInt(entry, "DistanceType="));
    mFilteringString = SnapText(entry, "FilteringString=", "0");
    mEntryPath = entry.mSettings.GetListName();
    // Without the group, or when it evaluates to nothing, mCrit keeps its initial 10.
    if (ParamGroup* g = entry.FindParamGroup("Distance")) {
        const std::vector<double> v = g->Evaluate(time, true);
        if (!v.empty()) mCrit = static_cast<float>(v[0]);
    }
}

std::unique_ptr<uint8_t[]> BuildListFlags(const wxString& list, int64_t limit, int64_t& length,
                                          bool& refused) {
    constexpr int64_t kFlagCap = ParticleFilteringExe_cls::kFlagCap;
    length = 0;
    refused = false;
    const std::vector<Field> fields = ReadFields(list);
    // First pass: one past the highest end (kept below the cap, so no sum
    // overflows).
    int64_t n = 0;
    for (const Field& f : fields) {
        const int64_t e = f.hasEnd ? f.end : f.start;
        // A field ending below 0 adds no length. An end at or beyond the cap yields kFlagCap + 1,
        // still enough for the refusal below.
        if (e >= 0) n = std::max(n, std::min(e, kFlagCap) + 1);
    }
    // A negative limit means no limit, as IDs may exceed the particle count. For indexes, a list
    // of 0 to 999999 on a frame of 100 particles needs just 100 bytes, and the cap is judged after
    // that cut.
    const int64_t wanted = limit < 0 ? n : std::min(n, limit);
    if (wanted >= kFlagCap) {
        refused = true;
        length = wanted;
        return nullptr;
    }
    if (wanted == 0) return nullptr;
    // The trailing parentheses zero the array, so unlisted bytes read as 0.
    std::unique_ptr<uint8_t[]> flags(new uint8_t[static_cast<size_t>(wanted)]());
    // Second pass: the listed bytes, in 64-bit steps that stop at the end.
    for (const Field& f : fields) {
        const int64_t s = std::max<int64_t>(f.start, 0);
        // Clipping to wanted - 1 keeps the writes inside the array. Start 2, end 8, step 3 with
        // limit 6 gives wanted 6 and e 5, so bytes 2 and 5 are set.
        const int64_t e = std::min(f.hasEnd ? f.end : s, wanted - 1);
        // A step of 0 or less becomes 1, or the loop would not advance.
        const int64_t t = std::max<int64_t>(f.step, 1);
        for (int64_t k = s; k <= e; k += t) {
            flags[k] = 1;
            // Compares the step with the room left, because k + t could overflow for a huge step.
            if (t > e - k) break;
        }
    }
    length = wanted;
    return flags;
}

std::unique_ptr<uint8_t[]> ParticleFilteringExe_cls::MakeFlagArray(int64_t count) {
    int64_t length = 0;
    std::unique_ptr<uint8_t[]> flags = BuildListFlags(
        mFilteringString, mIndexType == 1 ? -1 : std::max<int64_t>(count, 0), length, mRefused);
    // Cleared ahead of the refusal check, so a refused list reports length 0; the local length
    // still holds the size wanted, for the message.
    mFlagLength = 0;
    if (mRefused) {
        LogRefused(mTold, mEntryPath, mFilteringString, length);
        return nullptr;
    }
    mFlagLength = length;
    return flags;
}

void ParticleFilteringExe_cls::Execute(ParticleForRender_cls& frame, bool oneFewer) {
    // The sort pairs are required in ID mode too, although only the index and distance modes read
    // them.
    if (!mValid || frame.mNum <= 0 || !frame.mpWeight || !frame.mpSortPair) return;
    const int32_t count = static_cast<int32_t>(frame.mNum);
    float* weight = frame.mpWeight.get();
    const SortPair* pairs = frame.mpSortPair.get();
    if (mIndexType == 2) {
        RunDistanceWorkers(weight, pairs, count, oneFewer);
        return;
    }
    const bool byId = mIndexType == 1;
    const int64_t* id64 = frame.mpIDLongLong.get();
    const int32_t* id32 = frame.mpID.get();
    // 64-bit IDs take precedence; 32-bit ones need mHasIds as well, or the weights stay untouched.
    if (byId && !id64 && (!id32 || !frame.mHasIds)) return;
    mTold = &frame.mToldOnce;
    std::unique_ptr<uint8_t[]> flags = MakeFlagArray(count);
    // Reset so that no pointer into the frame outlives this call.
    mTold = nullptr;
    // A refused list leaves the weights alone. An empty one goes on with length 0, so nothing
    // counts as listed and type 0 hides the particles.
    if (mRefused) return;
    const int64_t length = mFlagLength;
    const uint8_t* listed = flags.get();
    // The range test precedes the read, so a null array of length 0 is not accessed and a negative
    // ID counts as unlisted.
    auto isListed = [&](int64_t k) { return k >= 0 && k < length && listed[k] != 0; };
    const int type = mFilteringType;
    // Each particle's weight is written by the worker of its range: by ID the
    // weight is the particle's own, by index the sort pairs name every
    // particle once.
    ForParticleRanges(
        count, oneFewer,
        [&](int32_t start, int32_t end) {
            for (int32_t i = start; i < end; ++i) {
                int64_t k;
                int64_t w;
                if (byId) {
                    k = id64 ? id64[i] : id32[i];
                    w = i;
                } else {
                    k = pairs[i].index;
                    w = k;
                }
                if (w < 0 || w >= count) continue;
                const bool on = isListed(k);
                // Particles outside the chosen case keep their weight, so a 0 left by an earlier
                // entry survives types 0, 1 and 3; type 2 raises a listed one back to 1.
                switch (type) {
                case 0:
                    if (!on) weight[w] = 0.0f;
                    break;
                case 1:
                    if (on) weight[w] = 0.0f;
                    break;
                case 2:
                    if (on) weight[w] = 1.0f;
                    break;
                case 3:
                    if (on) weight[w] = 0.0f;
                    break;
                default:
                    break;
                }
            }
        },
        kParticlePlainPass);
}

void ParticleFilteringExe_cls::RunDistanceWorkers(float* weight, const SortPair* pairs, int32_t count,
                                                  bool oneFewer) const {
    const int32_t type = mFilteringType;
    const bool greater = mDistanceType == 1;
    const float crit = mCrit;
    RunParticleWorkers(
        count, oneFewer,
        [&](WorkerFlag* flag, int32_t s, int32_t e, int32_t) {
            // Captures by value, so the worker holds its own copies of the pointers and settings.
            return new ParticleRangeWorker_cls(flag, s, e, [=](int32_t start, int32_t end) {
                // One loop per choice, so each body holds one fixed test.
                auto run = [&](auto match, auto apply) {
                    // The key is the negated distance: a key of -12 tests as 12. Here weight[i]
                    // goes with pairs[i], so pair i must belong to particle i, whereas index mode
                    // follows the pair's index.
                    for (int32_t i = start; i < end; ++i)
                        apply(weight[i], match(-pairs[i].key));
                };
                // Both tests are strict: a distance equal to crit matches neither, so type 0 hides
                // it and type 1 shows it.
                auto less = [crit](float d) { return d < crit; };
                auto more = [crit](float d) { return d > crit; };
                // Unlike the list modes, show and hide write every weight in the range and so
                // replace earlier entries' results; the two force variants write matches only.
                auto show = [](float& w, bool m) { w = m ? 1.0f : 0.0f; };
                auto hide = [](float& w, bool m) { w = m ? 0.0f : 1.0f; };
                auto force = [](float& w, bool m) {
                    if (m) w = 1.0f;
                };
                auto forceHide = [](float& w, bool m) {
                    if (m) w = 0.0f;
                };
                auto pick = [&](auto match) {
                    switch (type) {
                    case 0:
                        run(match, show);
                        break;
                    case 1:
                        run(match, hide);
                        break;
                    case 2:
                        run(match, force);
                        break;
                    case 3:
                        run(match, forceHide);
                        break;
                    default:
                        break;
                    }
                };
                if (greater)
                    pick(more);
                else
                    pick(less);
            });
        },
        kParticlePlainPass);
}

void ParticleFilteringExe_cls::RunWalk(const AttributeSnapshot& entry, ParticleModifierRun& run) {
    ParticleFilteringExe_cls exe(entry, run.time);
    // An entry that is off passes in neither walk.
    if (!exe.RunsInWalk(run.walk)) return;
    exe.Execute(run.frame, run.oneFewer);
}

ModifierFlags ParticleFilteringExe_cls::Flags() {
    ModifierFlags f;
    f.particleSignature = EntrySignatureAt;
    f.particleWalk = RunWalk;
    f.particleBeforeKeys = true;
    return f;
}
