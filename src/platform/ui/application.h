// Running an application in the window: the settings, the display (window, GPU, renderer, fonts and
// cursors) and the loop that feeds the runner from SDL.
//
//   int main() {
//       auto finished = ui::run_application<Glimmerfen>(
//           settings, [](const ui::Boot& boot) { return Glimmerfen::boot(boot.validator, boot.clock); });
//       return ui::exit_status(finished);     // prints "Error: ..." and gives 1 on failure
//   }
//
// Each frame: task answers are applied, SDL's events go to the runner, the redraw becomes a frame
// message, the view is drawn and presented. Drawing is always anti-aliased (4× multisampling) and
// presenting always waits for vsync, which paces the loop. The loop ends on the exit task or
// when the window closes. Failing to create the window, the GPU context or the renderer is an error
// value; nothing is drawn before all three exist.
#pragma once

#include "platform/gpu/context.h"
#include "platform/ui/renderer.h"
#include "platform/ui/runner.h"
#include "platform/ui/sdl_input.h"
#include "platform/window/surface.h"
#include "platform/window/window.h"

#include <cstddef>
#include <memory>
#include <span>
#include <type_traits>
#include <string>
#include <utility>
#include <vector>

namespace gf::ui {

struct FontFile {
    std::span<const std::byte> bytes;
    std::string family;
    text::Weight weight = text::Weight::Normal;
};

struct Settings {
    // The desktop's name for the application; also the window title unless one is given.
    std::string id;
    std::string title;
    std::vector<FontFile> fonts;  // loaded in this order
    text::Font default_font{"", text::Weight::Normal};
    float default_text_size = 24;
    int width = 1920;
    int height = 1080;
    window::WindowMode mode = window::WindowMode::BorderlessFullscreen;
    WGPUColor clear{0, 0, 0, 1};
};

// Everything the loop draws with. Made once, before the application boots.
class Display {
public:
    static Result<std::unique_ptr<Display>, std::string> open(const Settings& settings);

    window::Window& window() { return window_; }
    TextSystem& text() { return *text_; }
    // SDL's pending events in the layer's terms; also wakes a loop waiting for task answers.
    void poll_events(std::vector<Event>& out);
    // Called from any thread: a task's answer is waiting.
    static void wake();
    // Draws the list into the next frame and presents it; a skipped frame (minimised) is no error.
    Result<Ok, std::string> present(DrawList& list);
    void show_cursor(MouseCursor cursor) { cursors_.show(cursor); }
    Size logical_size() const;
    const gpu::GpuContext& gpu() const { return *gpu_; }
    gpu::WgslValidator& validator() { return renderer_->validator(); }
    float scale_factor() const;
    void set_mode(window::WindowMode mode);

    ~Display();

private:
    Display(window::Window window, std::unique_ptr<gpu::GpuContext> gpu) : window_(std::move(window)), gpu_(std::move(gpu)) {}

    window::Window window_;
    std::unique_ptr<gpu::GpuContext> gpu_;
    std::unique_ptr<window::Presenter> presenter_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<TextSystem> text_;
    CursorSet cursors_;
    WGPUColor clear_{};
};

// What the application's boot is handed, made by the display before it: the WGSL validator on the
// display's GPU, the loop's clock and the GPU context itself. A boot function taking no argument is
// called without it.
struct Boot {
    gpu::WgslValidator& validator;
    const Clock& clock;
    const gpu::GpuContext& gpu;
};

// Prints "Error: " and the error to standard error for a failed run; the process's exit status.
int exit_status(const Result<Ok, std::string>& finished);

// Opens the display, boots the application (`boot` returns it with its first task, given a `Boot` if
// it takes one) and runs it until it asks to exit or the window closes.
template <Application A, typename BootFunction>
Result<Ok, std::string> run_application(const Settings& settings, BootFunction&& boot) {
    GF_TRY(display, Display::open(settings));
    ThreadRuntime runtime;
    SteadyClock clock;
    auto [app, first_task] = [&] {
        if constexpr (std::is_invocable_v<BootFunction, const Boot&>) {
            return std::forward<BootFunction>(boot)(Boot{display->validator(), clock, display->gpu()});
        } else {
            return std::forward<BootFunction>(boot)();
        }
    }();
    Runner<A> runner(std::move(app), runtime, clock, display->text(), [] { Display::wake(); });
    runner.attach_window(display->window().id(), [&](WindowId, window::WindowMode mode) { display->set_mode(mode); });
    runner.resize(display->logical_size(), display->scale_factor());
    runner.start(std::move(first_task));

    std::vector<Event> events;
    DrawList list;
    while (!runner.exit_requested()) {
        runner.drain();
        events.clear();
        display->poll_events(events);
        for (const Event& event : events) {
            runner.handle_event(event);
            if (runner.exit_requested()) break;
        }
        if (runner.exit_requested()) break;
        runner.resize(display->logical_size(), display->scale_factor());
        runner.redraw(list);
        GF_CHECK(display->present(list));
        display->show_cursor(runner.mouse_cursor());
    }
    return Ok{};
}

}  // namespace gf::ui
