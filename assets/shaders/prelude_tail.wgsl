
struct VertexOutput {
    @builtin(position) clip_position: vec4<f32>,
    @location(0) @interpolate(perspective, sample) xy: vec2<f32>,
}

fn pcg2d(u: vec2<u32>) -> vec2<f32> {
    var v = u * 1664525u + 1013904223u;
    v.x += v.y * 1664525u;
    v.y += v.x * 1664525u;
    v = v ^ (v >> vec2<u32>(16u));
    v.x += v.y * 1664525u;
    v.y += v.x * 1664525u;
    v = v ^ (v >> vec2<u32>(16u));
    return vec2<f32>(v) / 4294967295.0;
}

const BACKGROUND: vec4<f32> = vec4<f32>(0.002, 0.002, 0.004, 1.0);

fn quadtree_grid(xy: vec2<f32>, val: f32) -> vec4<f32> {
    let p = 10.0 * xy;
    var s = 0.625;
    var cell = vec2<u32>(s * p + 10000.0);
    var hash = pcg2d(cell);
    var uv = 2.0 * fract(s * p) - 1.0;
    for (var pass_index = 0; pass_index < 3; pass_index++) {
        if (hash.x > 0.5) {
            s = s * 2.0;
            cell = vec2<u32>(s * p + 10000.0);
            hash = pcg2d(cell);
            uv = 2.0 * fract(s * p) - 1.0;
        }
    }
    let reach = tan(PI * uniforms.quadtree_expansion / 2.0);
    let cell_pos = floor(10.0 * s * xy) / (10.0 * s);
    if (length(cell_pos - uniforms.character_position) < reach) {
        let bulge = 0.18 * uv * pow(vec2<f32>(1.0) - 0.81 * uv * uv, vec2<f32>(-0.9));
        let n = normalize(vec3<f32>(bulge, 1.0));
        let glow = saturate(val);
        return pbr_fragment(4.0 * vec3<f32>(0.016, 0.015, 0.018), 1.0, 0.8, vec3<f32>(xy, 0.0), n,
                            vec3<f32>(0.0, 0.0, 1.0), NODE_LIGHT_DIR, vec3<f32>(uniforms.character_position, 0.4),
                            NODE_AMBIENT * (0.15 + 1.5 * glow), 0.5 + 6.0 * glow);
    }
    return BACKGROUND;
}
