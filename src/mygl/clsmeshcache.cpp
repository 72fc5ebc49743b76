#include "mygl/clsmeshcache.h"

PrimitiveMesh& MeshCache::GetOrCreate(int32_t a, int32_t b) {
    const uint64_t key = static_cast<uint64_t>(static_cast<uint32_t>(a)) |
                         (static_cast<uint64_t>(static_cast<uint32_t>(b)) << 32);
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == key) return *meshes[i];
    meshes.push_back(std::make_unique<PrimitiveMesh>());
    keys.push_back(key);
    return *meshes.back();
}

void MeshCache::Clear() {
    meshes.clear();
    keys.clear();
}
