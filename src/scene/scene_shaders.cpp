/*
 * Builds the WGSL texts of the level scene's own pipeline stages by joining a shared text from the
 * shaders library with a fixed body. The common prelude goes before the full-screen scene quad,
 * and the uniforms record goes before the goal ring and blit bodies. Each builder returns a new
 * string that the caller owns. Each body uses names such as `Uniforms` that it does not declare
 * itself, so the shared text must come first.
 */
#include "scene/scene_shaders.h"

#include "shaders/prelude.h"

#include <string_view>

namespace gf::scene {
namespace {

// Vertex indices 0 to 3 map to the corners (0,0), (1,0), (0,1) and (1,1), and the clip position
// 2*corner-1 covers the whole screen. `xy` is the same corner shifted by the camera, so corner
// (1,1) with the camera at (3,2) reaches the fragment stage as (4,3).
constexpr std::string_view kSceneQuad = R"(
const SCENE_QUAD_UVS = array<vec2<f32>, 4>(vec2<f32>(0.0, 0.0), vec2<f32>(1.0, 0.0), vec2<f32>(0.0, 1.0),
                                           vec2<f32>(1.0, 1.0));

@vertex
fn vs_main(@builtin(vertex_index) vertex: u32) -> VertexOutput {
    let corner = SCENE_QUAD_UVS[vertex];
    var out: VertexOutput;
    out.xy = corner + uniforms.camera_position;
    out.clip_position = vec4<f32>(2.0 * corner - 1.0, 0.0, 1.0);
    return out;
}
)";

// Each pair of vertices shares one step j along the curve, and `side` puts the two at -0.5 and
// +0.5. Scaled by 0.1 and by 2*radius, that gives a band 0.1 r to either side of the curve. For
// instance 0 while pending (s = 0), k = 0.3 and q = 7/3. Collection lowers k and l and speeds up
// the turn. `centre` moves camera-relative scene coordinates into clip space with x scaled by the
// aspect ratio, and alpha rises as j/128 along the band.
constexpr std::string_view kGoal = R"(
@group(0) @binding(0) var<uniform> uniforms: Uniforms;

const PI: f32 = 3.14159265358979;

struct GoalInput {
    @location(2) position: vec2<f32>,
    @location(3) radius: f32,
    @location(4) colour: vec3<f32>,
}

struct GoalOutput {
    @builtin(position) clip_position: vec4<f32>,
    @location(0) xy: vec2<f32>,
    @location(1) colour: vec4<f32>,
}

@vertex
fn vs_main(goal: GoalInput, @builtin(vertex_index) vertex: u32, @builtin(instance_index) instance: u32)
    -> GoalOutput {
    let side = f32(vertex % 2u) - 0.5;
    let j = f32(vertex / 2u);
    let i = f32(instance);
    let c = goal.colour;
    // The green channel is how far the goal has turned from pending to collected.
    let s = c.g;
    let t = j * PI / 17.0 + 3.0 * uniforms.time * (1.0 + s);
    let fade = j / 128.0;
    let k = 0.3 + 0.02 * i - 0.1 * s;
    let l = 1.0 + (0.5 - 0.3 * s) * cos(uniforms.time + i) - 0.5 * s;
    let q = (1.0 - k) / k;
    let curve = vec2<f32>((1.0 - k) * cos(t) + l * k * cos(q * t), (1.0 - k) * sin(t) - l * k * sin(q * t));
    let normal = normalize(vec2<f32>((1.0 - k) * cos(t) - l * (1.0 - k) * cos(q * t),
                                     (1.0 - k) * sin(t) + l * (1.0 - k) * sin(q * t)));
    let aspect = vec2<f32>(uniforms.scene_aspect_ratio, 1.0);
    let centre = 2.0 * (goal.position - uniforms.camera_position) * aspect - 1.0;
    var out: GoalOutput;
    out.clip_position = vec4<f32>(centre + 2.0 * goal.radius * (curve + 0.1 * side * normal) * aspect, 0.0, 1.0);
    out.xy = curve;
    out.colour = vec4<f32>(c + vec3<f32>(0.0, -0.1 * cos(t), 0.1 * cos(t)), fade);
    return out;
}

@fragment
fn fs_main(in: GoalOutput) -> @location(0) vec4<f32> {
    return in.colour;
}
)";

// `fs_main` undoes the premultiplied alpha, then mixes in blue at 0.1 for the soft cross-hair and
// at 0.3 for the strong one, which is applied last. `fs_numerals` splits the screen into a 32 by
// 32 grid and reads each cell's red value at the cell's centre, clamped to the texture, so a
// 100-texel-wide layer reads cell 31 at texel 98. The size curve is 0 at inter 0, about 1.41 at
// inter 0.65 and exactly 1 at inter 1. The bottom-right cell starts about 0.68 s after the
// top-left one.
constexpr std::string_view kBlit = R"(
struct VertexOutput {
    @builtin(position) clip_position: vec4<f32>,
    @location(0) @interpolate(perspective, sample) xy: vec2<f32>,
}

