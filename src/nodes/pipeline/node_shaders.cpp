/*
 * Builds the node editor's WGSL texts from fixed string pieces. Most modules start with a prefix
 * of the uniform record, the lighting library's light records, the model records and kHeader, then
 * add their own stage part. The background, socket and preview modules are joined from other
 * preludes instead. Each public function builds its text once into a function-local static string
 * and returns a view of it, so the view stays valid until the program exits and later calls only
 * return it. kHeader holds the projection, the y-up to plane turn, the channel colouring and
 * node_vertex that the body, symbol, link, outline and tray parts call, so none of those parts
 * compiles alone.
 */
#include "nodes/pipeline/node_shaders.h"

#include "nodes/shader_texts.h"
#include "shaders/model_records.h"
#include "shaders/prelude.h"

#include <string>

namespace gf::nodes::node_shaders {
namespace {

// The light records of the lighting library and the uniform binding.
std::string_view lighting_records() {
    // The text is fetched by name each time with_header runs, which happens once per module text
    // because every caller runs inside a static initialiser.
    return shaders::shader_source("prelude_lighting_records.wgsl");
}

// Reads scale, aspect_ratio and pan from the uniforms and WIRE_COLOUR from the records that
// with_header puts in front of it. NodeInstanceInput's locations 5 to 10 must match
// kNodeAttributes and NodeInstance's offsets. In world_to_clip, w falls as z rises. At scale 1, a
// palette entry lifted 0.3 gets w = 1 - 0.2·0.3 = 0.94, so it is drawn about 6% farther from the
// view centre than a graph node. In channel_colour, a vertex coloured (1, 0, 0) takes the main
// colour plus 0.1 when selected, and any vertex with blue 1 is pure wire.
constexpr std::string_view kHeader = R"(
struct NodeVertexOutput {
    @builtin(position) clip_position: vec4<f32>,
    @location(0) @interpolate(perspective, centroid) world_normal: vec3<f32>,
    @location(1) colour: vec3<f32>,
    @location(2) world_position: vec3<f32>,
    @location(3) metallic: f32,
}

struct NodeInstanceInput {
    @location(5) position: vec2<f32>,
    @location(6) selected: f32,
    @location(7) menu: f32,
    @location(8) open: f32,
    @location(9) colour_main: vec3<f32>,
    @location(10) colour_body: vec3<f32>,
}

const PERSPECTIVE: f32 = 0.2;

// Models are built y-up; the editor plane has its height in z.
fn model_to_plane(v: vec3<f32>) -> vec3<f32> {
    return vec3<f32>(v.x, -v.z, v.y);
}

fn world_to_clip(w: vec3<f32>) -> vec4<f32> {
    let s = uniforms.scale;
    let p = w * s * vec3<f32>(1.0, uniforms.aspect_ratio, 1.0) + vec3<f32>(uniforms.pan, 0.5);
    return vec4<f32>(p, 1.0 - PERSPECTIVE * w.z * s);
}

// Vertex colours are masks: red picks the kind's main colour over its body colour, green darkens and
// blue turns the surface to copper.
fn channel_colour(c: vec3<f32>, main: vec3<f32>, body: vec3<f32>, selected: f32) -> vec3<f32> {
    let base = mix(body, main, c.r) + 0.1 * selected;
    return mix(mix(base, vec3<f32>(0.0), c.g), WIRE_COLOUR, c.b);
}

fn node_vertex(position: vec3<f32>, normal: vec3<f32>, colour: vec3<f32>, metallic: f32) -> NodeVertexOutput {
    var out: NodeVertexOutput;
    out.clip_position = world_to_clip(position);
    out.world_normal = normal;
    out.colour = colour;
    out.world_position = position;
    out.metallic = metallic;
    return out;
}
)";

// The vertex colour's blue channel is also the metallic value, so the faces that channel_colour
// turns to copper are exactly the metallic ones.
constexpr std::string_view kBodyVertex = R"(
@vertex
fn vs_main(vertex: ColourVertexInput, node: NodeInstanceInput) -> NodeVertexOutput {
    // Palette entries float above the graph.
    let lift = vec3<f32>(node.position, 0.3 * node.menu);
    let colour = channel_colour(vertex.colour.rgb, node.colour_main, node.colour_body, node.selected);
    return node_vertex(model_to_plane(vertex.position) + lift, model_to_plane(vertex.normal), colour,
                       vertex.colour.b);
}
)";

