// Render pipelines from one options record with the game's defaults, and shader modules from
// embedded WGSL.
//
//   auto pipeline = gf::gpu::create_render_pipeline(device, {
//       .label = "Blit Render Pipeline",
//       .layout = blit_layout,
//       .vertex = {quad_module},                       // entry point "vs_main"
//       .fragment = {blit_module},                     // entry point "fs_main"
//       .target = {.format = format, .blend = gf::gpu::Blend::Alpha},
//       .topology = WGPUPrimitiveTopology_TriangleStrip,
//   });
//
// Defaults: triangle list, front face counter-clockwise, no culling (the same mesh is drawn mirrored,
// so no pipeline culls unless asked), one sample, replace blending, all channels written, no depth.
// Alpha-to-coverage is honoured only where the target is multisampled: WebGPU refuses it on a
// single-sample pipeline, which would leave the pipeline invalid and its draws empty.
//
// `create_shader_module` is for WGSL that is part of the program; a player's shader goes through
// `compile_wgsl` (wgsl.h), which turns the compiler's diagnostic into a value.
#pragma once

#include "platform/gpu/handle.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace gf::gpu {

ShaderModule create_shader_module(const Device& device, std::string_view label, std::string_view wgsl);

enum class Blend {
    // One / Zero for colour and alpha.
    Replace,
    // Colour SrcAlpha / OneMinusSrcAlpha, alpha One / OneMinusSrcAlpha: straight colour over the target.
    Alpha,
    // One / OneMinusSrcAlpha for both: colour already multiplied by its alpha.
    Premultiplied,
    // One / One for both.
    Additive,
};

struct ColourTarget {
    WGPUTextureFormat format = WGPUTextureFormat_Undefined;
    Blend blend = Blend::Replace;
    WGPUColorWriteMask write_mask = WGPUColorWriteMask_All;
};

struct ShaderStage {
    WGPUShaderModule module = nullptr;
    std::string_view entry_point;  // empty: "vs_main" for the vertex stage, "fs_main" for the fragment stage
};

struct DepthStencil {
    WGPUTextureFormat format = WGPUTextureFormat_Depth24PlusStencil8;
    bool depth_write = false;
    // The game's depth is reversed: cleared to 0, nearer is greater.
    WGPUCompareFunction compare = WGPUCompareFunction_Greater;
    // Stencil reads and writes; 0 leaves the stencil untouched.
    std::uint32_t stencil_read_mask = 0;
    std::uint32_t stencil_write_mask = 0;
};

struct RenderPipelineOptions {
    std::string_view label;
    // Null: the layout is derived from the shaders.
    WGPUPipelineLayout layout = nullptr;
    ShaderStage vertex;
    std::span<const WGPUVertexBufferLayout> vertex_buffers = {};
    // A stage without a module draws depth only.
    ShaderStage fragment;
    ColourTarget target;
    WGPUPrimitiveTopology topology = WGPUPrimitiveTopology_TriangleList;
    WGPUCullMode cull = WGPUCullMode_None;
    WGPUFrontFace front_face = WGPUFrontFace_CCW;
    std::uint32_t samples = 1;
    bool alpha_to_coverage = false;
    std::optional<DepthStencil> depth_stencil;
};

RenderPipeline create_render_pipeline(const Device& device, const RenderPipelineOptions& options);

// The blend state of a preset (null for Replace, which is blending off).
const WGPUBlendState* blend_state(Blend blend);

}  // namespace gf::gpu
