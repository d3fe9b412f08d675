// The console: the game's own lines on standard output ("Playin' some tunes!", "Saving game to …"),
// one line per event, exactly as the game words them. Every such line goes through a `ConsoleSink`, so
// that code which prints takes a sink and a test captures what it printed. Platform records (GPU,
// window, fonts) are not console lines: they go to the logger on standard error.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace gf {

using ConsoleSink = std::function<void(std::string_view line)>;

// Writes `line` and a line break to standard output and flushes, as one piece from any thread: the
// program's sink.
void print_line(std::string_view line);

// A sink that keeps the lines, for tests.
struct CapturedConsole {
    std::vector<std::string> lines;
    ConsoleSink sink() {
        return [this](std::string_view line) { lines.emplace_back(line); };
    }
};

}  // namespace gf
