#pragma once
#include <cstdint>
#include <vector>

#include "mygl/clsglextention.h"

// Largest index chunk of one buffer and one draw call.
constexpr int32_t kMeshChunkIndices = 393216;

// A GPU mesh: positions, normals, texture-coordinate sets and two index
// lists (plain triangles, triangles with adjacency), each split into chunks.
class PrimitiveMesh {
public:
    PrimitiveMesh() = default;
    ~PrimitiveMesh();
    PrimitiveMesh(const PrimitiveMesh&) = delete;
    PrimitiveMesh& operator=(const PrimitiveMesh&) = delete;

    void ReleaseBuffers();
    // The buffer names must exist (GenerateBuffers).
    void UploadVertexData(const float* positions, const float* normals, const float* const texSets[4], int n);
    void CreateIndexBuffers();
    void UploadTriangleIndices(const uint32_t* indices);
    void UploadAdjacencyIndices(const uint32_t* indices);
    // Mode 0 triangles with texture set s; 1 adjacency without texture
    // coordinates; 2 adjacency with set 0. Set 4 uses positions as coordinates.
    void Draw(int mode, int textureSet);
    void BindArrays(bool useTexCoords, int textureSet, bool adjacency, int chunk, bool positionsAsTexCoords);
    // Generates the vertex, normal and the given number of texture buffers.
    void GenerateBuffers(int textureSets);

    GLuint vertexBuffer = 0;
    GLuint normalBuffer = 0;
    GLuint texCoordBuffers[5] = {0, 0, 0, 0, 0};
    std::vector<GLuint> triangleIndexBuffers;
    std::vector<GLuint> adjacencyIndexBuffers;
    bool hasNormals = false;
    int32_t triangleIndexCount = 0, adjacencyIndexCount = 0;
    std::vector<int32_t> triangleChunkCounts;
    std::vector<int32_t> adjacencyChunkCounts;
    // Kept beside the buffers so the counts can be checked without reading back.
    int32_t vertexCount = 0;

private:
    void DrawChunk(GLuint buffer, int32_t count, GLenum mode, bool normals);
};

// Builds the adjacency list (six indices per triangle, filled with -1 by the
// caller) by finding each edge's reversed partner among the `window`
// triangles on either side in the order of their mean coordinate on `axis`.
void BuildTriangleAdjacency(const float* positions, const uint32_t* triangles, int32_t* adjacency,
                            int32_t triangleCount, int axis, int window);
