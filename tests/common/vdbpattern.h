#pragma once
// The grid that tests/vdbmodule/vdbfixturewriter writes, described without
// the VDB library, so that a process that does not link it knows what each
// voxel must read as. Grid "density", background 0:
// - active voxels over x -5 ... 0, y -3 ... 1, z 2 ... 5, voxel k of the box
//   (x fastest) holding (k + 1.5) / 255, so that it reads as k + 1;
// - an active tile of 8^3 voxels at (8, 0, 0) holding 0.75 (reads as 191);
// - an inactive voxel at (3, 3, 3) holding 0.9, which reads as background.
// Active values span (-5, -3, 0) ... (15, 7, 7): an automatic box of 21 x 11
// x 8 voxels with offsets 5, 3, 0.
#include <climits>
#include <cstdint>

namespace testutil {
namespace vdbpattern {

constexpr int kMin[3] = {-5, -3, 2};
constexpr int kSize[3] = {6, 5, 4};
constexpr int kTileOrigin[3] = {8, 0, 0};
constexpr int kTileSide = 8;
constexpr float kTileValue = 0.75f;
constexpr int kTileRead = 191;
constexpr int kInactive[3] = {3, 3, 3};
constexpr float kInactiveValue = 0.9f;
constexpr int kBoxMin[3] = {-5, -3, 0};
constexpr int kBoxSize[3] = {21, 11, 8};

// Index of (x, y, z) in the voxel box, or -1 outside it.
inline int BoxIndex(int x, int y, int z) {
    const int i = x - kMin[0], j = y - kMin[1], k = z - kMin[2];
    if (i < 0 || j < 0 || k < 0 || i >= kSize[0] || j >= kSize[1] || k >= kSize[2]) return -1;
    return i + kSize[0] * (j + kSize[1] * k);
}

inline float Value(int index) {
    return (static_cast<float>(index) + 1.5f) / 255.0f;
}

// What grid voxel (x, y, z) reads as in an 8-bit step.
inline int Read8(int x, int y, int z) {
    const int k = BoxIndex(x, y, z);
    if (k >= 0) return k + 1;
    const bool inTile = x >= kTileOrigin[0] && x < kTileOrigin[0] + kTileSide && y >= kTileOrigin[1] &&
                        y < kTileOrigin[1] + kTileSide && z >= kTileOrigin[2] &&
                        z < kTileOrigin[2] + kTileSide;
    return inTile ? kTileRead : 0;
}

// The second grid the writer makes ("lowest"): two active voxels at the
// lowest coordinates a grid can hold, (-2^31, -2^31, -2^31) holding 1.0 and
// (-2^31 + 1, -2^31, -2^31 + 2) holding 0.5. Automatic box 2 x 1 x 3, offsets
// 2^31 on every axis; the two voxels read as 255 and 127.
constexpr int32_t kLowest = INT32_MIN;

} // namespace vdbpattern
} // namespace testutil
