// Pipelines whose bind group layouts their shaders imply: a compute pipeline made that way, and bind
// groups on a group of such a pipeline (compute or render). A storage buffer that a compute pass fills
// and a render pass draws from is bound through both pipelines' own layouts this way.
//
//   auto compute = gf::gpu::create_compute_pipeline(device, "Strand Compute Pipeline", module,
//                                                   "create_instances");
//   auto group = gf::gpu::create_bind_group(device, "Strand Compute Bind Group", compute, 0, {
//       gf::gpu::bind::buffer(0, uniform_buffer),
//       gf::gpu::bind::buffer(1, instance_buffer),
//   });
//
// A binding the shader does not use is not in its implied layout; naming one is a validation error.
#pragma once

#include "platform/gpu/handle.h"

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace gf::gpu {

ComputePipeline create_compute_pipeline(const Device& device, std::string_view label,
                                        const ShaderModule& module, std::string_view entry_point);

BindGroup create_bind_group(const Device& device, std::string_view label, const ComputePipeline& pipeline,
                            std::uint32_t group, std::initializer_list<WGPUBindGroupEntry> entries);
BindGroup create_bind_group(const Device& device, std::string_view label, const RenderPipeline& pipeline,
                            std::uint32_t group, std::initializer_list<WGPUBindGroupEntry> entries);

}  // namespace gf::gpu
