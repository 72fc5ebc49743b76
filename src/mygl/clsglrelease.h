#pragma once

// Frees the GL objects of the program-wide GL records; call with the shared
// context current, before it goes.
void ReleaseGlobalGLObjects();
