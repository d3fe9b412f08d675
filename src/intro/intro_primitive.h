// The intro scene's primitive: what `IntroProgram::draw` hands the renderer each frame, and the hooks
// that draw it. The first prepare builds the `IntroScenePipeline` into the renderer's storage, where
// it stays for the program's life (also after the intro ends).
#pragma once

#include "intro/intro_frame.h"
#include "platform/ui/primitive.h"

namespace gf::intro {

class IntroPrimitive final : public ui::Primitive {
  public:
    explicit IntroPrimitive(IntroFrame frame) : frame_(frame) {}

    const IntroFrame& frame() const { return frame_; }

    // Builds the pipeline if absent, writes the strands' record, then prepares the scene for the
    // widget's bounds in physical pixels (logical bounds times the window's scale factor).
    void prepare(const ui::PrepareContext& context, ui::Storage& storage, const Rect& bounds,
                 const ui::Viewport& viewport) override;
    // A storage never prepared is a broken frame and stops the game ("GPU error rendering intro!").
    void render(WGPUCommandEncoder encoder, const ui::Storage& storage, WGPUTextureView target,
                const ui::ClipBounds& clip) override;

  private:
    IntroFrame frame_;
};

}  // namespace gf::intro
