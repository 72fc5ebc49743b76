#pragma once
// The two data processors of a particle object that read another particle
// object's current frame, named by "Target=": the merge appends its particles
// behind this object's, the exclusion hides this object's particles whose IDs
// it shows. Neither ever targets its own object.
#include <wx/string.h>

#include "core/clsconfitem.h"
#include "modifier/clsmodifierbase.h"
#include "param/clsmodifierfactory.h"

class ParticleMerge_cls : public ModifierBase_cls {
public:
    ParticleMerge_cls(const wxString& name, const wxString& objectName);
    // For the exclusion, which shares the item.
    ParticleMerge_cls(const wxString& className, const wxString& name, const wxString& objectName);
    ~ParticleMerge_cls() override;

    // The object picker's choice, as one undo step; the entry's own object
    // is refused (logged).
    void SetTargetName(const wxString& target);

    static ModifierFlags Flags();

    ConfItem mTarget{ConfItemKind_Text};

private:
    wxString mObjectName;
};
