#pragma once
// Thins a particle object's snapshots out: only every J-th particle by
// index, or the particles whose ID is a multiple of J, enter its frames. The
// frame preparation applies it while it interpolates.
#include <wx/string.h>

#include "core/clsconfitem.h"
#include "modifier/clsmodifierbase.h"
#include "param/clsmodifierfactory.h"

class ParticleDownsizing_cls : public ModifierBase_cls {
public:
    ParticleDownsizing_cls(const wxString& name, const wxString& objectName);
    ~ParticleDownsizing_cls() override;

    // The kind's registration flags.
    static ModifierFlags Flags();

    ConfItem mDownsizeType{ConfItemKind_Choice};
    // A divisor of the preparation: a value below 1 reads as 1, logged.
    ConfItem mDownsize{ConfItemKind_Int};
};
