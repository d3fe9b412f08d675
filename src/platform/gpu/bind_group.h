// Bind group layouts and bind groups written as short lists of entries.
//
//   auto layout = gf::gpu::create_bind_group_layout(device, "Blit Bind Group Layout", {
//       gf::gpu::layout::texture(0, WGPUShaderStage_Fragment),
//       gf::gpu::layout::sampler(1, WGPUShaderStage_Fragment, WGPUSamplerBindingType_NonFiltering),
//   });
//   auto group = gf::gpu::create_bind_group(device, "Blit Bind Group", layout, {
//       gf::gpu::bind::texture(0, resolve_view),
//       gf::gpu::bind::sampler(1, nearest_sampler),
//   });
//
// Entries name their binding first; what is left out takes WebGPU's default (a 2-D single-sampled float
// texture, a filtering sampler, a uniform buffer of any size, the whole buffer). A bind group only lends
// its resources' handles to the call; it holds its own references on the GPU side.
#pragma once

#include "platform/gpu/handle.h"

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace gf::gpu {

namespace layout {

WGPUBindGroupLayoutEntry uniform_buffer(std::uint32_t binding, WGPUShaderStage visibility);
WGPUBindGroupLayoutEntry storage_buffer(std::uint32_t binding, WGPUShaderStage visibility,
                                        bool read_only = true);
WGPUBindGroupLayoutEntry texture(std::uint32_t binding, WGPUShaderStage visibility,
                                 WGPUTextureSampleType sample_type = WGPUTextureSampleType_Float,
                                 bool multisampled = false);
WGPUBindGroupLayoutEntry sampler(std::uint32_t binding, WGPUShaderStage visibility,
                                 WGPUSamplerBindingType type = WGPUSamplerBindingType_Filtering);

}  // namespace layout

namespace bind {

WGPUBindGroupEntry buffer(std::uint32_t binding, const Buffer& buffer, std::uint64_t offset = 0,
                          std::uint64_t size = WGPU_WHOLE_SIZE);
WGPUBindGroupEntry texture(std::uint32_t binding, const TextureView& view);
WGPUBindGroupEntry sampler(std::uint32_t binding, const Sampler& sampler);

}  // namespace bind

BindGroupLayout create_bind_group_layout(const Device& device, std::string_view label,
                                         std::initializer_list<WGPUBindGroupLayoutEntry> entries);

BindGroup create_bind_group(const Device& device, std::string_view label, const BindGroupLayout& layout,
                            std::initializer_list<WGPUBindGroupEntry> entries);

// A pipeline layout of the given groups, in group order.
PipelineLayout create_pipeline_layout(const Device& device, std::string_view label,
                                      std::initializer_list<WGPUBindGroupLayout> groups);

}  // namespace gf::gpu
