#pragma once
// The voxel block of a volume step or of a prepared frame: nx x ny x nz
// samples, x fastest and z slowest, held either as 8 or as 16 bits, and the
// writer that puts such a block on disk as DF3 or as one image per z slice.
#include <cstdint>
#include <memory>

#include <wx/string.h>

#include "core/clsmemoryaccount.h"

// Where the slice images of an export go. The program hands them to its
// image-save ring, which writes them on its save threads like rendered
// frames; without a sink the exporter writes them itself, one after another.
class VolumeSliceSink {
public:
    virtual ~VolumeSliceSink() = default;
    // Starts an export of `count` slices.
    virtual void Begin(int32_t count) = 0;
    // One slice of RGB pixels, rows bottom-up (the first row is the image's
    // bottom row). False when the slice could not be handed over.
    virtual bool Save8(const unsigned char* rgb, int32_t width, int32_t height, const wxString& path) = 0;
    virtual bool Save16(const uint16_t* rgb, int32_t width, int32_t height, const wxString& path) = 0;
    // Waits until every slice handed over is on disk or failed; the number
    // of slices of this export that were written completely.
    virtual int32_t Finish() = 0;
};

class VolumeExporter {
public:
    // The largest axis a DF3 header can hold.
    static constexpr int32_t kMaxDF3Axis = 65535;
    enum ExportMode : int32_t { Export_DF3 = 0, Export_Slices = 1 };
    enum ExportResult : int32_t {
        Export_Written = 0,
        Export_Nothing, // empty block or unknown mode: nothing to write
        Export_Refused, // the block cannot be written in that form
        Export_Exists,  // a slice file is in the way; exports never overwrite
        Export_WriteFailed
    };

    VolumeExporter() = default;
    VolumeExporter(const VolumeExporter&) = delete;
    VolumeExporter& operator=(const VolumeExporter&) = delete;

    // A voxel buffer of n samples that carries its charge to the memory
    // account: a step's buffer is shared, unchanged, by the prepared frames
    // and the builds that use its voxels as they are, and the memory with its
    // charge goes back when the last of them lets go. A shared buffer is never
    // written again: whoever would change it makes a new one. Null (the
    // charge given back) when the system has no memory for it.
    template <class T>
    static std::shared_ptr<T[]> MakeVoxels(int64_t n, bool zeroed, MemoryAccount::Charge charge);

    // Voxels of the block as a 64-bit product; 0 when any axis is not above 0.
    int64_t VoxelCount() const;
    bool Is16() const { return data16 != nullptr; }
    bool HasVoxels() const { return (data8 || data16) && VoxelCount() > 0; }

    // Writes the block: mode 0 one DF3 file at the path, mode 1 one PNG per z
    // slice named base_%04d.ext. Every failure has its log record.
    ExportResult Export(const wxString& path, int32_t mode) const;
    // The slice file names of mode 1 for a path.
    static wxString SliceName(const wxString& path, int32_t z);
    // The sink of every slice export from now on; null: written here.
    static void SetSliceSink(VolumeSliceSink* sink);
    static VolumeSliceSink* GetSliceSink();

    int32_t nx = 0, ny = 0, nz = 0;
    // Added to VDB grid coordinates: 64 bits, since a grid may reach down to
    // the lowest 32-bit coordinate, whose negation 32 bits cannot hold.
    int64_t ox = 0, oy = 0, oz = 0;
    std::shared_ptr<uint8_t[]> data8;
    std::shared_ptr<uint16_t[]> data16;

private:
    ExportResult ExportDF3(const wxString& path) const;
    ExportResult ExportSlices(const wxString& path) const;
    ExportResult ExportSlicesTo(VolumeSliceSink& sink, const wxString& path) const;
};
