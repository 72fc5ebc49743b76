// The GL layer's start-up on the program-wide records, as the first paint runs it.
#include <gtest/gtest.h>

#include "common/glfixture.h"
#include "glsl/clsshaderlibrary.h"
#include "mygl/clsglrelease.h"
#include "mygl/clsbuiltinmeshes.h"
#include "mygl/clscolortablecache.h"
#include "mygl/clsgllayerstartup.h"
#include "mygl/clsglinfo.h"
#include "mygl/clslinemesh.h"
#include "mygl/clsmeshcache.h"
#include "mygl/clsprimitivemesh.h"
#include "mygl/clstexturecache.h"
#include "mygl/clswidecamera.h"
#include "platform/clsplatform.h"

using glfixture::GLTest;

// Makes the program-wide records by hand, lets StartGLLayer fill them and checks the resulting
// counts, then calls ReleaseGlobalGLObjects and checks that the GL names are gone while the
// records still exist. The records are deleted only after that release, and the globals go back to
// null so that no later test finds a dangling pointer.
TEST_F(GLTest, StartUpFillsTheProgramWideRecordsAndReleaseFreesThem) {
    // The records as CreateGlobalObjects leaves them: made, without GL objects.
    gGLInfo = new GLInfo();
    gBoxEdgeLines = new LineMesh();
    gAxisCrossLines = new LineMesh();
    gCubeMesh = new PrimitiveMesh();
    gConeMesh = new PrimitiveMesh();
    gCylinderMesh = new PrimitiveMesh();
    gQuadMesh = new PrimitiveMesh();
    gBuiltinMeshes = new BuiltinMeshes();
    gShaderLibrary = new ShaderLibrary();
    gTextureCache = new TextureCache();
    gColorTableCache = new ColorTableCache();
    gMeshCache = new MeshCache();
    gWideCamera = new WideCamera();

    EXPECT_TRUE(StartGLLayer());
    EXPECT_GT(gGLInfo->glMajor, 1);
    // Twelve box edges with two indices each give 24; three axis lines give 6.
    EXPECT_EQ(gBoxEdgeLines->indexCount, 24);
    EXPECT_EQ(gAxisCrossLines->indexCount, 6);
    EXPECT_EQ(gCubeMesh->triangleIndexCount, 36);
    // Index counts are three per triangle: 94 triangles for the cone, 188 for the cylinder.
    EXPECT_EQ(gConeMesh->triangleIndexCount, 94 * 3);
    EXPECT_EQ(gCylinderMesh->triangleIndexCount, 188 * 3);
    EXPECT_EQ(gQuadMesh->triangleIndexCount, 6);
    // Level 0 has 60 indices, that is 20 triangles, and each level has four times the one before:
    // level 4 has 60 << 8 = 15360.
    for (int level = 0; level < BuiltinMeshes::kLevels; ++level)
        EXPECT_EQ(gBuiltinMeshes->spheres[level].triangleIndexCount, 60 << (2 * level));
    gShaderLibrary->UseClampAlpha();
    ASSERT_TRUE(gShaderLibrary->GetPrograms()[0].mBuilt);
    // Both names are copied before the release, because it sets the record's buffer name to 0 and
    // the checks need the old values.
    const GLuint program = gShaderLibrary->GetPrograms()[0].mProgram;
    const GLuint buffer = gCubeMesh->vertexBuffer;

    ReleaseGlobalGLObjects();
    EXPECT_EQ(gShaderLibrary->GetCurrentProgram(), 0u);
    EXPECT_FALSE(glIsProgram(program));
    auto isBuffer = reinterpret_cast<PFNGLISBUFFERPROC>(Platform::GetGLProcAddress("glIsBuffer"));
    EXPECT_FALSE(isBuffer(buffer));
    EXPECT_EQ(gCubeMesh->vertexBuffer, 0u);
    EXPECT_EQ(gBuiltinMeshes->spheres[4].vertexBuffer, 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Nothing GL is left for the tear-down.
    delete gGLInfo;
    delete gBoxEdgeLines;
    delete gAxisCrossLines;
    delete gCubeMesh;
    delete gConeMesh;
    delete gCylinderMesh;
    delete gQuadMesh;
    delete gBuiltinMeshes;
    delete gShaderLibrary;
    delete gTextureCache;
    delete gColorTableCache;
    delete gMeshCache;
    delete gWideCamera;
    gGLInfo = nullptr;
    gBoxEdgeLines = gAxisCrossLines = nullptr;
    gCubeMesh = gConeMesh = gCylinderMesh = gQuadMesh = nullptr;
    gBuiltinMeshes = nullptr;
    gShaderLibrary = nullptr;
    gTextureCache = nullptr;
    gColorTableCache = nullptr;
    gMeshCache = nullptr;
    gWideCamera = nullptr;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
