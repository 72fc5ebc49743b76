/*
 * Splits a float's bits into sign, exponent and mantissa and packs them by exponent range.
 */
#include "core/clshalffloat.h"

#include <cstring>

uint16_t FloatToHalf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const uint16_t sign = static_cast<uint16_t>((bits >> 16) & 0x8000u);
    const uint32_t e = (bits >> 23) & 0xFFu;
    const uint32_t m = bits & 0x7FFFFFu;

    if (e == 0) return sign; // zero and float subnormals
    if (e == 255) return m ? static_cast<uint16_t>(0xFE00u) : static_cast<uint16_t>(sign | 0x7C00u);
    if (e >= 143) return static_cast<uint16_t>(sign | 0x7C00u);
    // Normal halves: the exponent bias drops from 127 to 15, hence 112. For 1.0, e is 127 and mag
    // is 15 << 10, 0x3C00.
    if (e >= 113) {
        uint32_t mag = ((e - 112) << 10) | (m >> 13);
        if (m & 0x1000u) ++mag; // the carry may run into the exponent (65520 -> infinity)
        return static_cast<uint16_t>(sign | mag);
    }
    if (e >= 102) {
        // Half subnormals need the implicit leading bit made explicit. At e = 102, q starts at 0
        // and bit 23 rounds it up to 1.
        const uint32_t full = m + 0x800000u;
        uint32_t q = full >> (126 - e);
        if ((full >> (125 - e)) & 1u) ++q;
        return static_cast<uint16_t>(sign | q);
    }
    return sign;
}

void FloatToHalfArray(uint16_t* dst, const float* src, size_t count) {
    for (size_t i = 0; i < count; ++i)
        dst[i] = FloatToHalf(src[i]);
}
