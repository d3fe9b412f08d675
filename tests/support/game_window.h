// The game's own binary under Xvfb, for window tests: an X server of the window's size, the program in
// it with a data folder of the test's own and the sound on the dummy driver, its window found and the
// title presented; then the xdotool steps and screenshots the tests drive and read it with. Steps that
// must work fail the test through gtest assertions: after `launch` the caller checks HasFatalFailure().
#pragma once

#include "base/vec2.h"
#include "platform/gpu/readback.h"
#include "support/display.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace gf::test {

// Calls `done` every `every` until it returns true or `limit` has passed; whether it did.
template <typename F>
bool poll_until(F done, std::chrono::milliseconds limit,
                std::chrono::milliseconds every = std::chrono::milliseconds(100)) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (done())
            return true;
        std::this_thread::sleep_for(every);
    }
    return false;
}

// How many times `part` stands in `text`, none overlapping: a line of the game's output said once.
inline std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

struct GameLaunch {
    int width = 1920;
    int height = 1080;
    std::filesystem::path data_home;  // XDG_DATA_HOME: where the save is looked for
    Environment extra = {};           // set on top of the game's environment
    // Nobody reads the game's standard output from its start, as in `glimmerfen | true`.
    bool output_unread = false;
    // Standard descriptors closed at the start (`glimmerfen <&- >&-`) and signals left blocked, as a
    // launcher may start the game. With standard error closed there is no log to wait for: `launch`
    // returns once the window is there, and the caller waits for the title by its pixels.
    std::vector<int> closed_streams = {};
    std::vector<int> blocked_signals = {};
    // How long the first "title screen presented" log line may take once the window is mapped: the
    // title's first frame builds its pipelines, seconds on lavapipe beside other tests.
    std::chrono::seconds title_within{60};
};

class GameWindow {
  public:
    // Starts the X server and the game, waits up to a minute for its window and then for the title's
    // first frame (when its log can be read). A second launch ends the program and the server of the
    // first.
    void launch(const GameLaunch& launch);

    ChildProcess& program() { return *program_; }
    const std::string& window() const { return *window_; }
    const Environment& x_environment() const { return x_environment_; }
    // A folder of this launch's own (the program's XDG_RUNTIME_DIR) for scratch files.
    const std::filesystem::path& runtime() const { return runtime_.path(); }

    // Whether the program's standard output (or error: the logger's lines) holds `text` within `limit`;
    // false as soon as the program has ended without it.
    bool wait_for_output(const std::string& text, std::chrono::milliseconds limit);
    bool wait_for_log(const std::string& text, std::chrono::milliseconds limit);

    // Ends the X server under the game by `signal`, as a logout does, and returns once it is gone.
    void end_display(int signal);

    // Runs `xdotool <arguments>` on the server; it must succeed.
    void xdotool(std::vector<std::string> arguments);
    // Whether the game's window is mapped on the server now.
    bool window_shown();
    // The window's top-left corner on the screen.
    Vec2 window_origin();
    // A left click at a point of the window.
    void click_at_window(Vec2 at);
    // Keys sent to the window, `delay_ms` apart (xdotool's default when unset).
    void keys(const std::vector<std::string>& names, std::optional<int> delay_ms = std::nullopt);

    // The whole screen as it stands now.
    std::optional<gpu::Image> screenshot(std::string* error);
    // The screen kept as test-output/<name>.png beside the test's build files, for a look after a
    // failure; nullopt when it could not be taken or read.
    std::optional<gpu::Image> keep_screenshot(const std::string& name);

  private:
    bool wait_for_stream(const std::string& text, std::chrono::milliseconds limit, bool error_stream);

    TempDir runtime_;
    std::optional<XvfbServer> xvfb_;
    Environment x_environment_;
    std::optional<ChildProcess> program_;
    std::optional<std::string> window_;
};

}  // namespace gf::test
