#include "modifier/clsvolumedownsize.h"

#include <cstdint>
#include <limits>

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
