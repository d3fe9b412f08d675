/*
 * Builds the game's font list from the embedded copies of GAME_FONTS and loads it into a
 * TextSystem. Fonts that are not embedded are skipped, and load_game_fonts reports the shortfall
 * by comparing counts. It returns an empty string on success.
 */
#include "test_fonts.h"

#include "assets/fonts.h"
#include "platform/embed/embedded_file.h"

namespace gf::test {

std::vector<ui::FontFile> game_font_files() {
    std::vector<ui::FontFile> files;
    for (const GameFont& font : GAME_FONTS) {
        auto bytes = embed::find(font.file);
        if (!bytes)
            continue;
        files.push_back({*bytes, std::string(font.family), static_cast<text::Weight>(font.weight)});
    }
    return files;
}

std::string load_game_fonts(ui::TextSystem& text) {
    auto files = game_font_files();
    if (files.size() != GAME_FONTS.size())
        return "the game's fonts are not all embedded";
    for (const ui::FontFile& file : files) {
        auto loaded = text.fonts.load(file.bytes, file.family, file.weight);
        if (!loaded)
            return loaded.error();
    }
    // Defaults are set only after every face has loaded.
    text.default_font = kLight;
    text.default_size = DEFAULT_TEXT_SIZE;
    text.fonts.set_default(kLight);
    return {};
}

}  // namespace gf::test