// Locations 3 to 5 must match kSymbolAttributes and SymbolInstance's 16-byte stride. The metallic
// value is 1 - alpha: a vertex with alpha 1 keeps its colour and is not metallic, and one with
// alpha 0 is fully metallic wire.
constexpr std::string_view kSymbolVertex = R"(
struct SymbolInstanceInput {
    @location(3) position: vec2<f32>,
    @location(4) selected: f32,
    @location(5) menu: f32,
}

@vertex
fn vs_main(vertex: ColourVertexInput, symbol: SymbolInstanceInput) -> NodeVertexOutput {
    let lift = vec3<f32>(symbol.position, 0.3 * symbol.menu);
    // Alpha keeps the symbol's own colour; where it is zero the symbol is copper wire.
    let c = vertex.colour;
    let colour = mix(WIRE_COLOUR, c.rgb, c.a) + 0.1 * symbol.selected;
    return node_vertex(model_to_plane(vertex.position) + lift, model_to_plane(vertex.normal), colour, 1.0 - c.a);
}
)";

// Vertex i lies on ring side i/2 at angle 2π·side/16, at the segment's start for even i and at its
// end for odd i. The 34 vertices cover sides 0 to 16, so side 16 repeats angle 0 and closes the
// tube. The 1e-9 added before normalize turns a zero direction into (1, 0) instead of a NaN. The
// ring offset doubles as the normal, and links always get metallic 0.6.
constexpr std::string_view kLinkVertex = R"(
// 34 vertices per segment: a strip around a 16-sided tube, sunk so that links run under the bodies.
@vertex
fn vs_main(@builtin(vertex_index) i: u32, link: LinkInstanceInput) -> NodeVertexOutput {
    let side = i / 2u;
    let along = f32(i % 2u);
    let angle = 2.0 * PI * f32(side) / 16.0;
    let centre = mix(link.start_position, link.end_position, along);
    let tangent = normalize(mix(link.start_direction, link.end_direction, along) + vec2<f32>(1e-9, 0.0));
    let across = vec2<f32>(-tangent.y, tangent.x);
    let ring = vec3<f32>(across * cos(angle), sin(angle));
    let position = vec3<f32>(centre, -0.097757) + ring * link.radius;
    return node_vertex(position, ring, link.colour, 0.6);
}
)";

// Roughness follows metallic, from 0.45 on a plain surface to 0.6 on a fully metallic one. The
// point light sits over the mouse at LIGHT_HEIGHT.
constexpr std::string_view kOpaqueFragment = R"(
@fragment
fn fs_main(in: NodeVertexOutput) -> @location(0) vec4<f32> {
    let view = incoming(in.world_position, uniforms.pan, uniforms.scale, PERSPECTIVE);
    return pbr_fragment(in.colour, in.metallic, 0.45 + 0.15 * in.metallic, in.world_position, in.world_normal,
                        view, NODE_LIGHT_DIR, vec3<f32>(uniforms.mouse_position, LIGHT_HEIGHT), NODE_AMBIENT, 2.0);
}
)";

// The glass lets the blurred first pass (symbols, links, background) through in its own tint. The
// transmitted light is a colour, so the lights are summed here rather than through the library's scalar
// transmission.
constexpr std::string_view kGlassFragment = R"(
@group(1) @binding(0) var blurred: texture_2d<f32>;

fn glass(colour: vec3<f32>, metallic: f32, roughness: f32, transparency: f32, world_position: vec3<f32>,
         world_normal: vec3<f32>, view: vec3<f32>, transmission: vec3<f32>, exposure: f32) -> vec4<f32> {
    let light_pos = vec3<f32>(uniforms.mouse_position, LIGHT_HEIGHT);
    let light_vec = light_pos - world_position;
    let d2 = max(dot(light_vec, light_vec), 1e-6);
    let n = normalize(world_normal);
    let sun = pbr_brdf(colour, NODE_LIGHT_COL, metallic, roughness, normalize(NODE_LIGHT_DIR), n, view);
    let secondary = pbr_brdf(colour, SECONDARY_LIGHT_COL, metallic, roughness, SECONDARY_LIGHT_DIR, n, view);
    let rim = pbr_brdf(colour, RIM_LIGHT_COL, metallic, roughness, RIM_LIGHT_DIR, n, view);
    let point = pbr_brdf(colour, vec3<f32>(0.0625 / d2), metallic, roughness, normalize(light_vec), n, view);
    let diffuse = sun.diffuse + secondary.diffuse + rim.diffuse + point.diffuse + NODE_AMBIENT * colour;
    let specular = sun.specular + secondary.specular + rim.specular + point.specular;
    let c = exposure * (diffuse * (1.0 - transparency) + transmission * colour * transparency + specular);
    let white = 3.0;
    let mapped = c * (vec3<f32>(1.0) + c / (white * white)) / (vec3<f32>(1.0) + c);
    return vec4<f32>(mapped, 1.0);
}

