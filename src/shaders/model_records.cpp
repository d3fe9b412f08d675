/*
 * Hands out the WGSL records shared by the model-drawing screens as one constant text, viewed
 * without copying.
 */
#include "shaders/model_records.h"

namespace gf::shaders {
namespace {

// `WIRE_COLOUR` is divided by its own red channel, so red becomes exactly 1 and green and blue
// keep their ratios to it.
constexpr std::string_view kRecords = R"(
struct ColourVertexInput {
    @location(0) position: vec3<f32>,
    @location(1) normal: vec3<f32>,
    @location(2) colour: vec4<f32>,
}

struct LinkInstanceInput {
    @location(2) colour: vec3<f32>,
    @location(3) start_position: vec2<f32>,
    @location(4) end_position: vec2<f32>,
    @location(5) start_direction: vec2<f32>,
    @location(6) end_direction: vec2<f32>,
    @location(7) radius: f32,
}

const WIRE_COLOUR: vec3<f32> = vec3<f32>(0.454, 0.141, 0.093) / 0.454;
const LIGHT_HEIGHT: f32 = 0.2;
)";

}  // namespace

std::string_view model_records() {
    return kRecords;
}

}  // namespace gf::shaders
