#pragma once
// The panel of kind "VIEW3D" as the program's kind table registers it.
#include "glcanvas/clsview3d.h"
#include "panel/clssplittablewindow.h"

using GLCanvasPanel_cls = View3D_cls;
