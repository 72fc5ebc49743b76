#pragma once
// The scene's side of the hooks through which modifiers and particle frames
// reach scene objects: built here, installed once at start-up.
#include <memory>

#include <wx/string.h>

struct BooleanTarget_cls;
struct ModifierSceneAccess;
struct ParticleFrameTargets;

ModifierSceneAccess MakeModifierSceneAccess();
ParticleFrameTargets MakeParticleFrameTargets();

// What a boolean entry reads of the object named `name` at normalised time t
// (main thread): found or not, the inverse world matrix, the inside test and
// the signature. A world matrix that cannot be inverted gives a target that
// contains nothing, told once per name until it can be inverted again.
std::shared_ptr<BooleanTarget_cls> ResolveShapeTarget(const wxString& name, double t);
