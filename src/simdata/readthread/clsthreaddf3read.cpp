#include "simdata/readthread/clsthreaddf3read.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <wx/log.h>

#include "core/clsconflistcontainer.h"
#include "core/clsfileloader.h"
#include "core/clsgzipfilereader.h"
#include "core/clsrecordtext.h"
#include "simdata/clsvolumesnap.h"
#include "simdata/readthread/clsreadfilestream.h"

ThreadDF3Read::ThreadDF3Read(VolumeSnap_cls& record, std::unique_ptr<ConfListContainer_cls> formatCopy)
    : VolumeReadBase_cls(record, std::move(formatCopy)), is16(record.is16), floatSource(record.floatSource) {}

uint16_t ThreadDF3Read::FloatTo16(float v) {
    if (!(v > 0.0f)) return 0; // NaN too
    if (v >= 1.0f) return 65535;
    return static_cast<uint16_t>(v * 65535.0f);
}

namespace {

// The voxels of n samples from a byte source (a plain file or an inflating
// gzip stream) into the step's buffer; the voxels read.
template <class Source>
int64_t ReadVoxels(Source& in, int64_t n, bool is16, bool floatSource, uint8_t* data8, uint16_t* data16) {
    int64_t voxelsRead = 0;
    if (is16 && floatSource) {
        if (!data16) return 0;
        constexpr int64_t kChunk = int64_t(1) << 16;
        std::vector<unsigned char> bytes(static_cast<size_t>(4 * kChunk));
        for (int64_t at = 0; at < n;) {
            const int64_t want = std::min(kChunk, n - at);
            const int64_t got = in.Read(bytes.data(), 4 * want) / 4;
            for (int64_t i = 0; i < got; ++i) {
                const unsigned char* b = bytes.data() + 4 * i;
                const uint32_t u =
                    (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
                float f;
                std::memcpy(&f, &u, 4);
                data16[at + i] = ThreadDF3Read::FloatTo16(f);
            }
            at += got;
            voxelsRead = at;
            if (got < want) break;
        }
    } else if (is16) {
        if (!data16) return 0;
        // In pieces that stay in the cache, each put in host order as soon
        // as it is read: one pass over the step's memory, not two.
        constexpr int64_t kPiece = int64_t(1) << 17; // voxels
        for (int64_t at = 0; at < n;) {
            const int64_t want = std::min(kPiece, n - at);
            const int64_t got = in.Read(data16 + at, 2 * want) / 2;
            uint16_t* piece = data16 + at;
            for (int64_t i = 0; i < got; ++i)
                piece[i] = __builtin_bswap16(piece[i]);
            at += got;
            voxelsRead = at;
            if (got < want) break;
        }
    } else if (data8) {
        voxelsRead = in.Read(data8, n);
    }
    return voxelsRead;
}

} // namespace

void ThreadDF3Read::ReadVolume() {
    const int64_t n = VoxelCount();
    if (n <= 0) return;
    int64_t voxelsRead = 0;
    if (IsGzipName(path)) {
        // Inflated straight into the step's buffer, no further than the
        // header's voxels: whatever the stream holds beyond them is never
        // unpacked. (Inflating the whole file in one call is faster in
        // itself, but needs a second buffer of the step's size, whose first
        // page faults cost more than that saves.) A step beyond the memory
        // limit never gets here: it was refused when it was described.
        GzipFileReader in;
        bool missing = false;
        if (!in.Open(path, &missing)) {
            if (missing) wxLogWarning("Volume file cannot be opened: %s", RecordText::Path(path));
            VolumeSnap_cls::FillMissingFile(data8, data16, nx, ny, nz);
            return;
        }
        unsigned char header[6];
        if (in.Read(header, 6) == 6) voxelsRead = ReadVoxels(in, n, is16, floatSource, data8, data16);
        if (in.Broken()) {
            // A damaged stream is a failed read, as when the file is missing.
            VolumeSnap_cls::FillMissingFile(data8, data16, nx, ny, nz);
            return;
        }
    } else {
        ReadFileStream_cls in;
        const ReadFileStream_cls::OpenResult r = in.Open(path, true);
        if (r != ReadFileStream_cls::Open_Ok) {
            wxLogWarning("Volume file cannot be opened: %s", RecordText::Path(path));
            VolumeSnap_cls::FillMissingFile(data8, data16, nx, ny, nz);
            return;
        }
        if (in.Seek(6)) voxelsRead = ReadVoxels(in, n, is16, floatSource, data8, data16);
    }
    if (voxelsRead < n) {
        wxLogWarning("Volume file %s ends after %lld of %lld voxels; the rest are 0", RecordText::Path(path),
                     static_cast<long long>(voxelsRead), static_cast<long long>(n));
        // memset: the rest of a short file may be a thousand million voxels.
        const size_t rest = static_cast<size_t>(n - voxelsRead);
        if (data16) std::memset(data16 + voxelsRead, 0, rest * sizeof(uint16_t));
        if (data8) std::memset(data8 + voxelsRead, 0, rest);
    }
}
