/*
 * Allocates voxel buffers that carry their memory charge, and writes a voxel block to disk as one
 * DF3 file or as one image per z slice. Export turns away unknown modes and empty blocks, then
 * picks the writer. The slice writer checks every file name for a clash first, then either saves
 * the images itself or hands them to the installed sink, which all exporters share through one
 * pointer. The block is only read, and the outcome comes back as a result code.
 */
#include "simdata/clsvolumeexporter.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>

#include "core/clsfileloader.h"
#include "core/clsrecordtext.h"
#include "filter/clspngfile.h"
#include "platform/clsplatform.h"

namespace {
VolumeSliceSink* gSliceSink = nullptr; // main thread only

// The memory of a voxel buffer with its charge: both go when the last
// holder of the buffer lets go.
template <class T> struct ChargedVoxels {
    std::unique_ptr<T[]> voxels;
    MemoryAccount::Charge charge;
};
} // namespace

template <class T>
std::shared_ptr<T[]> VolumeExporter::MakeVoxels(int64_t n, bool zeroed, MemoryAccount::Charge charge) {
    auto block = std::make_shared<ChargedVoxels<T>>();
    // A negative count is taken as 0, since the cast to size_t would turn it into a huge request.
    block->voxels = Platform::NewLargeArray<T>(static_cast<size_t>(std::max<int64_t>(n, 0)), zeroed);
    if (!block->voxels) return nullptr;
    block->charge = std::move(charge);
    T* voxels = block->voxels.get();
    // The returned pointer addresses the voxels but shares ownership of the whole block, so the
    // charge lives exactly as long as the buffer. The raw pointer is fetched beforehand because
    // the block is moved from here.
    return std::shared_ptr<T[]>(std::move(block), voxels);
}

// The template's body is in this source file, so other files can link only against the sample
// types instantiated here.
template std::shared_ptr<uint8_t[]> VolumeExporter::MakeVoxels<uint8_t>(int64_t, bool, MemoryAccount::Charge);
template std::shared_ptr<uint16_t[]> VolumeExporter::MakeVoxels<uint16_t>(int64_t, bool,
                                                                          MemoryAccount::Charge);

// Only the pointer is kept: the caller still owns the sink and must replace it or set null before
// destroying it.
void VolumeExporter::SetSliceSink(VolumeSliceSink* sink) {
    gSliceSink = sink;
}

VolumeSliceSink* VolumeExporter::GetSliceSink() {
    return gSliceSink;
}

int64_t VolumeExporter::VoxelCount() const {
    if (nx <= 0 || ny <= 0 || nz <= 0) return 0;
    // The cast comes first so that the whole product is 64-bit: 2048 x 2048 x 1024 is already
    // 2^32.
    return static_cast<int64_t>(nx) * ny * nz;
}

wxString VolumeExporter::SliceName(const wxString& path, int32_t z) {
    const wxFileName fn(path);
    // wxFileName finds the extension, so a dot in a directory name does not count as one. For z =
    // 7, "out.png" and "out" both give "out_0007.png"; four digits are a minimum, so z = 12345
    // gives "_12345".
    wxString ext = fn.GetExt();
    wxString base = path;
    if (ext.empty())
        ext = "png";
    else
        base = path.Left(path.length() - fn.GetExt().length() - 1);
    return base + wxString::Format("_%04d", static_cast<int>(z)) + "." + ext;
}

VolumeExporter::ExportResult VolumeExporter::Export(const wxString& path, int32_t mode) const {
    if (mode != Export_DF3 && mode != Export_Slices) return Export_Nothing;
    // The writers rely on this check: ExportSlicesTo reads data8 without a test whenever data16 is
    // null.
    if (VoxelCount() == 0 || (!data8 && !data16)) return Export_Nothing;
    return mode == Export_DF3 ? ExportDF3(path) : ExportSlices(path);
}

VolumeExporter::ExportResult VolumeExporter::ExportDF3(const wxString& path) const {
    // A header field holds 16 bits: a larger axis would read back as another grid.
    if (nx > kMaxDF3Axis || ny > kMaxDF3Axis || nz > kMaxDF3Axis) {
        wxLogWarning("Volume of %d x %d x %d does not fit a DF3 header (at most %d per axis); %s not written",
                     nx, ny, nz, kMaxDF3Axis, RecordText::Path(path));
        return Export_Refused;
    }
    const size_t n = static_cast<size_t>(VoxelCount());
    const bool ok = WriteFileAtomically(path, [&](const SaveSink& sink) {
        const int32_t sizes[3] = {nx, ny, nz};
        unsigned char header[6];
        for (int i = 0; i < 3; ++i) {
            // High byte first: an axis of 300 (0x012C) is stored as 01 2C.
            header[2 * i] = static_cast<unsigned char>((sizes[i] >> 8) & 0xff);
            header[2 * i + 1] = static_cast<unsigned char>(sizes[i] & 0xff);
        }
        if (!sink(header, sizeof header)) return false;
        if (data8 && !sink(data8.get(), n)) return false;
        if (data16) {
            // Big-endian samples, a block at a time.
            constexpr size_t kChunk = size_t(1) << 16;
            // Converting in blocks needs 128 KiB instead of a second copy of the volume. With
            // 100000 samples the first block takes 65536 and the last 34464. The shifts give the
            // same bytes on a host of either byte order.
            std::vector<unsigned char> bytes(2 * kChunk);
            for (size_t at = 0; at < n; at += kChunk) {
                const size_t m = std::min(kChunk, n - at);
                for (size_t i = 0; i < m; ++i) {
                    const uint16_t v = data16[at + i];
                    bytes[2 * i] = static_cast<unsigned char>(v >> 8);
                    bytes[2 * i + 1] = static_cast<unsigned char>(v & 0xff);
                }
                if (!sink(bytes.data(), 2 * m)) return false;
            }
        }
        return true;
    });
    return ok ? Export_Written : Export_WriteFailed;
}

