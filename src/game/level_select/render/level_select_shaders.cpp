/*
 * Assembles the level select's WGSL module texts by plain string concatenation, returning a fresh
 * string on each call with no state shared between calls. The anonymous helpers form layers, each
 * wrapping the last. with_uniforms puts the uniform record and lighting records first, and
 * own_uniforms adds the map projection. header_only adds the stage records and the node editor's
 * model records, and lit adds the lighting library and the pointer-light helpers. Each public
 * function picks one layer and appends its stages; no text includes a layer twice, which would
 * redeclare its names.
 */
#include "game/level_select/render/level_select_shaders.h"

#include "scene/composite/message_box_shader.h"
#include "shaders/hash.h"
#include "shaders/model_records.h"
#include "shaders/prelude.h"

#include <string_view>

namespace gf::game {

namespace {

// The level-select uniform record (LevelSelectUniforms on the host, 60 bytes). Every stage takes it with
// the lighting library's records and the binding at group 0 binding 0, as the node editor's do.
constexpr std::string_view kUniformRecord = R"(
struct Uniforms {
    scale: f32,
    aspect_ratio: f32,
    pan: vec2<f32>,
    mouse_position: vec2<f32>,
    begin_position: vec2<f32>,
    ribbon_position: vec2<f32>,
    begin_visibility: f32,
    ribbon_extension: f32,
    height_adjust: f32,
    hovered_button: u32,
    circle_size: f32,
}
)";

// The uniform record, the light records and the uniform binding, then `tail`.
std::string with_uniforms(std::string_view tail) {
    // The reservation is only a capacity guess; a longer text still grows the string.
    std::string text;
    text.reserve(8192 + tail.size());
    text += kUniformRecord;
    text += shaders::shader_source("prelude_lighting_records.wgsl");
    text += tail;
    return text;
}

// The map projection and the start machine's slide, shared by every stage that draws on the map.
constexpr std::string_view kProjection = R"(
const PERSPECTIVE: f32 = 0.3;
const DISPLAY_HEIGHT: f32 = 0.77724;

// A model point at `offset`: the model's up axis becomes the map's depth.
fn map_point(v: vec3<f32>, offset: vec3<f32>) -> vec3<f32> {
    return offset + vec3<f32>(v.x, -v.z, v.y);
}

fn map_normal(n: vec3<f32>) -> vec3<f32> {
    return normalize(vec3<f32>(n.x, -n.z, n.y));
}

fn project(p: vec3<f32>, depth_offset: f32) -> vec4<f32> {
    let s = uniforms.scale;
    let w = 1.0 - PERSPECTIVE * (p.z - DISPLAY_HEIGHT * uniforms.height_adjust) * s;
    let xyz = p * s * vec3<f32>(1.0, uniforms.aspect_ratio, 1.0) + vec3<f32>(0.0, 0.0, depth_offset)
        + vec3<f32>(uniforms.pan, 0.0);
    return vec4<f32>(xyz, w);
}

// How far right of its place the start machine still is: it slides in as `height_adjust` rises. The
// bound keeps the first frame of a flight (and the last of a return) finite.
fn machine_shift() -> f32 {
    return 1.0 / max(uniforms.height_adjust, 1e-3) - 1.0;
}
)";

// The records the machines' stages share, after the uniforms; the coloured vertex, the link tube's
// instance, the wire colour and the light's height are the node editor's (shaders::model_records()).
constexpr std::string_view kRecords = R"(
struct VertexOutput {
    @builtin(position) clip_position: vec4<f32>,
    @location(0) @interpolate(perspective, centroid) world_normal: vec3<f32>,
    @location(1) world_position: vec3<f32>,
    @location(2) local_position: vec3<f32>,
    @location(3) @interpolate(flat) lights: vec3<f32>,
    @location(4) colour: vec3<f32>,
    @location(5) metallic: f32,
    @location(6) hovered: f32,
}

