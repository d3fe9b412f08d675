/*
 * Turns a shown dialogue list into per-line box instances in clip-space units for the renderer,
 * and prints one instance as text. message_boxes takes the layout at the viewport height and
 * passes it to layout_message_boxes. That function walks the same lines draw does and grows the
 * typing line's box with its slide-in.
 */
#include "game/dialogue/message_boxes.h"

#include <algorithm>
#include <charconv>

namespace gf::game {

namespace {

float unit(float value) {
    return std::clamp(value, 0.0f, 1.0f);
}

// Shortest decimal form that reads back as the same float.
void append(std::string& out, float value) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    out.append(buffer, result.ptr);
}

// Writes `name: [a, b], ` with the trailing separator that debug_text's next field follows.
void append_list(std::string& out, std::string_view name, std::initializer_list<float> values) {
    out.append(name);
    out.append(": [");
    bool first = true;
    for (float v : values) {
        if (!first)
            out.append(", ");
        first = false;
        append(out, v);
    }
    out.append("], ");
}

}  // namespace

std::string debug_text(const MessageBoxInstance& b) {
    std::string out = "MessageBoxInstance { ";
    append_list(out, "position", {b.position[0], b.position[1]});
    append_list(out, "dimensions", {b.dimensions[0], b.dimensions[1]});
    append_list(out, "colour", {b.colour[0], b.colour[1], b.colour[2]});
    out.append("opacity: ");
    append(out, b.opacity);
    out.append(", flip: ");
    append(out, b.flip);
    out.append(" }");
    return out;
}

std::vector<MessageBoxInstance> layout_message_boxes(const ShownDialogue& shown, const DialogueLayout& layout,
                                                     Vec2 viewport, std::optional<Vec2> origin,
                                                     float factor) {
    std::vector<MessageBoxInstance> boxes;
    const float w = viewport.x;
    const float h = viewport.y;
    // A zero, negative or NaN side gives no boxes and keeps the divisions below finite.
    if (!(w > 0) || !(h > 0))
        return boxes;
    const float s = h / 1080;
    const float scroll = shown.scroll_override.value_or(layout.scroll);
    // Without an origin the column starts 300 × s right and 200 × s down in a y-up frame, raised
    // by the scroll.
    const Vec2 start = origin.value_or(Vec2{300 * s, -200 * s + scroll});
    const std::size_t count = layout.typing_index ? *layout.typing_index + 1 : shown.messages.size();
    boxes.reserve(count);

    float y = start.y;
    for (std::size_t i = 0; i < count; ++i) {
        const ShownMessage& line = shown.messages[i];
        const bool typing = layout.typing_index == i;
        const bool is_player = line.author == DialogueCharacter::Player;
        const float box_height = typing ? line.height * slide_in(layout.progress) : line.height;
        const float x = start.x + (is_player ? 40.0f : 0.0f);
        // Pixel x from 0 to w maps to −1 to 1, and pixel y from 0 to −h maps to 1 to −1. At h =
        // 1080 with no scroll, a y of −200 lands at 1 − 400/1080 ≈ 0.63. The typing box fades in
        // with its progress.
        MessageBoxInstance box{
            .position = {2 * x / w - 1, 2 * y / h + 1},
            .dimensions = {2 * 400 * factor / w, 2 * box_height / h},
            .colour = {0.4f, 0.6f, 0.9f},
            .opacity = unit(typing ? factor * layout.progress : factor),
            .flip = is_player ? 1.0f : 0.0f,
        };
        // Player lines get their own colour, along with the 40 offset and a flip of 1.
        if (is_player) {
            box.colour[0] = 1.0f;
            box.colour[1] = 0.3f;
            box.colour[2] = 1.0f;
        }
        boxes.push_back(box);
        // y falls by each line's full stride, typing or not, matching the text column.
        y -= line_stride(line.height, h);
    }
    return boxes;
}

std::vector<MessageBoxInstance> message_boxes(const ShownDialogue& shown, Vec2 viewport,
                                              std::optional<Vec2> origin, float factor, ui::Instant now) {
    return layout_message_boxes(shown, DialogueState::layout(shown, viewport.y, now), viewport, origin,
                                factor);
}

}  // namespace gf::game
