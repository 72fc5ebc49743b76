#include "mygl/clsglrelease.h"

#include "glsl/clsshaderlibrary.h"
#include "mygl/clsbuiltinmeshes.h"
#include "mygl/clscolortablecache.h"
#include "mygl/clslinemesh.h"
#include "mygl/clsmeshcache.h"
#include "mygl/clsprimitivemesh.h"
#include "mygl/clstexturecache.h"

void ReleaseGlobalGLObjects() {
    if (gTextureCache) gTextureCache->Clear();
    if (gColorTableCache) gColorTableCache->Clear();
    if (gShaderLibrary) gShaderLibrary->ReleaseAll();
    for (PrimitiveMesh* m : {gCubeMesh, gConeMesh, gCylinderMesh, gQuadMesh})
        if (m) m->ReleaseBuffers();
    for (LineMesh* m : {gBoxEdgeLines, gAxisCrossLines})
        if (m) m->ReleaseBuffers();
    if (gMeshCache) gMeshCache->Clear();
    if (gBuiltinMeshes)
        for (PrimitiveMesh& m : gBuiltinMeshes->spheres)
            m.ReleaseBuffers();
}