struct VertexOutputUV {
    @builtin(position) clip_position: vec4<f32>,
    @location(0) @interpolate(perspective, centroid) world_normal: vec3<f32>,
    @location(1) world_position: vec3<f32>,
    @location(2) local_position: vec3<f32>,
    @location(3) uv: vec2<f32>,
    @location(4) colour: vec3<f32>,
    @location(6) hovered: f32,
}

struct VertexInput {
    @location(0) position: vec3<f32>,
    @location(1) normal: vec3<f32>,
}

struct VertexInputColourUV {
    @location(0) position: vec3<f32>,
    @location(1) normal: vec3<f32>,
    @location(2) uv: vec2<f32>,
    @location(3) colour: vec4<f32>,
}

struct LevelInstance {
    @location(2) position: vec2<f32>,
    @location(3) enabled: f32,
    @location(4) lights: vec3<f32>,
    @location(5) hovered: f32,
}
)";

// The view and the pointer's light, after the lighting library.
constexpr std::string_view kLightingHelpers = R"(
fn view_at(p: vec3<f32>) -> vec3<f32> {
    return incoming(p, uniforms.pan, uniforms.scale, PERSPECTIVE);
}

// The pointer's light hangs over the map and rises with the camera's flight.
fn pointer_light() -> vec3<f32> {
    return vec3<f32>(uniforms.mouse_position, LIGHT_HEIGHT + uniforms.height_adjust * DISPLAY_HEIGHT);
}

const MACHINE_DARK: vec3<f32> = vec3<f32>(0.015381, 0.011304, 0.023114);
)";

// The uniforms and the projection, then `tail`.
std::string own_uniforms(std::string_view tail) {
    // The projection reads `uniforms`, so it sits on with_uniforms; it also brings machine_shift,
    // which every stage placing the start machine calls.
    std::string text = with_uniforms(kProjection);
    text += tail;
    return text;
}

// The header (uniforms, projection, the machines' records), then `tail`.
std::string header_only(std::string_view tail) {
    // Stages that need no lighting, such as level_vertex_wgsl, stop at this layer.
    std::string text = own_uniforms(kRecords);
    text += shaders::model_records();
    text += tail;
    return text;
}

// The header, the lighting library and the helpers, then `tail`.
std::string lit(std::string_view tail) {
    // The lighting library goes in as header_only's tail, so kLightingHelpers, which call into it,
    // follow it; every stage shading with pbr_fragment builds on this layer.
    std::string text = header_only(shaders::pbr_lighting());
    text += kLightingHelpers;
    text += tail;
    return text;
}

}  // namespace

// Each level machine is one instance: a model vertex (0.1, 0.2, 0.3) at instance position (5, 7)
// becomes the map point (5.1, 6.7, 0.2) and is projected with depth offset 0.5. Colour and
// metallic are zeroed, and none of the machine-part fragment stages below reads them; lights and
// hovered pass through from the instance.
std::string level_vertex_wgsl() {
    return header_only(R"(
@vertex
fn vs_main(vertex: VertexInput, instance: LevelInstance) -> VertexOutput {
    let p = map_point(vertex.position, vec3<f32>(instance.position, 0.0));
    var out: VertexOutput;
    out.clip_position = project(p, 0.5);
    out.world_normal = map_normal(vertex.normal);
    out.world_position = p;
    out.local_position = vertex.position;
    out.lights = instance.lights;
    out.colour = vec3<f32>(0.0);
    out.metallic = 0.0;
    out.hovered = instance.hovered;
    return out;
}
)");
}

// Dark, non-metallic, roughness 0.35; hovered is added to the exposure, so a fully hovered machine
// shades at 2.5 instead of 1.5.
std::string inner_bitz_fragment_wgsl() {
    return lit(R"(
@fragment
fn fs_main(in: VertexOutput) -> @location(0) vec4<f32> {
    return pbr_fragment(MACHINE_DARK, 0.0, 0.35, in.world_position, in.world_normal, view_at(in.world_position),
                        NODE_LIGHT_DIR, pointer_light(), NODE_AMBIENT, 1.5 + in.hovered);
}
)");
}

