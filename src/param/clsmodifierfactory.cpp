#include "param/clsmodifierfactory.h"

#include "core/clsconfitem.h"
#include "param/clsattribute.h"

const ModifierFlags& ModifierFlagsOf(const wxString& className) {
    static const ModifierFlags kNone;
    const ModifierFlags* flags = ModifierFactory::FindFlags(className);
    return flags ? *flags : kNone;
}

ParticleFrameRole EnabledParticleRole(const Attribute_cls& entry) {
    const ConfItem* validity = entry.FindItem("Validity=");
    if (!validity || validity->GetInt() == 0) return ParticleFrameRole::None;
    return ModifierFlagsOf(entry.GetClassName()).particleRole;
}
