/*
 * Builds and drives the offscreen render targets. `create` makes the size-independent layouts,
 * samplers, shader modules and three pipelines, and `resize` makes the textures, views and bind
 * groups for one size. The user draws through `drawing_pass` into the multisampled target, which
 * resolves into the resolve texture. `blur` then walks `blur_plan` from the resolve texture
 * through the blurred mips, and `blit` draws the resolve texture onto the frame. Passes are
 * recorded only while `drawable()` holds, that is, after a resize to a nonzero size.
 */
#include "surfaces/surfaces.h"

#include "platform/gpu/bind_group.h"
#include "platform/gpu/pipeline.h"
#include "platform/gpu/texture.h"
#include "surfaces/blur_plan.h"
#include "surfaces/surfaces_shaders.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gf::surfaces {

// `!(pixels > 0)` is true for zero, negatives and NaN, and all of them give 0.
std::uint32_t physical_side(float pixels) {
    if (!(pixels > 0.0f))
        return 0;
    // The u32 maximum rounds up to 2^32 as a float, so anything at or above it saturates instead
    // of overflowing the cast; below it the cast truncates, so 1279.7 gives 1279.
    constexpr float kLargest = static_cast<float>(std::numeric_limits<std::uint32_t>::max());
    if (pixels >= kLargest)
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(pixels);
}

Surfaces Surfaces::create(const gpu::Device& device, WGPUTextureFormat format, std::uint32_t sample_count,
                          const gpu::ShaderModule& quad_module, Transparency transparency) {
    Surfaces s;
    s.format = format;
    s.sample_count = sample_count;
    s.transparent = transparency == Transparency::Transparent;
    // Kept so that `resize` can clamp each side to the device's largest 2D texture.
    s.max_side = gpu::max_texture_dimension_2d(device);

    // The blit reads the resolve texture through a non-filtering nearest sampler, texel for texel;
    // the blur layout takes the filtering linear sampler that its half-texel taps rely on.
    s.blit_layout = gpu::create_bind_group_layout(
        device, "Blit Bind Group Layout",
        {gpu::layout::texture(0, WGPUShaderStage_Fragment),
         gpu::layout::sampler(1, WGPUShaderStage_Fragment, WGPUSamplerBindingType_NonFiltering)});
    s.nearest_sampler =
        gpu::create_sampler(device, {.label = "Blit Sampler", .filter = gpu::Filter::Nearest});
    s.blur_layout = gpu::create_bind_group_layout(
        device, "Blur Bind Group Layout",
        {gpu::layout::texture(0, WGPUShaderStage_Fragment),
         gpu::layout::sampler(1, WGPUShaderStage_Fragment, WGPUSamplerBindingType_Filtering)});
    // Linear within a level and nearest between levels; each blur bind group reads a single-level
    // view in any case.
    s.linear_sampler = gpu::create_sampler(
        device,
        {.label = "Blit Sampler", .filter = gpu::Filter::Linear, .mipmap_filter = gpu::Filter::Nearest});

    s.blit_module = gpu::create_shader_module(device, "Blit Vertex Shader", detail::blit_wgsl());
    s.blur_module = gpu::create_shader_module(device, "Dual Kawase Shader", detail::dual_kawase_wgsl());
    s.blit_pipeline_layout =
        gpu::create_pipeline_layout(device, "Blit Pipeline Layout", {s.blit_layout.get()});
    s.blur_pipeline_layout =
        gpu::create_pipeline_layout(device, "Blur Pipeline Layout", {s.blur_layout.get()});

    // Every pipeline pairs the caller's quad vertex stage with one fragment entry, drawn as a
    // triangle strip into the surface format, so each pass is a 4-vertex draw with no vertex
    // buffer.
    auto pipeline = [&](std::string_view label, const gpu::PipelineLayout& layout,
                        const gpu::ShaderModule& module, std::string_view entry, gpu::Blend blend) {
        return gpu::create_render_pipeline(device, {.label = label,
                                                    .layout = layout.get(),
                                                    .vertex = {quad_module.get()},
                                                    .fragment = {module.get(), entry},
                                                    .target = {.format = format, .blend = blend},
                                                    .topology = WGPUPrimitiveTopology_TriangleStrip});
    };
    // The blit blends with alpha, so undrawn transparent pixels leave the frame visible; the blur
    // stages replace, each pass overwriting its whole target level.
    s.blit_pipeline =
        pipeline("Blit Render Pipeline", s.blit_pipeline_layout, s.blit_module, "fs_main", gpu::Blend::Alpha);
    s.blur_downscale_pipeline = pipeline("Blur Downscale Render Pipeline", s.blur_pipeline_layout,
                                         s.blur_module, "fs_dual_kawase_down", gpu::Blend::Replace);
    s.blur_upscale_pipeline = pipeline("Blur Upscale Render Pipeline", s.blur_pipeline_layout, s.blur_module,
                                       "fs_dual_kawase_up", gpu::Blend::Replace);
    return s;
}

