#pragma once
#include <cstdint>

#include "mygl/clsprimitivemesh.h"

class LineMesh;

// The sphere meshes of subdivision levels 0 to 4 and the icosahedron they are
// built from. Constructing makes no GL call.
class BuiltinMeshes {
public:
    static constexpr int kLevels = 5;
    BuiltinMeshes();

    PrimitiveMesh spheres[kLevels];
    float baseVertices[12][3];
    uint32_t baseTriangles[20][3];
};

// Builds the unit sphere of the level (20 x 4^level triangles) into the mesh.
void BuildSphereMesh(const BuiltinMeshes& set, PrimitiveMesh& mesh, int level);

// The built-in meshes, owned by the program-wide objects.
inline BuiltinMeshes* gBuiltinMeshes = nullptr;
inline PrimitiveMesh* gCubeMesh = nullptr;
inline PrimitiveMesh* gConeMesh = nullptr;
inline PrimitiveMesh* gCylinderMesh = nullptr;
inline PrimitiveMesh* gQuadMesh = nullptr;
inline LineMesh* gBoxEdgeLines = nullptr;
inline LineMesh* gAxisCrossLines = nullptr;
