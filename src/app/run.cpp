#include "app/run.h"

#include "app/background_validator.h"
#include "app/glimmerfen.h"
#include "app/window_extent.h"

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

// How long a window manager may take to make the window fullscreen before the game stops waiting.
constexpr auto kFullscreenGrace = std::chrono::milliseconds(500);

// The window's size for layout and its scale, in one coordinate system with the pointer. While a
// fullscreen request stands that the window system has not (yet) granted, SDL's figures describe the
// screen, not the window: the layout then takes the window's real size, and the frame (drawn at the
// screen's size and fitted into the window by the GPU) the matching scale. A request still not granted
// after the grace is given up: the window goes windowed, and SDL's figures are true again.
class WindowGeometry {
  public:
    explicit WindowGeometry(ui::Display& display) : display_(display) {}

    std::pair<Size, float> current() {
        Size logical = display_.logical_size();
        float scale = display_.scale_factor();
        window::Window& window = display_.window();
        if (window.mode() != window::WindowMode::BorderlessFullscreen) {
            refused_since_.reset();
            return {logical, scale};
        }
        auto real = real_window_size(window);
        if (!real || (float(real->width) == logical.width && float(real->height) == logical.height)) {
            refused_since_.reset();
            return {logical, scale};
        }
        auto now = std::chrono::steady_clock::now();
        if (!refused_since_)
            refused_since_ = now;
        if (now - *refused_since_ > kFullscreenGrace) {
            refused_since_.reset();
            display_.set_mode(window::WindowMode::Windowed);
            adopt_window_size(window, *real);
            spdlog::info("fullscreen was not granted: the window stays windowed at {}x{}", real->width,
                         real->height);
            return {display_.logical_size(), display_.scale_factor()};
        }
        window::PixelSize drawable = window.drawable_size();
        return {Size{float(real->width), float(real->height)}, float(drawable.width) / float(real->width)};
    }

  private:
    ui::Display& display_;
    std::optional<std::chrono::steady_clock::time_point> refused_since_;
};

// Starts the boot task's work at once, before there is a runner to take the answers: they wait in
// `answers` until the runner exists. What is not work is left for the runner.
ui::Task<Message> start_early(ui::Task<Message> task, ui::TaskRuntime& runtime,
                              const std::shared_ptr<ui::MessageQueue<Message>>& answers) {
    ui::Task<Message> rest;
    for (auto& action : task.actions()) {
        if (auto* work = std::get_if<ui::Task<Message>::Work>(&action)) {
            runtime.spawn(work->pool, [run = std::move(work->run), answers] {
                if (auto message = run())
                    answers->push(std::move(*message));
            });
        } else {
            rest.push(std::move(action));
        }
    }
    return rest;
}

}  // namespace

Result<Ok, std::string> run_in_window(const ui::Settings& settings, Services services) {
    auto started = std::chrono::steady_clock::now();
    ui::ThreadRuntime runtime;
    // The game reads the window's text layer, which exists once the window does, and checks its
    // shaders on a device of its own, made once the title screen shows.
    auto game_context = std::make_shared<GameContext>();
    auto validator = std::make_shared<BackgroundValidator>();
    game_context->validator = validator;
    game_context->clock = services.clock;
    services.make_game = game_factory(game_context);
    std::shared_ptr<const ui::Clock> clock = services.clock;

    // The boot first, as the GUI layer's own loop does: the start-up loads run while the window, the
    // GPU and the renderer are made.
    auto [app, first_task] = Glimmerfen::boot(std::move(services));
    auto early_answers = std::make_shared<ui::MessageQueue<Message>>();
    ui::Task<Message> rest = start_early(std::move(first_task), runtime, early_answers);

    GF_TRY(display, ui::Display::open(settings));
    game_context->text = &display->text();
    ui::Runner<Glimmerfen> runner(std::move(app), runtime, *clock, display->text(),
                                  [] { ui::Display::wake(); });
    runner.attach_window(display->window().id(), [&](ui::WindowId, window::WindowMode mode) {
        display->set_mode(mode);
        spdlog::info("window mode: asked {}, now {}", mode_name(mode), mode_name(display->window().mode()));
    });
    WindowGeometry geometry(*display);
    auto resize = [&] {
        auto [logical, scale] = geometry.current();
        runner.resize(logical, scale);
    };
    resize();
    runner.start(std::move(rest));

    bool title_presented = false;
    std::vector<ui::Event> events;
    ui::DrawList list;
    while (!runner.exit_requested()) {
        for (Message& message : early_answers->take())
            runner.dispatch(std::move(message));
        runner.drain();
        events.clear();
        display->poll_events(events);
        for (const ui::Event& event : events) {
            runner.handle_event(event);
            if (runner.exit_requested())
                break;
        }
        if (runner.exit_requested())
            break;
        resize();
        bool ready = title_ready(runner.app());
        runner.redraw(list);
        GF_CHECK(display->present(list));
        display->show_cursor(runner.mouse_cursor());
        if (ready && !title_presented) {
            title_presented = true;
            validator->start();
            auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - started);
            spdlog::info("title screen presented {} ms after the window opened", elapsed.count());
        }
    }
    hide_window(display->window());
    return Ok{};
}

}  // namespace gf::app
