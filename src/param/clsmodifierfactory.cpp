/*
 * Answers what role an attribute plays in particle, streamline and volume drawing by looking up
 * the flags registered for its class name. The role functions go through ModifierFlagsOf, for live
 * attributes and snapshots alike. The variants for enabled entries also check the entry's switch.
 */
#include "param/clsmodifierfactory.h"

#include "core/clsconfitem.h"
#include "param/clsattribute.h"
#include "param/clsattributesnapshot.h"

const ModifierFlags& ModifierFlagsOf(const wxString& className) {
    // One shared default object, so the returned reference stays valid for names that were not
    // registered.
    static const ModifierFlags kNone;
    const ModifierFlags* flags = ModifierFactory::FindFlags(className);
    return flags ? *flags : kNone;
}

ParticleFrameRole EnabledParticleRole(const Attribute_cls& entry) {
    const ConfItem* validity = entry.FindItem("Validity=");
    // An entry that has no "Validity=" item counts as switched off.
    if (!validity || validity->GetInt() == 0) return ParticleFrameRole::None;
    return ModifierFlagsOf(entry.GetClassName()).particleRole;
}

ModifierFlags VolumeRoleFlags(VolumeRole role) {
    // The other flags keep their defaults, so such a kind takes no part in particle or streamline
    // frames.
    ModifierFlags f;
    f.volumeRole = role;
    return f;
}

StreamlineRole StreamlineRoleOf(const Attribute_cls& entry) {
    return ModifierFlagsOf(entry.GetClassName()).streamlineRole;
}

StreamlineRole StreamlineRoleOf(const AttributeSnapshot& entry) {
    return ModifierFlagsOf(entry.mClassName.GetValue()).streamlineRole;
}

VolumeRole VolumeRoleOf(const Attribute_cls& entry) {
    return ModifierFlagsOf(entry.GetClassName()).volumeRole;
}

VolumeRole VolumeRoleOf(const AttributeSnapshot& entry) {
    return ModifierFlagsOf(entry.mClassName.GetValue()).volumeRole;
}

VolumeRole EnabledVolumeRole(const Attribute_cls& entry) {
    return entry.IsSwitchedOn() ? VolumeRoleOf(entry) : VolumeRole::None;
}

VolumeRole EnabledVolumeRole(const AttributeSnapshot& entry) {
    const ConfItem* validity = entry.mSettings.FindItem("Validity=");
    return validity && validity->GetInt() != 0 ? VolumeRoleOf(entry) : VolumeRole::None;
}
