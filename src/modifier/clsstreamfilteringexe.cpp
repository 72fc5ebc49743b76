/*
 * Turns a filter entry's settings into a flag table over line indices. Apply uses the table at
 * once on an alpha array, while MakePass packs it into a pass for the streamline code, which gets
 * the function through Flags. BuildFlags sets the refusal state and the count, so both can be read
 * only after it has run.
 */
#include "modifier/clsstreamfilteringexe.h"

#include <wx/log.h>

#include "modifier/clsmodifierbase.h"
#include "modifier/clsparticlefilteringexe.h"
#include "param/clsattributesnapshot.h"
#include "simdata/clsobjectstatecopy.h"
#include "simdata/clsstreamlineforrender.h"

StreamFilteringExe_cls::StreamFilteringExe_cls(const AttributeSnapshot& entry) {
    mValid = IsEntryOn(entry);
    mFilteringType = static_cast<int32_t>(SnapInt(entry, "FilteringType="));
    mFilteringString = SnapText(entry, "FilteringString=", "0");
    mEntryPath = entry.mSettings.GetListName();
}

std::unique_ptr<uint8_t[]> StreamFilteringExe_cls::BuildFlags(std::set<wxString>* told) {
    int64_t length = 0;
    std::unique_ptr<uint8_t[]> flags = BuildListFlags(mFilteringString, -1, length, mRefused);
    // On refusal the length holds the index the list reached, as the message below reports, and
    // must not serve as a table size.
    mFlagCount = mRefused ? 0 : length;
    // The insert succeeds only for a pair not yet in the set; without a set, each refused call
    // logs.
    if (mRefused && (!told || told->insert(mEntryPath + "\n" + mFilteringString).second))
        wxLogMessage(
            "Streamline filtering \"%s\": the list \"%s\" reaches index %lld, beyond the limit of %lld; "
            "the filter is skipped",
            mEntryPath, mFilteringString, static_cast<long long>(length),
            static_cast<long long>(ParticleFilteringExe_cls::kFlagCap));
    return flags;
}

void StreamFilteringExe_cls::Apply(const int32_t* lineIndex, float* alpha, int32_t count,
                                   std::set<wxString>* told) {
    if (!mValid || mFilteringType < 0 || mFilteringType > 2) return;
    const std::unique_ptr<uint8_t[]> flags = BuildFlags(told);
    // Going on with a count of 0 would make type 0 hide every vertex.
    if (mRefused) return;
    const int64_t n = mFlagCount;
    const uint8_t* listed = flags.get();
    for (int32_t i = 0; i < count; ++i) {
        const int64_t k = lineIndex[i];
        // The range tests guard the table read, also when the table is null with count 0. Indices
        // of -1 or past the end count as not listed.
        const bool on = k >= 0 && k < n && listed[k] != 0;
        switch (mFilteringType) {
        case 0:
            if (!on) alpha[i] = 0.0f;
            break;
        case 1:
            if (on) alpha[i] = 0.0f;
            break;
        default:
            if (on) alpha[i] = 1.0f;
            break;
        }
    }
}

bool StreamFilteringExe_cls::MakePass(const AttributeSnapshot& entry, StreamlineVertexPass& pass,
                                      std::set<wxString>* told) {
    StreamFilteringExe_cls exe(entry);
    if (!exe.IsOn() || exe.GetFilteringType() < 0 || exe.GetFilteringType() > 2) return false;
    pass.isFilter = true;
    pass.type = exe.GetFilteringType();
    pass.flags = exe.BuildFlags(told);
    // The pass is already partly written here, so its contents count only when the result is true.
    if (exe.WasRefused()) return false;
    pass.flagCount = exe.GetFlagCount();
    return true;
}

ModifierFlags StreamFilteringExe_cls::Flags() {
    ModifierFlags f;
    f.dataProc = true;
    f.streamlineRole = StreamlineRole::Filter;
    f.streamlinePass = MakePass;
    return f;
}
