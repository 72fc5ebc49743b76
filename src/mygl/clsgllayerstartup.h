#pragma once

// The GL layer's part of the program-wide GL start-up at the first paint of
// the first 3D view, with that view's context current: loads the entry points
// (buffer group first), builds the program-wide meshes and fills the GL
// information record. Returns whether separate blend functions can be used.
bool StartGLLayer();
