/*
 * Finds meshes by a linear search over packed keys and tracks who draws with each. The three
 * vectors run in parallel: one index means the same entry in all of them, so an insertion or
 * removal has to touch all three. GetOrCreate registers no user, and an entry made that way stays
 * until Clear, or until a user has taken it and given it up.
 */
#include "mygl/clsmeshcache.h"

#include <algorithm>

namespace {
// Going through uint32_t stops a negative a from spreading its sign over b: (-1, 2) gives
// 0x00000002FFFFFFFF.
uint64_t MeshKey(int32_t a, int32_t b) {
    return static_cast<uint64_t>(static_cast<uint32_t>(a)) |
           (static_cast<uint64_t>(static_cast<uint32_t>(b)) << 32);
}
} // namespace

PrimitiveMesh& MeshCache::GetOrCreate(int32_t a, int32_t b) {
    const uint64_t key = MeshKey(a, b);
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == key) return *meshes[i];
    meshes.push_back(std::make_unique<PrimitiveMesh>());
    keys.push_back(key);
    users.emplace_back();
    return *meshes.back();
}

PrimitiveMesh& MeshCache::Use(const void* user, int32_t a, int32_t b) {
    PrimitiveMesh& mesh = GetOrCreate(a, b);
    const uint64_t key = MeshKey(a, b);
    const int at = static_cast<int>(std::find(keys.begin(), keys.end(), key) - keys.begin());
    std::vector<const void*>& list = users[static_cast<size_t>(at)];
    if (std::find(list.begin(), list.end(), user) == list.end()) list.push_back(user);
    // Erasing other entries here leaves the returned reference valid, since the vector holds
    // meshes by pointer.
    Forget(user, at);
    return mesh;
}

void MeshCache::Drop(const void* user) {
    Forget(user, -1);
}

void MeshCache::Forget(const void* user, int keep) {
    // Runs backwards so that an erase does not shift entries still to be visited. It also keeps
    // the index in keep right: entries below it go only after it was passed.
    for (size_t i = keys.size(); i-- > 0;) {
        if (static_cast<int>(i) == keep) continue;
        std::vector<const void*>& list = users[i];
        const auto it = std::find(list.begin(), list.end(), user);
        if (it == list.end()) continue;
        list.erase(it);
        if (!list.empty()) continue;
        meshes.erase(meshes.begin() + static_cast<std::ptrdiff_t>(i));
        keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(i));
        users.erase(users.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void MeshCache::Clear() {
    meshes.clear();
    keys.clear();
    users.clear();
}
