#include "mygl/clsgllayerstartup.h"

#include "core/clsrequire.h"
#include "mygl/clsglextention.h"
#include "mygl/clsglinfo.h"
#include "mygl/clsmeshbuilders.h"

bool StartGLLayer() {
    LoadGLBufferEntryPoints();
    const bool separateBlend = glBlendFuncSeparate != nullptr;
    LoadGLEntryPoints(GLEntryPointsMissing);
    // Meshes need the buffer functions; without them the shapes stay empty.
    if (glGenBuffers && glBufferData && glBindBuffer) BuildProgramMeshes();
    FillGLInfo(REQUIRE_GLOBAL(gGLInfo));
    return separateBlend;
}