std::string shell_fragment_wgsl() {
    return lit(R"(
@group(1) @binding(0) var blurred: texture_2d<f32>;

fn band(g: f32, low: f32, high: f32) -> f32 {
    return select(0.0, 1.0, g >= low && g <= high);
}

// The lighting of a translucent surface (as `pbr_fragment_trans`), where what shows through is a colour:
// the layer behind the glass rather than one grey level.
fn glass(colour: vec3<f32>, roughness: f32, transparency: f32, world_position: vec3<f32>,
         world_normal: vec3<f32>, view: vec3<f32>, ambient: vec3<f32>, transmission: vec3<f32>,
         exposure: f32) -> vec4<f32> {
    let light_vec = pointer_light() - world_position;
    let d2 = dot(light_vec, light_vec);
    let n = normalize(world_normal);
    let sun = pbr_brdf(colour, NODE_LIGHT_COL, 0.0, roughness, normalize(NODE_LIGHT_DIR), n, view);
    let secondary = pbr_brdf(colour, SECONDARY_LIGHT_COL, 0.0, roughness, SECONDARY_LIGHT_DIR, n, view);
    let rim = pbr_brdf(colour, RIM_LIGHT_COL, 0.0, roughness, RIM_LIGHT_DIR, n, view);
    let point = pbr_brdf(colour, vec3<f32>(0.0625 / d2), 0.0, roughness, normalize(light_vec), n, view);
    let diffuse = sun.diffuse + secondary.diffuse + rim.diffuse + point.diffuse + ambient * colour;
    let specular = sun.specular + secondary.specular + rim.specular + point.specular;
    let c = exposure * (diffuse * (1.0 - transparency) + transmission * colour * transparency + specular);
    let mapped = c * (vec3<f32>(1.0) + c / 9.0) / (vec3<f32>(1.0) + c);
    return vec4<f32>(mapped, 1.0);
}

@fragment
fn fs_main(in: VertexOutput) -> @location(0) vec4<f32> {
    let g = (in.local_position.x + in.local_position.z + 1.414) / (2.0 * 1.414);
    let stripes = band(g, 0.064, 0.130) + band(g, 0.614, 0.725) + select(0.0, 1.0, g >= 0.795);
    let colour = mix(vec3<f32>(0.024158, 0.181164, 0.462077), vec3<f32>(0.610496, 0.107023, 0.152926), stripes);
    // The frosted layer behind the glass, bent a little along the surface normal; kept on the texture.
    let size = vec2<i32>(textureDimensions(blurred, 0));
    let at = vec2<i32>(in.clip_position.xy - in.world_normal.xy * 5.0 * uniforms.scale);
    let background = textureLoad(blurred, clamp(at, vec2<i32>(0), size - vec2<i32>(1)), 0);
    return glass(colour, 0.45, 0.95, in.world_position, in.world_normal, view_at(in.world_position),
                 NODE_AMBIENT * (1.0 + 2.0 * in.hovered), background.rgb, 1.5 + 2.0 * in.hovered);
}
)");
}

std::string lights_fragment_wgsl() {
    return lit(R"(
fn band(g: f32, low: f32, high: f32) -> f32 {
    return select(0.0, 1.0, g >= low && g <= high);
}

@fragment
fn fs_main(in: VertexOutput) -> @location(0) vec4<f32> {
    let g = in.local_position.x - in.local_position.z;
    let s = band(g, 0.625, 0.725) * in.lights.x + band(g, 0.725, 0.825) * in.lights.y
        + band(g, 0.825, 0.925) * in.lights.z;
    let emission = 5.0 * mix(vec3<f32>(0.027035, 0.083653, 0.1948), vec3<f32>(0.523711, 0.003391, 0.18811), s);
    let lit = pbr_fragment(vec3<f32>(0.1), 0.0, 0.1, in.world_position, in.world_normal, view_at(in.world_position),
                           NODE_LIGHT_DIR, pointer_light(), NODE_AMBIENT, 1.5);
    return lit + vec4<f32>(emission, 0.0);
}
)");
}

