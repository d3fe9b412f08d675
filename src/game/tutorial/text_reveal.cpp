/*
 * Implements the seedable letter source, the word-by-word scramble and the two height measures;
 * both measures pass the same line-height factor, one to the text layer and one to the canvas.
 */
#include "game/tutorial/text_reveal.h"

namespace gf::game {

namespace {
constexpr float kMeasureLineHeight = 1.1f;
}

char LetterSource::next() {
    constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // Each call draws one index over the whole alphabet from the owned engine, so the same seed
    // gives the same letter sequence.
    std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
    return kLetters[pick(engine_)];
}

std::string wrap_text(std::string_view text, std::size_t revealed, LetterSource& letters) {
    std::string out;
    out.reserve(text.size());
    std::size_t count = 0;  // bytes of the words walked so far, one more for each word's separator
    std::size_t word_start = 0;
    auto word = [&](std::size_t end) {
        std::string_view w = text.substr(word_start, end - word_start);
        // A word is copied only when `revealed` passes its end: in "Hi there", "Hi" ends at byte
        // 2, so revealed 2 scrambles it and revealed 3 shows it; "there" then needs revealed 9.
        if (count + w.size() < revealed) {
            out.append(w);
        } else {
            // Random ASCII letters, one per byte, so the result is always whole characters.
            for (std::size_t i = 0; i < w.size(); ++i)
                out.push_back(letters.next());
        }
        // The extra byte stands for the separator, so each later word's end is counted from the
        // right place.
        count += w.size() + 1;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only space and newline split words; two separators in a row make an empty word, which
        // adds nothing.
        if (text[i] == ' ' || text[i] == '\n') {
            word(i);
            out.push_back(text[i]);
            word_start = i + 1;
        }
    }
    // The last word has no separator after it; an empty text gives an empty result.
    word(text.size());
    return out;
}

float measure_text(ui::TextSystem& text, std::string_view content, const text::Font& font, float size,
                   float wrap_width) {
    return text.measure(content, font, size, ui::LineHeight::relative(kMeasureLineHeight), wrap_width).height;
}

float measure_text(TextCanvas& canvas, std::string_view content, const text::Font& font, float size,
                   float wrap_width) {
    return canvas.text_height(content, font, size, kMeasureLineHeight, wrap_width);
}

}  // namespace gf::game
