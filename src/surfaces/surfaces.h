// Offscreen surfaces: the render-target set through which the active level and the level select draw.
//
//   auto surfaces = gf::surfaces::Surfaces::create(device, format, 4, quad_module,
//   Transparency::Transparent); surfaces.resize(device, gf::surfaces::physical_side(width),
//   gf::surfaces::physical_side(height)); if (surfaces.drawable()) {
//       { auto pass = gf::gpu::RenderPass::begin(encoder, surfaces.drawing_pass("Node Render Pass")); ... }
//       surfaces.blur(encoder);                       // then sample `blurred_bind_group` in a pass of your
//       own surfaces.blit(encoder, frame_view, clip);     // the resolved picture onto the frame, inside
//       `clip`
//   }
//
// A user draws into the multisampled colour target with its depth buffer, resolving into the resolve
// target; `blur` runs the dual-Kawase chain of `blur_plan.h` over a blurred texture of up to three
// levels; `blit` composites the resolve target onto the frame with straight alpha inside the clip
// rectangle and keeps the frame's pixels outside it. Textures appear at the first `resize` and are
// remade only when the size changes. A side of 0 pixels (a minimised window) keeps the old textures
// and skips the frame's passes until a real size comes back; a side beyond the device's largest
// texture is clamped to it. GPU objects are created once; misuse is reported by the GPU's validation.
#pragma once

#include "platform/gpu/handle.h"
#include "platform/gpu/render_pass.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace gf::surfaces {

// Whether the drawing pass clears to transparent (the active level, whose blit then leaves the frame
// alone where nothing was drawn) or to the opaque background (the level select).
enum class Transparency { Opaque, Transparent };

// (0.002, 0.002, 0.004, 1.0), the frames' clear colour.
inline constexpr WGPUColor kBackground{0.002, 0.002, 0.004, 1.0};

// A drawing area's side in physical pixels from f32, saturating: negative or NaN gives 0.
std::uint32_t physical_side(float pixels);

// The textures, views and bind groups of one drawing size.
struct SurfaceTargets {
    gpu::Texture depth_texture;    // "Node Depth Texture"
    gpu::Texture msaa_texture;     // "Node MSAA Texture"
    gpu::Texture resolve_texture;  // "Node Resolve Texture"
    gpu::Texture blurred_texture;  // "Node Blurred Texture"
    std::uint32_t blurred_levels = 0;

    // One single-level view per mip level 1 .. N - 1 of the blurred texture.
    std::vector<gpu::TextureView> mip_views;
    // The resolve view, then one per entry of `mip_views`, each with the linear sampler.
    std::vector<gpu::BindGroup> blur_bind_groups;
    gpu::TextureView msaa_view;
    gpu::TextureView depth_view;
    gpu::TextureView resolve_view;
    gpu::TextureView blurred_view;
    gpu::BindGroup blit_bind_group;     // resolve view, nearest sampler
    gpu::BindGroup blurred_bind_group;  // blurred view, linear sampler
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct Surfaces {
    std::optional<SurfaceTargets> targets;

    gpu::BindGroupLayout blit_layout;  // "Blit Bind Group Layout"
    gpu::Sampler nearest_sampler;
    gpu::BindGroupLayout blur_layout;  // "Blur Bind Group Layout"
    gpu::Sampler linear_sampler;
    gpu::ShaderModule blit_module;  // "Blit Vertex Shader"
    gpu::ShaderModule blur_module;  // "Dual Kawase Shader"
    gpu::PipelineLayout blit_pipeline_layout;
    gpu::PipelineLayout blur_pipeline_layout;
    gpu::RenderPipeline blit_pipeline;            // "Blit Render Pipeline"
    gpu::RenderPipeline blur_downscale_pipeline;  // "Blur Downscale Render Pipeline"
    gpu::RenderPipeline blur_upscale_pipeline;    // "Blur Upscale Render Pipeline"
    WGPUTextureFormat format = WGPUTextureFormat_Undefined;
    std::uint32_t sample_count = 4;
    bool transparent = false;
    std::uint32_t max_side = 0;
    // Set by a resize to a zero side: the old textures stay, the frame's passes are skipped.
    bool skipping = false;

    // Surfaces::new: layouts, samplers, modules and pipelines; no textures yet. `quad_module` holds the
    // full-screen quad vertex stage (`scene_quad_wgsl`).
    static Surfaces create(const gpu::Device& device, WGPUTextureFormat format, std::uint32_t sample_count,
                           const gpu::ShaderModule& quad_module, Transparency transparency);

    void resize(const gpu::Device& device, std::uint32_t width, std::uint32_t height);
    void blur(WGPUCommandEncoder encoder) const;
    // `clip` is in the frame's physical pixels.
    void blit(WGPUCommandEncoder encoder, WGPUTextureView frame, const gpu::PassViewport& clip) const;

    // Textures exist and the last resize had a real size.
    bool drawable() const { return targets.has_value() && !skipping; }
    // The user's drawing pass: multisampled colour resolving into the resolve target, depth cleared to
    // 0 and stencil to 0, colour cleared to transparent or to the background.
    gpu::RenderPassOptions drawing_pass(std::string_view label) const;
};

}  // namespace gf::surfaces