// A fully metallic wire colour with roughness 0.6 and a fixed exposure.
std::string wires_fragment_wgsl() {
    return lit(R"(
@fragment
fn fs_main(in: VertexOutput) -> @location(0) vec4<f32> {
    return pbr_fragment(WIRE_COLOUR, 1.0, 0.6, in.world_position, in.world_normal, view_at(in.world_position),
                        NODE_LIGHT_DIR, pointer_light(), NODE_AMBIENT, 1.5);
}
)");
}

// A Gaussian falloff centred on the screen, stretched along x by the 0.6 factor: local (0.5, 0)
// gives q = (0.3, 0) and d = exp(−0.45) ≈ 0.64. The emission is 0.02·d when idle and 0.10·d when
// fully hovered, tinted (2, 4.5, 3), over a near-black base.
std::string screen_fragment_wgsl() {
    return lit(R"(
@fragment
fn fs_main(in: VertexOutput) -> @location(0) vec4<f32> {
    let q = in.local_position.xz * vec2<f32>(0.6, 1.0);
    let d = exp(-5.0 * dot(q, q));
    // A faint glow from the screen's middle that brightens on hover.
    let emission = (0.02 + 0.08 * in.hovered) * d;
    let lit = pbr_fragment(0.1 * MACHINE_DARK, 0.0, 0.6, in.world_position, in.world_normal,
                           view_at(in.world_position), NODE_LIGHT_DIR, pointer_light(), NODE_AMBIENT, 1.5);
    return lit + vec4<f32>(emission * vec3<f32>(2.0, 4.5, 3.0), 0.0);
}
)");
}

// No vertex buffer is read: the vertex index alone builds the ring. side = index / 2 runs 0..16,
// and end = index % 2 alternates between the link's start and end. The 34 indices of
// kTubeRingVertices therefore form a strip whose side 16 lands at angle 2π and closes the ring.
// The circle lies in the plane spanned by the map-plane perpendicular m and the up axis, with
// radius link.radius.
std::string link_vertex_wgsl() {
    return lit(R"(
@vertex
fn vs_main(@builtin(vertex_index) vertex: u32, link: LinkInstanceInput) -> VertexOutput {
    let side = vertex / 2u;
    let end = f32(vertex % 2u);
    let a = 2.0 * PI * f32(side) / 16.0;
    let c = mix(link.start_position, link.end_position, end);
    let d = mix(link.start_direction, link.end_direction, end);
    let m = vec2<f32>(d.y, -d.x);
    // The tubes hang just below the map's plane.
    let p = vec3<f32>(c + m * cos(a) * link.radius, sin(a) * link.radius - 0.097757);
    var out: VertexOutput;
    out.clip_position = project(p, 0.5);
    out.world_normal = vec3<f32>(cos(a) * m, sin(a));
    out.world_position = p;
    out.local_position = p;
    out.lights = vec3<f32>(0.0);
    out.colour = link.colour;
    out.metallic = 1.0;
    out.hovered = 0.0;
    return out;
}
)");
}

// Roughness is 0.45 + 0.15·metallic, so 0.6 for the fully metallic tubes the vertex stage emits,
// and the exposure is 2.0 rather than the machines' 1.5.
std::string link_fragment_wgsl() {
    return lit(R"(
@fragment
fn fs_main(in: VertexOutput) -> @location(0) vec4<f32> {
    // The tubes lie on the map itself: the pointer's light does not rise with the flight for them.
    return pbr_fragment(in.colour, in.metallic, 0.45 + 0.15 * in.metallic, in.world_position, in.world_normal,
                        view_at(in.world_position), NODE_LIGHT_DIR,
                        vec3<f32>(uniforms.mouse_position, LIGHT_HEIGHT), NODE_AMBIENT, 2.0);
}
)");
}

