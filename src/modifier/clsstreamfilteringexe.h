#pragma once
// One streamline filter applied to one frame, read from the entry's copy: the
// listed line indices as a flag table, and how the listed lines are shown.
#include <cstdint>
#include <memory>
#include <set>

#include <wx/string.h>

#include "param/clsmodifierfactory.h"

struct AttributeSnapshot;
struct StreamlineVertexPass;

class StreamFilteringExe_cls {
public:
    explicit StreamFilteringExe_cls(const AttributeSnapshot& entry);

    // The kind's registration flags: a data processor with the streamline
    // filter role.
    static ModifierFlags Flags();
    // The entry's pass over a frame's vertices; false while it is off, of no
    // known type, or its list was refused.
    static bool MakePass(const AttributeSnapshot& entry, StreamlineVertexPass& pass,
                         std::set<wxString>* told);

    bool IsOn() const { return mValid; }
    int32_t GetFilteringType() const { return mFilteringType; }
    // Byte k is 1 when line index k is listed; GetFlagCount() bytes. Null
    // with count 0 when nothing is listed, and null when the list reaches past
    // the flag limit (logged once per entry and list into `told`).
    std::unique_ptr<uint8_t[]> BuildFlags(std::set<wxString>* told = nullptr);
    int64_t GetFlagCount() const { return mFlagCount; }
    bool WasRefused() const { return mRefused; }
    // Applies the filter to a frame's per-vertex alpha by its line indices.
    void Apply(const int32_t* lineIndex, float* alpha, int32_t count, std::set<wxString>* told = nullptr);

private:
    bool mValid = false;
    int32_t mFilteringType = 0;
    wxString mFilteringString;
    wxString mEntryPath;
    int64_t mFlagCount = 0;
    bool mRefused = false;
};
