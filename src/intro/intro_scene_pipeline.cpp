/*
 * Draws the intro scene offscreen and copies it into the frame. `prepare` keeps the area's
 * physical bounds, resizes the multisampled colour, depth and resolve textures when the area's
 * size changes, and writes the character's records. `render` reads those kept bounds, so `prepare`
 * must come first each frame. It records the strand compute pass, a multisampled scene pass
 * resolved into a sampled texture, and a blit pass drawing that texture onto the frame inside the
 * area.
 */
#include "intro/intro_scene_pipeline.h"

#include "intro/intro_shaders.h"
#include "platform/gpu/bind_group.h"
#include "platform/gpu/pipeline.h"
#include "platform/gpu/texture.h"
#include "surfaces/quad.h"
#include "surfaces/surfaces.h"

#include <algorithm>
#include <cmath>

namespace gf::intro {

IntroScenePipeline IntroScenePipeline::create(const gpu::Device& device, WGPUTextureFormat format) {
    IntroScenePipeline s;
    s.format = format;
    s.scene = IntroPipeline::create(device, format);
    // A non-filtering sampler with nearest filtering copies the resolved picture texel for texel,
    // since the texture is normally as large as the area it covers.
    s.blit_bind_group_layout = gpu::create_bind_group_layout(
        device, "Intro Blit Bind Group Layout",
        {gpu::layout::texture(0, WGPUShaderStage_Fragment),
         gpu::layout::sampler(1, WGPUShaderStage_Fragment, WGPUSamplerBindingType_NonFiltering)});
    s.blit_sampler =
        gpu::create_sampler(device, {.label = "Intro Blit Sampler", .filter = gpu::Filter::Nearest});
    s.blit_pipeline_layout =
        gpu::create_pipeline_layout(device, "Intro Blit Pipeline Layout", {s.blit_bind_group_layout.get()});
    s.quad_shader =
        gpu::create_shader_module(device, "Intro Quad Vertex Shader", surfaces::scene_quad_wgsl());
    s.blit_shader = gpu::create_shader_module(device, "Intro Blit Vertex Shader", intro_blit_wgsl());
    // No depth and one sample: the blit pass binds only the frame's colour view.
    s.blit_pipeline =
        gpu::create_render_pipeline(device, {.label = "Intro BG Render Pipeline",
                                             .layout = s.blit_pipeline_layout.get(),
                                             .vertex = {s.quad_shader.get()},
                                             .fragment = {s.blit_shader.get()},
                                             .target = {.format = format, .blend = gpu::Blend::Replace},
                                             .topology = WGPUPrimitiveTopology_TriangleStrip});
    // 1 × 1 targets give valid views and a blit bind group before the first real prepare sizes
    // them.
    s.targets = s.make_targets(device, 1, 1);
    return s;
}

IntroTargets IntroScenePipeline::make_targets(const gpu::Device& device, std::uint32_t width,
                                              std::uint32_t height) const {
    IntroTargets t;
    t.width = width;
    t.height = height;
    t.depth_buffer = gpu::create_texture(device, {.label = "Intro Depth Buffer",
                                                  .width = width,
                                                  .height = height,
                                                  .format = WGPUTextureFormat_Depth24PlusStencil8,
                                                  .usage = WGPUTextureUsage_RenderAttachment,
                                                  .samples = kIntroSamples});
    t.depth_view = gpu::create_view(t.depth_buffer);
    // CopySrc lets the resolved picture be read back and checked.
    t.resolve_target =
        gpu::create_texture(device, {.label = "Intro Framebuffer Resolve Target",
                                     .width = width,
                                     .height = height,
                                     .format = format,
                                     .usage = gpu::kRenderAndSample | WGPUTextureUsage_CopySrc});
    t.resolve_view = gpu::create_view(t.resolve_target);
    t.msaa_framebuffer = gpu::create_texture(device, {.label = "Intro MSAA Framebuffer",
                                                      .width = width,
                                                      .height = height,
                                                      .format = format,
                                                      .usage = WGPUTextureUsage_RenderAttachment,
                                                      .samples = kIntroSamples});
    t.msaa_view = gpu::create_view(t.msaa_framebuffer);
    // The bind group refers to this set's resolve view, so it lives in the targets and is rebuilt
    // with them.
    t.blit_bind_group =
        gpu::create_bind_group(device, "Intro Blit Bind Group", blit_bind_group_layout,
                               {gpu::bind::texture(0, t.resolve_view), gpu::bind::sampler(1, blit_sampler)});
    return t;
}

void IntroScenePipeline::prepare(const gpu::Device& device, const gpu::Queue& queue,
                                 const gpu::PassViewport& physical_bounds,
                                 const shaders::ActiveLevelUniforms& uniforms,
                                 std::span<const shaders::Bone> bones) {
    bounds = physical_bounds;
    const std::uint32_t w = surfaces::physical_side(physical_bounds.width);
    const std::uint32_t h = surfaces::physical_side(physical_bounds.height);
    // Sizes are clamped to the device's largest 2-D texture. An area wider than that still blits
    // over its full bounds, so the smaller picture is stretched across it.
    const std::uint32_t largest = gpu::max_texture_dimension_2d(device);
    // An empty area keeps the old targets, but `bounds` was already updated, so `drawable` turns
    // false and `render` skips.
    if (w > 0 && h > 0) {
        const std::uint32_t cw = std::min(w, largest), ch = std::min(h, largest);
        if (cw != targets.width || ch != targets.height) {
            targets = make_targets(device, cw, ch);
            // Counts rebuilds; an unchanged size costs nothing here.
            ++target_builds;
        }
    }
    // The character's records are written even for an empty area.
    scene.write_uniforms(queue, uniforms, bones);
}

bool IntroScenePipeline::drawable() const {
    return surfaces::physical_side(bounds.width) > 0 && surfaces::physical_side(bounds.height) > 0;
}

void IntroScenePipeline::render(WGPUCommandEncoder encoder, WGPUTextureView frame,
                                const gpu::PassViewport& clip) const {
    if (!drawable())
        return;
    // Same encoder and recorded first, so the strand segments are ready for the draws below.
    scene.dispatch_noodles(encoder);
    {
        // The braces end the scene pass before the blit pass begins, since an encoder records one
        // pass at a time. The colour is cleared to the background, and the character is drawn
        // after the strands so it is tested against their depth.
        auto pass = gpu::RenderPass::begin(encoder,
                                           {.label = "Intro Render Pass",
                                            .colour = {.view = targets.msaa_view.get(),
                                                       .resolve_target = targets.resolve_view.get(),
                                                       .clear = surfaces::kBackground},
                                            .depth = gpu::DepthAttachment{.view = targets.depth_view.get()}});
        scene.draw_noodles(pass.get());
        scene.draw_character(pass.get());
    }
    // The area's far edges are cut to the frame's part it may draw on: a logical size turned physical
    // can land a hair past the frame's last pixel, which the viewport may not.
    const float right = std::min(bounds.x + bounds.width, clip.x + clip.width);
    const float bottom = std::min(bounds.y + bounds.height, clip.y + clip.height);
    const gpu::PassViewport viewport{bounds.x, bounds.y, right - bounds.x, bottom - bounds.y};
    // The negated comparison also rejects NaN sizes.
    if (!(viewport.width > 0.0f) || !(viewport.height > 0.0f))
        return;
    auto blit =
        gpu::RenderPass::begin(encoder, {.label = "Node Blit Render Pass", .colour = {.view = frame}});
    blit.set_viewport(viewport);
    wgpuRenderPassEncoderSetPipeline(blit.get(), blit_pipeline.get());
    wgpuRenderPassEncoderSetBindGroup(blit.get(), 0, targets.blit_bind_group.get(), 0, nullptr);
    // Four vertices as a triangle strip make the one quad that covers the viewport.
    wgpuRenderPassEncoderDraw(blit.get(), 4, 1, 0, 0);
}

}  // namespace gf::intro
