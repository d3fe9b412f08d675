// Revealing and measuring screen texts. `wrap_text` shows the first words of a text whole and every
// later word as random letters of the same byte length, so a text keeps its shape while it types out;
// the letters come from a seedable source that the caller owns, so tests can fix them. `measure_text`
// gives the height of a text laid out by the text layer with a line height of 1.1.
#pragma once

#include "game/dialogue/text_canvas.h"
#include "platform/ui/text_system.h"

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace gf::game {

// Random letters A–Z and a–z, uniformly.
class LetterSource {
  public:
    explicit LetterSource(std::uint32_t seed = 0x6c657474) : engine_(seed) {}
    char next();

  private:
    std::mt19937 engine_;
};

// The text with the words whose end lies below byte `revealed` (counting one byte after each word)
// copied, and the others as random letters; "\n" and spaces stay where they are.
std::string wrap_text(std::string_view text, std::size_t revealed, LetterSource& letters);

float measure_text(ui::TextSystem& text, std::string_view content, const text::Font& font, float size,
                   float wrap_width);
float measure_text(TextCanvas& canvas, std::string_view content, const text::Font& font, float size,
                   float wrap_width);

}  // namespace gf::game
