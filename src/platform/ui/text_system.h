// The fonts of the program and what draws and measures text with them: the font database, the text
// layouter with its shaping cache and the glyph atlas, one of each for the window.
#pragma once

#include "platform/text/font_database.h"
#include "platform/text/glyph_atlas.h"
#include "platform/text/text_layout.h"
#include "platform/ui/geometry.h"

#include <optional>
#include <string_view>

namespace gf::ui {

// A text's line height: a multiple of its size, or pixels.
struct LineHeight {
    enum class Kind : std::uint8_t { Relative, Absolute };
    Kind kind = Kind::Relative;
    float value = 1.3f;
    static constexpr LineHeight relative(float factor) { return {Kind::Relative, factor}; }
    static constexpr LineHeight absolute(float pixels) { return {Kind::Absolute, pixels}; }
    float pixels(float size) const { return kind == Kind::Relative ? value * size : value; }
};

struct TextSystem {
    text::FontDatabase fonts;
    text::TextLayouter layouter{fonts};
    text::GlyphAtlas atlas;
    text::Font default_font{"", text::Weight::Normal};
    float default_size = 24;

    // The size of the text laid out in logical pixels.
    Size measure(std::string_view content, const text::Font& font, float size, LineHeight line_height,
                 std::optional<float> wrap_width);

    text::TextLayout scratch;  // reused by every layout of a frame
};

}  // namespace gf::ui
