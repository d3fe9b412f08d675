/*
 * Builds a WebGPU render pass from one options record and wraps its encoder, so that ending the
 * pass is tied to the RenderPass value's lifetime. It also creates command encoders and finishes
 * and submits them. begin fills a single colour attachment and an optional depth-stencil
 * attachment, then hands the raw pass encoder to a RenderPassEncoder handle. end, which the
 * destructor also runs, ends the pass once and drops the handle. WebGPU requires every pass on an
 * encoder to have ended before submit finishes that encoder.
 */
#include "platform/gpu/render_pass.h"

namespace gf::gpu {

RenderPass RenderPass::begin(WGPUCommandEncoder encoder, const RenderPassOptions& options) {
    WGPURenderPassColorAttachment colour = WGPU_RENDER_PASS_COLOR_ATTACHMENT_INIT;
    colour.view = options.colour.view;
    colour.resolveTarget = options.colour.resolve_target;
    colour.loadOp = options.colour.clear ? WGPULoadOp_Clear : WGPULoadOp_Load;
    colour.storeOp = WGPUStoreOp_Store;
    if (options.colour.clear)
        colour.clearValue = *options.colour.clear;

    WGPURenderPassDepthStencilAttachment depth = WGPU_RENDER_PASS_DEPTH_STENCIL_ATTACHMENT_INIT;
    if (options.depth) {
        depth.view = options.depth->view;
        depth.depthLoadOp = WGPULoadOp_Clear;
        depth.depthStoreOp = WGPUStoreOp_Store;
        depth.depthClearValue = options.depth->clear_depth;
        // Depth24PlusStencil8 has a stencil aspect, whose operations must be given too.
        depth.stencilLoadOp = WGPULoadOp_Clear;
        depth.stencilStoreOp = WGPUStoreOp_Store;
        depth.stencilClearValue = options.depth->clear_stencil;
    }

    WGPURenderPassDescriptor descriptor = WGPU_RENDER_PASS_DESCRIPTOR_INIT;
    descriptor.label = string_view(options.label);
    descriptor.colorAttachmentCount = 1;
    descriptor.colorAttachments = &colour;
    // The descriptor points at the locals colour and depth, which stay alive until
    // wgpuCommandEncoderBeginRenderPass returns; only options carrying a depth record get a
    // depth-stencil attachment.
    descriptor.depthStencilAttachment = options.depth ? &depth : nullptr;
    RenderPass pass;
    pass.pass_ = RenderPassEncoder::acquire(wgpuCommandEncoderBeginRenderPass(encoder, &descriptor));
    return pass;
}

void RenderPass::set_viewport(const PassViewport& viewport) const {
    wgpuRenderPassEncoderSetViewport(pass_.get(), viewport.x, viewport.y, viewport.width, viewport.height,
                                     0.0f, 1.0f);
}

void RenderPass::end() {
    // A moved-from or already ended pass has an empty handle, so the destructor running after an
    // explicit end does nothing.
    if (!pass_)
        return;
    wgpuRenderPassEncoderEnd(pass_.get());
    pass_.reset();
}

CommandEncoder create_encoder(const Device& device, std::string_view label) {
    WGPUCommandEncoderDescriptor descriptor = WGPU_COMMAND_ENCODER_DESCRIPTOR_INIT;
    descriptor.label = string_view(label);
    return CommandEncoder::acquire(wgpuDeviceCreateCommandEncoder(device.get(), &descriptor));
}

void submit(const Queue& queue, const CommandEncoder& encoder) {
    // The encoder is finished with no descriptor; the command buffer handle holds the finished
    // buffer through the submission below and releases it when it leaves scope.
    auto commands = CommandBuffer::acquire(wgpuCommandEncoderFinish(encoder.get(), nullptr));
    WGPUCommandBuffer raw = commands.get();
    wgpuQueueSubmit(queue.get(), 1, &raw);
}

}  // namespace gf::gpu
