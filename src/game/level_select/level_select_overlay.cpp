/*
 * Draws the level select's texts onto a `TextCanvas` each frame from the state's camera, hover and
 * flight fields; it only reads the state. Text sizes scale with the frame width against a
 * 1920-pixel reference, and with the inverse of the camera scale and of the flight depth `k`.
 */
#include "game/level_select/level_select_overlay.h"

#include <algorithm>
#include <cstdio>

namespace gf::game {
namespace {

// Answers 0 when `to` is earlier than `from`, so no faded or depth value ever goes negative.
float seconds_between(Instant from, Instant to) {
    return to < from ? 0.0f : std::chrono::duration<float>(to - from).count();
}

// White text at the given alpha, vertically centred on `position`.
ui::Text text_at(std::string content, Vec2 position, float size, float alpha,
                 ui::HorizontalAlignment horizontal = ui::HorizontalAlignment::Centre) {
    ui::Text text;
    text.content = std::move(content);
    text.position = position;
    text.size = size;
    text.colour = ui::Colour{1.0f, 1.0f, 1.0f, alpha};
    text.horizontal_alignment = horizontal;
    text.vertical_alignment = ui::VerticalAlignment::Centre;
    return text;
}

}  // namespace

std::string level_time_text(const Duration& time) {
    // For example, 12 s and 340000000 ns give 12.34 s, printed as "12.3".
    const float seconds = static_cast<float>(time.secs) + static_cast<float>(time.nanos) / 1e9f;
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(seconds));
    return buffer;
}

void LevelSelectOverlay::draw(const LevelSelectState& state, TextCanvas& canvas, Instant now) {
    const Size frame = canvas.size();
    const float w = frame.width;
    const float h = frame.height;
    const nodes::ViewTransform view = state.view.current(now);

    // The flight's progress: into a level it grows from 0, out of one it falls back to 0.
    float d = 0.0f;
    if (state.transition_time) {
        const float e = seconds_between(*state.transition_time, now);
        // A return counts down from 3 s and stops at 0; an entry counts up without a limit, and
        // only its first second is used below.
        d = state.returning ? std::max(3.0f - e, 0.0f) : e;
    }
    // Depth grows over the first second of a flight; for example, view.scale = 1 and d ≥ 1 give k
    // = 1 + 0.77724 × 0.3 = 1.233172.
    const float k = 1.0f + std::min(d, 1.0f) * 0.77724f * 0.3f / view.scale;
    const float u = w / 1920.0f;
    const float level_size = 1.0f / (view.scale * k);
    auto place = [&](Vec2 p) {
        // Map points are projected about the frame centre with the same depth `k`, so the texts
        // follow the machines during a flight.
        const Vec2 at = state.view.world_to_screen(p, w, h, w / 2.0f, h / 2.0f, k, now);
        return Vec2{at.x, at.y};
    };

    for (dag::NodeIndex i = 0; i < state.levels.node_bound(); ++i) {
        const nodes::LevelSelectNode* level = state.levels.node_weight(i);
        if (level == nullptr)
            continue;
        const Vec2 q = level->position;
        canvas.fill_text(text_at(level->name, place(q + Vec2{1.0f, 0.5f}), 120.0f * u * level_size, 1.0f));
        // An unsolved level shows its name and this caption at half alpha, and no board.
        if (!level->scores) {
            canvas.fill_text(text_at("not solved yet..!", place(q + Vec2{-0.1f, 0.0f}),
                                     140.0f * u / 1.35f * level_size, 0.5f));
            continue;
        }
        // The scores read as a small board: each number ends at the column, its label starts there.
        constexpr auto number = ui::HorizontalAlignment::Right;
        constexpr auto label = ui::HorizontalAlignment::Left;
        canvas.fill_text(text_at(level_time_text(level->scores->time), place(q + Vec2{0.345f, 0.08f}),
                                 330.0f * u / 1.35f * level_size, 1.0f, number));
        canvas.fill_text(
            text_at("time", place(q + Vec2{0.345f, 0.23f}), 140.0f * u / 1.35f * level_size, 0.3f, label));
        canvas.fill_text(text_at(std::to_string(level->scores->active_nodes),
                                 place(q + Vec2{0.345f, -0.334281f}), 589.0f * u / 1.35f * level_size, 1.0f,
                                 number));
        canvas.fill_text(
            text_at("nodes", place(q + Vec2{0.345f, 0.015f}), 140.0f * u / 1.35f * level_size, 0.3f, label));
    }

    if (state.messages) {
        // The dialogue fades from 1 to 0 over the first second of any flight, entering or
        // returning; for example, 0.25 s in gives an opacity of 0.75.
        const float opacity = state.transition_time
                                  ? 1.0f - std::min(seconds_between(*state.transition_time, now), 1.0f)
                                  : 1.0f;
        DialogueState::draw(*state.messages, canvas, state.character_name, std::nullopt, opacity, now);
    }

    // The end-of-demo line hangs at the fixed map point (0, -5) and shrinks with the zoom like the
    // level texts.
    canvas.fill_text(
        text_at(std::string(kEndOfDemoText), place(Vec2{0.0f, -5.0f}), 200.0f * u * level_size, 0.5f));

    // Each label is right-aligned to the frame's right edge and bottom-aligned at `y`, and the
    // hovered one shows its alternate spelling.
    auto link = [&](std::string_view label, std::string_view hovered_label, bool hovered, float y) {
        ui::Text text;
        text.content = std::string(hovered ? hovered_label : label);
        text.position = Vec2{w, y};
        text.size = 50.0f * u;
        text.line_height = ui::LineHeight::relative(1.2f);
        text.colour = ui::Colour{1.0f, 1.0f, 1.0f, 0.5f};
        text.horizontal_alignment = ui::HorizontalAlignment::Right;
        text.vertical_alignment = ui::VerticalAlignment::Bottom;
        canvas.fill_text(text);
    };
    // The store label sits on the bottom row and the web-site label one row (50·u) above it, the
    // same bands that `handle_event` tests for hover.
    link("->wishlist<-", "->WISHLIST<-", state.hovered_button == LevelSelectHover::StorePage, h);
    link("->devlogs<-", "->DEVLOGS<-", state.hovered_button == LevelSelectHover::WebSite, h - 50.0f * u);
}

}  // namespace gf::game
