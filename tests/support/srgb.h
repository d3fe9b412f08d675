// The sRGB transfer as an 8-bit sRGB target applies it: linear light in, the byte it stores out, and
// back. For tests that work out by hand the bytes a frame must hold.
#pragma once

#include <algorithm>
#include <cmath>

namespace gf::test {

// Linear light, clamped to [0, 1], encoded.
inline double srgb_encode(double linear) {
    const double v = std::clamp(linear, 0.0, 1.0);
    return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
}

// The linear light of a stored byte.
inline double srgb_decode(int byte) {
    const double v = byte / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// The byte an sRGB target stores for `linear`.
inline int srgb_byte(double linear) {
    return static_cast<int>(std::lround(255.0 * srgb_encode(linear)));
}

}  // namespace gf::test
