/*
 * Declares the entry that names another particle object as its source, and serves as base for the
 * exclusion through the constructor taking a class name. The flags pass the frame work to the
 * merge executor.
 */
#include "modifier/clsparticlemerge.h"

#include <wx/log.h>

#include "modifier/clsparticlemergeexe.h"

namespace {
const char* const kMergeData = "VIEW3D::PROPERTY_DATAPROC";
} // namespace

ParticleMerge_cls::ParticleMerge_cls(const wxString& name, const wxString& objectName)
    : ParticleMerge_cls("ParticleMerge_cls", name, objectName) {}

ParticleMerge_cls::ParticleMerge_cls(const wxString& className, const wxString& name,
                                     const wxString& objectName)
    : ModifierBase_cls(className, name), mObjectName(objectName) {
    AddItem(&mTarget, "Target=", "None", kMergeData);
    SetPropPath(name, objectName);
}

ParticleMerge_cls::~ParticleMerge_cls() = default;

void ParticleMerge_cls::SetTargetName(const wxString& target) {
    // With an empty mObjectName there is nothing to compare, so any target is accepted.
    if (!mObjectName.empty() && target == mObjectName) {
        wxLogMessage("\"%s\" cannot take the particles of its own object \"%s\"", GetName(), target);
        return;
    }
    // Reached only by an accepted name; a refusal keeps the old target and adds no undo step.
    mTarget.SetValueUndoable(target);
}

ModifierFlags ParticleMerge_cls::Flags() {
    ModifierFlags f;
    f.dataProc = true;
    f.particleRole = ParticleFrameRole::Merge;
    f.particleSignature = EntrySignatureAt;
    f.particleWithTarget = ParticleMergeExe_cls::Run;
    return f;
}
