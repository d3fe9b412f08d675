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

struct Uniforms {
    time: f32,
    character_size: f32,
    camera_position: vec2<f32>,
    character_position: vec2<f32>,
    inspector_uvs_strong: vec2<f32>,
    inspector_uvs_soft: vec2<f32>,
    quadtree_origin: vec2<f32>,
    quadtree_expansion: f32,
    character_depth: f32,
    mouse_position: vec2<f32>,
    scene_world_top_right: vec2<f32>,
    scene_world_bottom_left: vec2<f32>,
    pan: vec2<f32>,
    scale: f32,
    aspect_ratio: f32,
    scene_aspect_ratio: f32,
    numeral_size: f32,
}

struct LightContribution {
    diffuse: vec3<f32>,
    specular: vec3<f32>,
}

@group(0) @binding(0) var<uniform> uniforms: Uniforms;
