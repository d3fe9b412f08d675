@group(0) @binding(0) var<uniform> uniforms: Uniforms;

struct VertexOutput {
    @builtin(position) clip_position: vec4<f32>,
    @location(0) xy: vec2<f32>,
    @location(1) @interpolate(flat) node: u32,
    @location(2) opacity: f32,
}

@group(0) @binding(1) var<uniform> literals: array<vec4<f32>,128>;

// Cross-hairs through the inspected pixels: 0.3 for the strong marker, 0.1 for the soft one; the square
// where a marker's two bands cross is left out.
fn inspector_lines(uv: vec2<f32>) -> f32 {
    let t = 0.05 * uniforms.scale;
    let strong = uniforms.inspector_uvs_strong;
    let c = step(strong - t, uv) * step(uv, strong + t);
    let w_strong = abs((c.x - c.y) * 0.3);
    let soft = uniforms.inspector_uvs_soft;
    let d = step(soft - t, uv) * step(uv, soft + t);
    let w_soft = abs((d.x - d.y) * 0.1);
    return w_strong + w_soft;
}
