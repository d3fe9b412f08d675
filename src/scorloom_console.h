// Console lines of the leaderboard account. Text that came from the service (user names, reply bodies in
// error texts) is printed only after its control characters are removed, so a reply cannot move the
// cursor, clear the screen or forge further lines. Passwords, tokens and request bodies are never printed.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace gf::scorloom {

// Drops C0 controls (line breaks and tabs included), DEL and C1 controls; malformed UTF-8 becomes U+FFFD.
std::string without_control_characters(std::string_view text);

// Where the account's console lines go; the game's default writes them to standard output.
using ConsoleSink = std::function<void(std::string_view line)>;
void print_console_line(std::string_view line);

}  // namespace gf::scorloom