// The begin marker needs no lighting, so it sits on own_uniforms. Its 2D vertices are offset by
// begin_position on the map plane and projected with depth offset 0.2 instead of 0.5, and the
// alpha is begin_visibility. The gradient factor dot((1, 0.7), v) − 0.9 is not clamped: local (0,
// 0) gives −0.9, and mix extrapolates beyond the two colours.
std::string begin_wgsl() {
    return own_uniforms(R"(
struct BeginOutput {
    @builtin(position) clip_position: vec4<f32>,
    @location(0) local_position: vec2<f32>,
}

@vertex
fn vs_main(@location(0) v: vec2<f32>) -> BeginOutput {
    var out: BeginOutput;
    out.clip_position = project(vec3<f32>(uniforms.begin_position + v, 0.0), 0.2);
    out.local_position = v;
    return out;
}

@fragment
fn fs_main(in: BeginOutput) -> @location(0) vec4<f32> {
    let colour = mix(vec3<f32>(0.048712, 1.0, 0.325581), vec3<f32>(0.421513, 1.0, 0.318676),
                     dot(vec2<f32>(1.0, 0.7), in.local_position) - 0.9);
    return vec4<f32>(colour, uniforms.begin_visibility);
}
)");
}

namespace {

// Where the scene display and its tape stand, relative to the start machine's origin.
constexpr std::string_view kDisplayOffset = R"(
fn display_offset() -> vec3<f32> {
    return vec3<f32>(uniforms.ribbon_position, 0.0) + vec3<f32>(4.56395 + machine_shift(), 0.510249, 0.691452);
}
)";

}  // namespace

// Places the display mesh at display_offset, which adds machine_shift to x: at height_adjust 1 the
// shift is 0, at 0.5 it is 1, and at 0 the 1e-3 floor gives 999. The vertex colour's alpha carries
// metallic, and roughness falls from 0.5 to 0.3 as metallic goes from 0 to 1.
std::string scene_display_wgsl() {
    std::string tail{kDisplayOffset};
    tail += R"(
@vertex
fn vs_main(vertex: ColourVertexInput) -> VertexOutput {
    let p = map_point(vertex.position, display_offset());
    var out: VertexOutput;
    out.clip_position = project(p, 0.5);
    out.world_normal = map_normal(vertex.normal);
    out.world_position = p;
    out.local_position = vertex.position;
    out.lights = vec3<f32>(0.0);
    out.colour = vertex.colour.rgb;
    out.metallic = vertex.colour.a;
    out.hovered = 0.0;
    return out;
}

@fragment
fn fs_main(in: VertexOutput) -> @location(0) vec4<f32> {
    return pbr_fragment(in.colour, in.metallic, 0.5 - 0.2 * in.metallic, in.world_position, in.world_normal,
                        view_at(in.world_position), NODE_LIGHT_DIR, pointer_light(), NODE_AMBIENT, 1.5);
}
)";
    return lit(tail);
}

