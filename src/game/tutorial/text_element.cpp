/*
 * Lays out and draws one timed tutorial text. `place` turns the element's baseline and offset into
 * a top-left point, a wrap width and a text size, measured against a layout area of screen size,
 * margin and an optional square scene. `draw` then picks a phase from the time since `shown_at`: a
 * scrambled fade-in, typing at a fixed rate per byte, the full text, and a fade-out once
 * `fade_out` has passed. Behind the text it may draw a box in the inverse colour.
 */
#include "game/tutorial/text_element.h"

#include <algorithm>
#include <cmath>

namespace gf::game {

namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// Typing starts after the scramble and shows one byte per kPerByte. A 20-byte text types for 600
// ms, so it stands in full 1000 ms after it is shown.
constexpr nanoseconds kScramble = milliseconds(400);
constexpr nanoseconds kPerByte = milliseconds(30);
constexpr nanoseconds kFade = milliseconds(800);
// Size at a 1080-pixel-high screen; anchors outside the scene scale it by the height.
constexpr float kTextSize = 35;
constexpr float kTextLineHeight = 1.2f;

float unit(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

float fraction(nanoseconds part, nanoseconds whole) {
    return static_cast<float>(static_cast<double>(part.count()) / static_cast<double>(whole.count()));
}

bool is_scene_anchor(TextBaseline b) {
    return b == TextBaseline::SceneTopLeft || b == TextBaseline::SceneBottomLeft ||
           b == TextBaseline::SceneBottomRight || b == TextBaseline::SceneBottomCentre;
}

}  // namespace

TextLayoutArea TextLayoutArea::level_screen(Vec2 size) {
    // The scene is 1792 square on screens at least 1953 high, otherwise 896, set 80 in from the
    // right and top. On 1920×1080 it is 896 square at x 944, y 80.
    const float side = size.y >= 1953 ? 1792.0f : 896.0f;
    return {size, 25, Rect{size.x - side - 80, 80, side, side}};
}

std::array<float, 4> TextElement::colour_of(world::TextColour colour) {
    if (colour == world::TextColour::Black)
        return {0, 0, 0, 1};
    return {1, 1, 1, 1};
}

TextPlacement TextElement::place(const TextLayoutArea& area, OffsetUnits units) const {
    const float w = area.size.x;
    const float h = area.size.y;
    // The height scale for offsets and sizes: 2160 high gives 2.
    const float s = h / 1080;
    const float m = area.margin;
    // Without a scene the editor spans the whole width and scene anchors fall on the right edge
    // with no width.
    const float x = area.scene ? area.scene->x : w;
    const float side = area.scene ? area.scene->width : 0;
    const float scene_top = area.scene ? area.scene->y : 0;
    const float scene_bottom = scene_top + side;
    const Vec2 offset = units == OffsetUnits::Raw ? position : position * s;
    const bool scene_anchor = is_scene_anchor(baseline);

    Vec2 anchor;
    float width = 0;
    // Texts low in the editor column leave room for the editor's buttons beside the scene's foot.
    auto low_in_editor = [&](float anchor_y) {
        // The check uses the anchor plus offset. With an 896 scene at y 80, the foot is 976, so a
        // text below 676 loses 200 of width.
        return area.scene && anchor_y + offset.y > scene_bottom - 300 ? 200.0f : 0.0f;
    };
    switch (baseline) {
        case TextBaseline::TopLeft:
            anchor = {0, 0};
            width = w - m;
            break;
        case TextBaseline::EditorTopLeft:
            anchor = {0, 0};
            width = x - 2 * m - low_in_editor(0);
            break;
        case TextBaseline::EditorTopRight:
            anchor = {x, 0};
            // Right anchors start from a negative width that the offset turns positive. With scale
            // 1, margin 25 and position.x −400, the width is −50 + 400 = 350, spanning x−400 to
            // x−50.
            width = -2 * m;
            break;
        case TextBaseline::EditorBottomLeft:
            anchor = {0, h};
            width = x - 2 * m - low_in_editor(h);
            break;
        case TextBaseline::EditorBottomCentre:
            anchor = {x / 2, h};
            width = x / 2 - m - low_in_editor(h);
            break;
        case TextBaseline::EditorBottomRight:
            anchor = {x, h};
            width = -2 * m;
            break;
        case TextBaseline::SceneTopLeft:
            anchor = {x + m, scene_top};
            width = side - 2 * m;
            break;
        case TextBaseline::SceneBottomLeft:
            anchor = {x + m, scene_bottom};
            width = side - 2 * m;
            break;
        case TextBaseline::SceneBottomRight:
            anchor = {x + side, scene_bottom};
            width = -2 * m;
            break;
        case TextBaseline::SceneBottomCentre:
            anchor = {x + side / 2, scene_bottom};
            width = side - 2 * m;
            break;
    }
    // Right and bottom anchors take negative offsets, which widen the text back into the screen.
    width -= (scene_anchor ? 1.0f : s) * position.x;
    return {{anchor.x + offset.x, anchor.y + offset.y}, width, scene_anchor ? kTextSize : kTextSize * s};
}

void TextElement::draw(TextCanvas& canvas, nanoseconds t, const TextLayoutArea& area, TextFace face,
                       OffsetUnits units, LetterSource& letters) const {
    if (t < shown_at)
        return;
    const auto [r, g, b, a] = colour;
    // 0.2 for white text, 0.4 for black.
    const float dim = 0.4f - 0.2f * r;  // the scrambled and typing text stands back from the final one
    const TextPlacement at = place(area, units);
    const text::Font font = face == TextFace::Intro ? kTitleFont : kLineFont;

    std::string shown;
    float text_alpha = a;
    float box_alpha = 0.8f * a;
    bool box = background;
    const nanoseconds since = t - shown_at;
    const nanoseconds typing = kPerByte * static_cast<std::int64_t>(content.size());
    // Fading takes precedence over the other phases. The text alpha falls as (1−u)^2.2, while the
    // box fades linearly; after kFade nothing is drawn.
    if (fade_out && t >= *fade_out) {
        const float u = std::min(fraction(t - *fade_out, kFade), 1.0f);
        if (u >= 1)
            return;
        shown = content;
        text_alpha = a * std::pow(1 - u, 2.2f);
        box_alpha *= 1 - u;
    } else if (since < kScramble) {
        // No bytes are revealed yet, and the alpha rises from 0 to `dim` with no box.
        shown = wrap_text(content, 0, letters);
        text_alpha = a * dim * fraction(since, kScramble);
        box = false;
    } else if (since < kScramble + typing) {
        // 95 ms into typing reveals 3 bytes.
        shown = wrap_text(content, static_cast<std::size_t>((since - kScramble) / kPerByte), letters);
        text_alpha = a * dim;
    } else {
        shown = content;
    }

    if (box) {
        // The box is measured on the whole content, so its height stays the same while the text
        // types; a negative wrap width draws it zero wide.
        const float height = measure_text(canvas, content, font, at.size, at.wrap_width);
        canvas.fill_rectangle(at.top_left, {std::max(at.wrap_width, 0.0f), height},
                              ui::Colour{1 - r, 1 - g, 1 - b, unit(box_alpha)});
    }
    canvas.fill_text({.content = std::move(shown),
                      .position = at.top_left,
                      .colour = ui::Colour{r, g, b, unit(text_alpha)},
                      .size = at.size,
                      .line_height = ui::LineHeight::relative(kTextLineHeight),
                      .font = font,
                      .horizontal_alignment = ui::HorizontalAlignment::Left,
                      .vertical_alignment = ui::VerticalAlignment::Top,
                      .max_width = at.wrap_width});
}

}  // namespace gf::game
