#pragma once
// DF3 file bytes made by the tests themselves (without the VDB library, which
// the volume fuzz target does not link).
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

namespace testutil {

// A DF3 file: the three sizes (low 16 bits, big-endian), then every voxel of
// index x + nx*(y + ny*z) as `bytes` (1, 2 or 4 = float) big-endian values.
inline std::string Df3Bytes(int64_t nx, int64_t ny, int64_t nz, int bytes,
                            const std::function<double(int64_t)>& value) {
    std::string out;
    for (int64_t s : {nx, ny, nz}) {
        out.push_back(static_cast<char>((s >> 8) & 0xff));
        out.push_back(static_cast<char>(s & 0xff));
    }
    const int64_t n = nx * ny * nz;
    out.reserve(static_cast<size_t>(6 + n * bytes));
    for (int64_t i = 0; i < n; ++i) {
        const double v = value(i);
        if (bytes == 1) {
            out.push_back(static_cast<char>(static_cast<uint8_t>(v)));
        } else if (bytes == 2) {
            const uint16_t u = static_cast<uint16_t>(v);
            out.push_back(static_cast<char>(u >> 8));
            out.push_back(static_cast<char>(u & 0xff));
        } else {
            const float f = static_cast<float>(v);
            uint32_t u;
            std::memcpy(&u, &f, 4);
            for (int k = 3; k >= 0; --k)
                out.push_back(static_cast<char>((u >> (8 * k)) & 0xff));
        }
    }
    return out;
}

} // namespace testutil
