/*
 * Returns the full-screen quad's WGSL vertex stage as a string literal.
 */
#include "surfaces/quad.h"

namespace gf::surfaces {

std::string_view scene_quad_wgsl() {
    // `vertex_index` picks the corner, so a 4-vertex strip draws two triangles over the whole
    // target: corner (0, 0) lands at clip (-1, -1) and corner (1, 1) at (1, 1).
    return R"(const QUAD_UVS = array<vec2<f32>, 4>(vec2<f32>(0.0, 0.0), vec2<f32>(1.0, 0.0), vec2<f32>(0.0, 1.0),
                                         vec2<f32>(1.0, 1.0));

struct QuadOutput {
    @builtin(position) clip_position: vec4<f32>,
    @location(0) @interpolate(perspective, sample) xy: vec2<f32>,
}

@vertex
fn vs_main(@builtin(vertex_index) vertex: u32) -> QuadOutput {
    let corner = QUAD_UVS[vertex];
    var out: QuadOutput;
    out.xy = corner;
    out.clip_position = vec4<f32>(2.0 * corner - 1.0, 0.0, 1.0);
    return out;
}
)";
}

}  // namespace gf::surfaces
