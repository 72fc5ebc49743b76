#pragma once
// Shows, hides or forces particles of a particle object by their index, their
// ID or their distance (the object's sort keys). The work is done per frame
// by ParticleFilteringExe_cls.
#include <wx/string.h>

#include "core/clsconfitem.h"
#include "modifier/clsmodifierbase.h"

class ParticleFilteringPanel_cls;
class SceneObj_cls;

class ParticleFiltering_cls : public ModifierBase_cls {
public:
    ParticleFiltering_cls(const wxString& name, const wxString& objectName);
    ~ParticleFiltering_cls() override;

    // Writes the page copy's edits back: changed items as undoable settings
    // blocks, then its "CritDistance=" into "Distance" at the current time.
    void ApplyPanelValues(ParticleFilteringPanel_cls& panel, SceneObj_cls& object);

    ConfItem mFilteringType{ConfItemKind_Choice};
    ConfItem mDistanceType{ConfItemKind_Choice};
    ConfItem mIndexType{ConfItemKind_Choice};
    ConfItem mFilteringString{ConfItemKind_Text};
    ConfItem mCritDistance{ConfItemKind_Real};
};
