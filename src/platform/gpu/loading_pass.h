// A render pass that draws over what earlier passes left: a multisampled colour target resolving into
// its single-sampled copy, and a Depth24PlusStencil8 attachment, every aspect loaded and stored. The
// second pass of a frame that blurs its first layer draws the glass through one of these, against the
// depth the first pass wrote.
//
//   {
//       auto pass = gf::gpu::LoadingPass::begin(encoder, "Render pass",
//                                               {.colour = msaa_view, .resolve_target = resolve_view,
//                                                .depth_stencil = depth_view});
//       wgpuRenderPassEncoderSetPipeline(pass.get(), glass_pipeline.get());
//       ...
//   }                                               // the pass ends here
#pragma once

#include "platform/gpu/handle.h"

#include <string_view>

namespace gf::gpu {

struct LoadingPassTargets {
    WGPUTextureView colour = nullptr;
    WGPUTextureView resolve_target = nullptr;
    WGPUTextureView depth_stencil = nullptr;
};

class LoadingPass {
  public:
    static LoadingPass begin(WGPUCommandEncoder encoder, std::string_view label,
                             const LoadingPassTargets& targets);

    LoadingPass(LoadingPass&&) = default;
    LoadingPass& operator=(LoadingPass&&) = default;
    ~LoadingPass() { end(); }

    WGPURenderPassEncoder get() const { return pass_.get(); }
    // Ends the pass; later calls do nothing.
    void end();

  private:
    LoadingPass() = default;
    RenderPassEncoder pass_;
};

}  // namespace gf::gpu
