// A WebGPU surface for the window, and presenting frames into it.
//
// `create_surface` builds the surface from the window's native X11 or Wayland handles (native.h). `Presenter`
// configures the surface for the device (first format the adapter offers, Fifo presentation, so frames follow
// the display's refresh), acquires one texture per frame and presents it; it reconfigures itself when the
// window's drawable size changes and skips a frame, rather than failing, when the surface is briefly
// outdated.
#pragma once

#include "platform/gpu/context.h"
#include "platform/window/window.h"

#include <optional>

namespace gf::window {

Result<gpu::Surface, std::string> create_surface(const gpu::Instance& instance, const Window& window);

struct FrameTexture {
    gpu::Texture texture;
    gpu::TextureView view;
    PixelSize size;
};

class Presenter {
  public:
    Presenter(const gpu::GpuContext& context, gpu::Surface surface);
    ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    WGPUTextureFormat format() const { return format_; }

    // The texture to draw this frame into, always of `drawable_size`, or nothing when the frame must be
    // skipped (minimised window, outdated surface, a texture of another size). An error means the
    // surface is gone for good.
    Result<std::optional<FrameTexture>, std::string> acquire(PixelSize drawable_size);
    void present();

  private:
    Result<Ok, std::string> configure(PixelSize size);

    const gpu::GpuContext& context_;
    gpu::Surface surface_;
    WGPUTextureFormat format_ = WGPUTextureFormat_Undefined;
    PixelSize configured_;
};

}  // namespace gf::window
