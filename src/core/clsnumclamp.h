#pragma once
// Float-to-integer conversions of colours and indices. A plain cast of a NaN
// or of a value outside the target's range is undefined; these clamp to the
// range and give NaN a stated value.
#include <cmath>
#include <cstdint>

namespace NumClamp {

// Truncates v toward zero into lo..hi; NaN gives `ifNaN`.
inline int ToInt(double v, int lo, int hi, int ifNaN) {
    if (std::isnan(v)) return ifNaN;
    if (v <= static_cast<double>(lo)) return lo;
    if (v >= static_cast<double>(hi)) return hi;
    return static_cast<int>(v);
}

// A colour fraction (0 to 1) as a byte, truncated: 1 gives 255; NaN gives 0.
inline unsigned char UnitToByte(double v) {
    return static_cast<unsigned char>(ToInt(v * 255.0, 0, 255, 0));
}

// A colour fraction (0 to 1) as a 16-bit value, truncated; NaN gives 0.
inline uint16_t UnitToWord(double v) {
    return static_cast<uint16_t>(ToInt(v * 65535.0, 0, 65535, 0));
}

} // namespace NumClamp
