// Console hygiene of the leaderboard account. Text that came from the service (user names, reply bodies
// in error texts) goes to the game's console (base/console.h) only after its control characters are
// removed, so a reply cannot move the cursor, clear the screen or forge further lines. Passwords, tokens
// and request bodies are never printed.
#pragma once

#include <string>
#include <string_view>

namespace gf::scorloom {

// Drops C0 controls (line breaks and tabs included), DEL and C1 controls; malformed UTF-8 becomes U+FFFD.
std::string without_control_characters(std::string_view text);

}  // namespace gf::scorloom
