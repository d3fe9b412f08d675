/*
 * Finds where the arrow's tip points and draws the tutorial overlay: every text on the tutorial's
 * clock, then the arrow in the shown half of its blink; update turns a mouse press into a continue
 * message only while an arrow is set.
 */
#include "game/tutorial/tutorial_overlay.h"

namespace gf::game {

namespace {
using namespace std::chrono_literals;
constexpr std::chrono::nanoseconds kBlink = 400ms;
}  // namespace

Vec2 arrow_anchor(TextBaseline anchor, const TextLayoutArea& area) {
    const float w = area.size.x;
    const float h = area.size.y;
    // Without a scene square, x is the full width and side and top are 0, so the scene anchors
    // fall on the right edge.
    const float x = area.scene ? area.scene->x : w;
    const float side = area.scene ? area.scene->width : 0;
    const float top = area.scene ? area.scene->y : 0;
    switch (anchor) {
        case TextBaseline::TopLeft:
        case TextBaseline::EditorTopLeft:
            return {0, 0};
        case TextBaseline::EditorTopRight:
            return {x, 0};
        case TextBaseline::EditorBottomLeft:
            return {0, h};
        case TextBaseline::EditorBottomCentre:
            // The editor's bottom centre lies halfway across the editor's width x, not the canvas.
            return {x / 2, h};
        case TextBaseline::EditorBottomRight:
            return {x, h};
        case TextBaseline::SceneTopLeft:
            return {x + area.margin, top};
        case TextBaseline::SceneBottomLeft:
            return {x + area.margin, top + side};
        case TextBaseline::SceneBottomRight:
            // For a scene at x 944, top 80, side 896, this gives (1840, 976), and bottom centre
            // gives (1392, 976).
            return {x + side, top + side};
        case TextBaseline::SceneBottomCentre:
            return {x + side / 2, top + side};
    }
    // Reached only for a value outside the listed anchors.
    return {0, 0};
}

void TutorialOverlay::draw(TextCanvas& canvas) const {
    const Size size = canvas.size();
    const TextLayoutArea area = TextLayoutArea::level_screen({size.width, size.height});
    // Before the start the texts' clock reads a negative time: nothing is shown yet, and the arrow's
    // blink counts from the start both ways.
    const std::chrono::nanoseconds t = clock_.now() - state_.start;
    for (const TextElement& element : state_.texts) {
        element.draw(canvas, t, area, TextFace::Tutorial, OffsetUnits::Scaled, letters_);
    }
    // Duration division truncates toward zero: 500 ms gives 1 (hidden), 900 ms gives 2 (shown),
    // and every t from -399 ms to 399 ms gives 0, so the first shown span is 800 ms long.
    if (state_.arrow && (t / kBlink) % 2 == 0) {
        const Vec2 tip = arrow_anchor(*state_.arrow, area);
        // A downward triangle 50 wide whose tip sits 40 above the anchor and whose base is 60
        // above it, in unscaled pixels.
        canvas.fill_path(
            ui::Path::polygon({{tip.x, tip.y - 40}, {tip.x - 25, tip.y - 60}, {tip.x + 25, tip.y - 60}}),
            ui::Colour::white());
    }
}

ui::ProgramAction<world::GameMessage> TutorialOverlay::update(const ui::Event& event) const {
    const auto* mouse = std::get_if<ui::MouseEvent>(&event);
    // Only a button press counts, with any button; moves and releases are ignored.
    if (state_.arrow && mouse != nullptr && std::holds_alternative<ui::mouse::ButtonPressed>(*mouse)) {
        return ui::ProgramAction<world::GameMessage>::publish(world::game_message::ContinueTutorial{});
    }
    return {};
}

}  // namespace gf::game
