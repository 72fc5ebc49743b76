#pragma once
#include "core/clsmatrix44d.h"

class SceneObj_cls;

// One drawing of one object in the scene's draw list: the object itself, or
// one copy of it made by an array-copy modifier (which fills it in, hence its
// place beside the attributes).
struct DrawItem {
    SceneObj_cls* mObject = nullptr;
    Matrix44d_cls mCopyTransform; // identity for the object itself
    double mDistance = 0.0;       // squared eye distance, filled by the scene draw
    int mSelectionState = 0;      // 2 active, 1 selected, 0 other
    int mCopyIndex = 0;           // attribute position of the array copy; 0 for the object
    int mCopyNumber = 0;          // the copy's number among its modifier's copies
};
