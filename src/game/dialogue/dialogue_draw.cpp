/*
 * Draws a shown dialogue list as text. Each line typed so far gets an author label above its
 * content, and the lines are stacked down the column by line stride. The typing line is cut to the
 * bytes the layout reports as visible.
 */
#include "game/dialogue/dialogue_state.h"

#include <algorithm>

namespace gf::game {

void DialogueState::draw(const ShownDialogue& shown, TextCanvas& canvas, std::string_view character_name,
                         std::optional<Vec2> origin, float opacity, ui::Instant now) {
    const float height = canvas.size().height;
    // Offsets scale with viewport height against 1080, so at H = 1080 the default column starts at
    // (300, 200).
    const float s = height / 1080;
    // A given origin is y-up, so its y is negated into the canvas's downward frame.
    const Vec2 start = origin ? Vec2{origin->x, -origin->y} : Vec2{300 * s, 200 * s};
    const DialogueLayout at = layout(shown, height, now);
    const ui::Colour white = ui::Colour::white().with_alpha(std::clamp(opacity, 0.0f, 1.0f));
    // The typing line is drawn as well, and once all lines are typed every line is drawn.
    const std::size_t drawn = at.typing_index ? *at.typing_index + 1 : shown.messages.size();

    // A scroll override wins over the layout's scroll, and scrolling moves the whole column up.
    float y = start.y - shown.scroll_override.value_or(at.scroll);
    for (std::size_t i = 0; i < drawn; ++i) {
        const ShownMessage& line = shown.messages[i];
        const bool is_player = line.author == DialogueCharacter::Player;
        // Player lines sit 100 in from the column start, others 48.
        const float x = start.x + (is_player ? 100.0f : 48.0f);
        // The layout's visible length is already on a character boundary.
        std::string_view content = line.content;
        if (at.typing_index == i)
            content = content.substr(0, at.visible_length);

        // The label is bottom-aligned at y + 10 and the content top-aligned at y + 12.5, so the
        // label sits just above its text.
        canvas.fill_text({.content = is_player ? std::string("you") : std::string(character_name),
                          .position = {x, y + 10},
                          .colour = white,
                          .size = kLineTextSize,
                          .line_height = ui::LineHeight::relative(kLabelHeightFactor),
                          .font = kTitleFont,
                          .horizontal_alignment = ui::HorizontalAlignment::Left,
                          .vertical_alignment = ui::VerticalAlignment::Bottom,
                          .max_width = kLineWrapWidth});
        canvas.fill_text({.content = std::string(content),
                          .position = {x, y + 12.5f},
                          .colour = white,
                          .size = kLineTextSize,
                          .line_height = ui::LineHeight::relative(kLineHeightFactor),
                          .font = kLineFont,
                          .horizontal_alignment = ui::HorizontalAlignment::Left,
                          .vertical_alignment = ui::VerticalAlignment::Top,
                          .max_width = kLineWrapWidth});
        y += line_stride(line.height, height);
    }
}

}  // namespace gf::game
