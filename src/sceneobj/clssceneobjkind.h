#pragma once
#include <wx/string.h>

// Roles of a scene-object kind that other code looks for.
enum SceneObjRole : unsigned {
    SceneObjRole_Camera = 1u << 0,       // a view can look through it
    SceneObjRole_Light = 1u << 1,        // counted as a light; drawn even while hidden
    SceneObjRole_World = 1u << 2,        // fog, background and render settings of the scene
    SceneObjRole_Particle = 1u << 3,     // particle data: merge targets and material sources
    SceneObjRole_Solid = 1u << 4,        // has a surface: offered where a shape is picked
    SceneObjRole_Volume = 1u << 5,       // voxel data: nesting targets, linked volumes
    SceneObjRole_DataSequence = 1u << 6, // shows a time series of data files
};

// Kinds drawn against each other by draw priority; every other kind is one
// further group. The scene draw orders kinds whose priorities tie.
enum class SceneObjDrawGroup : int { Light, Volume, Particle, Streamline, World, Text, Other, Count };

// What other code asks of a scene-object kind, known before an object of it
// exists. Each kind has one row, registered with its factory, so a new kind
// touches its own files and its row only.
struct SceneObjKind {
    unsigned roles = 0;
    // The type word of the kind's "New" command for a type index (the shape
    // of a primitive, the type of a light); null for kinds without types.
    wxString (*typeWord)(long typeIndex) = nullptr;
    SceneObjDrawGroup drawGroup = SceneObjDrawGroup::Other;
};
