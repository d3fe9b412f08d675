// PCG3D, the hash the intro's strands and the map's noisy screen draw from: three u32 in, three values
// in [0, 1] out, in the scalar type asked for (the stages work in single precision).
#pragma once

#include <array>
#include <cstdint>

namespace gf::test {

template <typename S>
std::array<S, 3> pcg3d(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    std::uint32_t v[3] = {x * 1664525u + 1013904223u, y * 1664525u + 1013904223u, z * 1664525u + 1013904223u};
    auto mix = [&] {
        v[0] += v[1] * v[2];
        v[1] += v[2] * v[0];
        v[2] += v[0] * v[1];
    };
    mix();
    for (auto& c : v)
        c ^= c >> 16;
    mix();
    return {S(v[0]) / S(4294967295.0), S(v[1]) / S(4294967295.0), S(v[2]) / S(4294967295.0)};
}

}  // namespace gf::test