@fragment
fn fs_main(in: NodeVertexOutput) -> @location(0) vec4<f32> {
    let view = incoming(in.world_position, uniforms.pan, uniforms.scale, PERSPECTIVE);
    // The blurred layer may be smaller than the target at the edges of a resize: stay inside it.
    let size = vec2<i32>(textureDimensions(blurred, 0));
    let texel = clamp(vec2<i32>(in.clip_position.xy), vec2<i32>(0), max(size - 1, vec2<i32>(0)));
    let behind = textureLoad(blurred, texel, 0).rgb;
    return glass(in.colour, in.metallic, 0.45 + 0.15 * in.metallic, 0.9, in.world_position, in.world_normal,
                 view, behind, 3.0);
}
)";

// Drawn with the body mesh and the node instances just before the bodies. Each vertex moves
// 0.05·selected along its normal, so only a selected node's white shell reaches past its body and
// remains as a rim. An unselected node's shell matches the body exactly.
constexpr std::string_view kOutline = R"(
@vertex
fn vs_main(vertex: ColourVertexInput, node: NodeInstanceInput) -> NodeVertexOutput {
    let lift = vec3<f32>(node.position, 0.3 * node.menu);
    let normal = model_to_plane(vertex.normal);
    let position = model_to_plane(vertex.position) + 0.05 * node.selected * normal + lift;
    return node_vertex(position, normal, vec3<f32>(1.0), 0.0);
}

@fragment
fn fs_main(in: NodeVertexOutput) -> @location(0) vec4<f32> {
    return vec4<f32>(1.0);
}
)";

// Each vertex is morphed in model space, before model_to_plane, by the instance's open value. At
// open 0 the tray keeps its closed shape, and at open 1 the full morph offset is added. The
// overshoot of preview_openness, about 1.067, pushes the tray briefly past its open shape. The
// normal is blended the same way and renormalised.
constexpr std::string_view kTrayVertex = R"(
struct MorphVertexInput {
    @location(0) position: vec3<f32>,
    @location(1) normal: vec3<f32>,
    @location(2) colour: vec3<f32>,
    @location(3) morph_position: vec3<f32>,
    @location(4) morph_normal: vec3<f32>,
}

@vertex
fn vs_main(vertex: MorphVertexInput, node: NodeInstanceInput) -> NodeVertexOutput {
    let lift = vec3<f32>(node.position, 0.3 * node.menu);
    let position = vertex.position + node.open * vertex.morph_position;
    let normal = normalize(vertex.normal + node.open * vertex.morph_normal);
    let colour = channel_colour(vertex.colour, node.colour_main, node.colour_body, node.selected);
    return node_vertex(model_to_plane(position) + lift, model_to_plane(normal), colour, vertex.colour.b);
}
)";

// After the common prelude, whose full-screen `VertexOutput` the quad stage writes and whose `pcg2d`
// picks the tiles.
constexpr std::string_view kBackground = R"(
fn cell_hash(p: vec2<f32>, s: f32) -> vec2<f32> {
    return pcg2d(vec2<u32>(vec2<i32>(floor(p * s)) + vec2<i32>(10000)));
}

fn box_distance(p: vec2<f32>, centre: vec2<f32>, half_size: vec2<f32>) -> f32 {
    let d = abs(p - centre) - half_size;
    return length(max(d, vec2<f32>(0.0))) + min(max(d.x, d.y), 0.0);
}

// How far a world point is from the scene square and the three editor buttons beside it.
fn free_zone_distance(p: vec2<f32>) -> f32 {
    let bottom_left = uniforms.scene_world_bottom_left;
    let top_right = uniforms.scene_world_top_right;
    let centre = 0.5 * (bottom_left + top_right);
    let h = 0.5 * abs(top_right.x - bottom_left.x);
    let square = box_distance(p, centre, 0.5 * abs(top_right - bottom_left));
    let start = length(p - (centre + h * vec2<f32>(-1.30786, -0.873542))) - 0.205249 * h;
    let reset = length(p - (centre + h * vec2<f32>(-1.16301, -0.539666))) - 0.135218 * h;
    let level_select = box_distance(p, centre + h * vec2<f32>(-1.1228, 0.43402), h * vec2<f32>(0.05, 0.149575));
    return min(min(square, start), min(reset, level_select));
}

