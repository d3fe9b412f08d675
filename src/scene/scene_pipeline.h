// The level scene on the GPU: the player's shader, the goal rings and the characters in two offscreen
// layers of their own, composited with the digit overlay into the active level's main pass.
//
//   auto scene = gf::scene::ScenePipeline::create({.device = device, .queue = queue,
//                                                  .uniform_buffer = uniforms, .literals_buffer = literals,
//                                                  .width = 896, .height = 896, .format = frame_format});
//   // each frame, in the active level's prepare:
//   scene.update_fragment_shader(device, primitive.frag_shader, frame_format, "Scene ");
//   if (scene.scene_framebuffer.size() != resolution) scene.scene_framebuffer =
//   scene.resize_framebuffer(...); scene.prepare(queue, primitive.bones, primitive.goal_instances,
//   primitive.numeral_size,
//                 primitive.visible_characters);
//   // in its render: the two layer passes first, the composite inside its own main pass
//   scene.render(encoder);
//   scene.composite(main_pass, {x, y, width, height});
//
// The player's layer is drawn single-sample at the scene resolution (clamped to the device's largest
// texture) and scaled up with nearest sampling; goals and characters are drawn at the size given at
// creation (896 by 896) with 4 samples. The player's pipeline is rebuilt only when the shader's version
// differs from the one it was built from; until the first build the layer stays transparent. The frame
// is recorded from `plan_scene_frame` (scene_pass_plan.h). Every GPU object is made once and carries
// its label; per-frame data is rewritten into fixed buffers. More than 32 goals stops the game with
// "Level has too many goals for buffer!".
#pragma once

#include "model/model_buffers.h"
#include "platform/gpu/handle.h"
#include "platform/gpu/render_pass.h"
#include "scene/scene_pass_plan.h"
#include "scene/scene_primitive.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace gf::scene {

inline constexpr std::uint64_t kSceneBoneBufferBytes = 1792;
inline constexpr std::uint64_t kMaxSceneGoals = 32;
// The literals array of the shader prelude: 128 vec4.
inline constexpr std::uint64_t kLiteralsBufferBytes = 128 * 16;

struct SceneBuildInput {
    gpu::Device device;
    gpu::Queue queue;
    // The shared `ActiveLevelUniforms` buffer (112 bytes) and the literals buffer, both written by the
    // active level.
    gpu::Buffer uniform_buffer;
    gpu::Buffer literals_buffer;
    std::uint32_t width = 896;
    std::uint32_t height = 896;
    // The frame's colour format F, expected to be an sRGB format.
    WGPUTextureFormat format = WGPUTextureFormat_BGRA8UnormSrgb;
};

