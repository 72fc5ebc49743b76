#pragma once
// What the modifiers that act on whole scene objects (array copy, tracking)
// read of the objects, which live in a higher layer. The scene installs it at
// start-up; everything here runs on the main thread.
#include <memory>

#include <wx/string.h>

#include "core/clsmatrix44d.h"

class SceneObj_cls;
struct BooleanTarget_cls;

struct ModifierSceneAccess {
    // The object's world matrix at normalised time t.
    Matrix44d_cls (*worldMatrix)(SceneObj_cls& object, double t) = nullptr;
    // m := m with the object's rotation at t applied.
    void (*applyRotation)(SceneObj_cls& object, Matrix44d_cls& m, double t) = nullptr;
    // Exchanges the object's array-copy offset (matrix and modifier position)
    // with the given one.
    void (*swapCopyOffset)(SceneObj_cls& object, Matrix44d_cls& transform, int& index) = nullptr;
    bool (*isParticle)(const SceneObj_cls& object) = nullptr;
    // A particle object's particle k (by index, or by ID when byId) in its
    // own coordinates, from its current frame prepared now; false when there
    // is no such particle.
    bool (*particlePosition)(SceneObj_cls& object, long long k, bool byId, double out[3]) = nullptr;
    // The boolean target named `name` at normalised time t, resolved for
    // workers (never null).
    std::shared_ptr<const BooleanTarget_cls> (*shapeTarget)(const wxString& name, double t) = nullptr;
};

void SetModifierSceneAccess(const ModifierSceneAccess& access);
const ModifierSceneAccess& GetModifierSceneAccess();
// Whether every entry is installed.
bool HasModifierSceneAccess();
