/*
 * Builds the intro's three WGSL modules by joining fixed shader text with shared library text. The
 * compute module traces 32 by 32 strands through curl noise plus slow flow around a sphere. It
 * writes one 112-byte Instance record per segment into a storage buffer. The render module reads
 * that same buffer at binding 1, one instance per segment, and sweeps a ring mesh into copper
 * tubes. Both modules read the Uniforms record at binding 0, so its field order must match the
 * host's record. The blit module draws an already resolved picture, using the common prelude in
 * place of the strand header.
 */
#include "intro/intro_shaders.h"

#include "shaders/hash.h"
#include "shaders/prelude.h"

#include <string_view>

namespace gf::intro {

namespace {

// What the strands' three stages share: the ring vertex, the segment record, what the vertex stage
// hands on, and the uniform record (TubeUniforms on the host).
constexpr std::string_view kStrandHeader = R"(
struct VertexInput {
    @location(0) position: vec3<f32>,
}

struct Instance {
    start_position: vec3<f32>,
    start_normal: vec3<f32>,
    start_bitangent: vec3<f32>,
    end_position: vec3<f32>,
    end_normal: vec3<f32>,
    end_bitangent: vec3<f32>,
    colour: vec3<f32>,
    radius: f32,
}

struct VertexOutput {
    @builtin(position) clip_position: vec4<f32>,
    @location(0) @interpolate(perspective, centroid) normal: vec3<f32>,
    @location(1) @interpolate(perspective, centroid) world_position: vec3<f32>,
    @location(2) colour: vec3<f32>,
}

struct Uniforms {
    camera: mat4x4<f32>,
    light_direction: vec3<f32>,
    time: f32,
    ambient: vec3<f32>,
    step_size: f32,
    sphere_position: vec3<f32>,
    sphere_radius: f32,
    noise_scale: f32,
    noise_strength: f32,
    tube_radius: f32,
    grid_spacing: f32,
    camera_position: vec3<f32>,
    roughness: f32,
}

@group(0) @binding(0) var<uniform> uniforms: Uniforms;
)";

// Instance is seven vec3 fields at 16-byte alignment, with radius placed in the last one's
// padding: 6 * 16 + 12 + 4 = 112 bytes, which is kStrandRecordBytes. The two count constants must
// equal the header's. noised uses the quintic fade 6f^5 - 15f^4 + 10f^3, whose derivative is dw,
// so yzw is exact. curl_noise takes the curl of three offset noise potentials, which gives a
// divergence-free field that time moves through via the offsets' y. Each segment starts with the
// previous segment's end frame, so neighbouring tubes share a ring. Step length scales with the
// unnormalised field strength and a per-strand hash.
constexpr std::string_view kComputeStage = R"(
@group(0) @binding(1) var<storage, read_write> instances: array<Instance>;

const SEGMENTS_PER_STRAND: u32 = 64u;
const STRANDS_PER_SIDE: u32 = 32u;
const FLOW_SPEED: f32 = 3.0;

fn corner_hash(cell: vec3<i32>, corner: vec3<u32>) -> vec3<f32> {
    // The cell index moved into the unsigned range (a wrapping add of 2^31 - 1).
    return pcg3d(bitcast<vec3<u32>>(cell) + vec3<u32>(2147483647u) + corner);
}

// Gradient noise on the integer lattice with its analytic gradient: x is the value, yzw the gradient.
fn noised(p: vec3<f32>) -> vec4<f32> {
    let cell = vec3<i32>(floor(p));
    let f = fract(p);
    let w = f * f * f * (f * (f * 6.0 - 15.0) + 10.0);
    let dw = 30.0 * f * f * (f * (f - 2.0) + 1.0);

    let ga = corner_hash(cell, vec3<u32>(0u, 0u, 0u));
    let gb = corner_hash(cell, vec3<u32>(1u, 0u, 0u));
    let gc = corner_hash(cell, vec3<u32>(0u, 1u, 0u));
    let gd = corner_hash(cell, vec3<u32>(1u, 1u, 0u));
    let ge = corner_hash(cell, vec3<u32>(0u, 0u, 1u));
    let gf = corner_hash(cell, vec3<u32>(1u, 0u, 1u));
    let gg = corner_hash(cell, vec3<u32>(0u, 1u, 1u));
    let gh = corner_hash(cell, vec3<u32>(1u, 1u, 1u));

    let va = dot(ga, f - vec3<f32>(0.0, 0.0, 0.0));
    let vb = dot(gb, f - vec3<f32>(1.0, 0.0, 0.0));
    let vc = dot(gc, f - vec3<f32>(0.0, 1.0, 0.0));
    let vd = dot(gd, f - vec3<f32>(1.0, 1.0, 0.0));
    let ve = dot(ge, f - vec3<f32>(0.0, 0.0, 1.0));
    let vf = dot(gf, f - vec3<f32>(1.0, 0.0, 1.0));
    let vg = dot(gg, f - vec3<f32>(0.0, 1.0, 1.0));
    let vh = dot(gh, f - vec3<f32>(1.0, 1.0, 1.0));

    // The trilinear blend written as a polynomial in the fade weights, and its derivative.
    let k1 = vb - va;
    let k2 = vc - va;
    let k3 = ve - va;
    let k4 = va - vb - vc + vd;
    let k5 = va - vc - ve + vg;
    let k6 = va - vb - ve + vf;
    let k7 = -va + vb + vc - vd + ve - vf - vg + vh;
    let value = va + w.x * k1 + w.y * k2 + w.z * k3 + w.x * w.y * k4 + w.y * w.z * k5 + w.z * w.x * k6
        + w.x * w.y * w.z * k7;
    let blended = ga + w.x * (gb - ga) + w.y * (gc - ga) + w.z * (ge - ga) + w.x * w.y * (ga - gb - gc + gd)
        + w.y * w.z * (ga - gc - ge + gg) + w.z * w.x * (ga - gb - ge + gf)
        + w.x * w.y * w.z * (-ga + gb + gc - gd + ge - gf - gg + gh);
    let fade = dw * (vec3<f32>(k1, k2, k3) + w.yzx * vec3<f32>(k4, k5, k6) + w.zxy * vec3<f32>(k6, k4, k5)
        + w.yzx * w.zxy * k7);
    return vec4<f32>(value, blended + fade);
}

fn curl_noise(p: vec3<f32>, offset_y: vec3<f32>, offset_z: vec3<f32>, scale: f32) -> vec3<f32> {
    let a = noised(p * scale).yzw;
    let b = noised(p * scale + offset_y).yzw;
    let c = noised(p * scale + offset_z).yzw;
    return vec3<f32>(c.y - b.z, a.z - c.x, b.x - a.y);
}

// Slow flow past a sphere of radius a, upwards along +y at speed u; q is relative to the centre.
fn stokes_flow(q: vec3<f32>, a: f32, u: f32) -> vec3<f32> {
    let r2 = q.x * q.x + q.z * q.z;
    let r = sqrt(r2);
    // The sphere's centre itself has no direction to flow from.
    let d = max(dot(q, q), 1e-12);
    let pre = 0.75 * a * u / sqrt(d);
    let u_r = pre * q.y * u * ((a / d) * (a / d) - 1.0 / d);
    let u_y = u + pre * (((2.0 / 3.0) * a * a + r2) / d - (r * a / d) * (r * a / d) - 2.0);
    // On the axis through the sphere the flow has no sideways part (and no sideways direction).
    var e = vec2<f32>(0.0, 0.0);
    if (r2 > 1e-12) {
        e = vec2<f32>(q.x, q.z) / r;
    }
    return vec3<f32>(u_r * e.x, u_y, u_r * e.y);
}

struct Frame {
    normal: vec3<f32>,
    binormal: vec3<f32>,
    tangent: vec3<f32>,
}

fn combined_field(position: vec3<f32>, offset_1: vec3<f32>, offset_2: vec3<f32>) -> Frame {
    let tangent = curl_noise(position, offset_1, offset_2, uniforms.noise_scale) * uniforms.noise_strength
        + stokes_flow(position - uniforms.sphere_position, uniforms.sphere_radius, FLOW_SPEED);
    // A still field (or one straight up, as at the very start with no noise) still needs a frame.
    var t = vec3<f32>(0.0, 1.0, 0.0);
    if (dot(tangent, tangent) > 1e-20) {
        t = normalize(tangent);
    }
    var side = cross(t, vec3<f32>(0.0, 1.0, 0.0));
    if (dot(side, side) < 1e-12) {
        side = cross(t, vec3<f32>(0.0, 0.0, 1.0));
    }
    let normal = normalize(side);
    return Frame(normal, cross(normal, t), tangent);
}

@compute @workgroup_size(16, 16, 1)
fn create_instances(@builtin(global_invocation_id) id: vec3<u32>) {
    if (id.x >= STRANDS_PER_SIDE || id.y >= STRANDS_PER_SIDE) {
        return;
    }
    let index = STRANDS_PER_SIDE * id.y + id.x;
    let offset_1 = vec3<f32>(100.0, uniforms.time, 100.0);
    let offset_2 = vec3<f32>(-100.0, uniforms.time, -150.0);
    var position = vec3<f32>(f32(id.x) * uniforms.grid_spacing, 0.0, f32(id.y) * uniforms.grid_spacing);
    let root = combined_field(position, offset_1, offset_2);
    var normal = root.normal;
    var binormal = root.binormal;
    let speed = pcg3d(vec3<u32>(id.x, id.y, 0u)).x;
    let colour = vec3<f32>(0.1, 0.1, 0.1);
    for (var i = 0u; i < SEGMENTS_PER_STRAND; i++) {
        let start_position = position;
        let start_normal = normal;
        let start_binormal = binormal;
        let here = combined_field(position, offset_1, offset_2);
        normal = here.normal;
        binormal = here.binormal;
        position += here.tangent * uniforms.step_size * speed;
        instances[index * SEGMENTS_PER_STRAND + i] = Instance(start_position, start_normal, start_binormal,
            position, normal, binormal, colour, uniforms.tube_radius);
    }
}
)";

