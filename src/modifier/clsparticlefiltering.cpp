/*
 * Declares the filter's stored settings and takes a page's edits back into them. The distance a
 * frame is filtered by comes from the "Distance" group evaluated at the frame's time, not from the
 * "CritDistance=" item.
 */
#include "modifier/clsparticlefiltering.h"

#include <vector>

#include "modifier/clsparticlefilteringpanel.h"

namespace {
const char* const kFilteringData = "VIEW3D::PROPERTY_DATAPROC";
} // namespace

ParticleFiltering_cls::ParticleFiltering_cls(const wxString& name, const wxString& objectName)
    : ModifierBase_cls("ParticleFiltering_cls", name) {
    AddItem(&mFilteringType, "FilteringType=", "0", kFilteringData);
    AddItem(&mDistanceType, "DistanceType=", "0", kFilteringData);
    AddItem(&mIndexType, "IndexType=", "0", "VIEW3D");
    AddItem(&mFilteringString, "FilteringString=", "0", "VIEW3D");
    AddItem(&mCritDistance, "CritDistance=", "30", "VIEW3D");
    SetPropPath(name, objectName);
    AddScalarParamGroup("Distance", "Crit", 10.0);
}

ParticleFiltering_cls::~ParticleFiltering_cls() = default;

void ParticleFiltering_cls::ApplyPanelValues(ParticleFilteringPanel_cls& panel, SceneObj_cls& object) {
    // Declared before both writes, so the changed items and the distance fall within its lifetime.
    const ModifierUndoStep step("ApplyModifierPanel");
    ApplyChangesFrom(panel);
    SetValuesFromObjectPanel("Distance", {static_cast<float>(panel.mCritDistance.GetDouble())}, object);
}
