/*
 * Keeps one table of scene functions, all null until SetModifierSceneAccess copies one in; readers
 * get a reference, so they see a later install too.
 */
#include "modifier/clsmodifierscene.h"

namespace {
ModifierSceneAccess gSceneAccess;
} // namespace

void SetModifierSceneAccess(const ModifierSceneAccess& access) {
    gSceneAccess = access;
}

const ModifierSceneAccess& GetModifierSceneAccess() {
    return gSceneAccess;
}

bool HasModifierSceneAccess() {
    const ModifierSceneAccess& a = gSceneAccess;
    return a.worldMatrix && a.applyRotation && a.swapCopyOffset && a.isParticle && a.particlePosition &&
           a.shapeTarget;
}
