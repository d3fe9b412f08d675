/*
 * Builds the character's WGSL from the common prelude plus fixed text, compiles it into vertex and
 * fragment modules, uploads the embedded skinned model and draws instances of it. The vertex stage
 * reads instance i's joints shifted by seven per instance into the bone uniform. The processor
 * side must therefore fill that array in the same seven-bone joint order for each character.
 * `draw_characters` only sets the pipeline and issues the draw, so the caller must bind group 0
 * with the uniforms and bones first.
 */
#include "character/skinning.h"

#include "model/embedded_models.h"
#include "platform/gpu/pipeline.h"
#include "shaders/prelude.h"

#include <algorithm>

namespace gf::character {
namespace {

// Binding 2 holds 21 bones, three characters of seven. `bone_rotation` is the processor-side
// `scaled_rotation` without the size factor, because the vertex stage scales the position before
// blending.
constexpr std::string_view kBones = R"(
@group(0) @binding(2) var<uniform> bones: array<Bone, 21>;

fn bone_position(b: u32) -> vec2<f32> {
    return bones[b].position;
}

// Mirror flips the model's x before the rotation: the first column carries it.
fn bone_rotation(b: u32) -> mat2x2<f32> {
    let a = bones[b].angle;
    let m = bones[b].mirror;
    return mat2x2<f32>(vec2<f32>(m * cos(a), m * sin(a)), vec2<f32>(-sin(a), cos(a)));
}
)";

// Instance 1 reads bones 7..13, and the clamp keeps any index inside the array. With camera at
// zero and aspect 1, clip is 2·xy − 1, so scene 0..1 spans −1..1. The double modulo keeps phase in
// 0..2 even for negative u. For example, u = 4.25 gives phase 1 and f = 0.25: a quarter of the way
// from yzx to zxy.
constexpr std::string_view kSkinningStage = R"(
@vertex
fn vs_main(in: VertexInputSkinned, @builtin(instance_index) instance: u32) -> VertexOutputColour {
    let p = uniforms.character_size * in.position;
    // Joints past the array (a fourth character) read its last bone rather than nothing.
    let joints = min(in.joints + vec4<u32>(7u * instance), vec4<u32>(20u));
    var xy = vec2<f32>(0.0);
    for (var k = 0u; k < 4u; k++) {
        let j = joints[k];
        xy += in.weights[k] * (bone_position(j) + bone_rotation(j) * p.xy);
    }
    var out: VertexOutputColour;
    out.clip_position = vec4<f32>(2.0 * (xy - uniforms.camera_position) * vec2<f32>(uniforms.scene_aspect_ratio, 1.0)
                                      - vec2<f32>(1.0),
                                  p.z + uniforms.character_depth, 1.0);
    out.xy = xy;
    // The colour walks through the channel rotations once every three seconds, each character a second on.
    let c = in.colour;
    let u = uniforms.time + f32(instance);
    let f = fract(u);
    let phase = ((i32(floor(u)) % 3) + 3) % 3;
    if (phase == 0) {
        out.colour = mix(c, c.yzx, f);
    } else if (phase == 1) {
        out.colour = mix(c.yzx, c.zxy, f);
    } else {
        out.colour = mix(c.zxy, c, f);
    }
    return out;
}
)";

constexpr std::string_view kFlatColourStage = R"(
@fragment
fn fs_main(in: VertexOutputColour) -> @location(0) vec4<f32> {
    return vec4<f32>(in.colour, 1.0);
}
)";

}  // namespace

// The prelude must come first: `Bone`, `uniforms` and the vertex structs used below are not
// declared in this text.
std::string character_vertex_wgsl() {
    std::string text(shaders::common_prelude());
    text += kBones;
    text += kSkinningStage;
    return text;
}

std::string character_fragment_wgsl() {
    std::string text(shaders::common_prelude());
    text += kFlatColourStage;
    return text;
}

CharacterModules create_character_modules(const gpu::Device& device, std::string_view vertex_label,
                                          std::string_view fragment_label) {
    return {gpu::create_shader_module(device, vertex_label, character_vertex_wgsl()),
            gpu::create_shader_module(device, fragment_label, character_fragment_wgsl())};
}

model::ModelBuffers upload_character_model(const gpu::Device& device, std::string_view label) {
    // The model is loaded and parsed afresh on every call; nothing is cached here.
    auto mesh = model::expect_mesh(model::load_mesh_skinned(model::embedded_model(model::kRodedad)));
    return model::ModelBuffers::create(device, label, mesh);
}

WGPUVertexBufferLayout character_vertex_layout() {
    return model::vertex_buffer_layout<model::SkinnedVertex>();
}

void draw_characters(WGPURenderPassEncoder pass, WGPURenderPipeline pipeline,
                     const model::ModelBuffers& model, std::uint32_t count) {
    // Clamping before the zero test means an oversized count draws only the characters the bone
    // array holds. A model with no indices draws nothing.
    count = std::min(count, kMaxCharacters);
    if (count == 0 || model.indices == 0)
        return;
    wgpuRenderPassEncoderSetPipeline(pass, pipeline);
    model::ModelBuffers::draw(pass, model, model::InstanceSource::of_count(count));
}

}  // namespace gf::character
