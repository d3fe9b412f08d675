// Running real programs under Xvfb: the environment that points them at one X server (and nowhere
// else), finding their window by its class, and waiting for what they print.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace gf::test {

class ChildProcess;

using Environment = std::map<std::string, std::optional<std::string>>;

// DISPLAY set to `display`, no Wayland, and a runtime folder of the test's own.
Environment display_environment(const std::string& display, const std::filesystem::path& runtime);

// The id of the first mapped window with WM_CLASS `window_class` now, if there is one.
std::optional<std::string> shown_window(const Environment& environment, const std::string& window_class);

// The id of the first mapped window with WM_CLASS `window_class`, waiting up to `limit` for it: a
// program's start beside other tests on a small machine can take many seconds.
std::optional<std::string> find_window(const Environment& environment, const std::string& window_class,
                                       std::chrono::milliseconds limit = std::chrono::seconds(60));

// Whether the program's standard output holds `text` within `limit`; `seen` is the output last read.
bool wait_for_output(ChildProcess& program, const std::string& text, std::string& seen,
                     std::chrono::milliseconds limit = std::chrono::seconds(20));

}  // namespace gf::test
