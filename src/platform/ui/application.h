// Running an application in the window: the settings, the display (window, GPU, renderer, fonts and
// cursors) and the loop that feeds the runner from SDL.
//
//   int main() {
//       auto finished = ui::run_application<Glimmerfen>(
//           settings, [](const ui::Boot& boot) { return Glimmerfen::boot(boot.validator, boot.clock); });
//       return ui::exit_status(finished);     // prints "Error: ..." and gives 1 on failure
//   }
//
// Each frame: task answers are applied, SDL's events go to the runner, the window's real size is read
// (see window.h), the redraw becomes a frame message, the view is drawn and presented. A frame is drawn
// only when the runner wants one (runner.h): on a still screen the loop sleeps until an event or a
// task's answer wakes it, looking at the window's size a few times a second meanwhile. A frame the
// display could not show is drawn again after a short wait, which grows while the display keeps
// failing (`retry_wait`), so that a lost picture comes back without a failing surface taking a core.
// A hidden or minimised window draws and presents nothing and sleeps as a still screen does, waking
// about once a second to move the application's time on (a walk completes and is saved unseen); shown
// again it draws at once.
// Drawing is always anti-aliased (4× multisampling) and presenting always waits for vsync, which paces
// the loop.
// The loop ends on the exit task, when the window closes or on `request_quit`; the application hears it
// (`quitting`, runner.h) and the window leaves the screen at once.
// Failing to create the window, the GPU context or the renderer is an error value; nothing is drawn
// before all three exist. A boot that needs no `Boot` runs first, and its work starts while the
// display is being made. Each window-mode change is logged at info level with the mode SDL then
// reports, and every change of the mode SDL reports reaches the application as a `ModeChanged` window
// event.
#pragma once

#include "platform/gpu/context.h"
#include "platform/ui/renderer.h"
#include "platform/ui/runner.h"
#include "platform/ui/sdl_input.h"
#include "platform/window/surface.h"
#include "platform/window/window.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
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
    // The same, first waiting up to `timeout` for one to come.
    void wait_events(std::vector<Event>& out, std::chrono::milliseconds timeout);
    // Called from any thread: a task's answer is waiting.
    static void wake();
    // Called from any thread (a signal's watcher): the loop ends after the frame it is on, as on the
    // exit task; asked before the display exists, the loop never starts.
    static void request_quit();
    static bool quit_requested();
    // Draws the list into the next frame and presents it; true when a frame reached the screen. A
    // skipped frame (minimised, outdated or timed out, or a list drawn for another size than the
    // surface's) is no error: nothing of it is submitted, and it returns at once.
    Result<bool, std::string> present(DrawList& list);
    void show_cursor(MouseCursor cursor) { cursors_.show(cursor); }
    // The window's size for layout and its scale, both in the pointer's coordinates (window.h).
    Size logical_size() const;
    // The size every frame is drawn at: the window's drawable, cut to the device's largest texture.
    window::PixelSize frame_size() const;
    // The window went off the screen (true) or came back (false): said at info level, and on the way
    // off the GPU's last frame is let finish, so that from the line on the game draws nothing at all.
    void note_hidden(bool hidden);
    // Frames that reached the screen so far; logged at info level when the display closes.
    std::uint64_t frames_presented() const { return frames_presented_; }
    // Once a frame, before the sizes are read: the window's real size (window.h).
    void refresh_window(std::chrono::steady_clock::time_point now) { window_.refresh(now); }
    const gpu::GpuContext& gpu() const { return *gpu_; }
    // Dawn's compiler on the display's own device; for the main thread, like everything drawn.
    gpu::WgslValidator& validator() { return renderer_->validator(); }
    float scale_factor() const;
    void set_mode(window::WindowMode mode);

    ~Display();

  private:
    Display(window::Window window, std::unique_ptr<gpu::GpuContext> gpu)
        : window_(std::move(window)), gpu_(std::move(gpu)) {}

    window::Window window_;
    std::unique_ptr<gpu::GpuContext> gpu_;
    std::unique_ptr<window::Presenter> presenter_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<TextSystem> text_;
    CursorSet cursors_;
    WGPUColor clear_{};
    std::uint32_t largest_side_ = 8192;
    window::PixelSize last_presented_;
    std::uint64_t frames_presented_ = 0;
};

// What the application's boot is handed, made by the display before it: the WGSL validator on the
// display's GPU, the loop's clock and the GPU context itself. A boot function taking no argument is
// called without it, before the display is opened.
struct Boot {
    gpu::WgslValidator& validator;
    const Clock& clock;
    const gpu::GpuContext& gpu;
};

// What a program adds to the loop; every field may stay empty.
template <typename A>
struct RunHooks {
    // The clock the runner and the boot read; the loop's own steady clock when null.
    const Clock* clock = nullptr;
    // Once, when the display exists and before the first frame: the place to take its text layer or
    // its GPU.
    std::function<void(Display&)> opened;
    // After every frame that reached the screen, with the state that frame shows.
    std::function<void(const A&)> presented;
};

