/*
 * Makes the program-wide holders of GL objects let go of them: caches are emptied, the shader
 * library is released and the meshes drop their buffers. The holders themselves are not deleted
 * here.
 */
#include "mygl/clsglrelease.h"

#include "core/clsrequire.h"
#include "glsl/clsshaderlibrary.h"
#include "mygl/clsbuiltinmeshes.h"
#include "mygl/clscolortablecache.h"
#include "mygl/clslinemesh.h"
#include "mygl/clsmeshcache.h"
#include "mygl/clsprimitivemesh.h"
#include "mygl/clstexturecache.h"
#include "mygl/clswidecamera.h"

// Another program-wide holder of GL objects would need its own call here.
void ReleaseGlobalGLObjects() {
    REQUIRE_GLOBAL(gTextureCache).Clear();
    REQUIRE_GLOBAL(gColorTableCache).Clear();
    REQUIRE_GLOBAL(gShaderLibrary).ReleaseAll();
    REQUIRE_GLOBAL(gCubeMesh).ReleaseBuffers();
    REQUIRE_GLOBAL(gConeMesh).ReleaseBuffers();
    REQUIRE_GLOBAL(gCylinderMesh).ReleaseBuffers();
    REQUIRE_GLOBAL(gQuadMesh).ReleaseBuffers();
    REQUIRE_GLOBAL(gBoxEdgeLines).ReleaseBuffers();
    REQUIRE_GLOBAL(gAxisCrossLines).ReleaseBuffers();
    REQUIRE_GLOBAL(gMeshCache).Clear();
    REQUIRE_GLOBAL(gWideCamera).Release();
    // The spheres are separate meshes inside one record, so each is released in turn.
    for (PrimitiveMesh& m : REQUIRE_GLOBAL(gBuiltinMeshes).spheres)
        m.ReleaseBuffers();
}
