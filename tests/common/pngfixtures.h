#pragma once
// Writes PNG fixture files of any colour type straight through libpng, so the
// reader is tested against files it did not write itself.
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace pngfixture {

// Size, sample layout and colour tables of one fixture file.
struct ImageFormat {
    int width = 2, height = 2;
    int bitDepth = 8;
    int colourType = PNG_COLOR_TYPE_RGB;
    bool interlaced = false;
    std::vector<png_color> palette;     // palette files
    std::vector<png_byte> transparency; // tRNS entries of a palette file
};

// rows: height pointers to rows of packed samples in PNG order, top row first
// (16-bit samples big-endian). The rows are written as they stand, uncopied.
inline bool WriteRowPointers(const std::string& path, const ImageFormat& s,
                             const std::vector<png_bytep>& rows) {
    std::FILE* fp = std::fopen(path.c_str(), "wb");
    if (!fp) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(fp);
        return false;
    }
    png_init_io(png, fp);
    png_set_IHDR(png, info, static_cast<png_uint_32>(s.width), static_cast<png_uint_32>(s.height), s.bitDepth,
                 s.colourType, s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!s.palette.empty()) png_set_PLTE(png, info, s.palette.data(), static_cast<int>(s.palette.size()));
    if (!s.transparency.empty())
        png_set_tRNS(png, info, s.transparency.data(), static_cast<int>(s.transparency.size()), nullptr);
    png_set_rows(png, info, const_cast<png_bytepp>(rows.data()));
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(fp) == 0;
}

// rows: height rows of packed samples in PNG order (16-bit samples big-endian).
inline bool Write(const std::string& path, const ImageFormat& s,
                  const std::vector<std::vector<png_byte>>& rows) {
    std::vector<png_bytep> ptrs;
    for (const auto& r : rows)
        ptrs.push_back(const_cast<png_bytep>(r.data()));
    return WriteRowPointers(path, s, ptrs);
}

// A w x h 8-bit RGBA file whose texel (x, y) (row y from the top) is given.
template <class F> bool WriteRGBA8(const std::string& path, int w, int h, F texel) {
    ImageFormat s;
    s.width = w;
    s.height = h;
    s.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    std::vector<std::vector<png_byte>> rows(static_cast<size_t>(h),
                                            std::vector<png_byte>(static_cast<size_t>(w) * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto c = texel(x, y);
            for (int k = 0; k < 4; ++k)
                rows[static_cast<size_t>(y)][static_cast<size_t>(x) * 4 + k] = c[k];
        }
    return Write(path, s, rows);
}

// A PNG that states a size and holds no image data: its header, then its
// end. Any size can be stated in a few bytes; decoding it fails.
inline bool WriteStatedPng(const std::string& path, uint32_t w, uint32_t h, unsigned char colourType) {
    std::string bytes("\x89PNG\r\n\x1a\n", 8);
    auto put32 = [&bytes](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<char>((v >> shift) & 0xFF));
    };
    auto chunk = [&](const char* type, const std::string& data) {
        put32(static_cast<uint32_t>(data.size()));
        const std::string body = std::string(type, 4) + data;
        bytes += body;
        put32(static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
    };
    std::string ihdr;
    for (uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8)
            ihdr.push_back(static_cast<char>((v >> shift) & 0xFF));
    ihdr += std::string{8, static_cast<char>(colourType), 0, 0, 0};
    chunk("IHDR", ihdr);
    chunk("IEND", "");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && written;
}

} // namespace pngfixture
