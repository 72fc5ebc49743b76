/*
 * Builds the callback sets through which modifiers and particle frames query scene objects.
 * Particle and matrix callbacks work on an object the caller already holds, while the target
 * lookups search by name from the scene controller's root on every call. The controller is
 * therefore needed when a lookup runs, not when the sets are built. A failed lookup is reported in
 * the result, as false or as a target not marked found.
 */
#include "sceneobj/clsscenemodifieraccess.h"

#include <utility>

#include <wx/log.h>

#include "core/clsrequire.h"
#include "modifier/clsmodifierscene.h"
#include "param/clsattribute.h"
#include "param/clsmodifierfactory.h"
#include "sceneobj/clsparentobj.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/dataviewer/clsparticle.h"
#include "simdata/clsbooleantarget.h"
#include "simdata/clsparticleforrender.h"

namespace {

bool IsParticle(const SceneObj_cls& object) {
    return object.HasRole(SceneObjRole_Particle);
}

bool ParticlePosition(SceneObj_cls& object, long long k, bool byId, double out[3]) {
    if (!IsParticle(object)) return false;
    auto& particle = static_cast<Particle_cls&>(object);
    particle.PrepareDraw(0, 0, 0);
    const ParticleForRender_cls& frame = particle.GetCurrentFrame();
    // With byId, k is a particle ID that the frame turns into an index; otherwise k is the index
    // itself. A failure here leaves out untouched.
    const long long index = byId ? frame.FindIndexByID(k) : k;
    if (index < 0 || index >= frame.mNum || !frame.mpXYZ) return false;
    // Coordinates lie packed in threes: particle 4 is read from elements 12, 13 and 14.
    for (int c = 0; c < 3; ++c)
        out[c] = frame.mpXYZ[3 * index + c];
    return true;
}

// A hidden particle object counts as not found. On success out.frame points at the particle's own
// current frame, so it is borrowed, not owned.
bool FindFrameTarget(const wxString& name, ParticleFrameTargets::Target& out) {
    SceneObj_cls* object = REQUIRE_GLOBAL(gSceneObjCtrl).mRoot.FindByName(name);
    if (!object || !IsParticle(*object) || !IsSettingOn(*object, "Visible=")) return false;
    auto& particle = static_cast<Particle_cls&>(*object);
    out.frame = &particle.GetCurrentFrame();
    out.mergeTargets.clear();
    // Target names are gathered as text in entry order, unresolved and with duplicates kept.
    for (int i = 0; i < particle.GetDataProcCount(); ++i) {
        Attribute_cls* proc = particle.GetDataProcAt(i);
        const ParticleFrameRole role = EnabledParticleRole(*proc);
        if (role != ParticleFrameRole::Merge && role != ParticleFrameRole::Exclude) continue;
        if (const ConfItem* target = proc->FindItem("Target="))
            out.mergeTargets.push_back(target->GetValue());
    }
    return true;
}

} // namespace

std::shared_ptr<BooleanTarget_cls> ResolveShapeTarget(const wxString& name, double t) {
    auto target = std::make_shared<BooleanTarget_cls>();
    SceneObj_cls* object = REQUIRE_GLOBAL(gSceneObjCtrl).mRoot.FindByName(name);
    if (!object) {
        // The caller still gets a target with a signature, never null.
        target->signature = MatrixSignature(target->inverse);
        return target;
    }
    target->found = true;
    const Matrix44d_cls world = object->GetWorldMatrix(t);
    if (!InvertMatrix(world, target->inverse)) {
        target->singular = true;
        target->inverse.SetIdentity();
        // The flag sits on the object, so all entries naming it share one warning.
        if (!object->mSingularTargetTold)
            wxLogWarning("Boolean target \"%s\" cannot be inverted (a scale of 0); it contains nothing",
                         name);
        object->mSingularTargetTold = true;
        // The matrix stays out of this signature, so moving the object while it remains singular
        // does not alter it by itself.
        target->signature = object->GetInsideTestSignature() + " singular";
        return target;
    }
    object->mSingularTargetTold = false;
    target->inside = object->MakeInsideTest();
    const wxString shape = object->GetInsideTestSignature();
    target->signature =
        shape.empty() ? MatrixSignature(target->inverse) : shape + " " + MatrixSignature(target->inverse);
    return target;
}

ModifierSceneAccess MakeModifierSceneAccess() {
    ModifierSceneAccess a;
    a.worldMatrix = [](SceneObj_cls& object, double t) { return object.GetWorldMatrix(t); };
    a.applyRotation = [](SceneObj_cls& object, Matrix44d_cls& m, double t) { object.ApplyRotation(m, t); };
    // Being a swap, a second call with the same variables puts the object's earlier values back.
    a.swapCopyOffset = [](SceneObj_cls& object, Matrix44d_cls& transform, int& index) {
        std::swap(object.mCopyTransform, transform);
        std::swap(object.mCopyIndex, index);
    };
    a.isParticle = IsParticle;
    a.particlePosition = ParticlePosition;
    a.shapeTarget = [](const wxString& name, double t) -> std::shared_ptr<const BooleanTarget_cls> {
        return ResolveShapeTarget(name, t);
    };
    return a;
}

ParticleFrameTargets MakeParticleFrameTargets() {
    ParticleFrameTargets t;
    t.find = FindFrameTarget;
    return t;
}
