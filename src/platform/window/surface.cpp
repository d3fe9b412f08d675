// The only file that includes SDL's system window header, and with it X11's: X11 defines macros such
// as None, Status and Bool that would collide with the rest of the program.
#include "platform/window/surface.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#undef None
#undef Status
#undef Bool
#undef Success
#undef Always

namespace gf::window {

Result<gpu::Surface, std::string> create_surface(const gpu::Instance& instance, const Window& window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window.sdl(), &info) != SDL_TRUE) {
        return Err(std::string("could not read the window's system handles: ") + SDL_GetError());
    }
    WGPUSurfaceDescriptor descriptor = WGPU_SURFACE_DESCRIPTOR_INIT;
    descriptor.label = gpu::string_view("Window Surface");
    WGPUSurfaceSourceXlibWindow xlib = WGPU_SURFACE_SOURCE_XLIB_WINDOW_INIT;
    WGPUSurfaceSourceWaylandSurface wayland = WGPU_SURFACE_SOURCE_WAYLAND_SURFACE_INIT;
    switch (info.subsystem) {
        case SDL_SYSWM_X11:
            xlib.display = info.info.x11.display;
            xlib.window = static_cast<std::uint64_t>(info.info.x11.window);
            descriptor.nextInChain = &xlib.chain;
            break;
        case SDL_SYSWM_WAYLAND:
            wayland.display = info.info.wl.display;
            wayland.surface = info.info.wl.surface;
            descriptor.nextInChain = &wayland.chain;
            break;
        default:
            return Err(std::string("the window system is neither X11 nor Wayland"));
    }
    auto surface = gpu::Surface::acquire(wgpuInstanceCreateSurface(instance.get(), &descriptor));
    if (!surface) return Err(std::string("could not create a GPU surface for the window"));
    return surface;
}

Presenter::Presenter(const gpu::GpuContext& context, gpu::Surface surface)
    : context_(context), surface_(std::move(surface)) {
    WGPUSurfaceCapabilities capabilities = WGPU_SURFACE_CAPABILITIES_INIT;
    if (wgpuSurfaceGetCapabilities(surface_.get(), context_.adapter.get(), &capabilities) == WGPUStatus_Success &&
        capabilities.formatCount > 0) {
        format_ = capabilities.formats[0];
    }
    wgpuSurfaceCapabilitiesFreeMembers(capabilities);
}

Presenter::~Presenter() {
    if (configured_.width != 0) wgpuSurfaceUnconfigure(surface_.get());
}

Result<Ok, std::string> Presenter::configure(PixelSize size) {
    if (format_ == WGPUTextureFormat_Undefined) return Err(std::string("the window surface offers no format"));
    WGPUSurfaceConfiguration configuration = WGPU_SURFACE_CONFIGURATION_INIT;
    configuration.device = context_.device.get();
    configuration.format = format_;
    configuration.usage = WGPUTextureUsage_RenderAttachment;
    configuration.width = size.width;
    configuration.height = size.height;
    configuration.alphaMode = WGPUCompositeAlphaMode_Auto;
    configuration.presentMode = WGPUPresentMode_Fifo;
    wgpuSurfaceConfigure(surface_.get(), &configuration);
    configured_ = size;
    return Ok{};
}

Result<std::optional<FrameTexture>, std::string> Presenter::acquire(PixelSize drawable_size) {
    if (drawable_size.width == 0 || drawable_size.height == 0) return std::optional<FrameTexture>();
    if (drawable_size != configured_) GF_CHECK(configure(drawable_size));

    WGPUSurfaceTexture current = WGPU_SURFACE_TEXTURE_INIT;
    wgpuSurfaceGetCurrentTexture(surface_.get(), &current);
    auto texture = gpu::Texture::acquire(current.texture);
    switch (current.status) {
        case WGPUSurfaceGetCurrentTextureStatus_SuccessOptimal:
        case WGPUSurfaceGetCurrentTextureStatus_SuccessSuboptimal:
            break;
        case WGPUSurfaceGetCurrentTextureStatus_Timeout:
        case WGPUSurfaceGetCurrentTextureStatus_Outdated:
            // Asked again next frame with a fresh configuration.
            configured_ = {};
            return std::optional<FrameTexture>();
        default:
            return Err(std::string("the window surface was lost"));
    }
    auto view = gpu::TextureView::acquire(wgpuTextureCreateView(texture.get(), nullptr));
    return std::optional<FrameTexture>(FrameTexture{std::move(texture), std::move(view), drawable_size});
}

void Presenter::present() { wgpuSurfacePresent(surface_.get()); }

}  // namespace gf::window