VolumeExporter::ExportResult VolumeExporter::ExportSlices(const wxString& path) const {
    // All names are checked before the first slice is written, so a clash on the last one leaves
    // no partial set behind. The check also comes before the choice of a sink and holds for both
    // ways of writing.
    for (int32_t z = 0; z < nz; ++z) {
        const wxString name = SliceName(path, z);
        if (wxFileExists(name) || wxDirExists(name)) {
            wxLogWarning("Volume slice export stopped: %s exists already and is not overwritten",
                         RecordText::Path(name));
            return Export_Exists;
        }
    }
    // An installed sink (a test, another writer) takes the slices instead of files.
    if (gSliceSink) return ExportSlicesTo(*gSliceSink, path);
    const size_t w = static_cast<size_t>(nx), h = static_cast<size_t>(ny);
    PNGFile_cls png;
    for (int32_t z = 0; z < nz; ++z) {
        const wxString name = SliceName(path, z);
        const size_t slice = static_cast<size_t>(z) * w * h;
        bool ok = true;
        if (data8) {
            // The image's top row is the highest y, as the slice reader expects.
            wxImage image(nx, ny, false);
            unsigned char* rgb = image.GetData();
            ok = rgb != nullptr;
            for (size_t y = 0; ok && y < h; ++y) {
                const uint8_t* row = data8.get() + slice + y * w;
                // Row y lands in image row h - 1 - y: with h = 4, buffer row 0 becomes image row
                // 3, the bottom one.
                unsigned char* out = rgb + (h - 1 - y) * w * 3;
                for (size_t x = 0; x < w; ++x)
                    out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = row[x];
            }
            {
                wxLogNull quiet; // the failure gets the record below
                // wxImage picks the file format from the extension of the name.
                ok = ok && image.SaveFile(name);
            }
        }
        if (ok && data16) {
            std::vector<uint16_t> rgb(w * h * 3);
            for (size_t i = 0; i < w * h; ++i)
                rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = data16[slice + i];
            // flip: the last buffer row (y = ny - 1) becomes the top row.
            ok = png.WritePNG16File(name, rgb.data(), nx, ny, 1);
        }
        // z equals the number of slices finished before this one. Those files stay on disk, so a
        // repeat with the same path ends in Export_Exists until they are gone.
        if (!ok) {
            wxLogWarning("Volume slice %s could not be written; the export stopped after %d of %d slices",
                         RecordText::Path(name), static_cast<int>(z), static_cast<int>(nz));
            return Export_WriteFailed;
        }
    }
    return Export_Written;
}

// Rows go out in buffer order, without a flip, because the sink takes them bottom-up.
VolumeExporter::ExportResult VolumeExporter::ExportSlicesTo(VolumeSliceSink& sink,
                                                            const wxString& path) const {
    const size_t w = static_cast<size_t>(nx), h = static_cast<size_t>(ny);
    sink.Begin(nz);
    int32_t handed = 0;
    if (data16) {
        // One buffer serves all slices and is overwritten by the next, so the sink must be done
        // with the pixels when Save16 returns; the same holds for Save8 below.
        std::vector<uint16_t> rgb(w * h * 3);
        for (; handed < nz; ++handed) {
            const uint16_t* slice = data16.get() + static_cast<size_t>(handed) * w * h;
            for (size_t i = 0; i < w * h; ++i)
                rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = slice[i];
            // Leaving here keeps handed at the number of slices the sink accepted, as the refused
            // one is not counted.
            if (!sink.Save16(rgb.data(), nx, ny, SliceName(path, handed))) break;
        }
    } else {
        std::vector<unsigned char> rgb(w * h * 3);
        for (; handed < nz; ++handed) {
            const uint8_t* slice = data8.get() + static_cast<size_t>(handed) * w * h;
            for (size_t i = 0; i < w * h; ++i)
                rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = slice[i];
            if (!sink.Save8(rgb.data(), nx, ny, SliceName(path, handed))) break;
        }
    }
    // Slices already handed over are written before the result is known.
    const int32_t written = sink.Finish();
    // Either count can fall short: handed when the sink refused a slice, written when an accepted
    // one failed later. With 10 slices, 6 accepted and 5 written, the record says 5 of 10.
    if (handed < nz || written < nz) {
        wxLogWarning("Volume slices %s could not be written: %d of %d were written; the export stopped",
                     RecordText::Path(SliceName(path, 0)), static_cast<int>(std::min(handed, written)),
                     static_cast<int>(nz));
        return Export_WriteFailed;
    }
    return Export_Written;
}
