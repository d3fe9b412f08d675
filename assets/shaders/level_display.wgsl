@group(0) @binding(1) var<uniform> literals: array<vec4<f32>,128>;
// The graph's value inside a disc around the centre of the scene, inverted in a ring around it, black
// outside; the disc grows with `quadtree_expansion`.
fn circle(xy: vec2<f32>, value: f32) -> f32 {
    let r = length(xy - vec2<f32>(0.5, 0.5));
    let size = uniforms.quadtree_expansion;
    return step(r, size) * step(size - 0.2, r) * (1.0 - value) + step(r, size - 0.2) * value;
}