void Surfaces::resize(const gpu::Device& device, std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0) {
        // Zero-sized textures are invalid: keep the last ones and draw nothing until the area returns.
        skipping = true;
        return;
    }
    // Cleared before the size check, so returning from a minimised window at the old size resumes
    // drawing with the kept textures.
    skipping = false;
    // With max_side 0, no clamp is applied.
    if (max_side > 0) {
        width = std::min(width, max_side);
        height = std::min(height, max_side);
    }
    // Same size as the current targets: nothing is remade.
    if (targets && targets->width == width && targets->height == height)
        return;

    SurfaceTargets t;
    t.width = width;
    t.height = height;
    // For 1920 by 1080, bit_width(1920) is 11, which is capped to 3 levels; a 1 by 1 area gives 1
    // level.
    t.blurred_levels = blurred_mip_levels(width, height);
    t.depth_texture = gpu::create_texture(device, {.label = "Node Depth Texture",
                                                   .width = width,
                                                   .height = height,
                                                   .format = WGPUTextureFormat_Depth24PlusStencil8,
                                                   .usage = WGPUTextureUsage_RenderAttachment,
                                                   .samples = sample_count});
    t.msaa_texture = gpu::create_texture(device, {.label = "Node MSAA Texture",
                                                  .width = width,
                                                  .height = height,
                                                  .format = format,
                                                  .usage = WGPUTextureUsage_RenderAttachment,
                                                  .samples = sample_count});
    // The resolve and blurred textures are given no sample count, unlike the depth and MSAA
    // attachments above.
    t.resolve_texture = gpu::create_texture(
        device, {.label = "Node Resolve Texture", .width = width, .height = height, .format = format});
    t.blurred_texture = gpu::create_texture(device, {.label = "Node Blurred Texture",
                                                     .width = width,
                                                     .height = height,
                                                     .format = format,
                                                     .mip_levels = t.blurred_levels});
    t.depth_view = gpu::create_view(t.depth_texture);
    t.msaa_view = gpu::create_view(t.msaa_texture);
    t.resolve_view = gpu::create_view(t.resolve_texture);
    // Level 0 alone: this is the view that user shaders sample through `blurred_bind_group`, and
    // the final target of the up chain.
    t.blurred_view = gpu::create_view(t.blurred_texture, {.base_mip_level = 0, .mip_level_count = 1});
    // Levels 1 to N - 1 each get their own view, so a pass can write one level while sampling
    // another; 3 levels make two views.
    for (std::uint32_t level = 1; level < t.blurred_levels; ++level) {
        t.mip_views.push_back(
            gpu::create_view(t.blurred_texture, {.base_mip_level = level, .mip_level_count = 1}));
    }
    // Entry 0 reads the resolve view and entry L reads level L, the numbering that `blur` relies
    // on; level 0 gets no reading group because the plan never reads it.
    t.blur_bind_groups.push_back(gpu::create_bind_group(
        device, "Blur Bind Group", blur_layout,
        {gpu::bind::texture(0, t.resolve_view), gpu::bind::sampler(1, linear_sampler)}));
    for (const gpu::TextureView& view : t.mip_views) {
        t.blur_bind_groups.push_back(
            gpu::create_bind_group(device, "Blur Bind Group", blur_layout,
                                   {gpu::bind::texture(0, view), gpu::bind::sampler(1, linear_sampler)}));
    }
    t.blit_bind_group = gpu::create_bind_group(
        device, "Blit Bind Group", blit_layout,
        {gpu::bind::texture(0, t.resolve_view), gpu::bind::sampler(1, nearest_sampler)});
    t.blurred_bind_group = gpu::create_bind_group(
        device, "Blurred Bind Group", blur_layout,
        {gpu::bind::texture(0, t.blurred_view), gpu::bind::sampler(1, linear_sampler)});
    // The new set replaces the old one in a single assignment, only after all of it is built.
    targets = std::move(t);
}

