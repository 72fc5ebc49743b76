#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "mygl/clsprimitivemesh.h"

// Meshes kept by a pair of integers (the height fields' grid sizes).
class MeshCache {
public:
    // The mesh under the key, or a new empty one stored under it.
    PrimitiveMesh& GetOrCreate(int32_t a, int32_t b);
    void Clear();

    std::vector<std::unique_ptr<PrimitiveMesh>> meshes;
    std::vector<uint64_t> keys;
};

// Owned by the program-wide objects.
inline MeshCache* gMeshCache = nullptr;
