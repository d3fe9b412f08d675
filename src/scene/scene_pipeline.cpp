/*
 * Builds and drives the GPU half of the level scene. `create` makes every module, buffer, layout,
 * pipeline, texture and bind group once; `update_fragment_shader` swaps in a new player's pipeline
 * only when the shader version changes. `prepare` uploads bones and goal instances and stores the
 * numerals flag and visible character count, and `render` then `composite` both record from
 * `plan()`, so they follow whatever `prepare` last stored. The two layers share one blit bind
 * group layout and one blit pipeline and differ only in the bind group bound at group 0.
 */
#include "scene/scene_pipeline.h"

#include "assets/media_files.h"
#include "base/fault.h"
#include "character/skinning.h"
#include "platform/embed/embedded_file.h"
#include "platform/gpu/bind_group.h"
#include "platform/gpu/buffer.h"
#include "platform/gpu/pipeline.h"
#include "platform/gpu/texture.h"
#include "scene/scene_shaders.h"
#include "surfaces/quad.h"

#include <algorithm>
#include <string>

namespace gf::scene {
namespace {

// Used both for the character layer's multisampled texture and for the composite pipelines, whose
// sample count has to match the caller's main pass.
constexpr std::uint32_t kLayerSamples = 4;

// One step per instance: a float2 at byte 0, a float at byte 8 and a float3 at byte 12, at shader
// locations 2, 3 and 4, so the goal record's fields must sit at these offsets within
// kGoalInstanceStride. The attribute array is static because the returned layout keeps a pointer
// to it after the function returns.
WGPUVertexBufferLayout goal_instance_layout() {
    static constexpr WGPUVertexAttribute attributes[] = {
        {nullptr, WGPUVertexFormat_Float32x2, 0, 2},
        {nullptr, WGPUVertexFormat_Float32, 8, 3},
        {nullptr, WGPUVertexFormat_Float32x3, 12, 4},
    };
    WGPUVertexBufferLayout layout = WGPU_VERTEX_BUFFER_LAYOUT_INIT;
    layout.stepMode = WGPUVertexStepMode_Instance;
    layout.arrayStride = kGoalInstanceStride;
    layout.attributeCount = std::size(attributes);
    layout.attributes = attributes;
    return layout;
}

// Looks up an embedded PNG by name and uploads it as RGBA8Unorm; a missing file and a failed
// decode both stop the game with the same `failure` text, so a return always carries a texture.
gpu::Texture digit_texture(const gpu::Device& device, const gpu::Queue& queue, std::string_view name,
                           std::string_view label, std::string_view failure) {
    auto bytes = embed::find(name);
    if (!bytes)
        fault(failure);
    auto texture = gpu::texture_from_png(device, queue, label, *bytes, WGPUTextureFormat_RGBA8Unorm);
    if (!texture)
        fault(failure);
    return std::move(*texture);
}

// The layers composite onto the active level's main pass, which is multisampled with a depth buffer.
gpu::DepthStencil composite_depth() {
    // Compare Always with no depth or stencil writes: composite draws never fail the depth test
    // and leave the main pass's depth and stencil as they were, while the format still matches
    // that pass's attachment.
    return gpu::DepthStencil{.format = WGPUTextureFormat_Depth24PlusStencil8,
                             .depth_write = false,
                             .compare = WGPUCompareFunction_Always,
                             .stencil_read_mask = 0,
                             .stencil_write_mask = 0};
}

}  // namespace

gpu::RenderPipeline build_scene_render_pipeline(const gpu::Device& device,
                                                const SceneRenderPipelineDesc& desc) {
    // For example the label "Scene Goal" becomes "Scene Goal Render Pipeline".
    const std::string label = std::string(desc.label) + " Render Pipeline";
    // Each desc flag picks one of two states: alpha blend or replace, strip or list, back or no
    // culling, and kLayerSamples or a single sample.
    return gpu::create_render_pipeline(
        device, {.label = label,
                 .layout = desc.pipeline_layout,
                 .vertex = {desc.vertex_module},
                 .vertex_buffers = desc.vertex_buffer_layouts,
                 .fragment = {desc.fragment_module},
                 .target = {.format = desc.colour_format,
                            .blend = desc.alpha_blend ? gpu::Blend::Alpha : gpu::Blend::Replace},
                 .topology = desc.triangle_strip ? WGPUPrimitiveTopology_TriangleStrip
                                                 : WGPUPrimitiveTopology_TriangleList,
                 .cull = desc.cull_back ? WGPUCullMode_Back : WGPUCullMode_None,
                 .samples = desc.multisample ? kLayerSamples : 1,
                 .alpha_to_coverage = true});
}

ScenePipeline ScenePipeline::create(const SceneBuildInput& input) {
    const gpu::Device& device = input.device;
    // The character layer is kept in the linear form of F, while the player's framebuffer is kept
    // in its sRGB form.
    const WGPUTextureFormat layer_format = gpu::linear_form(input.format);
    ScenePipeline s;
    // Kept because `resize_framebuffer` binds this buffer again whenever it builds a new player's
    // layer.
    s.uniform_buffer = input.uniform_buffer;
    // Read once here; both layers are clamped to it, here and in every later `resize_framebuffer`.
    s.max_side = gpu::max_texture_dimension_2d(device);

    s.scene_vertex_shader = gpu::create_shader_module(device, "Scene Vertex Shader", scene_vertex_wgsl());
    auto character =
        character::create_character_modules(device, "Character Vertex Shader", "Character Fragment Shader");
    s.character_vertex_shader = std::move(character.vertex);
    s.character_fragment_shader = std::move(character.fragment);
    s.goal_shader = gpu::create_shader_module(device, "Goal Fragment Shader", goal_wgsl());
    s.quad_shader = gpu::create_shader_module(device, "Scene quad shader", surfaces::scene_quad_wgsl());
    s.blit_shader = gpu::create_shader_module(device, "Scene Blit Shaders", scene_blit_wgsl());

    // Capacity kMaxSceneGoals; `prepare` stops the game when a write does not fit.
    s.goal_buffer =
        model::InstanceBuffer<GoalInstance>::create(device, "Scene Goal Instance Buffer", kMaxSceneGoals);
    s.character_model = character::upload_character_model(device, "Scene Character");
    // A fixed-size buffer; `prepare` writes only as many bones as fit in kSceneBoneBufferBytes and
    // drops the rest.
    s.bone_buffer = gpu::create_buffer(device, {.label = "Scene Bone Buffer",
                                                .size = kSceneBoneBufferBytes,
                                                .usage = WGPUBufferUsage_Uniform | WGPUBufferUsage_CopyDst});

    // Binding 0 is the shared uniform buffer for both stages, 1 the literals for the fragment
    // stage, 2 the bones for the vertex stage. The player's, character and goal pipelines all use
    // `pipeline_layout` with this single group, so `render` binds it once per pass for all of
    // them.
    s.uniform_bind_group_layout = gpu::create_bind_group_layout(
        device, "Scene Uniform bind group layout",
        {gpu::layout::uniform_buffer(0, WGPUShaderStage_Vertex | WGPUShaderStage_Fragment),
         gpu::layout::uniform_buffer(1, WGPUShaderStage_Fragment),
         gpu::layout::uniform_buffer(2, WGPUShaderStage_Vertex)});
    s.uniform_bind_group = gpu::create_bind_group(
        device, "Scene Uniform bind group", s.uniform_bind_group_layout,
        {gpu::bind::buffer(0, input.uniform_buffer), gpu::bind::buffer(1, input.literals_buffer),
         gpu::bind::buffer(2, s.bone_buffer)});
    s.pipeline_layout = gpu::create_pipeline_layout(device, "Scene Render Pipeline Layout",
                                                    {s.uniform_bind_group_layout.get()});

    const WGPUVertexBufferLayout character_layout = character::character_vertex_layout();
    // A triangle list with no blending, drawn at four samples into the linear character layer.
    s.character_pipeline =
        build_scene_render_pipeline(device, {.pipeline_layout = s.pipeline_layout.get(),
                                             .fragment_module = s.character_fragment_shader.get(),
                                             .vertex_module = s.character_vertex_shader.get(),
                                             .label = "Scene Character",
                                             .vertex_buffer_layouts = {&character_layout, 1},
                                             .colour_format = layer_format,
                                             .alpha_blend = false,
                                             .cull_back = false,
                                             .multisample = true,
                                             .triangle_strip = false});
    const WGPUVertexBufferLayout goal_layout = goal_instance_layout();
    // One module serves as both the vertex and the fragment stage; the rings are alpha blended
    // triangle strips into the same layer as the characters.
    s.goal_pipeline = build_scene_render_pipeline(device, {.pipeline_layout = s.pipeline_layout.get(),
                                                           .fragment_module = s.goal_shader.get(),
                                                           .vertex_module = s.goal_shader.get(),
                                                           .label = "Scene Goal",
                                                           .vertex_buffer_layouts = {&goal_layout, 1},
                                                           .colour_format = layer_format,
                                                           .alpha_blend = true,
                                                           .cull_back = false,
                                                           .multisample = true,
                                                           .triangle_strip = true});

    // Nearest filtering keeps hard pixel edges when a small player's layer is scaled up to the
    // scene square.
    s.blit_sampler =
        gpu::create_sampler(device, {.label = "Scene Blit Sampler", .filter = gpu::Filter::Nearest});
    // The non-filtering sampler type matches the Nearest sampler bound at binding 2.
    s.blit_bind_group_layout = gpu::create_bind_group_layout(
        device, "Scene Blit Bind Group Layout",
        {gpu::layout::uniform_buffer(0, WGPUShaderStage_Vertex | WGPUShaderStage_Fragment),
         gpu::layout::texture(1, WGPUShaderStage_Fragment),
         gpu::layout::sampler(2, WGPUShaderStage_Fragment, WGPUSamplerBindingType_NonFiltering)});
    s.blit_pipeline_layout =
        gpu::create_pipeline_layout(device, "Scene Blit Pipeline Layout", {s.blit_bind_group_layout.get()});

    // Has to come after `max_side`, `uniform_buffer`, `blit_bind_group_layout` and `blit_sampler`
    // are set, since `resize_framebuffer` reads all four from `s`.
    s.scene_framebuffer = s.resize_framebuffer(device, input.format, input.width, input.height);

    CharacterLayer& layer = s.character_layer;
    // The character layer takes the creation size clamped to 1 .. max_side; `resize_framebuffer`
    // rebuilds only the player's layer, so this size stays fixed afterwards.
    layer.width = std::clamp(input.width, 1u, s.max_side);
    layer.height = std::clamp(input.height, 1u, s.max_side);
    // The single-sample texture the layer pass resolves into and the blit samples; it lists the
    // sRGB form among its view formats as well.
    layer.resolve_texture =
        gpu::create_texture(device, {.label = "Scene Framebuffer",
                                     .width = layer.width,
                                     .height = layer.height,
                                     .format = layer_format,
                                     .usage = gpu::kRenderAndSample | WGPUTextureUsage_CopySrc,
                                     .view_formats = {layer_format, gpu::srgb_form(layer_format)}});
    layer.resolve_view = gpu::create_view(layer.resolve_texture);
    // The four-sample render target of the layer pass; `render` resolves it into `resolve_texture`
    // at the end of that pass.
    layer.multisampled_texture = gpu::create_texture(device, {.label = "Scene Framebuffer",
                                                              .width = layer.width,
                                                              .height = layer.height,
                                                              .format = layer_format,
                                                              .usage = gpu::kRenderAndSample,
                                                              .samples = kLayerSamples,
                                                              .view_formats = {layer_format}});
    layer.multisampled_view = gpu::create_view(layer.multisampled_texture);
    // The blit group of this layer binds `resolve_view`, the resolved single-sample image, because
    // the blit layout takes a plain texture.
    layer.blit_bind_group = gpu::create_bind_group(
        device, "Scene Blit Bind Group", s.blit_bind_group_layout,
        {gpu::bind::buffer(0, s.uniform_buffer), gpu::bind::texture(1, layer.resolve_view),
         gpu::bind::sampler(2, s.blit_sampler)});

    // The blit and numerals pipelines share this depth state, four samples and alpha blending into
    // F, so both can be recorded into the same main pass.
    const gpu::DepthStencil depth = composite_depth();
    s.blit_pipeline =
        gpu::create_render_pipeline(device, {.label = "Scene Blit Render Pipeline",
                                             .layout = s.blit_pipeline_layout.get(),
                                             .vertex = {s.quad_shader.get()},
                                             .fragment = {s.blit_shader.get(), "fs_main"},
                                             .target = {.format = input.format, .blend = gpu::Blend::Alpha},
                                             .topology = WGPUPrimitiveTopology_TriangleStrip,
                                             .samples = kLayerSamples,
                                             .alpha_to_coverage = false,
                                             .depth_stencil = depth});

    // The digit images come from embedded PNGs; either failing stops the game, with a different
    // text for 0 and for 1.
    s.zero_digit = digit_texture(device, input.queue, SDF_ZERO_PNG, "Scene Zero SDF Texture",
                                 "Invalid SDF image for 0.");
    s.one_digit =
        digit_texture(device, input.queue, SDF_ONE_PNG, "Scene One SDF Texture", "Invalid SDF image for 1.");
    s.zero_digit_view = gpu::create_view(s.zero_digit);
    s.one_digit_view = gpu::create_view(s.one_digit);
    // Linear filtering suits the distance-field digits, which are scaled smoothly; mipmaps are
    // taken nearest.
    s.sdf_sampler = gpu::create_sampler(device, {.label = "SDF Texture Sampler",
                                                 .filter = gpu::Filter::Linear,
                                                 .mipmap_filter = gpu::Filter::Nearest});
    s.numerals_bind_group_layout = gpu::create_bind_group_layout(
        device, "Numeral SDF texture bind group",
        {gpu::layout::sampler(0, WGPUShaderStage_Fragment, WGPUSamplerBindingType_Filtering),
         gpu::layout::texture(1, WGPUShaderStage_Fragment),
         gpu::layout::texture(2, WGPUShaderStage_Fragment)});
    // Group 0 is the blit layout and group 1 the digit group, so `composite` can leave the scene
    // framebuffer's blit group bound at 0 and add only group 1.
    s.numerals_pipeline_layout =
        gpu::create_pipeline_layout(device, "Scene Numerals Pipeline Layout",
                                    {s.blit_bind_group_layout.get(), s.numerals_bind_group_layout.get()});
    s.numerals_bind_group = gpu::create_bind_group(
        device, "Scene Numerals Bind Group", s.numerals_bind_group_layout,
        {gpu::bind::sampler(0, s.sdf_sampler), gpu::bind::texture(1, s.zero_digit_view),
         gpu::bind::texture(2, s.one_digit_view)});
    s.numerals_pipeline =
        gpu::create_render_pipeline(device, {.label = "Scene Numerals Render Pipeline",
                                             .layout = s.numerals_pipeline_layout.get(),
                                             .vertex = {s.quad_shader.get()},
                                             .fragment = {s.blit_shader.get(), "fs_numerals"},
                                             .target = {.format = input.format, .blend = gpu::Blend::Alpha},
                                             .topology = WGPUPrimitiveTopology_TriangleStrip,
                                             .samples = kLayerSamples,
                                             .alpha_to_coverage = false,
                                             .depth_stencil = depth});
    return s;
}

void ScenePipeline::update_fragment_shader(const gpu::Device& device, const VersionedShader& shader,
                                           WGPUTextureFormat format, std::string_view label) {
    // On the first call `built_version` is empty, so a pipeline is always built once; after that
    // an equal version returns with no work.
    if (built_version && *built_version == shader.version)
        return;
    // Built from the shader's source text each time the version changes.
    auto module = gpu::create_shader_module(device, "Scene Fragment Shader", shader.module.source());
    // No vertex buffers: `render` draws the four-vertex strip with none bound. `format` has to be
    // F, the format of `scene_framebuffer.render_view`, for the pipeline to match that pass's
    // target.
    fragment_pipeline = build_scene_render_pipeline(device, {.pipeline_layout = pipeline_layout.get(),
                                                             .fragment_module = module.get(),
                                                             .vertex_module = scene_vertex_shader.get(),
                                                             .label = label,
                                                             .vertex_buffer_layouts = {},
                                                             .colour_format = format,
                                                             .alpha_blend = false,
                                                             .cull_back = false,
                                                             .multisample = false,
                                                             .triangle_strip = true});
    // The version and the build count move on only after the new pipeline has been assigned.
    built_version = shader.version;
    ++fragment_pipeline_builds;
}

SceneFramebuffer ScenePipeline::resize_framebuffer(const gpu::Device& device, WGPUTextureFormat format,
                                                   std::uint32_t width, std::uint32_t height) const {
    SceneFramebuffer framebuffer;
    // Clamped to 1 .. max_side: a width of 0 becomes 1, and a width above the device's largest
    // side becomes that side.
    framebuffer.width = std::clamp(width, 1u, max_side);
    framebuffer.height = std::clamp(height, 1u, max_side);
    const WGPUTextureFormat srgb = gpu::srgb_form(format);
    // Stored in the sRGB form of F with both the linear and the sRGB form allowed as views, so it
    // can be drawn through F and sampled through its default view.
    framebuffer.texture =
        gpu::create_texture(device, {.label = "Scene Framebuffer",
                                     .width = framebuffer.width,
                                     .height = framebuffer.height,
                                     .format = srgb,
                                     .usage = gpu::kRenderAndSample | WGPUTextureUsage_CopySrc,
                                     .view_formats = {gpu::linear_form(format), srgb}});
    framebuffer.view = gpu::create_view(framebuffer.texture);
    // The player's pipeline targets F itself: the same texture seen through F's view.
    framebuffer.render_view = gpu::create_view(framebuffer.texture, {.format = format});
    // Each framebuffer carries its own blit group because the group binds this framebuffer's view;
    // it is replaced together with the framebuffer when the caller assigns the result.
    framebuffer.blit_bind_group =
        gpu::create_bind_group(device, "Scene Blit Bind Group", blit_bind_group_layout,
                               {gpu::bind::buffer(0, uniform_buffer), gpu::bind::texture(1, framebuffer.view),
                                gpu::bind::sampler(2, blit_sampler)});
    return framebuffer;
}

void ScenePipeline::prepare(const gpu::Queue& queue, std::span<const shaders::Bone> bones,
                            std::span<const GoalInstance> goals, float numeral_size,
                            std::uint32_t characters) {
    // Any size above zero turns the overlay on; 0, which `numeral_size` returns when the overlay
    // is off, turns it off.
    numerals_enabled = numeral_size > 0.0f;
    const std::size_t bone_room = kSceneBoneBufferBytes / sizeof(shaders::Bone);
    // Bones past the buffer's room are dropped rather than written out of bounds.
    const auto written = bones.first(std::min(bones.size(), bone_room));
    gpu::write_buffer(queue, bone_buffer, std::as_bytes(written));
    // A character without its seven bones would be drawn from stale ones.
    visible_characters = std::min<std::uint32_t>(
        characters, static_cast<std::uint32_t>(written.size() / shaders::kBonesPerCharacter));
    // `plan` takes the goal count from `goal_buffer.length`, so the goal rings follow whatever
    // this write leaves there.
    if (auto result = goal_buffer.write(queue, goals); !result) {
        fault("Level has too many goals for buffer!: " + model::debug_text(result.error()));
    }
}

SceneFramePlan ScenePipeline::plan() const {
    // The character count is also capped at character::kMaxCharacters; whether the player's pass
    // has a draw depends only on whether a pipeline has been built.
    return plan_scene_frame({.has_player_pipeline = static_cast<bool>(fragment_pipeline),
                             .goals = static_cast<std::uint32_t>(goal_buffer.length),
                             .visible_characters = std::min(visible_characters, character::kMaxCharacters),
                             .numerals_enabled = numerals_enabled});
}

void ScenePipeline::render(WGPUCommandEncoder encoder) const {
    const SceneFramePlan frame = plan();
    for (const ScenePassStep& step : frame.passes) {
        // The layer pass draws into the four-sample view and resolves into `resolve_view`; the
        // scene pass draws straight into `render_view` with no resolve.
        const bool layer = step.writes == SceneImage::CharacterLayer;
        auto pass = gpu::RenderPass::begin(
            encoder, {.label = step.label,
                      .colour = {.view = layer ? character_layer.multisampled_view.get()
                                               : scene_framebuffer.render_view.get(),
                                 .resolve_target = layer ? character_layer.resolve_view.get() : nullptr,
                                 .clear = gpu::kTransparent}});
        // The pass has already begun with a clear, so an empty pass still leaves its target
        // transparent.
        if (step.draws.empty())
            continue;
        // Set once for the pass, since every draw pipeline here shares `pipeline_layout`.
        wgpuRenderPassEncoderSetBindGroup(pass.get(), 0, uniform_bind_group.get(), 0, nullptr);
        for (const SceneDrawStep& draw : step.draws) {
            switch (draw.kind) {
                case SceneDrawKind::PlayerShader:
                    wgpuRenderPassEncoderSetPipeline(pass.get(), fragment_pipeline.get());
                    // Four vertices of a strip, one instance, with no vertex buffer bound.
                    wgpuRenderPassEncoderDraw(pass.get(), draw.vertices, 1, 0, 0);
                    break;
                case SceneDrawKind::GoalRings:
                    model::draw_procedural_instances(pass.get(), goal_pipeline.get(), &goal_buffer,
                                                     draw.vertices);
                    break;
                case SceneDrawKind::Characters:
                    character::draw_characters(pass.get(), character_pipeline.get(), character_model,
                                               draw.instances);
                    break;
                // Composite kinds appear only in `plan().composite` and are recorded by
                // `composite`.
                default:
                    break;
            }
        }
    }
}

void ScenePipeline::composite(WGPURenderPassEncoder pass, const gpu::PassViewport& viewport) const {
    // Written as `!(x > 0)` so that a zero, negative or NaN width or height skips every composite
    // draw.
    if (!(viewport.width > 0.0f) || !(viewport.height > 0.0f))
        return;
    // Limits the full-screen quads to the scene square within the caller's target, with depth 0 ..
    // 1.
    wgpuRenderPassEncoderSetViewport(pass, viewport.x, viewport.y, viewport.width, viewport.height, 0.0f,
                                     1.0f);
    for (const SceneDrawStep& draw : plan().composite) {
        switch (draw.kind) {
            case SceneDrawKind::BlitSceneLayer:
                // The scene framebuffer's group stays bound at group 0 through the numerals draw
                // that follows.
                wgpuRenderPassEncoderSetBindGroup(pass, 0, scene_framebuffer.blit_bind_group.get(), 0,
                                                  nullptr);
                wgpuRenderPassEncoderSetPipeline(pass, blit_pipeline.get());
                wgpuRenderPassEncoderDraw(pass, draw.vertices, 1, 0, 0);
                break;
            case SceneDrawKind::Numerals:
                // Group 0 still holds the player's layer, which the digits read.
                wgpuRenderPassEncoderSetBindGroup(pass, 1, numerals_bind_group.get(), 0, nullptr);
                wgpuRenderPassEncoderSetPipeline(pass, numerals_pipeline.get());
                wgpuRenderPassEncoderDraw(pass, draw.vertices, 1, 0, 0);
                break;
            case SceneDrawKind::BlitCharacterLayer:
                // Group 0 is switched to the character layer's group; the same blit pipeline then
                // draws that layer over what came before.
                wgpuRenderPassEncoderSetBindGroup(pass, 0, character_layer.blit_bind_group.get(), 0, nullptr);
                wgpuRenderPassEncoderSetPipeline(pass, blit_pipeline.get());
                wgpuRenderPassEncoderDraw(pass, draw.vertices, 1, 0, 0);
                break;
            default:
                break;
        }
    }
}

}  // namespace gf::scene
