// The coloured boxes behind the dialogue lines, as the renderer's instance records: one per line drawn,
// in normalised device coordinates (x from -1 at the left to 1 at the right, y from 1 at the top to -1
// at the bottom). The typing line's box grows with its slide-in and fades in with its progress; every
// opacity stays within 0 to 1. An empty viewport gives no boxes.
#pragma once

#include "game/dialogue/dialogue_state.h"

#include <string>
#include <vector>

namespace gf::game {

// One box as the GPU reads it: 36 bytes of packed floats, stepped per instance (position at offset 0,
// dimensions at 8, colour at 16, opacity at 28, flip at 32).
struct MessageBoxInstance {
    float position[2] = {0, 0};    // the box's anchor in clip space
    float dimensions[2] = {0, 0};  // width and height in clip space
    float colour[3] = {0, 0, 0};
    float opacity = 0;
    float flip = 0;  // 1: mirrored horizontally (the player's boxes)
};
static_assert(sizeof(MessageBoxInstance) == 36);
static_assert(offsetof(MessageBoxInstance, dimensions) == 8);
static_assert(offsetof(MessageBoxInstance, colour) == 16);
static_assert(offsetof(MessageBoxInstance, opacity) == 28);
static_assert(offsetof(MessageBoxInstance, flip) == 32);

// "MessageBoxInstance { position: [x, y], dimensions: [w, h], colour: [r, g, b], opacity: o, flip: f }"
std::string debug_text(const MessageBoxInstance& box);

// The boxes for a list at a given timing; `viewport` is (W, H), `origin` a y-up start point and
// `factor` the width and opacity factor of the whole column.
std::vector<MessageBoxInstance> layout_message_boxes(const ShownDialogue& shown, const DialogueLayout& layout,
                                                     Vec2 viewport, std::optional<Vec2> origin, float factor);

// The boxes for a list at `now`.
std::vector<MessageBoxInstance> message_boxes(const ShownDialogue& shown, Vec2 viewport,
                                              std::optional<Vec2> origin, float factor, ui::Instant now);

}  // namespace gf::game
