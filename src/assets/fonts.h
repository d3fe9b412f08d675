// The game's four type faces and the files that hold them.
//
// The game names its faces by family and weight: "Inconsolata" Light (the default text), "Major Mono
// Display" (titles, the intro, author labels), "Inconsolata" Bold and "Baumans". The files compiled into
// the program are free stand-ins taken from Debian's font packages, so the text layer registers each file
// under the game's family name and weight from GAME_FONTS, never under the names the file itself carries.
// GAME_FONTS is in the order in which the faces are loaded into the font database. Nothing here fails:
// the files are embedded (see assets/fonts/), and gf::embed::find(file) gives their bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace gf {

// Weights as the usual numeric classes of type design.
enum class FontWeight : std::uint16_t {
    Light = 300,
    Normal = 400,
    Bold = 700,
};

struct GameFont {
    std::string_view family;  // the family name the game asks for
    FontWeight weight;
    std::string_view file;  // name of the embedded file (gf::embed::find)
};

inline constexpr std::array<GameFont, 4> GAME_FONTS{{
    // JetBrains Mono: Debian's Inconsolata has no Light or Bold; this monospace face has both.
    {"Inconsolata", FontWeight::Light, "fonts/JetBrainsMono-Light.ttf"},
    // League Mono Wide Light: a wide, thin, geometric monospace like the title face.
    {"Major Mono Display", FontWeight::Normal, "fonts/LeagueMono-WideLight.otf"},
    {"Inconsolata", FontWeight::Bold, "fonts/JetBrainsMono-Bold.ttf"},
    // Comfortaa: a rounded geometric display face.
    {"Baumans", FontWeight::Normal, "fonts/Comfortaa-Regular.ttf"},
}};

// The application's default text face: "Inconsolata" Light at size 24.
inline constexpr GameFont DEFAULT_FONT = GAME_FONTS[0];
inline constexpr float DEFAULT_TEXT_SIZE = 24.0f;

}  // namespace gf
