/*
 * Builds the window's settings from the embedded font table and fixed values; a listed font that
 * is missing from the embedded files stops start-up with a fault naming it.
 */
#include "app/settings.h"

#include "assets/fonts.h"
#include "base/fault.h"
#include "platform/embed/embedded_file.h"

namespace gf::app {

ui::Settings window_settings() {
    ui::Settings settings;
    settings.id = std::string(kApplicationId);
    for (const GameFont& font : GAME_FONTS) {
        auto bytes = embed::find(font.file);
        if (!bytes)
            fault("The font " + std::string(font.file) + " is not in the program!");
        // The table's numeric weight is cast to the text layer's weight enum; the default font
        // below is built the same way.
        settings.fonts.push_back({*bytes, std::string(font.family), static_cast<text::Weight>(font.weight)});
    }
    settings.default_font = {DEFAULT_FONT.family, static_cast<text::Weight>(DEFAULT_FONT.weight)};
    settings.default_text_size = DEFAULT_TEXT_SIZE;
    settings.width = 1920;
    settings.height = 1080;
    settings.mode = window::WindowMode::BorderlessFullscreen;
    settings.clear = kBackground;
    return settings;
}

}  // namespace gf::app