@fragment
fn fs_main(in: VertexOutput) -> @location(0) vec4<f32> {
    let p = (in.xy - 0.5 - 0.5 * uniforms.pan) * 2.0 * vec2<f32>(1.0, 1.0 / uniforms.aspect_ratio) / uniforms.scale;
    var s = 1.5 * 0.625;
    var hash = cell_hash(p, s);
    for (var i = 0; i < 3; i++) {
        if (hash.x > 0.5) {
            s = s * 2.0;
            hash = cell_hash(p, s);
        }
    }
    let uv = 2.0 * fract(p * s) - 1.0;
    let cell_centre = (floor(p * s) + 0.5) / s;
    // Tiles grow out from the reveal's origin and shrink near the scene and its buttons so that even
    // their corners (a half-size times the square root of 2 from the centre) stay 0.05 clear.
    let reveal = saturate(1.0 + 4.0 * uniforms.quadtree_expansion - length(cell_centre - uniforms.quadtree_origin));
    let clearance = saturate(2.0 * s * (free_zone_distance(cell_centre) - 0.05) / 1.4142136);
    let size = reveal * clearance;
    if (size <= 0.0 || max(abs(uv.x), abs(uv.y)) >= size) {
        discard;
    }
    let q = uv / size;
    let bulge = 0.18 * q * pow(vec2<f32>(1.0) - 0.81 * q * q, vec2<f32>(-0.9));
    let n = normalize(vec3<f32>(bulge, 1.0));
    let vignette = 1.0 - 0.5 * saturate(length(in.xy - 0.5));
    let world = vec3<f32>(p, 0.0);
    let view = incoming(world, uniforms.pan, uniforms.scale, 0.2);
    return pbr_fragment(vec3<f32>(0.016, 0.016, 0.02) * vignette, 1.0, 0.8, world, n, view, NODE_LIGHT_DIR,
                        vec3<f32>(uniforms.mouse_position, 0.2), NODE_AMBIENT, 1.5);
}
)";

// The uniform binding is declared here because sockets() puts only the uniform record in front of
// this text. The vertex pairs run left to right: the label's left cap, the label's right end, the
// socket centre, the socket's right cap. Odd vertices lie on the top edge. uw runs from -1 to 1
// across the caps and stays 0 along the label, so smoothstep on dot(uw, uw) rounds only the ends.
// With width 0 the middle pairs coincide and the bar becomes a disc. A locked socket keeps 0.1 of
// its alpha, which the stripes then cut.
constexpr std::string_view kSockets = R"(
@group(0) @binding(0) var<uniform> uniforms: Uniforms;

struct SocketInstanceInput {
    @location(0) locked: f32,
    @location(1) opacity: f32,
    @location(2) width: f32,
    @location(3) position: vec2<f32>,
    @location(4) radius: f32,
}

struct SocketOutput {
    @builtin(position) clip_position: vec4<f32>,
    @location(0) uw: vec2<f32>,
    @location(1) world_xy: vec2<f32>,
    @location(2) @interpolate(flat) opacity: f32,
    @location(3) @interpolate(flat) locked: f32,
}

// A rounded bar of 8 vertices: the label stretches left of the socket's round end.
@vertex
fn vs_main(@builtin(vertex_index) i: u32, socket: SocketInstanceInput) -> SocketOutput {
    let pair = i / 2u;
    let w = select(-1.0, 1.0, i % 2u == 1u);
    var xs = array<f32, 4>(-socket.width - socket.radius, -socket.width, 0.0, socket.radius);
    var us = array<f32, 4>(-1.0, 0.0, 0.0, 1.0);
    let world = socket.position + vec2<f32>(xs[pair], w * socket.radius);
    var out: SocketOutput;
    let s = uniforms.scale;
    out.clip_position = vec4<f32>(world * s * vec2<f32>(1.0, uniforms.aspect_ratio) + uniforms.pan, 0.5 * s + 0.5, 1.0);
    out.uw = vec2<f32>(us[pair], w);
    out.world_xy = world;
    out.opacity = socket.opacity;
    out.locked = socket.locked;
    return out;
}

