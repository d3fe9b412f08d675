/*
 * Holds the dialogue boxes' WGSL stages and joins them once, behind the shared uniform record and
 * the lighting code they call. The vertex stage stretches a unit box to each instance's size and
 * mirrors it when flipped. The fragment stage lights the box with three lights plus ambient and
 * tints it by a texel of the blurred layer.
 */
#include "scene/composite/message_box_shader.h"

#include "shaders/prelude.h"

#include <string>

namespace gf::scene {
namespace {

// The stages use `uniforms` and the light constants without declaring them, so they compile only
// after those texts. A vertex at x 0.6, z 0.2 gets corner (1, 0), so only its x moves out, by the
// box width less 1 / aspect_ratio. A flip of 1 negates x and then shifts it right by 1.1 times the
// width, which mirrors the box across.
constexpr std::string_view kStages = R"(
struct VertexInput {
    @location(0) position: vec3<f32>,
    @location(1) normal: vec3<f32>,
}

struct MessageBoxInstance {
    @location(2) position: vec2<f32>,
    @location(3) dimensions: vec2<f32>,
    @location(4) colour: vec3<f32>,
    @location(5) opacity: f32,
    @location(6) flip: f32,
}

struct VertexOutput {
    @builtin(position) clip_position: vec4<f32>,
    @location(1) colour: vec3<f32>,
    @location(2) world_normal: vec3<f32>,
    @location(3) opacity: f32,
}

const PERSPECTIVE: f32 = 0.3;

@group(1) @binding(0) var texture: texture_2d<f32>;

// The far half of the unit model (x or z at least 0.5) moves out by the box's size, so the rounded
// corners keep their shape however large the box grows.
@vertex
fn vs_main(model: VertexInput, instance: MessageBoxInstance) -> VertexOutput {
    var out: VertexOutput;
    let corner = step(vec2<f32>(0.5, 0.5), vec2<f32>(model.position.x, model.position.z));
    let adjust = corner * (instance.dimensions - vec2<f32>(1.0 / uniforms.aspect_ratio, 0.95));
    let local = vec2<f32>(adjust.x + model.position.x / uniforms.aspect_ratio, -adjust.y - model.position.z)
        * vec2<f32>(1.0 - 2.0 * instance.flip, 1.0) + vec2<f32>(instance.flip * instance.dimensions.x * 1.1, 0.0);
    let world = vec3<f32>(instance.position + local, model.position.y);
    out.clip_position = vec4<f32>(world + vec3<f32>(0.0, 0.0, 0.9), 1.0 - PERSPECTIVE * world.z);
    out.world_normal = normalize(vec3<f32>(model.normal.x, -model.normal.z, model.normal.y));
    out.colour = instance.colour + vec3<f32>(local.x, -local.y, 0.0);
    out.opacity = instance.opacity;
    return out;
}

@fragment
fn fs_main(in: VertexOutput) -> @location(0) vec4<f32> {
    let n = normalize(in.world_normal);
    let lambert = max(dot(n, NODE_LIGHT_DIR), 0.0) * NODE_LIGHT_COL
        + max(dot(n, SECONDARY_LIGHT_DIR), 0.0) * SECONDARY_LIGHT_COL
        + max(dot(n, RIM_LIGHT_DIR), 0.0) * RIM_LIGHT_COL
        + NODE_AMBIENT;
    // The refracted texel stays on the layer: near the edges the offset would point outside it.
    let size = vec2<i32>(textureDimensions(texture, 0));
    let sample_point = vec2<i32>(in.clip_position.xy - n.xy * 5.0 * uniforms.scale);
    let texel = clamp(sample_point, vec2<i32>(0, 0), max(size - vec2<i32>(1, 1), vec2<i32>(0, 0)));
    let blur = textureLoad(texture, texel, 0);
    let colour = (lambert * 0.005 + 0.4 * blur.rgb) * in.colour;
    return vec4<f32>(colour, in.opacity);
}
)";

}  // namespace

// Gives the stages with nothing in front, for a caller that supplies its own uniform record and
// lighting code.
std::string_view message_box_stages_wgsl() {
    return kStages;
}

std::string_view message_box_wgsl() {
    // Built on the first call in a function-local static and returned as a view of it, so later
    // calls reuse the same text and the view stays valid for the program's life.
    static const std::string text = [] {
        // The pieces go in the order message_box_shader.h gives: the uniform record, the lighting
        // records, the lighting library, then the stages that use them.
        std::string joined(shaders::uniforms_record());
        joined += shaders::shader_source("prelude_lighting_records.wgsl");
        joined += shaders::pbr_lighting();
        joined += kStages;
        return joined;
    }();
    return text;
}

}  // namespace gf::scene
