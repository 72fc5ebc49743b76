/*
 * Declares the settings of the particle-size entry and, through Flags, ties the entry type to the
 * executor that does the work.
 */
#include "modifier/clsmodifyparticlesize.h"

#include "modifier/clsmodifyparticlesizeexe.h"

namespace {
const char* const kParticleSizeData = "VIEW3D::PROPERTY_DATAPROC";
} // namespace

ModifyParticleSize_cls::ModifyParticleSize_cls(const wxString& name, const wxString& objectName)
    : ModifierBase_cls("ModifyParticleSize_cls", name) {
    // The 3 given for DependType and ChannelType is also the executor's fallback for a missing key
    // and the panel's default, so change them together. It selects the first value column and the
    // curve's fourth component.
    AddItem(&mTargetType, "TargetType=", "0", kParticleSizeData);
    AddItem(&mTargetAttrib, "TargetAttrib=", "0", kParticleSizeData);
    AddItem(&mDependType, "DependType=", "3", kParticleSizeData);
    AddItem(&mColorCurveIndex, "ColorCurveIndex=", "0", kParticleSizeData);
    AddItem(&mChannelType, "ChannelType=", "3", kParticleSizeData);
    SetPropPath(name, objectName);
}

ModifyParticleSize_cls::~ModifyParticleSize_cls() = default;

ModifierFlags ModifyParticleSize_cls::Flags() {
    ModifierFlags f;
    f.particleSignature = EntrySignatureAt;
    f.particleWalk = ModifyParticleSizeExe_cls::RunWalk;
    f.particleSizeFactor = true;
    f.particleCurve = true;
    return f;
}