void Surfaces::blur(WGPUCommandEncoder encoder) const {
    if (!drawable() || targets->blur_bind_groups.empty())
        return;
    const SurfaceTargets& t = *targets;
    // Plan level 0 maps to `blurred_view` and level L to `mip_views[L - 1]`.
    auto view_of_level = [&](int level) -> WGPUTextureView {
        return level == 0 ? t.blurred_view.get() : t.mip_views[static_cast<std::size_t>(level - 1)].get();
    };
    auto group_of = [&](int source) -> WGPUBindGroup {
        // Bind group 0 reads the resolve target, bind group L reads level L.
        return t.blur_bind_groups[static_cast<std::size_t>(source == kResolveTarget ? 0 : source)].get();
    };
    // For 3 levels the plan is Down(resolve to 1), Down(1 to 2), Up(2 to 1), Up(1 to 0), each
    // recorded as its own render pass over its target level.
    for (const BlurPass& step : blur_plan(t.blurred_levels)) {
        auto pass = gpu::RenderPass::begin(
            encoder, {.label = "Blit Render Pass", .colour = {.view = view_of_level(step.target)}});
        wgpuRenderPassEncoderSetBindGroup(pass.get(), 0, group_of(step.source), 0, nullptr);
        wgpuRenderPassEncoderSetPipeline(pass.get(), step.stage == BlurStage::Down
                                                         ? blur_downscale_pipeline.get()
                                                         : blur_upscale_pipeline.get());
        // Four vertices: the quad strip covering the whole target level.
        wgpuRenderPassEncoderDraw(pass.get(), 4, 1, 0, 0);
    }
}

void Surfaces::blit(WGPUCommandEncoder encoder, WGPUTextureView frame, const gpu::PassViewport& clip) const {
    // A zero, negative or NaN clip side skips the blit.
    if (!drawable() || !(clip.width > 0.0f) || !(clip.height > 0.0f))
        return;
    auto pass = gpu::RenderPass::begin(encoder, {.label = "Blit Render Pass", .colour = {.view = frame}});
    // The viewport confines the quad to the clip rectangle, leaving the frame's pixels outside it
    // as they were.
    pass.set_viewport(clip);
    wgpuRenderPassEncoderSetBindGroup(pass.get(), 0, targets->blit_bind_group.get(), 0, nullptr);
    wgpuRenderPassEncoderSetPipeline(pass.get(), blit_pipeline.get());
    wgpuRenderPassEncoderDraw(pass.get(), 4, 1, 0, 0);
}

gpu::RenderPassOptions Surfaces::drawing_pass(std::string_view label) const {
    gpu::RenderPassOptions options{.label = label};
    // Before the first resize, the options carry only the label.
    if (!targets)
        return options;
    // A transparent clear lets the alpha-blended blit show the frame through undrawn pixels; an
    // opaque one fills them with `kBackground`.
    options.colour = {.view = targets->msaa_view.get(),
                      .resolve_target = targets->resolve_view.get(),
                      .clear = transparent ? gpu::kTransparent : kBackground};
    options.depth = gpu::DepthAttachment{.view = targets->depth_view.get()};
    return options;
}

}  // namespace gf::surfaces
