/*
 * Turns the level screen's input into game messages, picks the mouse cursor, and builds the GPU
 * primitive the screen draws. Each method reads the running game through `game_` and keeps no
 * state of its own. Each method rebuilds the scene square's and buttons' layout from the widget's
 * bounds with `level_screen_geometry`, so hit tests, cursors and drawing all use the same square.
 * A pointer move sends both an editor action and a hover message. Presses and releases are then
 * gated on the editor's `pointer_inside` and on the hover state the game stored from the last
 * move.
 */
#include "app/node_editor_program.h"

#include "base/fault.h"
#include "game/dialogue/message_boxes.h"
#include "nodes/pipeline/builders.h"

#include <algorithm>
#include <cmath>

namespace gf::app {
namespace {

namespace act = nodes::node_editor_action;
namespace gm = world::game_message;
using nodes::EditorButton;

// The buttons beside the scene square, from its centre in units of H (y down).
constexpr Vec2 kStartOffset{-1.30786f, 0.873542f};
// Radii and half-sizes are scaled by `half` as well: at side 896 (half 448) the Start circle's
// centre lies 585.9 px left of and 391.3 px below the square's centre, with radius 89.7 px.
constexpr float kStartRadius = 0.200249f;
constexpr Vec2 kResetOffset{-1.16301f, 0.539666f};
constexpr float kResetRadius = 0.130218f;
constexpr Vec2 kLevelSelectOffset{-1.1228f, -0.43402f};
constexpr float kLevelSelectHalfWidth = 0.045f;
constexpr float kLevelSelectHalfHeight = 0.144575f;

// The comparison is strict, so a point exactly on the rim is outside.
bool on_circle(Vec2 p, Vec2 centre, float radius) {
    return length(p - centre) < radius;
}

// Half-open on both axes: the left and top edges are inside, the right and bottom edges are not.
bool inside(const Rect& r, Vec2 p) {
    return r.x <= p.x && p.x < r.x + r.width && r.y <= p.y && p.y < r.y + r.height;
}

Message game_message(world::GameMessage first, std::optional<world::GameMessage> second = std::nullopt) {
    return message::Game{std::move(first), std::move(second)};
}

world::GameMessage editor(nodes::NodeEditorAction action) {
    return gm::NodeAction{std::move(action)};
}

// The world point under pixel p of the widget, with the editor view's pan and zoom at `now`.
Vec2 world_under(const nodes::EditorGraph& editor, const Rect& bounds, Vec2 p, ui::Instant now) {
    const float h = bounds.height;
    Vec2 n{(p.x - bounds.x) * 2.0f / h, (p.y - bounds.y) * -2.0f / h};
    const float a = editor.view.aspect_ratio();
    nodes::PanZoom pz = editor.view.effective(now);
    Vec2 q{n.x - a, n.y + 1.0f};
    return (q - pz.pan) * pz.zoom;
}

}  // namespace

// The square is 1792 px when the truncated height is at least 1953, else 896. It sits 80 px from
// the right and top edges: bounds 2560×1440 give side 896, left 1584 and centre (2032, 528).
LevelScreenGeometry level_screen_geometry(const Rect& bounds) {
    LevelScreenGeometry g;
    g.side = std::trunc(bounds.height) >= 1953.0f ? 1792.0f : 896.0f;
    g.left = bounds.width - g.side - 80.0f;
    g.top = 80.0f;
    g.half = g.side / 2.0f;
    g.centre = {g.left + g.half, g.top + g.half};
    return g;
}

bool LevelScreenGeometry::in_scene(Vec2 p) const {
    return left <= p.x && p.x < left + side && top <= p.y && p.y < top + side;
}

// Returns the uv centre of the scene cell under p, with v counted upward. A resolution of 0 counts
// as 1. Side 896, resolution 64 and p at (left+14, top+14) give u 0.015625, v 0.984375, cell (1,
// 63) and uv (1.5/64, 63.5/64).
Vec2 LevelScreenGeometry::pixel_centre(Vec2 p, std::uint32_t resolution) const {
    const float r = static_cast<float>(std::max(resolution, 1u));
    const float u = (p.x - left) / side;
    const float v = 1.0f - (p.y - top) / side;
    const float i = std::floor(u * r);
    // On the top edge v is 1, which would name the row above the square.
    const float j = std::min(std::floor(v * r), r - 1.0f);
    return {(i + 0.5f) / r, (j + 0.5f) / r};
}

// Start, then Reset, then the level-select rectangle are tested in that order, so where they
// overlap the first wins.
EditorButton LevelScreenGeometry::button_at(Vec2 p) const {
    if (on_circle(p, centre + kStartOffset * half, kStartRadius * half))
        return EditorButton::Start;
    if (on_circle(p, centre + kResetOffset * half, kResetRadius * half))
        return EditorButton::Reset;
    Vec2 d = p - (centre + kLevelSelectOffset * half);
    if (std::abs(d.x) < kLevelSelectHalfWidth * half && std::abs(d.y) < kLevelSelectHalfHeight * half) {
        return EditorButton::LevelSelect;
    }
    return EditorButton::None;
}

// Returns at most one application message, bundling an editor action with an optional hover
// message as its second.
std::optional<Message> NodeEditorProgram::message_for(const ui::Event& event, const Rect& bounds,
                                                      ui::Cursor cursor) const {
    const game::ActiveLevel& level = game_.active_level;
    const nodes::EditorGraph& editor_graph = level.editor;
    const LevelScreenGeometry g = level_screen_geometry(bounds);
    const bool completed = std::holds_alternative<game::run_state::Completed>(level.run_state);

    // What the scene square or the buttons say about the pointer, for a move or a press.
    auto hover = [&](bool moved,
                     std::optional<ui::MouseButton> pressed) -> std::optional<world::GameMessage> {
        // Without a cursor, a move clears the marked pixel and the hovered button, and a press
        // gives nothing.
        if (!cursor.available) {
            if (moved)
                return gm::SetMarkedPixelAndHover{std::nullopt, EditorButton::None, false};
            return std::nullopt;
        }
        const Vec2 p = cursor.position;
        // Inside the square, a move marks the cell with the last field false. A left press marks
        // it with true, and a right press clears the mark with true.
        if (g.in_scene(p)) {
            const Vec2 uv = g.pixel_centre(p, level.scene_resolution);
            if (moved)
                return gm::SetMarkedPixelAndHover{uv, EditorButton::None, false};
            if (pressed == ui::MouseButton::Left)
                return gm::SetMarkedPixelAndHover{uv, EditorButton::None, true};
            if (pressed == ui::MouseButton::Right)
                return gm::SetMarkedPixelAndHover{std::nullopt, EditorButton::None, true};
            return std::nullopt;
        }
        // Outside the square, a move reports the button under the pointer. A left press is a plain
        // Click, which names no button itself.
        if (moved)
            return gm::SetMarkedPixelAndHover{std::nullopt, g.button_at(p), false};
        if (pressed == ui::MouseButton::Left)
            return gm::Click{};
        return std::nullopt;
    };

    if (const auto* mouse = std::get_if<ui::MouseEvent>(&event)) {
        if (const auto* moved = std::get_if<ui::mouse::CursorMoved>(mouse)) {
            const Vec2 p = moved->position;
            // The same height-based normalisation as `world_under`'s first step. `inside` tells
            // the editor whether the pointer is within the widget.
            const Vec2 n{(p.x - bounds.x) * 2.0f / bounds.height, (p.y - bounds.y) * -2.0f / bounds.height};
            return game_message(editor(act::MoveMouse{n, inside(bounds, p)}), hover(true, std::nullopt));
        }
        if (const auto* pressed = std::get_if<ui::mouse::ButtonPressed>(mouse)) {
            // After the last goal the next press leaves for the level select; the editor never sees it.
            if (completed && pressed->button == ui::MouseButton::Left)
                return game_message(gm::OpenLevelSelect{});
            // Presses count only while the editor has the pointer inside, except the
            // completed-level press above.
            if (!editor_graph.pointer_inside)
                return std::nullopt;
            std::optional<world::GameMessage> second = hover(false, pressed->button);
            // A node may lie under the scene square or a button, where it is not drawn: a press there
            // is about the square or the button only, so it neither grabs that node (which would stop
            // a running level) nor opens its preview.
            const bool over_fixed_part =
                cursor.available &&
                (g.in_scene(cursor.position) || g.button_at(cursor.position) != EditorButton::None);
            switch (pressed->button) {
                case ui::MouseButton::Left:
                case ui::MouseButton::Right:
                    if (over_fixed_part) {
                        if (!second)
                            return std::nullopt;
                        return game_message(std::move(*second));
                    }
                    // Away from the square and the buttons, left grabs and right opens a fixed
                    // preview. The hover result rides along as the second message.
                    return game_message(editor(pressed->button == ui::MouseButton::Left
                                                   ? nodes::NodeEditorAction{act::Grab{}}
                                                   : nodes::NodeEditorAction{act::CreateFixedPreview{}}),
                                        std::move(second));
                case ui::MouseButton::Middle:
                    return game_message(editor(act::StartPan{}), std::move(second));
                case ui::MouseButton::Other:
                    return std::nullopt;
            }
            // Any button value outside the four cases gives nothing.
            return std::nullopt;
        }
        // Releases are not gated on `pointer_inside`, so a grab or pan that started inside still
        // ends when released outside.
        if (const auto* released = std::get_if<ui::mouse::ButtonReleased>(mouse)) {
            if (released->button == ui::MouseButton::Left)
                return game_message(editor(act::ReleaseGrab{}));
            if (released->button == ui::MouseButton::Middle)
                return game_message(editor(act::EndPan{}));
            return std::nullopt;
        }
        if (const auto* wheel = std::get_if<ui::mouse::WheelScrolled>(mouse)) {
            if (!editor_graph.pointer_inside)
                return std::nullopt;
            // The wheel's unit is carried over unchanged, lines to lines and pixels to pixels.
            nodes::ScrollDelta delta{wheel->delta.unit == ui::WheelDelta::Unit::Lines
                                         ? nodes::ScrollDelta::Unit::Lines
                                         : nodes::ScrollDelta::Unit::Pixels,
                                     Vec2{wheel->delta.x, wheel->delta.y}};
            return game_message(editor(act::Scroll{delta}));
        }
        return std::nullopt;
    }
    if (const auto* keyboard = std::get_if<ui::KeyboardEvent>(&event)) {
        const auto* key = std::get_if<ui::keyboard::KeyPressed>(keyboard);
        // Delete acts only while the pointer is inside the editor; every other key gives nothing
        // here.
        if (key != nullptr && key->key == ui::NamedKey::Delete && editor_graph.pointer_inside) {
            return game_message(editor(act::Delete{}));
        }
        return std::nullopt;
    }
    if (const auto* window = std::get_if<ui::WindowEvent>(&event)) {
        // A minimised window or an area without room would give the editor a view of no size, whose
        // pixel-to-world conversion divides by zero: such sizes keep the last real one.
        if (std::holds_alternative<ui::window_event::RedrawRequested>(*window) && bounds.width > 0 &&
            bounds.height > 0) {
            return game_message(editor(act::Resize{bounds}));
        }
    }
    return std::nullopt;
}

// The scene square always shows a crosshair. Next, a hovered button, as last stored by the game,
// shows a pointer. Only then does the editor's grab state choose the cursor.
ui::MouseCursor NodeEditorProgram::cursor_for(const Rect& bounds, ui::Cursor cursor) const {
    const game::ActiveLevel& level = game_.active_level;
    const LevelScreenGeometry g = level_screen_geometry(bounds);
    const bool over_widget = cursor.available && inside(bounds, cursor.position);
    if (cursor.available && g.in_scene(cursor.position))
        return ui::MouseCursor::Crosshair;
    if (level.hovered_editor_button != EditorButton::None)
        return ui::MouseCursor::Pointer;
    return std::visit(
        [&](const auto& grab) {
            using G = std::decay_t<decltype(grab)>;
            // Over a node, an input socket shows horizontal resizing, a locked input shows
            // not-allowed, and any other part shows grab.
            if constexpr (std::is_same_v<G, nodes::grab::HoverNode>) {
                if (!over_widget)
                    return ui::MouseCursor::None;
                if (grab.hit.part == nodes::NodePart::InputSocket)
                    return ui::MouseCursor::ResizingHorizontally;
                if (grab.hit.part == nodes::NodePart::LockedInput)
                    return ui::MouseCursor::NotAllowed;
                return ui::MouseCursor::Grab;
            } else if constexpr (std::is_same_v<G, nodes::grab::HoverPalette>) {
                return over_widget ? ui::MouseCursor::Grab : ui::MouseCursor::None;
            } else if constexpr (std::is_same_v<G, nodes::grab::DragNode>) {
                return ui::MouseCursor::Grabbing;
            } else if constexpr (std::is_same_v<G, nodes::grab::DragLiteral>) {
                return over_widget ? ui::MouseCursor::ResizingHorizontally : ui::MouseCursor::None;
            } else {
                // Every remaining grab state shows a crosshair inside the widget and no cursor
                // outside it.
                return over_widget ? ui::MouseCursor::Crosshair : ui::MouseCursor::None;
            }
        },
        level.editor.grab);
}

scene::ActiveLevelPrimitive NodeEditorProgram::primitive(const Rect& bounds) const {
    // One instant serves every part of the primitive, so the uniforms, nodes, scene and dialogue
    // boxes agree.
    const ui::Instant now = clock_.now();
    const game::ActiveLevel& level = game_.active_level;
    const nodes::EditorGraph& editor = level.editor;
    const LevelScreenGeometry g = level_screen_geometry(bounds);

    scene::ActiveLevelPrimitive p;
    p.uniforms = level.uniforms(level.run_elapsed(now), now);
    // The editor's background leaves the scene square and the buttons free by these world points.
    const Vec2 origin{bounds.x, bounds.y};
    // `origin + (g.centre - origin)` is just the square's centre, so the quadtree origin is the
    // world point under it.
    p.uniforms.quadtree_origin = world_under(editor, bounds, origin + (g.centre - origin), now);
    p.uniforms.scene_world_top_right = world_under(editor, bounds, {g.left + g.side, g.top}, now);
    p.uniforms.scene_world_bottom_left = world_under(editor, bounds, {g.left, g.top + g.side}, now);

    // A link being dragged must start at a node still in the graph; otherwise `fault` is raised.
    if (const auto* link = std::get_if<nodes::grab::LinkFromOutput>(&editor.grab)) {
        if (editor.graph.dag.node_weight(link->source) == nullptr)
            fault("Drawing dummy link from nonexistent node!");
    }
    p.nodes = nodes::graph_primitive(editor, now);
    p.scene = level.scene.primitive(now);
    p.literals = editor.graph.literal_values();

    const float r = static_cast<float>(std::max(level.scene_resolution, 1u));
    // Dialogue boxes are drawn here only while the editor is open and a dialogue is shown.
    if (const game::ShownDialogue* shown = game_.shown_dialogue(); shown != nullptr && game_.in_editor) {
        const Vec2 c{static_cast<float>(level.walker.cell.x), static_cast<float>(level.walker.cell.y)};
        // The anchor follows the walker's cell. With side 896, resolution 32 and cell (16, 8), it
        // is (left + 492.8, -752).
        const Vec2 anchor{g.left + g.side * (c.x / r + 0.05f), -80.0f - g.side + g.side * c.y / r};
        p.messages = game::message_boxes(*shown, {bounds.width, bounds.height}, anchor, 1.0f, now);
    }
    p.scene_bounds = {g.left, g.top, g.side, g.side};
    p.scene_resolution = level.scene_resolution;
    return p;
}

// The primitive built above, boxed for the shader widget.
std::unique_ptr<ui::Primitive> NodeEditorProgram::draw(const State&, ui::Cursor, const Rect& bounds) const {
    return std::make_unique<scene::ActiveLevelPrimitive>(primitive(bounds));
}

}  // namespace gf::app
