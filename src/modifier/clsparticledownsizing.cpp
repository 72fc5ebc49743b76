/*
 * Declares the two thinning settings and, through its flags, gives the entry the Thin role in
 * frame preparation; no particle is touched here.
 */
#include "modifier/clsparticledownsizing.h"

#include <cstdint>
#include <limits>

namespace {
const char* const kDownsizingData = "VIEW3D::PROPERTY_DATAPROC";
} // namespace

ParticleDownsizing_cls::ParticleDownsizing_cls(const wxString& name, const wxString& objectName)
    : ModifierBase_cls("ParticleDownsizing_cls", name) {
    AddItem(&mDownsizeType, "DownsizeType=", "0", kDownsizingData);
    AddItem(&mDownsize, "Downsize=", "1", kDownsizingData);
    // The divisor starts at 1, which keeps every particle, since each index and ID is a multiple
    // of 1.
    mDownsize.SetIntRange(1, std::numeric_limits<int32_t>::max());
    SetPropPath(name, objectName);
}

ParticleDownsizing_cls::~ParticleDownsizing_cls() = default;

ModifierFlags ParticleDownsizing_cls::Flags() {
    ModifierFlags f;
    f.dataProc = true;
    f.particleRole = ParticleFrameRole::Thin;
    f.particleSignature = EntrySignatureAt;
    return f;
}
