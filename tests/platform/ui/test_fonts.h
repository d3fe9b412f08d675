// The game's four faces for tests: the files compiled into the game (src/fonts.h), each registered
// under the family and weight the game asks for, in the game's order.
#pragma once

#include "platform/ui/application.h"
#include "platform/ui/text_system.h"

#include <string>
#include <vector>

namespace gf::test {

// Loads the four faces into `text` and makes "Inconsolata" Light at 24 the default. Returns an error
// text when one is missing or unreadable.
std::string load_game_fonts(ui::TextSystem& text);

// The same faces as application settings take them.
std::vector<ui::FontFile> game_font_files();

inline constexpr text::Font kLight{"Inconsolata", text::Weight::Light};
inline constexpr text::Font kBold{"Inconsolata", text::Weight::Bold};
inline constexpr text::Font kTitle{"Major Mono Display", text::Weight::Normal};
inline constexpr text::Font kNumbers{"Baumans", text::Weight::Normal};

}  // namespace gf::test
