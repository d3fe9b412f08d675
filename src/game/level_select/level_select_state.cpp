/*
 * Holds the level select's map, hover, pan and camera-flight state. It moves this state in two
 * steps: `update` turns raw window and mouse events into messages without changing anything, and
 * `handle_event` applies those messages once `Game::update` passes them back. `create` builds the
 * map from the world and progress; `refresh` swaps in a newer map but keeps the camera, hover and
 * name; `poll_transition` ends a flight with a message once `kLevelTransition` has passed.
 */
#include "game/level_select/level_select_state.h"

#include <algorithm>

namespace gf::game {
namespace {

namespace action = world::level_select_action;

// The start machine's scene display sits this far from a level's map position; the camera flies to it.
constexpr Vec2 kSceneDisplayOffset{4.56395f, 0.510249f};

world::GameMessage input(world::LevelSelectAction a) {
    return world::game_message::LevelSelectInput{std::move(a)};
}

// A half-open test: the left and top edges count as inside, the right and bottom edges do not.
bool inside(Vec2 p, const Rect& r) {
    return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

}  // namespace

LevelSelectState LevelSelectState::create(const world::World& world, const PlayerProgress& progress,
                                          Instant now) {
    LevelSelectState state;
    state.levels = nodes::level_preview_shaders(world, progress);
    // The order matters: the curves are read from the entries before `take_preview_shaders` moves
    // the previews out of them.
    state.connection_curves = level_connection_curves(state.levels);
    state.preview_shaders = take_preview_shaders(state.levels);
    state.character_name = progress.character_name;
    state.creation_time = now;
    state.game_start_time = now;
    state.hover_start = now;
    return state;
}

// Only the map data and its creation time are taken from `newer`. The view, character name, game
// start time and hover are kept, while the dialogue and run button are cleared.
void LevelSelectState::refresh(LevelSelectState newer, Instant now) {
    levels = std::move(newer.levels);
    connection_curves = std::move(newer.connection_curves);
    preview_shaders = std::move(newer.preview_shaders);
    creation_time = newer.creation_time;
    messages.reset();
    run_button_on = false;
    // A hovered entry the new map no longer has (it never shrinks, but a stale hover must not index
    // past it) is let go.
    if (hovered_button == LevelSelectHover::Level && !levels.contains_node(hovered_entry)) {
        hovered_button = LevelSelectHover::Nothing;
        hover_start = now;
    }
    // A flight still under way is restarted from `now` as a return.
    if (transition_time) {
        transition_time = now;
        returning = true;
    }
}

void LevelSelectState::handle_event(const world::LevelSelectAction& a, Instant now) {
    if (std::holds_alternative<action::StartPan>(a)) {
        // Panning starts only in a free placement and never during a flight. The anchor stores the
        // offset between the pointer and the pan, so the map stays under the pointer.
        if (auto* free = view.free_placement(); free && !in_transition()) {
            panning = true;
            pan_anchor = mouse_position - free->pan;
        }
    } else if (std::holds_alternative<action::EndPan>(a)) {
        // During a flight an end-of-pan is ignored, so `panning` stays set until a later one
        // arrives.
        if (!in_transition())
            panning = false;
    } else if (const auto* move = std::get_if<action::MoveMouse>(&a)) {
        pointer_inside = move->inside;
        const Rect& b = move->bounds;
        // Pointer pixels become units in which the bounds' height spans 2, with y flipped; for
        // example, bounds (0, 0, 1920, 1080) and pointer (960, 540) give (1.778, -1).
        mouse_position =
            Vec2{(move->position.x - b.x) * 2.0f / b.height, (move->position.y - b.y) * -2.0f / b.height};
        if (auto* free = view.free_placement(); free && panning)
            free->pan = mouse_position - pan_anchor;
        const nodes::PanZoom pz = view.effective(now);
        const float aspect = view.aspect_ratio();
        // Uses the camera's effective pan and zoom at `now`, so the world position stays right
        // even in the middle of a flight.
        world_mouse_position = Vec2{pz.zoom * (mouse_position.x - aspect - pz.pan.x),
                                    pz.zoom * (mouse_position.y + 1.0f - pz.pan.y)};
        // Hover does not change during a flight or while the pointer is outside the bounds,
        // although the positions above are still updated.
        if (in_transition() || !move->inside)
            return;

        for (dag::NodeIndex i = 0; i < levels.node_bound(); ++i) {
            const nodes::LevelSelectNode* level = levels.node_weight(i);
            if (level == nullptr)
                continue;
            const Vec2 d = world_mouse_position - level->position;
            // Each machine's hit box is 2 wide and 1 tall around its position, half-open like
            // `inside`.
            if (!(-1.0f <= d.x && d.x < 1.0f && -0.5f <= d.y && d.y < 0.5f))
                continue;
            const bool same = hovered_button == LevelSelectHover::Level && hovered_entry == i;
            const bool on_link =
                hovered_button == LevelSelectHover::StorePage || hovered_button == LevelSelectHover::WebSite;
            // Hovering a link keeps the link even when the pointer is over a machine, and hovering
            // the same entry again keeps its original `hover_start`. In both cases the return
            // skips the link test.
            if (!same && !on_link) {
                hovered_button = LevelSelectHover::Level;
                hover_start = now;
                hovered_entry = i;
                hovered_level = level->world_index;
            }
            return;
        }
        const float s = b.width / 1920.0f;
        LevelSelectHover over = LevelSelectHover::Nothing;
        // The links occupy a band 500·s wide along the right edge; for example, in 1920×1080
        // bounds, x > 1420 with y > 1030 is the store page, and 980 < y ≤ 1030 is the web site.
        if (move->position.x > b.width - 500.0f * s) {
            if (move->position.y > b.height - 50.0f * s) {
                over = LevelSelectHover::StorePage;
            } else if (move->position.y > b.height - 100.0f * s) {
                over = LevelSelectHover::WebSite;
            }
        }
        // `hover_start` restarts only when the hovered target actually changes.
        if (over != hovered_button) {
            hovered_button = over;
            hover_start = now;
        }
    } else if (const auto* scroll = std::get_if<action::Scroll>(&a)) {
        auto* free = view.free_placement();
        // Only line-based scrolling zooms, and only in a free placement outside a flight; pixel
        // deltas are dropped.
        if (in_transition() || free == nullptr || scroll->delta.unit != nodes::ScrollDelta::Unit::Lines)
            return;
        const float z = free->zoom;
        // Each line scrolled up lowers the zoom value by 0.5, never below `min_zoom`.
        const float zoomed = std::max(z - 0.5f * scroll->delta.delta.y, view.min_zoom);
        const float r = z / zoomed;
        const Vec2 q{mouse_position.x - view.aspect_ratio(), mouse_position.y + 1.0f};
        // Rescales the pan about the pointer so the point under it stays in place; for example, z
        // = 2 and one line up give a zoom of 1.5, so r = 4/3 and pan becomes pan·4/3 − q/3.
        free->pan = free->pan * r + q * (1.0f - r);
        free->zoom = zoomed;
    } else if (const auto* redraw = std::get_if<action::Redraw>(&a)) {
        view.resize(redraw->bounds);
    } else if (const auto* enter = std::get_if<action::EnterLevel>(&a)) {
        // A second entry during a flight is ignored, so the first target and its start time are
        // kept.
        if (in_transition())
            return;
        transition_time = now;
        transition_level = enter->world_index;
        transition_position = enter->position;
        transition_start = enter->start;
        transition_character_size = enter->character_size.value_or(0.025f);
        returning = false;
        // The camera flies to the start machine's scene display, not to the level's map position.
        view.start_transition(nodes::view_mode::SceneSquare{enter->position + kSceneDisplayOffset}, true,
                              now);
    }
}

// Builds messages only and never changes the state; they take effect when `handle_event` receives
// them through the game.
std::optional<LevelSelectOutput> LevelSelectState::update(const ui::Event& event, const Rect& bounds,
                                                          std::optional<Vec2> pointer) const {
    if (const auto* window = std::get_if<ui::WindowEvent>(&event)) {
        if (std::holds_alternative<ui::window_event::RedrawRequested>(*window)) {
            return input(action::Redraw{bounds});
        }
        return std::nullopt;
    }
    const auto* mouse = std::get_if<ui::MouseEvent>(&event);
    if (mouse == nullptr)
        return std::nullopt;
    if (const auto* moved = std::get_if<ui::mouse::CursorMoved>(mouse)) {
        return input(action::MoveMouse{inside(moved->position, bounds),
                                       Vec2{moved->position.x, moved->position.y}, bounds});
    }
    if (const auto* wheel = std::get_if<ui::mouse::WheelScrolled>(mouse)) {
        // Any wheel unit other than lines becomes pixels, which `handle_event` then ignores for
        // zooming.
        const auto unit = wheel->delta.unit == ui::WheelDelta::Unit::Lines ? nodes::ScrollDelta::Unit::Lines
                                                                           : nodes::ScrollDelta::Unit::Pixels;
        return input(action::Scroll{nodes::ScrollDelta{unit, Vec2{wheel->delta.x, wheel->delta.y}}});
    }
    if (const auto* pressed = std::get_if<ui::mouse::ButtonPressed>(mouse)) {
        if (pressed->button == ui::MouseButton::Middle)
            return input(action::StartPan{});
        // Left clicks are ignored while the level screen is in front, but middle-button panning
        // still gets through.
        if (pressed->button != ui::MouseButton::Left || editor_shown)
            return std::nullopt;
        switch (hovered_button) {
            case LevelSelectHover::WebSite:
                return OpenUrl{kWebSiteUrl};
            case LevelSelectHover::StorePage:
                return OpenUrl{kStorePageUrl};
            case LevelSelectHover::Level: {
                // The hovered entry is looked up again here, because the map may have been
                // replaced since the hover was set.
                const nodes::LevelSelectNode* level = levels.node_weight(hovered_entry);
                if (in_transition() || level == nullptr)
                    return std::nullopt;
                return input(action::EnterLevel{level->world_index, level->position, level->start,
                                                level->character_size});
            }
            case LevelSelectHover::Nothing:
                return std::nullopt;
        }
        return std::nullopt;
    }
    if (const auto* released = std::get_if<ui::mouse::ButtonReleased>(mouse)) {
        if (released->button == ui::MouseButton::Middle)
            return input(action::EndPan{});
    }
    (void)pointer;
    return std::nullopt;
}

std::optional<world::GameMessage> LevelSelectState::poll_transition(Instant now) {
    view.tick(now);
    // The message comes only once more than `kLevelTransition` has passed, and it repeats every
    // poll after that. A return stops when `EndTransition` clears `transition_time`, and an entry
    // stops once `in_editor` makes `Game::tick` skip this poll.
    if (!transition_time || now - *transition_time <= kLevelTransition)
        return std::nullopt;
    if (returning)
        return world::game_message::EndTransition{};
    return world::game_message::OpenEditor{transition_level};
}

// The pointer cursor shows for any hovered target, but never during a flight.
ui::MouseCursor LevelSelectState::cursor() const {
    if (!in_transition() && hovered_button != LevelSelectHover::Nothing)
        return ui::MouseCursor::Pointer;
    return ui::MouseCursor::Arrow;
}

}  // namespace gf::game
