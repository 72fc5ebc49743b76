/*
 * Registers the three per-axis divisors and combines those of several entries into one grid size.
 * Add is called once per entry and multiplies into the running divisors; Axis then applies the
 * product to a voxel count.
 */
#include "modifier/clsvolumedownsize.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/clsconflistcontainer.h"

namespace {
const char* const kRefresh = "VIEW3D::PROPERTY_DATAPROC";
const char* const kKeys[3] = {"DownsizeX=", "DownsizeY=", "DownsizeZ="};
} // namespace

VolumeDownsize_cls::VolumeDownsize_cls(const wxString& name, const wxString& objectName)
    : ModifierBase_cls("VolumeDownsize_cls", name) {
    for (int k = 0; k < 3; ++k) {
        AddItem(&mDownsize[k], kKeys[k], "2", kRefresh);
        mDownsize[k].SetIntRange(1, std::numeric_limits<int32_t>::max());
    }
    SetPropPath(name, objectName);
}

VolumeDownsize_cls::~VolumeDownsize_cls() = default;

ModifierFlags VolumeDownsize_cls::Flags() {
    ModifierFlags f;
    f.dataProc = true;
    f.volumeRole = VolumeRole::Downsize;
    return f;
}

wxString VolumeDownsizing::Add(const ConfListContainer_cls& settings) {
    wxString below;
    ++entries;
    for (int k = 0; k < 3; ++k) {
        const ConfItem* item = settings.FindItem(kKeys[k]);
        // A missing item counts as 1 and leaves the axis alone. Both factors stay within
        // INT32_MAX, so their product fits in 64 bits before it is capped.
        const long long d = item ? item->GetInt() : 1;
        if (d < 1 && below.empty()) below = wxString::Format("%s%lld", kKeys[k], d);
        // Past any axis every product gives one voxel.
        divisor[k] = std::min<int64_t>(divisor[k] * std::clamp<long long>(d, 1, INT32_MAX), INT32_MAX);
    }
    return below;
}

int32_t VolumeDownsizing::Axis(int axis, int32_t n) const {
    // Division drops the remainder: divisors 2 and 3 give 6, so 100 voxels become 16, while 5
    // would become 0 and are raised to 1.
    return static_cast<int32_t>(std::max<int64_t>(n / std::max<int64_t>(divisor[axis], 1), 1));
}
