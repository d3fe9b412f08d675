// The game's four type faces and the files that hold them.
//
// The game names its faces by family and weight: "Inconsolata" Light (the default text), "Major Mono
// Display" (titles, the intro, author labels), "Inconsolata" Bold and "Baumans". The files compiled into
// the program are those faces' own TrueType files (from their font packages, see tools/fonts/). A file's
// own family name need not be the game's ("Inconsolata Light" names itself so), so the text layer
// registers each file under the family name and weight from GAME_FONTS. GAME_FONTS is in the order in
// which the faces are loaded into the font database. Nothing here fails: the files are embedded (see
// assets/fonts/), and gf::embed::find(file) gives their bytes.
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
    {"Inconsolata", FontWeight::Light, "fonts/Inconsolata_300Light.ttf"},
    {"Major Mono Display", FontWeight::Normal, "fonts/MajorMonoDisplay_400Regular.ttf"},
    {"Inconsolata", FontWeight::Bold, "fonts/Inconsolata_700Bold.ttf"},
    {"Baumans", FontWeight::Normal, "fonts/Baumans_400Regular.ttf"},
}};

// The application's default text face: "Inconsolata" Light at size 24.
inline constexpr GameFont DEFAULT_FONT = GAME_FONTS[0];
inline constexpr float DEFAULT_TEXT_SIZE = 24.0f;

}  // namespace gf
