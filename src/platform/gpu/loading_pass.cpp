/*
 * Opens a render pass whose colour, resolve and depth-stencil attachments all load and store. It
 * ends the pass at most once, either through an explicit `end` or when the object is destroyed.
 */
#include "platform/gpu/loading_pass.h"

namespace gf::gpu {

LoadingPass LoadingPass::begin(WGPUCommandEncoder encoder, std::string_view label,
                               const LoadingPassTargets& targets) {
    WGPURenderPassColorAttachment colour = WGPU_RENDER_PASS_COLOR_ATTACHMENT_INIT;
    colour.view = targets.colour;
    colour.resolveTarget = targets.resolve_target;
    // Load keeps what earlier passes drew instead of clearing it.
    colour.loadOp = WGPULoadOp_Load;
    colour.storeOp = WGPUStoreOp_Store;
    WGPURenderPassDepthStencilAttachment depth = WGPU_RENDER_PASS_DEPTH_STENCIL_ATTACHMENT_INIT;
    depth.view = targets.depth_stencil;
    depth.depthLoadOp = WGPULoadOp_Load;
    depth.depthStoreOp = WGPUStoreOp_Store;
    // The format has a stencil aspect, whose operations must be given too.
    depth.stencilLoadOp = WGPULoadOp_Load;
    depth.stencilStoreOp = WGPUStoreOp_Store;
    WGPURenderPassDescriptor descriptor = WGPU_RENDER_PASS_DESCRIPTOR_INIT;
    descriptor.label = string_view(label);
    descriptor.colorAttachmentCount = 1;
    descriptor.colorAttachments = &colour;
    descriptor.depthStencilAttachment = &depth;
    LoadingPass pass;
    pass.pass_ = RenderPassEncoder::acquire(wgpuCommandEncoderBeginRenderPass(encoder, &descriptor));
    return pass;
}

void LoadingPass::end() {
    // Makes `end` idempotent. It also lets a moved-from object's destructor do nothing, because
    // moving empties `pass_`.
    if (!pass_)
        return;
    wgpuRenderPassEncoderEnd(pass_.get());
    // The pass is ended before its reference is released.
    pass_.reset();
}

}  // namespace gf::gpu