// The records the lighting library returns; the common prelude declares them for its own users.
constexpr std::string_view kLightRecords = R"(
struct LightContribution {
    diffuse: vec3<f32>,
    specular: vec3<f32>,
}
)";

// The vertex stage reads the buffer that the compute stage wrote, one record per instance index,
// so a full draw takes kStrandInstances instances of the ring mesh. A ring z of 0 lies on the
// segment's start frame and 1 on its end frame. Ring x and y weight the interpolated normal and
// bitangent, which are then scaled by the record's radius. In the fragment stage, dividing copper
// by its red component makes red exactly 1 while keeping the hue's ratios.
constexpr std::string_view kRenderStages = R"(
@group(0) @binding(1) var<storage, read> instances: array<Instance>;

// One tube segment: the ring's x and y span the segment's normal plane, z runs from its start to end.
@vertex
fn vs_main(in: VertexInput, @builtin(instance_index) n: u32) -> VertexOutput {
    let segment = instances[n];
    let centre = mix(segment.start_position, segment.end_position, in.position.z);
    let normal_axis = mix(segment.start_normal, segment.end_normal, in.position.z);
    let binormal_axis = mix(segment.start_bitangent, segment.end_bitangent, in.position.z);
    let world_normal = in.position.x * normal_axis + in.position.y * binormal_axis;
    let world_position = centre + world_normal * segment.radius;
    var out: VertexOutput;
    out.clip_position = uniforms.camera * vec4<f32>(world_position, 1.0);
    out.normal = world_normal;
    out.world_position = world_position;
    out.colour = segment.colour;
    return out;
}

