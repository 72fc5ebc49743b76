#pragma once
#include <wx/string.h>

// Roles of a scene-object kind that other code looks for.
enum SceneObjRole : unsigned {
    SceneObjRole_Camera = 1u << 0,   // a view can look through it
    SceneObjRole_Light = 1u << 1,    // counted as a light; drawn even while hidden
    SceneObjRole_World = 1u << 2,    // fog, background and render settings of the scene
    SceneObjRole_Particle = 1u << 3, // particle data: merge targets and material sources
    SceneObjRole_Volume = 1u << 4,   // volume data: nesting targets and linked volumes
};

// What other code asks of a scene-object kind, known before an object of it
// exists. Each kind has one row, registered with its factory, so a new kind
// touches its own files and its row only.
struct SceneObjKind {
    unsigned roles = 0;
    // The type word of the kind's "New" command for a type index (the shape
    // of a primitive, the type of a light); null for kinds without types.
    wxString (*typeWord)(long typeIndex) = nullptr;
};
