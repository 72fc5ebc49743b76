#pragma once
// The scene's side of the hooks through which modifiers and particle frames
// reach scene objects: built here, installed once at start-up.
struct ModifierSceneAccess;
struct ParticleFrameTargets;

ModifierSceneAccess MakeModifierSceneAccess();
ParticleFrameTargets MakeParticleFrameTargets();
