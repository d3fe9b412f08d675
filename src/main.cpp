// Glimmerfen's entry: the logger, the window and the GPU, then the frame loop.
#include "platform/gpu/context.h"
#include "platform/log/log.h"
#include "platform/window/surface.h"
#include "platform/window/window.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <memory>

namespace {

// The colour behind everything, the same as the shaders' BACKGROUND.
constexpr WGPUColor kBackground{0.002, 0.002, 0.004, 1.0};

struct Display {
    gf::window::Window window;
    std::unique_ptr<gf::gpu::GpuContext> gpu;
    std::unique_ptr<gf::window::Presenter> presenter;
};

gf::Result<Display, std::string> open_display() {
    GF_TRY(window, gf::window::Window::open({
                       .title = "Glimmerfen",
                       .app_id = "Glimmerfen",
                       .width = 1920,
                       .height = 1080,
                       .mode = gf::window::WindowMode::BorderlessFullscreen,
                   }));
    GF_TRY(instance, gf::gpu::create_instance());
    GF_TRY(surface, gf::window::create_surface(instance, window));
    GF_TRY(gpu, gf::gpu::create_context({.instance = instance, .compatible_surface = surface.get()}));
    auto presenter = std::make_unique<gf::window::Presenter>(*gpu, std::move(surface));
    return Display{std::move(window), std::move(gpu), std::move(presenter)};
}

void draw_frame(Display& display) {
    auto frame = display.presenter->acquire(display.window.drawable_size());
    if (!frame || !*frame) return;
    const gf::gpu::GpuContext& gpu = *display.gpu;
    auto encoder = gf::gpu::CommandEncoder::acquire(wgpuDeviceCreateCommandEncoder(gpu.device.get(), nullptr));
    WGPURenderPassColorAttachment colour = WGPU_RENDER_PASS_COLOR_ATTACHMENT_INIT;
    colour.view = (*frame)->view.get();
    colour.loadOp = WGPULoadOp_Clear;
    colour.storeOp = WGPUStoreOp_Store;
    colour.clearValue = kBackground;
    WGPURenderPassDescriptor pass_descriptor = WGPU_RENDER_PASS_DESCRIPTOR_INIT;
    pass_descriptor.label = gf::gpu::string_view("Background Pass");
    pass_descriptor.colorAttachmentCount = 1;
    pass_descriptor.colorAttachments = &colour;
    auto pass = gf::gpu::RenderPassEncoder::acquire(wgpuCommandEncoderBeginRenderPass(encoder.get(), &pass_descriptor));
    wgpuRenderPassEncoderEnd(pass.get());
    auto commands = gf::gpu::CommandBuffer::acquire(wgpuCommandEncoderFinish(encoder.get(), nullptr));
    WGPUCommandBuffer raw = commands.get();
    wgpuQueueSubmit(gpu.queue.get(), 1, &raw);
    display.presenter->present();
}

// Runs until Escape or the window closes.
void run(Display& display) {
    for (;;) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            if (event.type == SDL_QUIT) return;
            if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) return;
        }
        draw_frame(display);
        wgpuInstanceProcessEvents(display.gpu->instance.get());
    }
}

}  // namespace

int main() {
    gf::log::init_from_environment();
    auto display = open_display();
    if (!display) {
        std::fprintf(stderr, "Error: %s\n", display.error().c_str());
        return 1;
    }
    run(*display);
    return 0;
}
