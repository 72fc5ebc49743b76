#pragma once
#include <cstdint>
#include <cstdio>

// The size an image file states in its header, before anything is decoded.
struct StatedImageSize {
    int64_t width = 0;
    int64_t height = 0;
    int64_t bytesPerTexel = 3; // as decoded: 3 or 4, twice that at 16 bits
};
// Reads it for PNG, JPEG, BMP and GIF files; false for other formats (they
// are checked once decoded). Leaves the file at an unspecified position.
bool ReadStatedImageSize(std::FILE* file, StatedImageSize& size);
