#pragma once
// Volume fixtures made by the tests themselves: DF3 bytes of any depth, VDB
// files written with OpenVDB, grey PNG slice stacks.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <openvdb/openvdb.h>

#include "common/df3bytes.h"
#include "common/pngfixtures.h"

namespace testutil {

// DF3 bytes of an n^3 8-bit sphere blob centred in the grid: 255 at its
// centre falling as 1 - r^2 to 0 at `radius` (the grid spanning 1 a side).
inline std::string SphereBlobDf3(int64_t n, double radius) {
    return Df3Bytes(n, n, n, 1, [n, radius](int64_t i) {
        const double x = (i % n + 0.5) / n - 0.5, y = ((i / n) % n + 0.5) / n - 0.5,
                     z = (i / (n * n) + 0.5) / n - 0.5;
        const double r = std::sqrt(x * x + y * y + z * z) / radius;
        return r >= 1.0 ? 0.0 : 255.0 * (1.0 - r * r);
    });
}

// Writes one float grid named `name`; fill sets its values (and may ask for
// half-width storage). `compression`: the library's flags, or -1 for its
// default.
inline void WriteVdb(const std::string& path, const std::string& name,
                     const std::function<void(openvdb::FloatGrid&)>& fill, int compression = -1) {
    openvdb::initialize();
    openvdb::FloatGrid::Ptr grid = openvdb::FloatGrid::create(0.0f);
    grid->setName(name);
    fill(*grid);
    openvdb::GridPtrVec grids{grid};
    openvdb::io::File file(path);
    if (compression >= 0) file.setCompression(static_cast<uint32_t>(compression));
    file.write(grids);
}

// A grey PNG slice of w x h, 8 or 16 bits; value(i, j) for column i and row
// j counted from the top.
inline bool WriteGreySlice(const std::string& path, int w, int h, int bits,
                           const std::function<int(int, int)>& value) {
    pngfixture::ImageFormat f;
    f.width = w;
    f.height = h;
    f.bitDepth = bits;
    f.colourType = PNG_COLOR_TYPE_GRAY;
    std::vector<std::vector<png_byte>> rows(static_cast<size_t>(h));
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const int v = value(i, j);
            if (bits == 16) rows[j].push_back(static_cast<png_byte>(v >> 8));
            rows[j].push_back(static_cast<png_byte>(v & 0xff));
        }
    return pngfixture::Write(path, f, rows);
}

// The pattern of a step without usable data, voxel by x.
inline uint8_t DefaultVoxel(int x, int nx) {
    const float f = static_cast<float>(0.5 + 0.5 * std::sin(2.0 * 3.14159 * x / nx + 1.570795));
    return static_cast<uint8_t>(254.0f * f + 1.0f);
}

} // namespace testutil
