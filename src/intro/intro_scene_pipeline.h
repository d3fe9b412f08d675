// The intro's scene drawn into a multisampled framebuffer of its own and blitted into the intro's area
// of the frame, replacing the pixels there.
//
//   auto scene = gf::intro::IntroScenePipeline::create(device, frame_format);   // on the first prepare
//   scene.prepare(device, queue, physical_bounds, frame.uniforms, frame.bones);
//   scene.render(encoder, frame_view, clip);   // strands computed, scene drawn and resolved, then blitted
//
// The framebuffers follow the area's size in physical pixels, remade only when that size changes; an
// area without a pixel of room draws nothing (the last picture is not blitted anywhere).
#pragma once

#include "intro/intro_pipeline.h"
#include "platform/gpu/render_pass.h"

#include <cstdint>

namespace gf::intro {

// The framebuffers of one size.
struct IntroTargets {
    gpu::Texture resolve_target;  // "Intro Framebuffer Resolve Target"
    gpu::TextureView resolve_view;
    gpu::Texture msaa_framebuffer;  // "Intro MSAA Framebuffer"
    gpu::TextureView msaa_view;
    gpu::Texture depth_buffer;  // "Intro Depth Buffer"
    gpu::TextureView depth_view;
    gpu::BindGroup blit_bind_group;  // "Intro Blit Bind Group"
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct IntroScenePipeline {
    IntroTargets targets;
    gpu::BindGroupLayout blit_bind_group_layout;  // "Intro Blit Bind Group Layout"
    gpu::Sampler blit_sampler;                    // "Intro Blit Sampler"
    gpu::PipelineLayout blit_pipeline_layout;     // "Intro Blit Pipeline Layout"
    gpu::ShaderModule quad_shader;                // "Intro Quad Vertex Shader"
    gpu::ShaderModule blit_shader;                // "Intro Blit Vertex Shader"
    gpu::RenderPipeline blit_pipeline;            // "Intro BG Render Pipeline"
    // The area of the last prepare in the frame's physical pixels.
    gpu::PassViewport bounds;
    IntroPipeline scene;
    WGPUTextureFormat format = WGPUTextureFormat_Undefined;
    // How often the framebuffers were made (once at creation, then once per change of size).
    std::uint32_t target_builds = 0;

    // IntroScenePipeline::new: everything, with 1 by 1 framebuffers.
    static IntroScenePipeline create(const gpu::Device& device, WGPUTextureFormat format);

    // Keeps `physical_bounds`, remakes the framebuffers when the area's whole-pixel size differs from
    // theirs, and writes the character's records.
    void prepare(const gpu::Device& device, const gpu::Queue& queue, const gpu::PassViewport& physical_bounds,
                 const shaders::ActiveLevelUniforms& uniforms, std::span<const shaders::Bone> bones);

    // Whether the last prepare left an area to draw into.
    bool drawable() const;

    // The compute pass, "Intro Render Pass" into the framebuffers, and "Node Blit Render Pass" onto
    // `frame` inside the kept bounds, cut to `clip` (the part of the frame the area may draw on, in
    // physical pixels). Nothing while there is no area.
    void render(WGPUCommandEncoder encoder, WGPUTextureView frame, const gpu::PassViewport& clip) const;

  private:
    IntroTargets make_targets(const gpu::Device& device, std::uint32_t width, std::uint32_t height) const;
};

}  // namespace gf::intro