// Copper: a metal lit by the sun, a green-blue fill, a faint rim and the point light in the sphere.
@fragment
fn fs_main(in: VertexOutput) -> @location(0) vec4<f32> {
    let copper = vec3<f32>(0.454, 0.141, 0.093) / 0.454;
    let view = normalize(uniforms.camera_position - in.world_position);
    return pbr_fragment_all(copper, 1.0, 0.4, 0.0, in.world_position, in.normal, view,
        uniforms.light_direction, vec3<f32>(1.0, 1.0, 1.0),
        SECONDARY_LIGHT_DIR.xzy, vec3<f32>(0.1, 1.0, 0.8),
        -SECONDARY_LIGHT_DIR.zxy, vec3<f32>(0.1, 0.1, 0.1),
        uniforms.sphere_position, 6.0 * uniforms.ambient, 0.0, 0.2);
}
)";

// Flipping v maps xy.y = 1 to texture row 0, which is the picture's top. Binding 1 is the sampler,
// so this module's bind group follows its own layout, not the strands' layout.
constexpr std::string_view kBlitStage = R"(
// The prelude's `uniforms` shares binding 0; the blit never reads it, so the picture takes the slot.
@group(0) @binding(0) var intro_picture: texture_2d<f32>;
@group(0) @binding(1) var intro_sampler: sampler;

// The picture's top row is at xy.y = 1.
@fragment
fn fs_main(in: VertexOutput) -> @location(0) vec4<f32> {
    return textureSample(intro_picture, intro_sampler, vec2<f32>(in.xy.x, 1.0 - in.xy.y));
}
)";

}  // namespace

// The hash library supplies pcg3d, used for corner_hash and for the per-strand speed.
std::string strand_compute_wgsl() {
    std::string text(kStrandHeader);
    text += shaders::pcg3d();
    text += kComputeStage;
    return text;
}

// The strand header takes the place of the common prelude here, so kLightRecords supplies the
// LightContribution record that the lighting library returns.
std::string strand_render_wgsl() {
    std::string text(kStrandHeader);
    text += kLightRecords;
    text += shaders::pbr_lighting();
    text += kRenderStages;
    return text;
}

// The vertex output with xy comes from the common prelude; no strand header or lighting is added.
std::string intro_blit_wgsl() {
    std::string text(shaders::common_prelude());
    text += kBlitStage;
    return text;
}

}  // namespace gf::intro