// How long a loop with nothing to draw sleeps before it looks at the window's size again.
inline constexpr std::chrono::milliseconds kIdleWait{100};
// The same for a window off the screen, whose size matters to nobody: the window system's word that it
// is back wakes the loop at once.
inline constexpr std::chrono::milliseconds kHiddenWait{1000};

// How long the loop waits, after `misses` frames in a row that the display could not show, before it
// draws again: 16 ms after the first, twice as long after each further one, never more than the idle
// wait. An event or a task's answer ends the wait at once.
inline std::chrono::milliseconds retry_wait(int misses) {
    std::chrono::milliseconds wait{16};
    for (int i = 1; i < misses && wait < kIdleWait; ++i)
        wait *= 2;
    return std::min(wait, kIdleWait);
}

// Prints "Error: " and the error to standard error for a failed run; the process's exit status.
int exit_status(const Result<Ok, std::string>& finished);

// Boots the application (`boot` returns it with its first task, given a `Boot` if it takes one), opens
// the display and runs it until it asks to exit or the window closes.
template <Application A, typename BootFunction>
Result<Ok, std::string> run_application(const Settings& settings, BootFunction&& boot,
                                        RunHooks<A> hooks = {}) {
    using Message = typename A::Message;
    ThreadRuntime runtime;
    SteadyClock steady;
    const Clock& clock = hooks.clock != nullptr ? *hooks.clock : steady;
    auto answers = std::make_shared<MessageQueue<Message>>();

    std::unique_ptr<Display> display;
    std::optional<std::pair<A, Task<Message>>> booted;
    if constexpr (std::is_invocable_v<BootFunction, const Boot&>) {
        GF_TRY(opened, Display::open(settings));
        display = std::move(opened);
        booted.emplace(std::forward<BootFunction>(boot)(Boot{display->validator(), clock, display->gpu()}));
    } else {
        // The boot's loads run on the workers while the window, the GPU and the renderer are made.
        booted.emplace(std::forward<BootFunction>(boot)());
        booted->second = start_work(std::move(booted->second), runtime, answers);
        GF_TRY(opened, Display::open(settings));
        display = std::move(opened);
    }
    if (hooks.opened)
        hooks.opened(*display);

    Runner<A> runner(
        std::move(booted->first), runtime, clock, display->text(), [] { Display::wake(); }, answers);
    runner.attach_window(display->window().id(),
                         [&](WindowId, window::WindowMode mode) { display->set_mode(mode); });
    display->refresh_window(std::chrono::steady_clock::now());
    runner.resize(display->logical_size(), display->scale_factor(), display->frame_size());
    runner.start(std::move(booted->second));
    booted.reset();

    std::vector<Event> events;
    DrawList list;
    window::WindowMode reported_mode = settings.mode;
    int missed = 0;  // frames in a row that the display could not show
    while (!runner.exit_requested() && !Display::quit_requested()) {
        runner.drain();
        events.clear();
        if (runner.frame_wanted() && missed == 0)
            display->poll_events(events);
        else
            display->wait_events(events, runner.hidden() ? kHiddenWait
                                         : missed > 0    ? retry_wait(missed)
                                                         : kIdleWait);
        for (const Event& event : events) {
            runner.handle_event(event);
            if (runner.exit_requested())
                break;
        }
        if (runner.exit_requested() || Display::quit_requested())
            break;
        display->refresh_window(std::chrono::steady_clock::now());
        if (window::WindowMode mode = display->window().mode(); mode != reported_mode) {
            reported_mode = mode;
            runner.handle_event(WindowEvent{window_event::ModeChanged{mode}});
        }
        runner.resize(display->logical_size(), display->scale_factor(), display->frame_size());
        if (const bool hidden = display->window().hidden(); hidden != runner.hidden()) {
            runner.set_hidden(hidden);
            display->note_hidden(hidden);
        }
        if (runner.hidden()) {
            missed = 0;  // a window off the screen has no frame to miss
            runner.advance_unseen();
            if (runner.exit_requested())
                break;
        }
        if (!runner.frame_wanted())
            continue;
        runner.redraw(list);
        GF_TRY(shown, display->present(list));
        if (shown) {
            missed = 0;
            if (hooks.presented)
                hooks.presented(runner.app());
        } else {
            ++missed;
            runner.frame_missed();
        }
        // After the hook: the frame is on the screen already, and the first cursor of a kind loads
        // the X cursor theme (some 90 ms on the first frame).
        display->show_cursor(runner.mouse_cursor());
    }
    // Whatever way the loop ended, the application first cuts short what would hold the end (requests
    // to a server that does not answer).
    runner.quitting();
    display->window().hide();
    // Work asked for before the quit, a save above all, runs to its end before the program does, and
    // its answer is applied: a save that the quit overtook still says how it went. Nothing started
    // from here on runs.
    runtime.finish();
    runner.drain();
    return Ok{};
}

}  // namespace gf::ui
