#pragma once
// Hides the particles whose IDs the target particle object's current frame
// also holds (see ParticleMerge_cls for the target).
#include <wx/string.h>

#include "modifier/clsparticlemerge.h"

class ParticleExclude_cls : public ParticleMerge_cls {
public:
    ParticleExclude_cls(const wxString& name, const wxString& objectName);
    ~ParticleExclude_cls() override;

    static ModifierFlags Flags();
};
