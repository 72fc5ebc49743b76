/*
 * Sets the exclusion up as a merge entry under its own class name, inheriting the target item and
 * its own-object check; only the flags differ, sending the frame work to the exclusion's executor.
 */
#include "modifier/clsparticleexclude.h"

#include "modifier/clsparticleexcludeexe.h"

ParticleExclude_cls::ParticleExclude_cls(const wxString& name, const wxString& objectName)
    : ParticleMerge_cls("ParticleExclude_cls", name, objectName) {}

ParticleExclude_cls::~ParticleExclude_cls() = default;

ModifierFlags ParticleExclude_cls::Flags() {
    ModifierFlags f;
    f.dataProc = true;
    f.particleRole = ParticleFrameRole::Exclude;
    // An edit of the exclusion alone changes the frame too.
    f.particleSignature = EntrySignatureAt;
    f.particleWithTarget = ParticleExcludeExe_cls::Run;
    return f;
}
