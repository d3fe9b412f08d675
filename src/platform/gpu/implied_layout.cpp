/*
 * Creates compute pipelines whose layout the device derives from the shader. Also creates bind
 * groups on one group of a compute or render pipeline's derived layout: the layout is fetched from
 * the pipeline and handed to the `create_bind_group` overload that takes a layout.
 */
#include "platform/gpu/implied_layout.h"

#include "platform/gpu/bind_group.h"

namespace gf::gpu {

ComputePipeline create_compute_pipeline(const Device& device, std::string_view label,
                                        const ShaderModule& module, std::string_view entry_point) {
    WGPUComputePipelineDescriptor descriptor = WGPU_COMPUTE_PIPELINE_DESCRIPTOR_INIT;
    descriptor.label = string_view(label);
    // A null layout asks WebGPU for the automatic layout taken from the shader's bindings.
    descriptor.layout = nullptr;  // derived from the shader
    descriptor.compute.module = module.get();
    descriptor.compute.entryPoint = string_view(entry_point);
    return ComputePipeline::acquire(wgpuDeviceCreateComputePipeline(device.get(), &descriptor));
}

BindGroup create_bind_group(const Device& device, std::string_view label, const ComputePipeline& pipeline,
                            std::uint32_t group, std::initializer_list<WGPUBindGroupEntry> entries) {
    // The getter returns a new reference, which `acquire` adopts; the handle releases it when this
    // function returns.
    auto layout = BindGroupLayout::acquire(wgpuComputePipelineGetBindGroupLayout(pipeline.get(), group));
    return create_bind_group(device, label, layout, entries);
}

BindGroup create_bind_group(const Device& device, std::string_view label, const RenderPipeline& pipeline,
                            std::uint32_t group, std::initializer_list<WGPUBindGroupEntry> entries) {
    // Same steps as the compute overload, reading the layout from a render pipeline.
    auto layout = BindGroupLayout::acquire(wgpuRenderPipelineGetBindGroupLayout(pipeline.get(), group));
    return create_bind_group(device, label, layout, entries);
}

}  // namespace gf::gpu
