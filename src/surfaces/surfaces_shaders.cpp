/*
 * Builds the WGSL for the surfaces' pipelines: the blit as the common prelude plus a sampling
 * fragment stage, and the two blur stages as a standalone text.
 */
#include "surfaces/surfaces_shaders.h"

#include "shaders/prelude.h"

namespace gf::surfaces::detail {

// Returns a fresh std::string on each call, because the prelude is joined with the blit text at
// run time.
std::string blit_wgsl() {
    std::string text(shaders::common_prelude());
    // The prelude's `uniforms` also sits at group 0 binding 0; the blit's entry point never reads it, so
    // the texture may take the slot.
    text += R"(
@group(0) @binding(0) var blit_texture: texture_2d<f32>;
@group(0) @binding(1) var blit_sampler: sampler;

// The picture's top row is at xy.y = 1.
@fragment
fn fs_main(in: VertexOutput) -> @location(0) vec4<f32> {
    return textureSample(blit_texture, blit_sampler, vec2<f32>(in.xy.x, 1.0 - in.xy.y));
}
)";
    return text;
}

// Declares its own `VertexOutput`, matching the quad stage's sample-interpolated `xy` at location
// 0, because it does not include the prelude. Down weights the centre tap 4 and four diagonal
// half-texel taps 1 each, for a total of 8. Up takes four edge taps at weight 1 and four diagonal
// taps at weight 2, for a total of 12, spaced one texel of the level being read.
std::string_view dual_kawase_wgsl() {
    return R"(struct VertexOutput {
    @builtin(position) clip_position: vec4<f32>,
    @location(0) @interpolate(perspective, sample) xy: vec2<f32>,
}

@group(0) @binding(0) var blur_texture: texture_2d<f32>;
@group(0) @binding(1) var blur_sampler: sampler;

fn s(uv: vec2<f32>) -> vec4<f32> {
    return textureSample(blur_texture, blur_sampler, uv);
}

// Half a texel of the level being read, sampled between texels so that each tap averages four.
@fragment
fn fs_dual_kawase_down(in: VertexOutput) -> @location(0) vec4<f32> {
    let uv = in.xy;
    let h = 0.5 / vec2<f32>(textureDimensions(blur_texture));
    var sum = 4.0 * s(uv);
    sum += s(uv + h);
    sum += s(uv - h);
    sum += s(uv + vec2<f32>(-h.x, h.y));
    sum += s(uv + vec2<f32>(h.x, -h.y));
    return sum / 8.0;
}

@fragment
fn fs_dual_kawase_up(in: VertexOutput) -> @location(0) vec4<f32> {
    let uv = in.xy;
    let o = 1.0 / vec2<f32>(textureDimensions(blur_texture));
    var sum = s(uv + vec2<f32>(-o.x, 0.0));
    sum += s(uv + vec2<f32>(o.x, 0.0));
    sum += s(uv + vec2<f32>(0.0, o.y));
    sum += s(uv + vec2<f32>(0.0, -o.y));
    sum += 2.0 * s(uv + vec2<f32>(-o.x, o.y));
    sum += 2.0 * s(uv + o);
    sum += 2.0 * s(uv + vec2<f32>(o.x, -o.y));
    sum += 2.0 * s(uv - o);
    return sum / 12.0;
}
)";
}

}  // namespace gf::surfaces::detail
