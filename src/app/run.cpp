#include "app/run.h"

#include "app/glimmerfen.h"

#include <spdlog/spdlog.h>

namespace gf::app {

namespace {

const char* mode_name(window::WindowMode mode) {
    return mode == window::WindowMode::BorderlessFullscreen ? "fullscreen" : "windowed";
}

// The title screen once its buttons show: the world and the dialogue are in.
bool title_ready(const Glimmerfen& app) {
    const auto* loading = std::get_if<state::Loading>(&app.state);
    return !app.intro && loading != nullptr && loading->world.loaded() && loading->dialogue.loaded();
}

}  // namespace

Result<Ok, std::string> run_in_window(const ui::Settings& settings, Services services) {
    auto started = std::chrono::steady_clock::now();
    GF_TRY(display, ui::Display::open(settings));
    ui::ThreadRuntime runtime;
    ui::SteadyClock clock;
    auto [app, first_task] = Glimmerfen::boot(std::move(services));
    ui::Runner<Glimmerfen> runner(std::move(app), runtime, clock, display->text(), [] { ui::Display::wake(); });
    runner.attach_window(display->window().id(), [&](ui::WindowId, window::WindowMode mode) {
        display->set_mode(mode);
        spdlog::info("window mode: asked {}, now {}", mode_name(mode), mode_name(display->window().mode()));
    });
    runner.resize(display->logical_size(), display->scale_factor());
    runner.start(std::move(first_task));

    bool title_presented = false;
    std::vector<ui::Event> events;
    ui::DrawList list;
    while (!runner.exit_requested()) {
        runner.drain();
        events.clear();
        display->poll_events(events);
        for (const ui::Event& event : events) {
            runner.handle_event(event);
            if (runner.exit_requested()) break;
        }
        if (runner.exit_requested()) break;
        runner.resize(display->logical_size(), display->scale_factor());
        bool ready = title_ready(runner.app());
        runner.redraw(list);
        GF_CHECK(display->present(list));
        display->show_cursor(runner.mouse_cursor());
        if (ready && !title_presented) {
            title_presented = true;
            auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
            spdlog::info("title screen presented {} ms after the window opened", elapsed.count());
        }
    }
    return Ok{};
}

}  // namespace gf::app
