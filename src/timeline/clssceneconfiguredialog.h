#pragma once
// The "Scene Configure" dialog: the scene length, the work area and whether
// keys keep their place in the scene (remapped onto the new length) or their
// frame numbers.
#include <wx/gdicmn.h>

// What the dialog applies: a work-area end of -1 stands for the end of the
// scene; remap 0 keeps every key's normalised time, 1 its frame.
struct SceneConfigureValues {
    long long length = 1;
    long long workAreaStart = 0;
    long long workAreaEnd = -1;
    long long remap = 0;
};

// Runs the modal dialog at `position` (written back when it closes) and
// applies the result. True when it ended with OK.
bool ShowSceneConfigureDialog(wxPoint& position);
// Applies the values as one undo step "SceneConfigure": the length is at
// least 1, the work area lies inside the new length.
void ApplySceneConfigure(const SceneConfigureValues& values);
