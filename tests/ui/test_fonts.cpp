/*
 * Reads each listed font file whole and registers its bytes with the text system under the family
 * and weight of its paired face, then makes the Light face the default at size 24.
 */
#include "test_fonts.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace gf::test {

std::string load_game_fonts(ui::TextSystem& text) {
    struct File {
        const char* path;
        text::Font font;
    };
    const File files[] = {
        {"/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Light.ttf", kLight},
        {"/usr/share/fonts/opentype/league-mono/LeagueMono-WideLight.otf", kTitle},
        {"/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Bold.ttf", kBold},
        {"/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf", kNumbers},
    };
    for (const File& file : files) {
        std::ifstream in(file.path, std::ios::binary);
        // The first unreadable file or failed load ends the loop with its error text, leaving
        // earlier faces registered and the defaults unset; an empty string means success.
        if (!in) return std::string("missing font ") + file.path;
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto loaded = text.fonts.load(std::as_bytes(std::span(bytes)), std::string(file.font.family), file.font.weight);
        if (!loaded) return loaded.error();
    }
    text.default_font = kLight;
    text.default_size = 24;
    text.fonts.set_default(kLight);
    return {};
}

}  // namespace gf::test
