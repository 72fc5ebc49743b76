#pragma once
// What the program and its VDB module share: plain types only, so that the
// program need not link the VDB library (and the libraries it brings) to
// start. The module is loaded on the first read of a VDB file.
#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" {

// Raised whenever the table below changes; a module of another number is refused.
constexpr uint32_t kVdbModuleAbi = 2;

enum VdbModuleResult : int32_t {
    VdbModuleResult_Read = 0,
    VdbModuleResult_Damaged = 1,  // the error text says what was wrong
    VdbModuleResult_NoGrid = 2,   // no grid of the name
    VdbModuleResult_NotFloat = 3, // the grid of the name holds no floats
};

// Receives a read grid: its background first, then each active tile over
// its extent (min and max inclusive), then each leaf of 8^3 voxels whole.
struct VdbModuleVisitor {
    void* context;
    void (*background)(void* context, float value);
    void (*tile)(void* context, const int32_t* min, const int32_t* max, float value);
    // A leaf at `origin` (its lowest corner): values[(x << 6) | (y << 3) | z]
    // for the voxel at origin + (x, y, z), each 0 ... 7; the voxel is active
    // when bit (y << 3) | z of active[x] is set. Inactive values are not the
    // grid's data.
    void (*leaf)(void* context, const int32_t* origin, const float* values, const uint64_t* active);
};

struct VdbModuleApi {
    uint32_t abi;               // kVdbModuleAbi
    const char* libraryVersion; // the VDB library's version
    // Reads the first grid named `name` of an open file. Without a visitor
    // only the active state is read. `bounds` (min x y z, max x y z) gets
    // the active voxels' box and *hasBounds whether there is any; both may be
    // null when the box is not wanted (it costs a walk over the tree); `error`
    // (errorSize bytes, terminated) says what was wrong with a damaged file.
    // Never throws; callable on any thread.
    int32_t (*read)(std::FILE* file, const char* name, const VdbModuleVisitor* visitor, int32_t* hasBounds,
                    int32_t* bounds, char* error, size_t errorSize);
};

// The one symbol the module exports.
typedef const VdbModuleApi* (*VdbModuleEntry)();
}

constexpr const char* kVdbModuleEntryName = "MorvalenVdbModule";
constexpr const char* kVdbModuleFileName = "libmorvalen_vdb.so";
