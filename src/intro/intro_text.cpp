/*
 * Draws the intro's story texts, prompt, name and typed-in title for the current phase, and edits
 * the name buffer from key presses. draw_intro_text times everything from the phase start through
 * in_phase and scales 1080-pixel layouts by the canvas height. Story lines go to TextElement,
 * while the name and title go through draw_big with gamma-raised alphas. edit_name changes only
 * the caller's buffer.
 */
#include "intro/intro_text.h"

#include "base/utf8.h"
#include "game/tutorial/text_element.h"

#include <algorithm>
#include <cmath>

namespace gf::intro {

namespace {

using game::TextElement;

// Each timing is measured from the start of the phase that uses it; sizes are pixels on a
// 1080-high canvas.
constexpr Duration kTextFade = milliseconds(800);
constexpr Duration kNameFadeInFrom = milliseconds(1000);
constexpr Duration kTitleFrom = milliseconds(6500);
constexpr Duration kTitleLetter = milliseconds(150);
constexpr Duration kTitleFadeFrom = milliseconds(10000);
constexpr Duration kTitleFade = milliseconds(1500);
constexpr float kNameSize = 80;
constexpr float kTitleSize = 135;
constexpr float kLineHeight = 1.2f;

// Both counts share Duration's nanosecond unit, and every caller passes a nonzero constant as
// whole.
float ratio(Duration part, Duration whole) {
    return static_cast<float>(static_cast<double>(part.count()) / static_cast<double>(whole.count()));
}

// Clamps to [0, 1] before raising to 2.2, so 0.5 gives about 0.218 and out-of-range input gives 0
// or 1.
float faded(float a) {
    return std::pow(std::clamp(a, 0.0f, 1.0f), 2.2f);
}

TextElement story_element(std::string content, const StoryLine& line) {
    TextElement element;
    element.content = std::move(content);
    element.shown_at = line.shown_from;
    element.fade_out = line.fades_from;
    element.position = line.position;
    return element;
}

TextElement prompt_element(std::optional<Duration> fade_out) {
    TextElement element;
    element.content = std::string(kPrompt);
    element.shown_at = Duration::zero();
    element.fade_out = fade_out;
    element.position = kPromptPosition;
    return element;
}

void draw_big(game::TextCanvas& canvas, std::string content, Vec2 at, float size, float alpha) {
    if (!(alpha > 0.0f))
        return;
    canvas.fill_text({.content = std::move(content),
                      .position = at,
                      .colour = ui::Colour{1, 1, 1, alpha},
                      .size = size,
                      .line_height = ui::LineHeight::relative(kLineHeight),
                      .font = game::kTitleFont,
                      .horizontal_alignment = ui::HorizontalAlignment::Left,
                      .vertical_alignment = ui::VerticalAlignment::Top,
                      .max_width = std::nullopt});
}

// Bytes under 0x20 and the byte 0x7f are refused. Bytes from 0x80 up pass when the whole text is
// valid UTF-8, so multi-byte characters are kept.
bool typeable(std::string_view text) {
    if (text.empty() || !is_valid_utf8(text))
        return false;
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

}  // namespace

// Only the first "{}" is replaced; kNamedLineTemplate contains exactly one.
std::string named_line(std::string_view name) {
    std::string line(kNamedLineTemplate);
    const std::size_t at = line.find("{}");
    line.replace(at, 2, name);
    return line;
}

// Example: t = 7 s gives 500 ms / 150 ms = 3 letters; the count stops at the title's 10 letters
// from 8 s on.
std::size_t title_letters(Duration t) {
    if (t < kTitleFrom)
        return 0;
    return std::min<std::size_t>(static_cast<std::size_t>((t - kTitleFrom) / kTitleLetter), kTitle.size());
}

// Fades in over 0.8 s starting at 1 s: at 1.4 s the ratio is 0.5, giving about 0.218.
float name_alpha_at_prompt(Duration t) {
    if (t < kNameFadeInFrom)
        return 0.0f;
    return faded(std::min(ratio(t - kNameFadeInFrom, kTextFade), 1.0f));
}

float name_alpha_leaving(Duration t) {
    return faded(1.0f - std::min(ratio(t, kTextFade), 1.0f));
}

// Fully opaque until 10 s and gone at 11.5 s, the same moment phase 3 ends.
float title_alpha(Duration t) {
    if (t < kTitleFadeFrom)
        return 1.0f;
    return faded(1.0f - std::min(ratio(t - kTitleFadeFrom, kTitleFade), 1.0f));
}

// Example: at 1.7 s the remainder is 700 ms, so the cursor shows; a remainder of exactly 500 ms
// does not.
bool cursor_visible(Duration t) {
    return t % std::chrono::seconds(1) > milliseconds(500);
}

void draw_intro_text(game::TextCanvas& canvas, const IntroState& intro, std::string_view buffer, Instant now,
                     game::LetterSource& letters) {
    const Size size = canvas.size();
    // A canvas with no area, or with a NaN size, draws nothing, which avoids a zero scale.
    if (!(size.height > 0.0f) || !(size.width > 0.0f))
        return;
    const float s = size.height / 1080.0f;
    const Duration t = intro.in_phase(now);
    const game::TextLayoutArea area{{size.width, size.height}, 0, std::nullopt};
    auto draw = [&](const TextElement& element) {
        element.draw(canvas, t, area, game::TextFace::Intro, game::OffsetUnits::Scaled, letters);
    };
    const Vec2 name_at{0.38f * size.width, 0.65f * size.height};

    switch (intro.phase) {
        case 1:
            for (const StoryLine& line : kFirstPassageLines)
                draw(story_element(std::string(line.text), line));
            break;
        case 2: {
            draw(prompt_element(std::nullopt));
            std::string shown(buffer);
            if (cursor_visible(t))
                shown += "|";
            draw_big(canvas, std::move(shown), name_at, kNameSize * s, name_alpha_at_prompt(t));
            break;
        }
        case 3: {
            // Unlike phase 2's prompt, this one gets a fade_out from the phase's start, and the
            // typed name fades out over 0.8 s beside it.
            draw(prompt_element(Duration::zero()));
            draw_big(canvas, intro.typed_name, name_at, kNameSize * s, name_alpha_leaving(t));
            draw(story_element(named_line(intro.typed_name), kSecondPassageLines[0]));
            for (std::size_t i = 1; i < kSecondPassageLines.size(); ++i) {
                const StoryLine& line = kSecondPassageLines[i];
                draw(story_element(std::string(line.text), line));
            }
            const std::size_t shown = title_letters(t);
            if (shown > 0) {
                draw_big(canvas, std::string(kTitle.substr(0, shown)),
                         {0.2f * size.width, 0.7f * size.height}, kTitleSize * s, title_alpha(t));
            }
            break;
        }
        default:
            break;
    }
}

// Anything outside phase 2, or anything that is not a key press, returns an uncaptured default
// outcome and leaves the buffer untouched.
EditOutcome edit_name(std::uint8_t phase, std::string& buffer, const ui::Event& event) {
    if (phase != 2)
        return {};
    const auto* keyboard = std::get_if<ui::KeyboardEvent>(&event);
    if (keyboard == nullptr)
        return {};
    const auto* press = std::get_if<ui::keyboard::KeyPressed>(keyboard);
    if (press == nullptr)
        return {};

    switch (press->key) {
        case ui::NamedKey::Enter:
            return {true, buffer};
        case ui::NamedKey::Space:
            // The press carries the space it typed as well: it is taken once, here.
            if (buffer.size() < kNameRoom)
                buffer += ' ';
            return {};
        case ui::NamedKey::Backspace:
            // Cuts at the start of the last character, so a multi-byte letter is removed whole.
            buffer.resize(utf8_previous(buffer, buffer.size()));
            return {};
        case ui::NamedKey::Character:
        case ui::NamedKey::Unidentified:
            // The size check comes before the append, so a 15-byte name can take a 4-byte
            // character and reach 19 bytes.
            if (buffer.size() < kNameRoom && typeable(press->text))
                buffer += press->text;
            return {};
        default:
            return {};
    }
}

}  // namespace gf::intro
