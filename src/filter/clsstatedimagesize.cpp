/*
 * Works out an image's dimensions and decoded texel size from its header bytes alone. The first 32
 * bytes identify the format by signature. PNG, BMP and GIF hold the size at fixed offsets, while a
 * JPEG needs a walk over its segments. The caller's size is written only on success.
 */
#include "filter/clsstatedimagesize.h"

#include <cstring>

#include <sys/types.h>

namespace {
// The casts come before the shifts because a byte of 0x80 or more shifted by 24 would overflow an
// int.
uint32_t BigEndian32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
uint32_t LittleEndian32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The frame header of a JPEG file, found by walking its segments from the
// start of the file.
bool ReadJpegSize(std::FILE* file, StatedImageSize& size) {
    // The cap bounds the walk on a file that consists of endless markers.
    for (int segments = 0; segments < 4096; ++segments) {
        int c = std::fgetc(file);
        if (c != 0xFF) return false;
        // A marker may be preceded by any number of 0xFF fill bytes.
        while (c == 0xFF)
            c = std::fgetc(file);
        if (c == EOF) return false;
        if (c == 0xD8 || c == 0x01 || (c >= 0xD0 && c <= 0xD7)) continue; // no length
        unsigned char len[2];
        if (std::fread(len, 1, 2, file) != 2) return false;
        const int length = len[0] << 8 | len[1];
        if (length < 2) return false;
        // 0xC4, 0xC8 and 0xCC lie in the frame header range but mark other segments.
        const bool frame = c >= 0xC0 && c <= 0xCF && c != 0xC4 && c != 0xC8 && c != 0xCC;
        if (frame) {
            unsigned char h[6];
            if (std::fread(h, 1, 6, file) != 6) return false;
            // h[0] is the sample precision. Bytes 04 38 07 80 after it give height 1080 and width
            // 1920.
            size.height = h[1] << 8 | h[2];
            size.width = h[3] << 8 | h[4];
            size.bytesPerTexel = 3;
            return true;
        }
        // The length counts its own two bytes, so 16 skips 14. A seek beyond the end shows up as
        // EOF in the next round.
        if (fseeko(file, length - 2, SEEK_CUR) != 0) return false;
    }
    return false;
}
} // namespace

bool ReadStatedImageSize(std::FILE* file, StatedImageSize& size) {
    unsigned char head[32] = {};
    std::rewind(file);
    const size_t got = std::fread(head, 1, sizeof head, file);
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (got >= 26 && std::memcmp(head, kPng, 8) == 0 && std::memcmp(head + 12, "IHDR", 4) == 0) {
        size.width = BigEndian32(head + 16);
        size.height = BigEndian32(head + 20);
        const int colourType = head[25];
        const bool alpha = colourType == 4 || colourType == 6;
        // 16-bit RGBA gives 4 * 2 = 8 bytes, 8-bit RGB 3.
        size.bytesPerTexel = (alpha ? 4 : 3) * (head[24] == 16 ? 2 : 1);
        return true;
    }
    // Only the common Windows header; the old 12-byte one is checked once decoded.
    if (got >= 26 && head[0] == 'B' && head[1] == 'M' && LittleEndian32(head + 14) >= 40) {
        size.width = static_cast<int32_t>(LittleEndian32(head + 18));
        // Widened to 64 bits first, so that negating the smallest 32-bit value cannot overflow.
        const int64_t h = static_cast<int32_t>(LittleEndian32(head + 22)); // negative: top-down rows
        size.height = h < 0 ? -h : h;
        size.bytesPerTexel = 4;
        return true;
    }
    if (got >= 10 && std::memcmp(head, "GIF8", 4) == 0) {
        size.width = head[6] | head[7] << 8;
        size.height = head[8] | head[9] << 8;
        size.bytesPerTexel = 4;
        return true;
    }
    if (got >= 2 && head[0] == 0xFF && head[1] == 0xD8) {
        std::rewind(file);
        return ReadJpegSize(file, size);
    }
    return false;
}