@fragment
fn fs_main(in: SocketOutput) -> @location(0) vec4<f32> {
    let r = dot(in.uw, in.uw);
    var alpha = (1.0 - 0.9 * in.locked) * in.opacity * smoothstep(1.0, 0.9, r);
    // Locked sockets are cut by diagonal stripes.
    let stripe = fract(10.0 * (in.world_xy.x + in.world_xy.y));
    alpha = alpha * (1.0 - in.locked * smoothstep(0.4, 0.5, stripe) * smoothstep(1.0, 0.9, stripe));
    return vec4<f32>(1.0, 1.0, 1.0, alpha);
}
)";

constexpr std::string_view kPreviewVertex = R"(
struct PreviewInstanceInput {
    @location(2) position: vec2<f32>,
    @location(3) node: u32,
    @location(4) visibility: f32,
}

// The preview hangs below its node on the tray, growing downwards as the tray slides out.
@vertex
fn vs_main(@builtin(vertex_index) i: u32, preview: PreviewInstanceInput) -> VertexOutput {
    let corner = vec2<f32>(f32(i % 2u), f32(i / 2u));
    let size = vec2<f32>(1.1, 1.1 * preview.visibility);
    let lower_left = preview.position + vec2<f32>(-0.55, -0.32 - 1.1 * preview.visibility);
    let world = lower_left + corner * size;
    let s = uniforms.scale;
    var out: VertexOutput;
    out.clip_position = vec4<f32>(world * s * vec2<f32>(1.0, uniforms.aspect_ratio) + uniforms.pan, 0.5 * s + 0.5, 1.0);
    out.xy = corner;
    out.node = preview.node;
    out.opacity = saturate((preview.visibility - 0.6) / 0.4);
    return out;
}

// Until the graph's own preview module arrives, previews are dark panes.
@fragment
fn fs_main(in: VertexOutput) -> @location(0) vec4<f32> {
    return vec4<f32>(vec3<f32>(0.02), in.opacity);
}
)";

// Concatenates the parts in order with nothing between them.
std::string join(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (std::string_view part : parts)
        text += part;
    return text;
}

// The uniform record and its binding, the light records, the model records shared with the level select
// and the editor's header, then `parts`.
std::string with_header(std::initializer_list<std::string_view> parts) {
    // Every part lands in one WGSL module scope, so a stage part may not redeclare any name this
    // prefix already defines.
    std::string text =
        join({shaders::uniforms_record(), lighting_records(), shaders::model_records(), kHeader});
    for (std::string_view part : parts)
        text += part;
    return text;
}

}  // namespace

// The function-local static is initialised on the first call, and C++ makes that initialisation
// thread-safe. The returned view refers to a string that lives until the program exits.
std::string_view body_vertex() {
    static const std::string text = with_header({kBodyVertex});
    return text;
}

std::string_view symbol_vertex() {
    static const std::string text = with_header({kSymbolVertex});
    return text;
}

// PI is added as its own part because this text is built without pbr_lighting.
std::string_view link_vertex() {
    // The tube's angle needs PI, which lives in the lighting library.
    static const std::string text = with_header({"const PI: f32 = radians(180.0);\n", kLinkVertex});
    return text;
}

std::string_view opaque_fragment() {
    static const std::string text = with_header({shaders::pbr_lighting(), kOpaqueFragment});
    return text;
}

// Binds group 1 for the blurred texture, so this module works only with a pipeline layout that has
// that group.
std::string_view glass_fragment() {
    static const std::string text = with_header({shaders::pbr_lighting(), kGlassFragment});
    return text;
}

// Only the common prelude is joined in front of this text, so the uniforms with scene and quadtree
// fields, VertexOutput, pcg2d and the lighting functions the fragment calls must all come from it.
std::string_view background() {
    static const std::string text = join({shaders::common_prelude(), kBackground});
    return text;
}

// Sockets use neither lighting nor model records; they are flat white shapes whose alpha carries
// the shape.
std::string_view sockets() {
    static const std::string text = join({shaders::uniforms_record(), kSockets});
    return text;
}

// This single text serves as both the vertex and the fragment module of the outline pipeline.
std::string_view outline() {
    static const std::string text = with_header({kOutline});
    return text;
}

std::string_view tray_vertex() {
    static const std::string text = with_header({kTrayVertex});
    return text;
}

// Built on the inspector header rather than the editor header, with raytrace_cube_wgsl between
// them. The pipeline first uses this same module as its fragment, until set_preview_shader brings
// in another one.
std::string_view preview_vertex() {
    static const std::string text = join({inspector_header(), raytrace_cube_wgsl(), kPreviewVertex});
    return text;
}

}  // namespace gf::nodes::node_shaders
