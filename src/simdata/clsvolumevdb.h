#pragma once
// The one place that opens VDB files. The reading itself is done by a module
// beside the executable (it alone links the VDB library and what that brings,
// which a start never needs), loaded on the first read; every failure, the
// module's own included, is turned into one log record.
#include <cstdint>
#include <functional>
#include <mutex>

#include <wx/string.h>

struct VdbModuleApi;

class VolumeVdb {
public:
    // The active voxels' box, min and max inclusive; `empty` when the grid
    // has no active value.
    struct Bounds {
        bool empty = true;
        int32_t min[3] = {0, 0, 0};
        int32_t max[3] = {0, 0, 0};
    };
    using BackgroundSink = std::function<void(float value)>;
    // One active tile over its extent, min and max inclusive.
    using TileSink = std::function<void(const int32_t* min, const int32_t* max, float value)>;
    // One leaf of 8^3 voxels at `origin`, whole (one call for 512 values):
    // values[(x << 6) | (y << 3) | z] is the voxel at origin + (x, y, z), each
    // 0 ... 7, active when bit (y << 3) | z of active[x] is set.
    using LeafSink = std::function<void(const int32_t* origin, const float* values, const uint64_t* active)>;

    // The module at `modulePath`, loaded on first use.
    explicit VolumeVdb(wxString modulePath);
    VolumeVdb(const VolumeVdb&) = delete;
    VolumeVdb& operator=(const VolumeVdb&) = delete;

    // The module beside the executable, shared by the whole program.
    static VolumeVdb& Shared();

    // The bounds of the float grid named gridName (the first of that name);
    // only the active state is read. False, with a log record, when the file
    // cannot be read or holds no float grid of that name. Callable on any thread.
    bool ReadBounds(const wxString& path, const wxString& gridName, Bounds& out);
    // The same grid fully read: its background, then each active tile, then
    // each leaf.
    bool ReadValues(const wxString& path, const wxString& gridName, const BackgroundSink& background,
                    const TileSink& tile, const LeafSink& leaf);

    // The VDB library's version; empty (with `why` set) when the module cannot be loaded.
    wxString LibraryVersion(wxString* why = nullptr);

private:
    const VdbModuleApi* Api(wxString& why);
    bool Read(const wxString& path, const wxString& gridName, const BackgroundSink* background,
              const TileSink* tile, const LeafSink* leaf, Bounds* bounds);

    wxString mPath;
    std::once_flag mLoadOnce;
    const VdbModuleApi* mApi = nullptr;
    wxString mWhy; // why the module could not be loaded
};
