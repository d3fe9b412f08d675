
struct LightContribution {
    diffuse: vec3<f32>,
    specular: vec3<f32>,
}

@group(0) @binding(0) var<uniform> uniforms: Uniforms;
