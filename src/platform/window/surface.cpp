/*
 * Builds a WebGPU surface from the window's X11 or Wayland handles and presents frames into it.
 * `create_surface` chains one native source onto the surface descriptor, chosen by the system that
 * `native_window` reports. `Presenter` takes the adapter's first offered format when it is built,
 * then configures the surface lazily inside `acquire` whenever the asked drawable size differs
 * from `configured_`. Clearing `configured_` to an empty size forces that reconfiguration on the
 * next frame. Each frame calls `acquire`, draws into the returned view, then calls `present`.
 */
#include "platform/window/surface.h"

#include "platform/window/native.h"

namespace gf::window {

Result<gpu::Surface, std::string> create_surface(const gpu::Instance& instance, const Window& window) {
    GF_TRY(native, native_window(window.sdl()));
    WGPUSurfaceDescriptor descriptor = WGPU_SURFACE_DESCRIPTOR_INIT;
    descriptor.label = gpu::string_view("Window Surface");
    // Both source structs live outside the branch because `descriptor.nextInChain` points into one
    // of them, and it must still exist when `wgpuInstanceCreateSurface` reads the chain below.
    WGPUSurfaceSourceXlibWindow xlib = WGPU_SURFACE_SOURCE_XLIB_WINDOW_INIT;
    WGPUSurfaceSourceWaylandSurface wayland = WGPU_SURFACE_SOURCE_WAYLAND_SURFACE_INIT;
    if (native.system == NativeWindow::System::X11) {
        xlib.display = native.display;
        xlib.window = native.x11_window;
        descriptor.nextInChain = &xlib.chain;
    } else {
        wayland.display = native.display;
        wayland.surface = native.wayland_surface;
        descriptor.nextInChain = &wayland.chain;
    }
    auto surface = gpu::Surface::acquire(wgpuInstanceCreateSurface(instance.get(), &descriptor));
    if (!surface)
        return Err(std::string("could not create a GPU surface for the window"));
    return surface;
}

Presenter::Presenter(const gpu::GpuContext& context, gpu::Surface surface)
    : context_(context), surface_(std::move(surface)) {
    // If the query fails or offers no format, `format_` stays Undefined, and every `configure` (so
    // every `acquire` that needs one) returns the "offers no format" error.
    WGPUSurfaceCapabilities capabilities = WGPU_SURFACE_CAPABILITIES_INIT;
    if (wgpuSurfaceGetCapabilities(surface_.get(), context_.adapter.get(), &capabilities) ==
            WGPUStatus_Success &&
        capabilities.formatCount > 0) {
        format_ = capabilities.formats[0];
    }
    // Frees the arrays inside `capabilities` after the one format was copied out of them.
    // `capabilities.formats` must not be read after this line.
    wgpuSurfaceCapabilitiesFreeMembers(capabilities);
}

Presenter::~Presenter() {
    if (configured_.width != 0)
        wgpuSurfaceUnconfigure(surface_.get());
}

Result<Ok, std::string> Presenter::configure(PixelSize size) {
    if (format_ == WGPUTextureFormat_Undefined)
        return Err(std::string("the window surface offers no format"));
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
    // A zero side, as with a minimised window, skips the frame before any configure, so
    // `configure` is never given an empty size from here.
    if (drawable_size.width == 0 || drawable_size.height == 0)
        return std::optional<FrameTexture>();
    // Example: configured at 1920x1080 and asked for 1280x720, the surface is configured afresh.
    // After `configured_` was cleared to {}, any non-zero size differs, so the next call always
    // reconfigures.
    if (drawable_size != configured_)
        GF_CHECK(configure(drawable_size));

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
        // Every other status (lost, out of memory and the rest) ends in an error, which the header
        // treats as the surface being gone for good.
        default:
            return Err(std::string("the window surface was lost"));
    }
    // Even after a successful configure, the texture handed back may have another size. This
    // compares it with the asked one.
    const PixelSize size{wgpuTextureGetWidth(texture.get()), wgpuTextureGetHeight(texture.get())};
    if (size != drawable_size) {
        // Drawing targets of the asked size into it would fail validation: configured afresh next frame.
        configured_ = {};
        return std::optional<FrameTexture>();
    }
    // A null descriptor gives the default view of the whole texture.
    auto view = gpu::TextureView::acquire(wgpuTextureCreateView(texture.get(), nullptr));
    return std::optional<FrameTexture>(FrameTexture{std::move(texture), std::move(view), size});
}

void Presenter::present() {
    wgpuSurfacePresent(surface_.get());
}

}  // namespace gf::window
