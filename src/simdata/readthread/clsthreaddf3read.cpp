#include "simdata/readthread/clsthreaddf3read.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <wx/log.h>

#include "core/clsconflistcontainer.h"
#include "simdata/clsvolumesnap.h"
#include "simdata/readthread/clsreadfilestream.h"

ThreadDF3Read::ThreadDF3Read(VolumeSnap_cls& record, std::unique_ptr<ConfListContainer_cls> formatCopy)
    : VolumeReadBase_cls(record, std::move(formatCopy)), is16(record.is16), floatSource(record.floatSource) {}

uint16_t ThreadDF3Read::FloatTo16(float v) {
    if (!(v > 0.0f)) return 0; // NaN too
    if (v >= 1.0f) return 65535;
    return static_cast<uint16_t>(v * 65535.0f);
}

void ThreadDF3Read::ReadVolume() {
    const int64_t n = VoxelCount();
    if (n <= 0) return;
    ReadFileStream_cls in;
    const ReadFileStream_cls::OpenResult r = in.Open(path, true);
    if (r != ReadFileStream_cls::Open_Ok) {
        if (r != ReadFileStream_cls::Open_GzipFailed) wxLogWarning("Volume file cannot be opened: %s", path);
        VolumeSnap_cls::FillMissingFile(data8, data16, nx, ny, nz);
        return;
    }
    int64_t voxelsRead = 0;
    if (!in.Seek(6)) {
        voxelsRead = 0;
    } else if (is16 && floatSource) {
        if (data16) {
            constexpr int64_t kChunk = int64_t(1) << 16;
            std::vector<unsigned char> bytes(static_cast<size_t>(4 * kChunk));
            for (int64_t at = 0; at < n;) {
                const int64_t want = std::min(kChunk, n - at);
                const int64_t got = in.Read(bytes.data(), 4 * want) / 4;
                for (int64_t i = 0; i < got; ++i) {
                    const unsigned char* b = bytes.data() + 4 * i;
                    const uint32_t u = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) |
                                       (uint32_t(b[2]) << 8) | uint32_t(b[3]);
                    float f;
                    std::memcpy(&f, &u, 4);
                    data16[at + i] = FloatTo16(f);
                }
                at += got;
                voxelsRead = at;
                if (got < want) break;
            }
        }
    } else if (is16) {
        if (data16) {
            voxelsRead = in.Read(data16, 2 * n) / 2;
            for (int64_t i = 0; i < voxelsRead; ++i)
                data16[i] = static_cast<uint16_t>((data16[i] >> 8) | (data16[i] << 8));
        }
    } else if (data8) {
        voxelsRead = in.Read(data8, n);
    }
    if (voxelsRead < n) {
        wxLogWarning("Volume file %s ends after %lld of %lld voxels; the rest are 0", path,
                     static_cast<long long>(voxelsRead), static_cast<long long>(n));
        // memset: the rest of a short file may be a thousand million voxels.
        const size_t rest = static_cast<size_t>(n - voxelsRead);
        if (data16) std::memset(data16 + voxelsRead, 0, rest * sizeof(uint16_t));
        if (data8) std::memset(data8 + voxelsRead, 0, rest);
    }
}