// Shares display_offset with the scene display, so the tape and the display move together. The
// label texture at group 1 supplies brightness in its red channel. hovered_button 0, 1 or 2 picks
// the vertex-colour channel that brightens, and any other value leaves h at 0. For example, l =
// 0.5 with h = 1 gives the colour (0.6, 0.6, 0.57).
std::string tape_wgsl() {
    std::string tail{kDisplayOffset};
    tail += R"(
@group(1) @binding(0) var tape_texture: texture_2d<f32>;
@group(1) @binding(1) var tape_sampler: sampler;

@vertex
fn vs_main(vertex: VertexInputColourUV) -> VertexOutputUV {
    let p = map_point(vertex.position, display_offset());
    var out: VertexOutputUV;
    out.clip_position = project(p, 0.5);
    out.world_normal = map_normal(vertex.normal);
    out.world_position = p;
    out.local_position = vertex.position;
    out.uv = vertex.uv;
    out.colour = vertex.colour.rgb;
    out.hovered = 0.0;
    return out;
}

@fragment
fn fs_main(in: VertexOutputUV) -> @location(0) vec4<f32> {
    let l = textureSample(tape_texture, tape_sampler, in.uv).r;
    // The vertex colour marks the label's regions: red the big button's, green the reset's, blue the third.
    var h = 0.0;
    switch uniforms.hovered_button {
        case 0u: { h = in.colour.r; }
        case 1u: { h = in.colour.g; }
        case 2u: { h = in.colour.b; }
        default: {}
    }
    let colour = vec3<f32>(l) + vec3<f32>(0.05, 0.05, 0.02) * h + 0.05;
    return pbr_fragment(colour, 0.0, 0.8, in.world_position, in.world_normal, view_at(in.world_position),
                        NODE_LIGHT_DIR, pointer_light(), NODE_AMBIENT, 1.5);
}
)";
    return lit(tail);
}

// Drawn instanced: instance_index picks one of the two BUTTONS positions, with any index above 1
// reusing the second. hovered is set when hovered_button equals the instance index. The glow added
// to the ambient is 1.5 − 3·|local|: full at the model origin, zero at distance 0.5 and negative
// beyond.
std::string buttons_wgsl() {
    return lit(R"(
const BUTTONS = array<vec3<f32>, 2>(vec3<f32>(3.25609, -0.363293, 0.863143),
                                    vec3<f32>(3.40094, -0.029417, 0.789697));

@vertex
fn vs_main(vertex: ColourVertexInput, @builtin(instance_index) button: u32) -> VertexOutput {
    let offset = vec3<f32>(uniforms.ribbon_position, 0.0) + BUTTONS[min(button, 1u)]
        + vec3<f32>(machine_shift(), 0.0, 0.0);
    let p = map_point(vertex.position, offset);
    var out: VertexOutput;
    out.clip_position = project(p, 0.5);
    out.world_normal = map_normal(vertex.normal);
    out.world_position = p;
    out.local_position = vertex.position;
    out.lights = vec3<f32>(0.0);
    out.colour = vertex.colour.rgb;
    out.metallic = 0.0;
    out.hovered = select(0.0, 1.0, uniforms.hovered_button == button);
    return out;
}

@fragment
fn fs_main(in: VertexOutput) -> @location(0) vec4<f32> {
    // A hovered button lights up from its centre.
    let glow = in.hovered * vec3<f32>(1.0, 0.9, 0.5) * (1.5 - 3.0 * length(in.local_position));
    return pbr_fragment(in.colour, 0.0, 0.5, in.world_position, in.world_normal, view_at(in.world_position),
                        NODE_LIGHT_DIR, pointer_light(), NODE_AMBIENT + glow, 2.0);
}
)");
}

std::string noise_wgsl() {
    std::string stages(R"(
struct NoiseOutput {
    @builtin(position) clip_position: vec4<f32>,
    @location(0) @interpolate(perspective, sample) xy: vec2<f32>,
}
)");
    stages += shaders::pcg3d();
    stages += R"(
@vertex
fn vs_main(@builtin(vertex_index) vertex: u32) -> NoiseOutput {
    let k = vec2<f32>(f32(vertex % 2u) * 2.0 - 1.0, f32(vertex / 2u) * 2.0 - 1.0);
    let p = vec3<f32>(uniforms.ribbon_position + k, 0.0) + vec3<f32>(4.56395 + machine_shift(), 0.510249, 0.782226);
    var out: NoiseOutput;
    out.clip_position = project(p, 0.5);
    out.xy = k;
    return out;
}

@fragment
fn fs_main(in: NoiseOutput) -> @location(0) vec4<f32> {
    // The size is huge once the screen has gone black; the conversion saturates.
    let h = pcg3d(vec3<u32>(u32(in.xy.x * 10000.0 + 10000.0), u32(in.xy.y * 10000.0 + 10000.0),
                            u32(clamp(uniforms.circle_size * 100.0, 0.0, 4294967040.0))));
    let outside = select(0.0, 1.0, dot(in.xy, in.xy) >= uniforms.circle_size * sqrt(2.0));
    return vec4<f32>(vec3<f32>(mix(0.0, h.x, outside)), 1.0);
}
)";
    // Wrapped last, so the uniform record and the projection (project, machine_shift) open the
    // text ahead of NoiseOutput and pcg3d.
    return own_uniforms(stages);
}

