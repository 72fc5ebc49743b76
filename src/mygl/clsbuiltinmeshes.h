#pragma once
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "mygl/clsprimitivemesh.h"

class LineMesh;

// The sphere meshes of subdivision levels 0 to 4 and the icosahedron they are
// built from. Constructing makes no GL call.
class BuiltinMeshes {
public:
    static constexpr int kLevels = 5;
    BuiltinMeshes();
    ~BuiltinMeshes();

    // What a sphere mesh holds before it goes to GL: welded vertices, their
    // four texture-coordinate sets, triangles and triangle adjacency.
    struct SphereData {
        std::vector<float> positions;
        std::vector<float> tex[4];
        std::vector<uint32_t> triangles;
        std::vector<int32_t> adjacency;
    };
    // Works out the data of every level on a thread of its own, so that the
    // thread that makes the GL context only uploads it. Call it once, before
    // the meshes are built; taking the data or destroying the object waits
    // for that thread.
    void PrepareSphereDataAhead();
    // The prepared data of a level, taken out of the object; null when it was
    // not prepared (or taken already).
    std::unique_ptr<SphereData> TakePreparedSphereData(int level);

    PrimitiveMesh spheres[kLevels];
    float baseVertices[12][3];
    uint32_t baseTriangles[20][3];

private:
    void PrepareSphereData();

    std::unique_ptr<SphereData> mPrepared[kLevels];
    std::thread mPreparing;
};

// The data of the unit sphere of the level (20 x 4^level triangles).
BuiltinMeshes::SphereData ComputeSphereData(const BuiltinMeshes& set, int level);
// Builds the unit sphere of the level into the mesh, from the data prepared
// for it when there is any.
void BuildSphereMesh(BuiltinMeshes& set, PrimitiveMesh& mesh, int level);

// The built-in meshes, owned by the program-wide objects.
inline BuiltinMeshes* gBuiltinMeshes = nullptr;
inline PrimitiveMesh* gCubeMesh = nullptr;
inline PrimitiveMesh* gConeMesh = nullptr;
inline PrimitiveMesh* gCylinderMesh = nullptr;
inline PrimitiveMesh* gQuadMesh = nullptr;
inline LineMesh* gBoxEdgeLines = nullptr;
inline LineMesh* gAxisCrossLines = nullptr;
