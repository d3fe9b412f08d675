// Internal to nodes/: the per-kind processor formulas over four inputs (unused ones zero), inlined into
// `evaluate` and into the compiled graph's loop. Callers guarantee `count` is the kind's input count.
#pragma once

#include "nodes/graph/cube.h"
#include "nodes/graph/elements.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace gf::nodes::detail {

// The inputs come as four values so that an inlined call keeps them in registers.
inline float evaluate_values(ShaderFunction kind, std::uint16_t count, float a, float b, float c, float d,
                             float x, float y, float t) {
    switch (kind) {
        // The sum starts from -0.0 and the product from 1.0; both leave their first input unchanged bit for
        // bit (-0.0 + a is a for every a, zeros of either sign and NaN included; so is 1.0 * a), so they
        // start from it and save one dependent operation on the walker's path.
        case ShaderFunction::Add:
            switch (count) {
                case 0:
                    return -0.0f;
                case 1:
                    return a;
                case 2:
                    return a + b;
                case 3:
                    return a + b + c;
                default:
                    return a + b + c + d;
            }
        case ShaderFunction::Multiply:
            switch (count) {
                case 0:
                    return 1.0f;
                case 1:
                    return a;
                case 2:
                    return a * b;
                case 3:
                    return a * b * c;
                default:
                    return a * b * c * d;
            }
        case ShaderFunction::Divide:
            return a / b;
        case ShaderFunction::Subtract:
            return a - b;
        case ShaderFunction::Step:
            return b <= a ? 1.0f : 0.0f;
        case ShaderFunction::Modulo: {
            float q = a / b;
            return q - std::floor(q);
        }
        case ShaderFunction::Abs:
            return std::bit_cast<float>(std::bit_cast<std::uint32_t>(a) & 0x7fffffffu);
        case ShaderFunction::Sqrt:
            return std::sqrt(a);
        case ShaderFunction::Sin:
            return std::sin(a);
        case ShaderFunction::Atan2:
            return std::atan2(b, a);
        case ShaderFunction::InputX:
            return x;
        case ShaderFunction::InputY:
            return y;
        case ShaderFunction::InputT:
            return t;
        case ShaderFunction::Output:
            return a;
        case ShaderFunction::LineStep:
            return b * c + d <= a ? 1.0f : 0.0f;
        case ShaderFunction::Cube:
            return raytrace_cube(a, b, t);
    }
    return 0.0f;
}

inline float evaluate_block(ShaderFunction kind, const float* in, std::uint16_t count, float x, float y,
                            float t) {
    return evaluate_values(kind, count, in[0], in[1], in[2], in[3], x, y, t);
}

}  // namespace gf::nodes::detail