// The level screen's dialogue boxes, under the map's uniform record: its `scale` and `aspect_ratio`
// are what the boxes' stages read.
std::string message_box_wgsl() {
    // Carries the uniform record, the lighting records and the lighting library, but neither the
    // map projection nor the machines' stage records.
    std::string text = with_uniforms(shaders::pbr_lighting());
    text += scene::message_box_stages_wgsl();
    return text;
}

// A unit quad from the vertex index, with xy in {0, 1}², scaled to half-width 0.336288 around
// OFFSET and added to the 2D position at location 0. Vertex 3 gives xy (1, 1) and q.xy ≈ (−0.232,
// 0.387). OFFSET is applied in map axes directly, without map_point's axis swap, and xy reaches
// the fragment stage as 0..1 coordinates.
std::string preview_vertex_wgsl() {
    return own_uniforms(R"(
// What the preview fragment stages read: the common prelude's `VertexOutput`.
struct VertexOutput {
    @builtin(position) clip_position: vec4<f32>,
    @location(0) @interpolate(perspective, sample) xy: vec2<f32>,
}

// Where the screen sits on a level machine.
const OFFSET: vec3<f32> = vec3<f32>(-0.56828, 0.050985, -0.047155);

@vertex
fn vs_main(@builtin(vertex_index) vertex: u32, @location(0) position: vec2<f32>) -> VertexOutput {
    let xy = vec2<f32>(f32(vertex % 2u), f32(vertex / 2u));
    let q = vec3<f32>((2.0 * xy - 1.0) * 0.336288, 0.0) + OFFSET;
    var out: VertexOutput;
    out.clip_position = project(vec3<f32>(position + q.xy, q.z), 0.5);
    out.xy = xy;
    return out;
}
)");
}

namespace {

// Six vec3<f32> fields; in WGSL storage layout each is aligned to 16 bytes, so the record is 96
// bytes, matching kRibbonRecordBytes.
constexpr std::string_view kRibbonInstance = R"(
struct Instance {
    start_position: vec3<f32>,
    start_normal: vec3<f32>,
    start_binormal: vec3<f32>,
    end_position: vec3<f32>,
    end_normal: vec3<f32>,
    end_binormal: vec3<f32>,
}
)";

}  // namespace

