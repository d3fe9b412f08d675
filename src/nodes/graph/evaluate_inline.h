// Internal to nodes/: the per-kind processor formulas over a fixed block of four inputs, inlined into
// `evaluate` and into the compiled graph's loop. Callers guarantee `count` is the kind's input count.
#pragma once

#include "nodes/graph/cube.h"
#include "nodes/graph/elements.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace gf::nodes::detail {

inline float evaluate_block(ShaderFunction kind, const float* in, std::uint16_t count, float x, float y, float t) {
    switch (kind) {
    case ShaderFunction::Add: {
        float sum = -0.0f;
        for (std::uint16_t i = 0; i < count; ++i) sum += in[i];
        return sum;
    }
    case ShaderFunction::Multiply: {
        float product = 1.0f;
        for (std::uint16_t i = 0; i < count; ++i) product *= in[i];
        return product;
    }
    case ShaderFunction::Divide: return in[0] / in[1];
    case ShaderFunction::Subtract: return in[0] - in[1];
    case ShaderFunction::Step: return in[1] <= in[0] ? 1.0f : 0.0f;
    case ShaderFunction::Modulo: {
        float q = in[0] / in[1];
        return q - std::floor(q);
    }
    case ShaderFunction::Abs: return std::bit_cast<float>(std::bit_cast<std::uint32_t>(in[0]) & 0x7fffffffu);
    case ShaderFunction::Sqrt: return std::sqrt(in[0]);
    case ShaderFunction::Sin: return std::sin(in[0]);
    case ShaderFunction::Atan2: return std::atan2(in[1], in[0]);
    case ShaderFunction::InputX: return x;
    case ShaderFunction::InputY: return y;
    case ShaderFunction::InputT: return t;
    case ShaderFunction::Output: return in[0];
    case ShaderFunction::LineStep: return in[1] * in[2] + in[3] <= in[0] ? 1.0f : 0.0f;
    case ShaderFunction::Cube: return raytrace_cube(in[0], in[1], t);
    }
    return 0.0f;
}

}  // namespace gf::nodes::detail
