// One render pass into an offscreen target, submitted and read back: how the GPU tests and tools look
// at what a pipeline draws.
//
//   auto target = gf::gpu::create_offscreen_target(context, {.width = 64, .height = 64, .sample_count = 4});
//   auto image = gf::gpu::render_offscreen(context, *target, {.label = "Test pass", .draw = [&](auto pass) {
//       wgpuRenderPassEncoderSetPipeline(pass, pipeline.get());
//       wgpuRenderPassEncoderDraw(pass, 4, 1, 0, 0);
//   }});
//
// The pass clears the target (multisampled colour resolving into the readable one, and its depth to 0
// when it has one), runs `draw`, and the pixels come back tightly packed in the target's own channel
// order. `before` and `after` record passes of their own around it on the same encoder (a layer drawn
// first, a blit onto the result).
#pragma once

#include "platform/gpu/readback.h"
#include "platform/gpu/render_pass.h"

#include <functional>
#include <string_view>

namespace gf::gpu {

struct OffscreenPass {
    std::string_view label = "Offscreen Pass";
    WGPUColor clear = kTransparent;
    std::function<void(WGPUCommandEncoder)> before;
    std::function<void(WGPURenderPassEncoder)> draw;
    std::function<void(WGPUCommandEncoder)> after;
};

Result<Image, std::string> render_offscreen(const GpuContext& context, const OffscreenTarget& target,
                                            const OffscreenPass& pass);

// Records `record` on a fresh encoder and submits it.
void run_commands(const GpuContext& context, const std::function<void(WGPUCommandEncoder)>& record);

}  // namespace gf::gpu
