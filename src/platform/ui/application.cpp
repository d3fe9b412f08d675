#include "platform/ui/application.h"

#include "platform/gpu/texture.h"

#include <SDL2/SDL.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>

namespace gf::ui {

namespace {
Uint32 wake_event_type() {
    static Uint32 type = SDL_RegisterEvents(1);
    return type;
}
}  // namespace

Result<std::unique_ptr<Display>, std::string> Display::open(const Settings& settings) {
    // Where start-up time goes, for whoever runs with the logger at debug level.
    auto began = std::chrono::steady_clock::now();
    auto phase = [&](const char* what) {
        auto elapsed =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began);
        spdlog::debug("display: {} after {:.1f} ms", what, elapsed.count() / 1000.0);
    };
    // On a software adapter the instance, the adapter and the device take longer than anything else
    // here: they are made on a thread of their own while SDL opens the window. The adapter is Vulkan,
    // asked for by name, so it is not chosen by the surface; the presenter then takes the surface's
    // formats from it, and a surface it cannot present to is an error there.
    struct Gpu {
        gpu::Instance instance;
        std::unique_ptr<gpu::GpuContext> context;
    };
    auto made = std::async(std::launch::async, []() -> Result<Gpu, std::string> {
        GF_TRY(instance, gpu::create_instance());
        GF_TRY(context, gpu::create_context({.instance = instance}));
        return Gpu{std::move(instance), std::move(context)};
    });
    auto window = window::Window::open({.title = settings.title.empty() ? settings.id : settings.title,
                                        .app_id = settings.id,
                                        .width = settings.width,
                                        .height = settings.height,
                                        .mode = settings.mode});
    phase("window open");
    auto gpu_made = made.get();
    if (!window)
        return Err(window.error());
    if (!gpu_made)
        return Err(gpu_made.error());
    GF_TRY(surface, window::create_surface(gpu_made->instance, *window));
    auto gpu = std::move(gpu_made->context);
    // A display that goes away takes the surface and then the device with it; its own line says so.
    gpu->check_before_reporting_loss(window::end_if_display_gone);
    phase("GPU device made");
    std::unique_ptr<Display> display(new Display(std::move(*window), std::move(gpu)));
    display->presenter_ = std::make_unique<window::Presenter>(*display->gpu_, std::move(surface));
    GF_TRY(renderer, Renderer::create(*display->gpu_, display->presenter_->format()));
    display->renderer_ = std::move(renderer);
    phase("renderer made");
    display->largest_side_ = gpu::max_texture_dimension_2d(display->gpu_->device);
    display->text_ = std::make_unique<TextSystem>();
    for (const FontFile& font : settings.fonts) {
        auto loaded = display->text_->fonts.load(font.bytes, font.family, font.weight);
        if (!loaded)
            return Err("could not load the font " + font.family + ": " + loaded.error());
    }
    phase("fonts loaded");
    display->text_->default_font = settings.default_font;
    display->text_->default_size = settings.default_text_size;
    display->text_->fonts.set_default(settings.default_font);
    display->clear_ = settings.clear;
    wake_event_type();
    SDL_StartTextInput();
    return display;
}

Display::~Display() {
    spdlog::info("{} frames presented", frames_presented_);
    if (gpu_)
        static_cast<void>(gpu_->finish_queue());
}

namespace {
std::atomic<bool> quit_asked{false};
}  // namespace

void Display::request_quit() {
    quit_asked = true;
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

bool Display::quit_requested() {
    return quit_asked;
}

void Display::wake() {
    SDL_Event event{};
    event.type = wake_event_type();
    SDL_PushEvent(&event);
}

namespace {
// Gathered first, so that a key press and the text it typed are seen together.
void gather_events(std::vector<SDL_Event>& pending) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0)
        pending.push_back(event);
}
}  // namespace

void Display::poll_events(std::vector<Event>& out) {
    thread_local std::vector<SDL_Event> pending;
    pending.clear();
    gather_events(pending);
    translate_events(pending, out);
}

void Display::wait_events(std::vector<Event>& out, std::chrono::milliseconds timeout) {
    thread_local std::vector<SDL_Event> pending;
    pending.clear();
    SDL_Event first;
    if (SDL_WaitEventTimeout(&first, static_cast<int>(timeout.count())) == 0)
        return;
    pending.push_back(first);
    gather_events(pending);
    translate_events(pending, out);
}

Size Display::logical_size() const {
    window::PixelSize size = window_.logical_size();
    return {static_cast<float>(size.width), static_cast<float>(size.height)};
}

window::PixelSize Display::frame_size() const {
    return window::clamp_to_texture_limit(window_.drawable_size(), largest_side_);
}

float Display::scale_factor() const {
    return window::fit_scale(window_.logical_size(), frame_size());
}

namespace {
const char* mode_name(window::WindowMode mode) {
    return mode == window::WindowMode::BorderlessFullscreen ? "fullscreen" : "windowed";
}
}  // namespace

void Display::set_mode(window::WindowMode mode) {
    if (auto changed = window_.set_mode(mode); !changed)
        spdlog::error("could not change the window mode: {}", changed.error());
    spdlog::info("window mode: asked {}, now {}", mode_name(mode), mode_name(window_.mode()));
}

void Display::note_hidden(bool hidden) {
    if (!hidden) {
        spdlog::info("window shown again: drawing");
        return;
    }
    if (auto finished = gpu_->finish_queue(); !finished)
        spdlog::error("the GPU's last frame did not finish: {}", finished.error());
    spdlog::info("window hidden: nothing is drawn until it is shown again");
}

Result<bool, std::string> Display::present(DrawList& list) {
    // The list was laid out for the size read before the view was drawn; a resize since then would
    // have its targets disagree with the surface's texture, which WebGPU refuses for the whole frame.
    const window::PixelSize drawn{list.viewport().physical_width, list.viewport().physical_height};
    const window::PixelSize size = frame_size();
    if (drawn != size) {
        spdlog::debug("frame of {}x{} skipped: the surface is {}x{}", drawn.width, drawn.height, size.width,
                      size.height);
        return false;
    }
    // A texture comes only at the size asked for (surface.h).
    auto acquired = presenter_->acquire(size);
    if (!acquired) {
        // A surface lost with its display: the display's own line says why.
        window::end_if_display_gone();
        return Err(std::move(acquired).error());
    }
    auto frame = std::move(acquired).value();
    if (!frame)
        return false;  // minimised, outdated or of another size: the loop draws it again shortly
    GF_CHECK(renderer_->render(list, text_->atlas, frame->view.get(), clear_));
    presenter_->present();
    wgpuInstanceProcessEvents(gpu_->instance.get());
    ++frames_presented_;
    if (size != last_presented_) {
        spdlog::info("frame presented at {}x{}", size.width, size.height);
        last_presented_ = size;
    }
    return true;
}

int exit_status(const Result<Ok, std::string>& finished) {
    if (finished)
        return 0;
    std::fprintf(stderr, "Error: %s\n", finished.error().c_str());
    return 1;
}

}  // namespace gf::ui
