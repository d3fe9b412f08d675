// Render passes as one options record, ended by their owner, and the encoder's finish-and-submit.
//
//   auto encoder = gf::gpu::create_encoder(device, "Scene Encoder");
//   {
//       auto pass = gf::gpu::RenderPass::begin(encoder, {.label = "Scene render pass",
//                                                        .colour = {.view = layer_view, .clear =
//                                                        kTransparent}});
//       wgpuRenderPassEncoderSetPipeline(pass.get(), pipeline.get());
//       wgpuRenderPassEncoderDraw(pass.get(), 4, 1, 0, 0);
//   }                                               // the pass ends here
//   gf::gpu::submit(queue, encoder);
//
// A colour attachment clears when given a clear colour and loads otherwise; it is always stored. A
// depth attachment is Depth24PlusStencil8 cleared to depth 0 (the game's reversed depth) and stencil 0.
#pragma once

#include "platform/gpu/handle.h"

#include <optional>
#include <string_view>

namespace gf::gpu {

inline constexpr WGPUColor kTransparent{0.0, 0.0, 0.0, 0.0};

struct ColourAttachment {
    WGPUTextureView view = nullptr;
    WGPUTextureView resolve_target = nullptr;
    std::optional<WGPUColor> clear;  // empty: keep what the target holds
};

struct DepthAttachment {
    WGPUTextureView view = nullptr;
    float clear_depth = 0.0f;
    std::uint32_t clear_stencil = 0;
};

struct RenderPassOptions {
    std::string_view label;
    ColourAttachment colour;
    std::optional<DepthAttachment> depth;
};

// A viewport in framebuffer pixels, depth range 0 to 1.
struct PassViewport {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

class RenderPass {
  public:
    static RenderPass begin(WGPUCommandEncoder encoder, const RenderPassOptions& options);

    RenderPass(RenderPass&&) = default;
    RenderPass& operator=(RenderPass&&) = default;
    ~RenderPass() { end(); }

    WGPURenderPassEncoder get() const { return pass_.get(); }
    void set_viewport(const PassViewport& viewport) const;
    // Ends the pass; later calls do nothing.
    void end();

  private:
    RenderPass() = default;
    RenderPassEncoder pass_;
};

CommandEncoder create_encoder(const Device& device, std::string_view label = {});
// Finishes the encoder's commands and submits them.
void submit(const Queue& queue, const CommandEncoder& encoder);

}  // namespace gf::gpu
