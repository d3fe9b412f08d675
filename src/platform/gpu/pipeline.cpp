/*
 * Builds shader modules from WGSL text and render pipelines from one RenderPipelineOptions record.
 * `create_render_pipeline` fills webgpu.h structs on its own stack and points the descriptor at
 * them and at caller memory. It creates the pipeline before any of them go out of scope.
 * `blend_state` maps each Blend preset to a static constant, so the pointer it returns stays valid
 * after the call.
 */
#include "platform/gpu/pipeline.h"

namespace gf::gpu {

ShaderModule create_shader_module(const Device& device, std::string_view label, std::string_view wgsl) {
    WGPUShaderSourceWGSL source = WGPU_SHADER_SOURCE_WGSL_INIT;
    source.code = string_view(wgsl);
    WGPUShaderModuleDescriptor descriptor = WGPU_SHADER_MODULE_DESCRIPTOR_INIT;
    // The WGSL source is passed as a chained struct on this stack frame, alive until the create
    // call below.
    descriptor.nextInChain = &source.chain;
    descriptor.label = string_view(label);
    return ShaderModule::acquire(wgpuDeviceCreateShaderModule(device.get(), &descriptor));
}

namespace {

constexpr WGPUBlendComponent component(WGPUBlendFactor source, WGPUBlendFactor destination) {
    return WGPUBlendComponent{
        .operation = WGPUBlendOperation_Add, .srcFactor = source, .dstFactor = destination};
}

// Colour is src×a + dst×(1−a). Example: src (1,0,0) with a = 0.5 over an opaque blue dst gives
// colour (0.5,0,0.5) and alpha 0.5 + 1×0.5 = 1.
constexpr WGPUBlendState kAlpha{
    .color = component(WGPUBlendFactor_SrcAlpha, WGPUBlendFactor_OneMinusSrcAlpha),
    .alpha = component(WGPUBlendFactor_One, WGPUBlendFactor_OneMinusSrcAlpha),
};
constexpr WGPUBlendState kPremultiplied{
    .color = component(WGPUBlendFactor_One, WGPUBlendFactor_OneMinusSrcAlpha),
    .alpha = component(WGPUBlendFactor_One, WGPUBlendFactor_OneMinusSrcAlpha),
};
// Both colour and alpha add to what the target already holds.
constexpr WGPUBlendState kAdditive{
    .color = component(WGPUBlendFactor_One, WGPUBlendFactor_One),
    .alpha = component(WGPUBlendFactor_One, WGPUBlendFactor_One),
};

std::string_view or_default(std::string_view entry_point, std::string_view fallback) {
    // An empty entry point picks the fallback; a non-empty one passes through unchanged.
    return entry_point.empty() ? fallback : entry_point;
}

}  // namespace

const WGPUBlendState* blend_state(Blend blend) {
    switch (blend) {
        case Blend::Replace:
            return nullptr;
        case Blend::Alpha:
            return &kAlpha;
        case Blend::Premultiplied:
            return &kPremultiplied;
        case Blend::Additive:
            return &kAdditive;
    }
    // Reached only for a value outside the enumerators, which gets the same null as Replace.
    return nullptr;
}

RenderPipeline create_render_pipeline(const Device& device, const RenderPipelineOptions& options) {
    WGPUColorTargetState target = WGPU_COLOR_TARGET_STATE_INIT;
    target.format = options.target.format;
    // Null for Replace turns blending off for the target.
    target.blend = blend_state(options.target.blend);
    target.writeMask = options.target.write_mask;

    WGPUFragmentState fragment = WGPU_FRAGMENT_STATE_INIT;
    fragment.module = options.fragment.module;
    fragment.entryPoint = string_view(or_default(options.fragment.entry_point, "fs_main"));
    fragment.targetCount = 1;
    fragment.targets = &target;

    WGPUDepthStencilState depth = WGPU_DEPTH_STENCIL_STATE_INIT;
    if (options.depth_stencil) {
        const DepthStencil& wanted = *options.depth_stencil;
        depth.format = wanted.format;
        // The webgpu.h optional bool needs an explicit True or False here.
        depth.depthWriteEnabled = wanted.depth_write ? WGPUOptionalBool_True : WGPUOptionalBool_False;
        depth.depthCompare = wanted.compare;
        // Both faces pass Always and keep the stored value on every outcome, so these pipelines
        // never change stencil contents.
        const WGPUStencilFaceState keep{.compare = WGPUCompareFunction_Always,
                                        .failOp = WGPUStencilOperation_Keep,
                                        .depthFailOp = WGPUStencilOperation_Keep,
                                        .passOp = WGPUStencilOperation_Keep};
        depth.stencilFront = keep;
        depth.stencilBack = keep;
        depth.stencilReadMask = wanted.stencil_read_mask;
        depth.stencilWriteMask = wanted.stencil_write_mask;
    }

    WGPURenderPipelineDescriptor descriptor = WGPU_RENDER_PIPELINE_DESCRIPTOR_INIT;
    descriptor.label = string_view(options.label);
    descriptor.layout = options.layout;
    descriptor.vertex.module = options.vertex.module;
    descriptor.vertex.entryPoint = string_view(or_default(options.vertex.entry_point, "vs_main"));
    // An empty span gives a count of zero and a null pointer rather than the span's data pointer.
    descriptor.vertex.bufferCount = options.vertex_buffers.size();
    descriptor.vertex.buffers = options.vertex_buffers.empty() ? nullptr : options.vertex_buffers.data();
    descriptor.primitive.topology = options.topology;
    descriptor.primitive.stripIndexFormat = WGPUIndexFormat_Undefined;
    descriptor.primitive.frontFace = options.front_face;
    descriptor.primitive.cullMode = options.cull;
    descriptor.depthStencil = options.depth_stencil ? &depth : nullptr;
    // A sample count of 0 is treated as 1.
    descriptor.multisample.count = options.samples == 0 ? 1 : options.samples;
    // Every sample bit set, so no sample is masked out.
    descriptor.multisample.mask = 0xFFFFFFFF;
    // Example: samples 4 with alpha_to_coverage keeps it on; samples 1 turns it off whatever was
    // asked.
    descriptor.multisample.alphaToCoverageEnabled =
        options.alpha_to_coverage && descriptor.multisample.count > 1;
    // Without a fragment module the pipeline has no fragment stage, so it writes depth only and
    // `target` goes unused.
    descriptor.fragment = options.fragment.module != nullptr ? &fragment : nullptr;
    return RenderPipeline::acquire(wgpuDeviceCreateRenderPipeline(device.get(), &descriptor));
}

}  // namespace gf::gpu