@group(0) @binding(0) var<uniform> uniforms: Uniforms;
@group(0) @binding(1) var layer: texture_2d<f32>;
@group(0) @binding(2) var layer_sampler: sampler;

@group(1) @binding(0) var sdf_sampler: sampler;
@group(1) @binding(1) var sdf_zero: texture_2d<f32>;
@group(1) @binding(2) var sdf_one: texture_2d<f32>;

// 1 on each axis where xy lies within half a texel of the point: a cross one texel wide, whose centre
// (both axes 1) cancels out.
fn cross_hair(xy: vec2<f32>, point: vec2<f32>, line: vec2<f32>) -> f32 {
    let a = select(vec2<f32>(0.0), vec2<f32>(1.0), abs(xy - point) <= line);
    return abs(a.x - a.y);
}

@fragment
fn fs_main(in: VertexOutput) -> @location(0) vec4<f32> {
    let line = 0.5 / vec2<f32>(textureDimensions(layer));
    let strong = cross_hair(in.xy, uniforms.inspector_uvs_strong, line) * 0.3;
    let soft = cross_hair(in.xy, uniforms.inspector_uvs_soft, line) * 0.1;
    let c = textureSample(layer, layer_sampler, vec2<f32>(in.xy.x, 1.0 - in.xy.y));
    // The resolved layer holds colour multiplied by alpha; an empty texel has no colour to recover.
    var straight = vec4<f32>(0.0);
    if (c.a > 0.0) {
        straight = vec4<f32>(c.rgb / c.a, c.a);
    }
    let blue = vec4<f32>(0.0, 0.0, 1.0, 1.0);
    return mix(mix(straight, blue, soft), blue, strong);
}

@fragment
fn fs_numerals(in: VertexOutput) -> @location(0) vec4<f32> {
    let grid = 32.0;
    let cells = vec2<f32>(in.xy.x, 1.0 - in.xy.y) * grid;
    let whole = floor(cells);
    let inside = cells - whole;
    // The cell's value, read at its centre from the player's layer, inside the texture whatever its size.
    let size_in_texels = vec2<i32>(textureDimensions(layer));
    let texel = clamp(vec2<i32>((whole + 0.5) / grid * vec2<f32>(size_in_texels)), vec2<i32>(0),
                      size_in_texels - vec2<i32>(1));
    let pixel = textureLoad(layer, texel, 0).r;
    // The digits grow in a wave from the top-left cell, overshoot and settle at 1.
    let inter = saturate(uniforms.numeral_size - 0.1 * whole.x / grid - 0.6 * whole.y / grid);
    let peak = 0.65;
    let size = (1.0 - (inter - peak) * (inter - peak) / (peak * peak)) * (peak * peak / (peak * peak - (1.0 - peak) * (1.0 - peak)));
    // A cell the wave has not reached has no digit yet (and nothing to divide by).
    if (size <= 0.0) {
        return vec4<f32>(0.0);
    }
    let uv = inside / (0.8 * size) + 0.5 - 0.6 / size;
    let zero = textureSampleLevel(sdf_zero, sdf_sampler, uv, 0.0).rgb;
    let one = textureSampleLevel(sdf_one, sdf_sampler, uv, 0.0).rgb;
    let digit = select(one, zero, pixel <= 0.5);
    let median = max(min(digit.r, digit.g), min(max(digit.r, digit.g), digit.b));
    let distance = 4.0 * (median - 0.5) / size;
    let opacity = clamp(distance + 1.0 - 0.3 * size, 0.0, 1.0);
    return vec4<f32>(vec3<f32>(0.1 + 0.4 * pixel), opacity);
}
)";

}  // namespace

// The scene quad body uses `VertexOutput` and `uniforms` without declaring them, so the prelude
// must be placed ahead of it.
std::string scene_vertex_wgsl() {
    std::string text(shaders::common_prelude());
    text += kSceneQuad;
    return text;
}

// The goal body binds `Uniforms` without defining the struct, so the record has to come first.
std::string goal_wgsl() {
    std::string text(shaders::uniforms_record());
    text += kGoal;
    return text;
}

// The blit body also binds `Uniforms` and defines only its own `VertexOutput`, so the record again
// comes first.
std::string scene_blit_wgsl() {
    std::string text(shaders::uniforms_record());
    text += kBlit;
    return text;
}

}  // namespace gf::scene
