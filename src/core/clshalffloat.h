#pragma once
// Packing 32-bit floats into IEEE 754 binary16 values for data uploaded or
// stored at half precision.
#include <cstddef>
#include <cstdint>

// Rounds to nearest with ties away from zero; every NaN becomes 0xFE00,
// float subnormals and magnitudes below 2^-25 become signed zeros.
uint16_t FloatToHalf(float value);
void FloatToHalfArray(uint16_t* dst, const float* src, size_t count);