std::string ribbon_compute_wgsl() {
    std::string text = with_uniforms(kRibbonInstance);
    text += R"(
@group(0) @binding(1) var<storage, read_write> instances: array<Instance>;

const PI: f32 = radians(180.0);

// The cable's ten control points from the machine's side to the display, three cubic pieces.
const POINTS = array<vec3<f32>, 10>(
    vec3<f32>(0.6550729, 0.4423989, -0.1475803), vec3<f32>(0.6551461, 0.5151016, -0.1541905),
    vec3<f32>(0.6646506, 0.5160987, -0.1802968), vec3<f32>(0.6463270, 0.6213261, -0.2185393),
    vec3<f32>(0.5729766, 1.0425586, -0.3716265), vec3<f32>(0.6835133, 1.1256480, 0.1299683),
    vec3<f32>(1.4994597, 0.8855739, 0.4477303), vec3<f32>(2.1239882, 0.7018204, 0.6909465),
    vec3<f32>(2.7096832, 0.8023797, 0.7369239), vec3<f32>(3.4574444, 0.7973837, 0.7055930));

// The twist at each piece's ends: the first piece is turned over, the middle one turns back.
const FLIP = array<f32, 4>(-PI, -PI, 0.0, 0.0);

struct Frame {
    position: vec3<f32>,
    normal: vec3<f32>,
    binormal: vec3<f32>,
}

fn frame_at(piece: u32, t: f32, offset: f32) -> Frame {
    let p0 = POINTS[3u * piece];
    let p1 = POINTS[3u * piece + 1u];
    let p2 = POINTS[3u * piece + 2u];
    let p3 = POINTS[3u * piece + 3u];
    let c0 = p0;
    let c1 = 3.0 * (p1 - p0);
    let c2 = 3.0 * (p0 - 2.0 * p1 + p2);
    let c3 = -p0 + 3.0 * p1 - 3.0 * p2 + p3;
    let tangent = normalize(c1 + 2.0 * c2 * t + 3.0 * c3 * t * t);
    let n = normalize(cross(tangent, vec3<f32>(0.0, 0.0, 1.0)));
    let b = normalize(cross(tangent, n));
    let angle = mix(FLIP[piece], FLIP[piece + 1u], t);
    var frame: Frame;
    frame.normal = cos(angle) * n + sin(angle) * b;
    frame.binormal = -sin(angle) * n + cos(angle) * b;
    frame.position = c0 + c1 * t + c2 * t * t + c3 * t * t * t + frame.normal * offset
        + vec3<f32>(uniforms.ribbon_position, 0.0);
    return frame;
}

@compute @workgroup_size(16, 16, 1)
fn create_instances(@builtin(workgroup_id) group: vec3<u32>, @builtin(local_invocation_id) local: vec3<u32>,
                    @builtin(global_invocation_id) global: vec3<u32>) {
    let piece = min(group.x, 2u);
    let offset = f32(local.x) * 0.02 - 0.3;
    // The cable grows piece after piece as the extension rises.
    let visible = max(0.0, uniforms.ribbon_extension - f32(piece));
    let t0 = min(f32(local.y) / 16.0, visible);
    let t1 = min(f32(local.y + 1u) / 16.0, visible);
    let start = frame_at(piece, t0, offset);
    let end = frame_at(piece, t1, offset);
    let index = 48u * global.y + global.x;
    if (index >= arrayLength(&instances)) {
        return;
    }
    instances[index] = Instance(start.position, start.normal, start.binormal, end.position, end.normal,
                                end.binormal);
}
)";
    return text;
}

// Draws each Instance written by the compute stage as a ring of radius 0.01 around its segment,
// read-only from the same binding. The vertex index builds the strip as in the link tubes,
// interpolating position, normal and binormal between the segment's ends, and the ring is shaded
// as fully metallic wire.
std::string ribbon_vertex_wgsl() {
    std::string tail{kRibbonInstance};
    tail += R"(
@group(0) @binding(1) var<storage, read> instances: array<Instance>;

@vertex
fn vs_main(@builtin(vertex_index) vertex: u32, @builtin(instance_index) instance: u32) -> VertexOutput {
    let segment = instances[instance];
    let side = vertex / 2u;
    let end = f32(vertex % 2u);
    let a = 2.0 * PI * f32(side) / 16.0;
    let position = mix(segment.start_position, segment.end_position, end);
    let normal = normalize(mix(segment.start_normal, segment.end_normal, end));
    let binormal = normalize(mix(segment.start_binormal, segment.end_binormal, end));
    let world_normal = cos(a) * normal - sin(a) * binormal;
    let p = position + world_normal * 0.01;
    var out: VertexOutput;
    out.clip_position = project(p, 0.5);
    out.world_normal = world_normal;
    out.world_position = p;
    out.local_position = p;
    out.lights = vec3<f32>(0.0);
    out.colour = WIRE_COLOUR;
    out.metallic = 1.0;
    out.hovered = 0.0;
    return out;
}
)";
    return lit(tail);
}

}  // namespace gf::game
