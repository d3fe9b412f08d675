// The game's four faces for tests, read from the files the game embeds (Debian's font packages), each
// registered under the family and weight the game asks for.
#pragma once

#include "platform/ui/text_system.h"

#include <string>

namespace gf::test {

// Loads the four faces into `text` in the game's order and makes "Inconsolata" Light the default.
// Returns an error text when a file is missing.
std::string load_game_fonts(ui::TextSystem& text);

inline constexpr text::Font kLight{"Inconsolata", text::Weight::Light};
inline constexpr text::Font kBold{"Inconsolata", text::Weight::Bold};
inline constexpr text::Font kTitle{"Major Mono Display", text::Weight::Normal};
inline constexpr text::Font kNumbers{"Baumans", text::Weight::Normal};

}  // namespace gf::test
