#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "mygl/clsprimitivemesh.h"

// Meshes kept by a pair of integers (the height fields' grid sizes). Users
// say which key they draw with, so that a mesh nobody draws any more is
// released instead of holding its buffers for the rest of the session.
class MeshCache {
public:
    // The mesh under the key, or a new empty one stored under it.
    PrimitiveMesh& GetOrCreate(int32_t a, int32_t b);
    // The mesh under the key for this user, who gives up any other key it
    // held; a key left without users is released (a GL context must be
    // current for its buffers to be freed at once).
    PrimitiveMesh& Use(const void* user, int32_t a, int32_t b);
    // The user holds no key any more.
    void Drop(const void* user);
    void Clear();
    int Count() const { return static_cast<int>(meshes.size()); }

    std::vector<std::unique_ptr<PrimitiveMesh>> meshes;
    std::vector<uint64_t> keys;
    // Users of each mesh, beside it.
    std::vector<std::vector<const void*>> users;

private:
    // Removes the user from every mesh but the one at `keep` (-1: all) and
    // releases the meshes left without users.
    void Forget(const void* user, int keep);
};

// Owned by the program-wide objects.
inline MeshCache* gMeshCache = nullptr;