// The player's shader layer at the scene resolution.
struct SceneFramebuffer {
    gpu::BindGroup blit_bind_group;  // "Scene Blit Bind Group"
    gpu::Texture texture;            // "Scene Framebuffer", the sRGB form of F
    gpu::TextureView view;           // the default (sRGB) view, sampled by the blit
    gpu::TextureView render_view;    // the view the player's pipeline draws through, in F
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The goal and character layer: four samples resolved into a single-sample texture.
struct CharacterLayer {
    gpu::BindGroup blit_bind_group;  // "Scene Blit Bind Group"
    gpu::Texture resolve_texture;    // "Scene Framebuffer", the linear form of F
    gpu::TextureView resolve_view;
    gpu::Texture multisampled_texture;  // "Scene Framebuffer", four samples
    gpu::TextureView multisampled_view;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The pipeline description the scene's own three draw pipelines share.
struct SceneRenderPipelineDesc {
    WGPUPipelineLayout pipeline_layout = nullptr;
    WGPUShaderModule fragment_module = nullptr;
    WGPUShaderModule vertex_module = nullptr;
    std::string_view label;  // " Render Pipeline" is appended
    std::span<const WGPUVertexBufferLayout> vertex_buffer_layouts = {};
    WGPUTextureFormat colour_format = WGPUTextureFormat_Undefined;
    bool alpha_blend = false;
    bool cull_back = false;
    bool multisample = false;
    bool triangle_strip = false;
};

// Alpha-to-coverage is asked for on all three; it takes effect on the multisampled ones only.
gpu::RenderPipeline build_scene_render_pipeline(const gpu::Device& device,
                                                const SceneRenderPipelineDesc& desc);

struct ScenePipeline {
    gpu::Buffer bone_buffer;  // "Scene Bone Buffer"
    std::optional<ShaderVersion> built_version;
    gpu::RenderPipeline fragment_pipeline;
    model::InstanceBuffer<GoalInstance> goal_buffer;  // "Scene Goal Instance Buffer"
    model::ModelBuffers character_model;              // "Scene Character"
    gpu::RenderPipeline character_pipeline;           // "Scene Character Render Pipeline"
    gpu::RenderPipeline goal_pipeline;                // "Scene Goal Render Pipeline"
    gpu::ShaderModule scene_vertex_shader;            // "Scene Vertex Shader"
    gpu::ShaderModule character_vertex_shader;
    gpu::ShaderModule character_fragment_shader;
    gpu::ShaderModule goal_shader;
    gpu::ShaderModule quad_shader;  // "Scene quad shader"
    gpu::ShaderModule blit_shader;  // "Scene Blit Shaders"
    gpu::BindGroupLayout uniform_bind_group_layout;
    gpu::BindGroup uniform_bind_group;    // "Scene Uniform bind group"
    gpu::PipelineLayout pipeline_layout;  // "Scene Render Pipeline Layout"
    gpu::Sampler blit_sampler;            // "Scene Blit Sampler"
    gpu::BindGroupLayout blit_bind_group_layout;
    gpu::PipelineLayout blit_pipeline_layout;
    gpu::RenderPipeline blit_pipeline;  // "Scene Blit Render Pipeline"
    gpu::Texture zero_digit;            // "Scene Zero SDF Texture"
    gpu::Texture one_digit;             // "Scene One SDF Texture"
    gpu::TextureView zero_digit_view;
    gpu::TextureView one_digit_view;
    gpu::Sampler sdf_sampler;  // "SDF Texture Sampler"
    gpu::BindGroupLayout numerals_bind_group_layout;
    gpu::PipelineLayout numerals_pipeline_layout;
    gpu::BindGroup numerals_bind_group;     // "Scene Numerals Bind Group"
    gpu::RenderPipeline numerals_pipeline;  // "Scene Numerals Render Pipeline"
    SceneFramebuffer scene_framebuffer;
    CharacterLayer character_layer;
    gpu::Buffer uniform_buffer;
    std::uint32_t visible_characters = 1;
    bool numerals_enabled = false;
    std::uint32_t max_side = 0;
    // How often the player's pipeline was built: once per new shader version.
    std::uint32_t fragment_pipeline_builds = 0;

    // ScenePipeline::new. A digit image that does not decode stops the game ("Invalid SDF image for 0.").
    static ScenePipeline create(const SceneBuildInput& input);

    // Builds the player's pipeline from `shader` unless it was built from this version already.
    void update_fragment_shader(const gpu::Device& device, const VersionedShader& shader,
                                WGPUTextureFormat format, std::string_view label);

    // A new player's layer of `width` by `height` (each clamped to 1 .. the device's largest texture side);
    // the caller puts it in place of `scene_framebuffer`.
    SceneFramebuffer resize_framebuffer(const gpu::Device& device, WGPUTextureFormat format,
                                        std::uint32_t width, std::uint32_t height) const;

    void prepare(const gpu::Queue& queue, std::span<const shaders::Bone> bones,
                 std::span<const GoalInstance> goals, float numeral_size, std::uint32_t characters);

    // The two layer passes.
    void render(WGPUCommandEncoder encoder) const;
    // The three composite draws into the caller's open pass (4 samples, Depth24PlusStencil8); `viewport`
    // is the scene square in physical pixels.
    void composite(WGPURenderPassEncoder pass, const gpu::PassViewport& viewport) const;

    // What `render` and `composite` record for the current state.
    SceneFramePlan plan() const;
};

}  // namespace gf::scene
