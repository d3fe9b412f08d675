// One tutorial or intro text on screen: where it is anchored, how it scrambles in, types out at 30 ms a
// byte and fades, optionally over a box in the opposite colour. Sizes and offsets are those of a
// 1080-pixel-high window, scaled by H/1080, except that the four scene anchors keep a fixed size of 35
// (the scene square only has two sizes). The element's times are durations on its owner's clock (the
// tutorial's start, or the intro phase's), so it draws the same for the same time whatever the clock.
#pragma once

#include "base/vec2.h"
#include "game/dialogue/text_canvas.h"
#include "game/tutorial/text_reveal.h"
#include "game/world/tutorial.h"

#include <array>
#include <chrono>
#include <optional>
#include <string>

namespace gf::game {

using world::TextBaseline;

// What a text element is drawn into: the canvas size, a margin and, on the level screen, the scene
// square (x, y, side, side); the node editor lies to its left.
struct TextLayoutArea {
    Vec2 size;
    float margin = 0;
    std::optional<Rect> scene;

    // The level screen's: margin 25 and the scene square of side 896 (1792 from a height of 1953),
    // 80 from the right and top edges.
    static TextLayoutArea level_screen(Vec2 size);
};

enum class TextFace { Tutorial, Intro };
// Whether `position` is in pixels of a 1080-pixel-high canvas (scaled) or in the canvas's own.
enum class OffsetUnits { Scaled, Raw };

// Where a text goes: its top-left corner, its wrap width and its size.
struct TextPlacement {
    Vec2 top_left;
    float wrap_width = 0;
    float size = 0;
};

struct TextElement {
    std::string content;  // "\n" breaks lines
    std::chrono::nanoseconds shown_at{0};
    std::optional<std::chrono::nanoseconds> fade_out;
    Vec2 position;
    std::array<float, 4> colour{1, 1, 1, 1};
    bool background = false;
    TextBaseline baseline = TextBaseline::TopLeft;

    static std::array<float, 4> colour_of(world::TextColour colour);

    TextPlacement place(const TextLayoutArea& area, OffsetUnits units) const;
    // Draws the element as it stands at `t` on its clock; nothing before it is shown or once it has faded.
    void draw(TextCanvas& canvas, std::chrono::nanoseconds t, const TextLayoutArea& area, TextFace face,
              OffsetUnits units, LetterSource& letters) const;
};

}  // namespace gf::game
