struct VertexInput {
    @location(0) position: vec3<f32>,
    @location(1) uv: vec2<f32>,
}

struct VertexInputInstanced {
    @location(0) position: vec3<f32>,
    @location(1) uv: vec2<f32>,
    @location(2) instance_position: vec2<f32>,
    @location(3) instance_size: f32,
    @location(4) colour: vec3<f32>,
}

struct VertexInputSkinned {
    @location(0) position: vec3<f32>,
    @location(1) normal: vec3<f32>,
    @location(2) colour: vec3<f32>,
    @location(3) joints: vec4<u32>,
    @location(4) weights: vec4<f32>,
}

struct VertexOutputColour {
    @builtin(position) clip_position: vec4<f32>,
    @location(0) xy: vec2<f32>,
    @location(1) colour: vec3<f32>,
}

struct Bone {
    position: vec2<f32>,
    angle: f32,
    mirror: f32,
}

