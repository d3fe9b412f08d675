#include "platform/ui/application.h"

#include <SDL2/SDL.h>
#include <spdlog/spdlog.h>

#include <cstdio>

namespace gf::ui {

namespace {
Uint32 wake_event_type() {
    static Uint32 type = SDL_RegisterEvents(1);
    return type;
}
}  // namespace

Result<std::unique_ptr<Display>, std::string> Display::open(const Settings& settings) {
    GF_TRY(window, window::Window::open({.title = settings.title.empty() ? settings.id : settings.title,
                                         .app_id = settings.id,
                                         .width = settings.width,
                                         .height = settings.height,
                                         .mode = settings.mode}));
    GF_TRY(instance, gpu::create_instance());
    GF_TRY(surface, window::create_surface(instance, window));
    GF_TRY(gpu, gpu::create_context({.instance = instance, .compatible_surface = surface.get()}));
    std::unique_ptr<Display> display(new Display(std::move(window), std::move(gpu)));
    display->presenter_ = std::make_unique<window::Presenter>(*display->gpu_, std::move(surface));
    GF_TRY(renderer, Renderer::create(*display->gpu_, display->presenter_->format()));
    display->renderer_ = std::move(renderer);
    display->text_ = std::make_unique<TextSystem>();
    for (const FontFile& font : settings.fonts) {
        auto loaded = display->text_->fonts.load(font.bytes, font.family, font.weight);
        if (!loaded) return Err("could not load the font " + font.family + ": " + loaded.error());
    }
    display->text_->default_font = settings.default_font;
    display->text_->default_size = settings.default_text_size;
    display->text_->fonts.set_default(settings.default_font);
    display->clear_ = settings.clear;
    wake_event_type();
    SDL_StartTextInput();
    return display;
}

Display::~Display() {
    if (gpu_) static_cast<void>(gpu_->finish_queue());
}

void Display::wake() {
    SDL_Event event{};
    event.type = wake_event_type();
    SDL_PushEvent(&event);
}

void Display::poll_events(std::vector<Event>& out) {
    // Gathered first, so that a key press and the text it typed are seen together.
    thread_local std::vector<SDL_Event> pending;
    pending.clear();
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) pending.push_back(event);
    translate_events(pending, out);
}

Size Display::logical_size() const {
    window::PixelSize size = window_.logical_size();
    return {static_cast<float>(size.width), static_cast<float>(size.height)};
}

float Display::scale_factor() const { return window_.scale_factor(); }

namespace {
const char* mode_name(window::WindowMode mode) {
    return mode == window::WindowMode::BorderlessFullscreen ? "fullscreen" : "windowed";
}
}  // namespace

void Display::set_mode(window::WindowMode mode) {
    if (auto changed = window_.set_mode(mode); !changed) spdlog::error("could not change the window mode: {}", changed.error());
    spdlog::info("window mode: asked {}, now {}", mode_name(mode), mode_name(window_.mode()));
}

Result<Ok, std::string> Display::present(DrawList& list) {
    GF_TRY(frame, presenter_->acquire(window_.drawable_size()));
    if (!frame) {
        SDL_Delay(16);  // minimised or outdated: try again next frame
        return Ok{};
    }
    GF_CHECK(renderer_->render(list, text_->atlas, frame->view.get(), clear_));
    presenter_->present();
    wgpuInstanceProcessEvents(gpu_->instance.get());
    return Ok{};
}

int exit_status(const Result<Ok, std::string>& finished) {
    if (finished) return 0;
    std::fprintf(stderr, "Error: %s\n", finished.error().c_str());
    return 1;
}

}  // namespace gf::ui
