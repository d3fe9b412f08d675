/*
 * Drives programs on an Xvfb display: builds the environment that points them at it, asks xdotool
 * for a visible window of a class, and polls for that window or for text in a child's standard
 * output. The waiting helpers are deadline loops that retry at a fixed interval and give up with
 * nullopt or false.
 */
#include "support/display.h"

#include "support/xvfb.h"

#include <chrono>
#include <thread>

namespace gf::test {

using namespace std::chrono_literals;

Environment display_environment(const std::string& display, const std::filesystem::path& runtime) {
    // WAYLAND_DISPLAY maps to nullopt, so the child gets no Wayland display and must use the X
    // server named in DISPLAY.
    return {{"DISPLAY", display}, {"WAYLAND_DISPLAY", std::nullopt}, {"XDG_RUNTIME_DIR", runtime.string()}};
}

std::optional<std::string> shown_window(const Environment& environment, const std::string& window_class) {
    std::string output;
    if (run_command({"xdotool", "search", "--onlyvisible", "--class", window_class}, environment, &output) !=
            0 ||
        output.empty()) {
        // A failed xdotool run and empty output both mean no window.
        return std::nullopt;
    }
    // xdotool prints one id a line; only the first is kept.
    return output.substr(0, output.find('\n'));
}

std::optional<std::string> find_window(const Environment& environment, const std::string& window_class,
                                       std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (auto window = shown_window(environment, window_class))
            return window;
        std::this_thread::sleep_for(100ms);
    }
    return std::nullopt;
}

bool wait_for_output(ChildProcess& program, const std::string& text, std::string& seen,
                     std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        seen = program.standard_output();
        if (seen.find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

}  // namespace gf::test
