// A player's hand on the demo's seven levels: it finds a level on the map and clicks it, then solves
// the level in the editor with pointer moves, presses and releases only (palette drops, link drags,
// literal drags), aimed from what the game shows at that instant, and presses Start.
//
// The hand reads the game and sends its pointer through a driver, so the same moves play the game
// through `Game::update` and the whole application through its window events:
//
//   const game::Game& game_state();                   the state to aim from
//   ui::Instant now();
//   void tick();                                      one frame at 144 Hz
//   void map_event(ui::MouseEvent e);                 a pointer event over the map, in window pixels
//   void editor_point(Vec2 n);                        the pointer over the editor, in its units
//   void editor_press(); void editor_release();       the left button over the editor
//   void editor_pan_press(); void editor_pan_release();   the middle button over the editor
//   void click_button(nodes::EditorButton b);         a click on a button beside the scene square
#pragma once

#include "game/dialogue/recording_canvas.h"
#include "game/game.h"
#include "game/level_select/level_select_overlay.h"
#include "nodes/editor/geometry.h"
#include "support/reference_walker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace gf::test {

// The window every driver plays in.
inline constexpr gf::Rect kPlayWindow{0, 0, 1920, 1080};

template <typename Driver>
class PlayerHand {
  public:
    explicit PlayerHand(Driver& driver) : d_(driver) {}

    // Frames until `done` holds; false when `limit` passes first.
    template <typename Done>
    bool tick_until(Done done, std::chrono::nanoseconds limit) {
        const ui::Instant end = d_.now() + limit;
        while (!done()) {
            if (d_.now() > end)
                return false;
            d_.tick();
        }
        return true;
    }

    // Lets the tutorial play until it waits for the player or is over, and the scene is back at its
    // starting resolution.
    void settle_tutorial() {
        tick_until(
            [&] {
                const auto& level = d_.game_state().active_level;
                return (!level.tutorial || level.tutorial->waiting()) && level.scene_resolution == 896;
            },
            std::chrono::seconds(90));
    }

    // --- the map ---

    // The window pixel over map point `w`: world = z · (m.x − a − p.x, m.y + 1 − p.y), m = (px, −py) · 2 / H.
    Vec2 map_pixel(Vec2 w) {
        const game::LevelSelectState& select = d_.game_state().level_select;
        const nodes::PanZoom pz = select.view.effective(d_.now());
        const float a = select.view.aspect_ratio();
        const Vec2 mouse{w.x / pz.zoom + a + pz.pan.x, w.y / pz.zoom - 1.0f + pz.pan.y};
        return Vec2{mouse.x * kPlayWindow.height / 2.0f, -mouse.y * kPlayWindow.height / 2.0f};
    }

    // Moves the pointer onto the map entry of world level `index` and clicks it; the camera flies in and
    // the level screen opens more than 3 s later.
    void enter_level(std::uint32_t index) {
        using namespace std::chrono_literals;
        constexpr std::chrono::nanoseconds kFrame{6'944'444};
        ASSERT_TRUE(tick_until([&] { return !d_.game_state().level_select.transition_time; }, 10s));
        const game::LevelSelectState& select = d_.game_state().level_select;
        const nodes::LevelSelectNode* entry = nullptr;
        for (dag::NodeIndex i = 0; i < select.levels.node_bound(); ++i) {
            if (auto* node = select.levels.node_weight(i); node && node->world_index == index)
                entry = node;
        }
        ASSERT_TRUE(entry) << "level " << index << " is not on the map";
        // A level off the screen (or under the link labels) is dragged into view with the middle button,
        // at most 400 pixels a drag.
        const Vec2 centre{kPlayWindow.width / 2.0f, kPlayWindow.height / 2.0f};
        for (int drag = 0; drag < 50; ++drag) {
            const Vec2 at = map_pixel(entry->position);
            if (std::abs(at.x - centre.x) < 500.0f && std::abs(at.y - centre.y) < 300.0f)
                break;
            const float dx = std::clamp(centre.x - at.x, -400.0f, 400.0f);
            const float dy = std::clamp(centre.y - at.y, -400.0f, 400.0f);
            d_.map_event(ui::mouse::CursorMoved{centre});
            d_.map_event(ui::mouse::ButtonPressed{ui::MouseButton::Middle});
            d_.map_event(ui::mouse::CursorMoved{Vec2{centre.x + dx, centre.y + dy}});
            d_.map_event(ui::mouse::ButtonReleased{ui::MouseButton::Middle});
        }
        const Vec2 pixel = map_pixel(entry->position);
        d_.map_event(ui::mouse::CursorMoved{pixel});
        ASSERT_EQ(select.hovered_button, game::LevelSelectHover::Level)
            << "at " << pixel.x << ", " << pixel.y;
        ASSERT_EQ(select.hovered_level, index);
        d_.map_event(ui::mouse::ButtonPressed{ui::MouseButton::Left});
        d_.map_event(ui::mouse::ButtonReleased{ui::MouseButton::Left});
        const ui::Instant clicked = d_.now();
        ASSERT_TRUE(select.transition_time);
        ASSERT_TRUE(tick_until([&] { return d_.game_state().in_editor; }, 10s));
        EXPECT_GT(d_.now() - clicked, 3s);
        EXPECT_LT(d_.now() - clicked, 3s + 2 * kFrame);
        EXPECT_EQ(d_.game_state().active_level.level_index, index);
    }

    // --- the editor ---

    const nodes::EditorGraph& editor() { return d_.game_state().active_level.editor; }
    const nodes::Node& node(nodes::NodeIndex n) { return *editor().graph.dag.node_weight(n); }

    // The editor's pointer over world point `w` from its view: w / z + p + (a, −1).
    Vec2 pointer_at(Vec2 w) {
        const nodes::PanZoom pz = editor().view.effective(d_.now());
        return Vec2{w.x / pz.zoom + pz.pan.x + editor().view.aspect_ratio(), w.y / pz.zoom + pz.pan.y - 1.0f};
    }
    void point_at(Vec2 w) { d_.editor_point(pointer_at(w)); }

    // The window pixel over the editor's pointer n: (n.x, −n.y) · H / 2.
    static Vec2 pixel_of(Vec2 n) { return Vec2{n.x, -n.y} * (kPlayWindow.height / 2.0f); }
    static Vec2 pointer_of(Vec2 pixel) { return Vec2{pixel.x, -pixel.y} * (2.0f / kPlayWindow.height); }

    // Where the editor shows its nodes: right of the palette, left of the buttons beside the scene
    // square (the Start button reaches x = 716), which hide what lies under them.
    static bool in_free_area(Vec2 pixel) {
        return 260.0f <= pixel.x && pixel.x <= 700.0f && 100.0f <= pixel.y && pixel.y <= 980.0f;
    }

    // Pans the editor with middle-button drags, as a player would, until every world point in `points`
    // shows in the free area.
    void bring_into_view(std::initializer_list<Vec2> points) {
        constexpr Vec2 kHome{480.0f, 540.0f};
        for (int drag = 0; drag < 20; ++drag) {
            Vec2 low{1e9f, 1e9f}, high{-1e9f, -1e9f};
            for (Vec2 w : points) {
                const Vec2 p = pixel_of(pointer_at(w));
                low = {std::min(low.x, p.x), std::min(low.y, p.y)};
                high = {std::max(high.x, p.x), std::max(high.y, p.y)};
            }
            if (in_free_area(low) && in_free_area(high))
                return;
            // The drag takes the points' middle towards the free area's, 300 pixels at most.
            const Vec2 by = kHome - (low + high) * 0.5f;
            const Vec2 step{std::clamp(by.x, -300.0f, 300.0f), std::clamp(by.y, -300.0f, 300.0f)};
            d_.editor_point(pointer_of(kHome - step * 0.5f));
            d_.editor_pan_press();
            d_.editor_point(pointer_of(kHome + step * 0.5f));
            d_.editor_pan_release();
        }
        ADD_FAILURE() << "the editor never panned the points into view";
    }

    const nodes::NodeHit* hovered() {
        auto* h = std::get_if<nodes::grab::HoverNode>(&editor().grab);
        return h ? &h->hit : nullptr;
    }

    // Drags a node of `kind` from its palette entry to `at`; returns the new node.
    nodes::NodeIndex drop(nodes::ShaderFunction kind, Vec2 at) {
        std::uint32_t slot = 0;
        for (const auto& [function, allowance] : editor().allowed_nodes) {
            if (function == kind)
                break;
            ++slot;
        }
        bring_into_view({at});
        point_at(editor().palette_entry_position(slot, d_.now()));
        const auto* palette = std::get_if<nodes::grab::HoverPalette>(&editor().grab);
        EXPECT_TRUE(palette && palette->kind == kind) << "palette slot " << slot;
        d_.editor_press();
        const auto* held = std::get_if<nodes::grab::DragNode>(&editor().grab);
        EXPECT_TRUE(held);
        const nodes::NodeIndex added = held ? held->node : 0;
        point_at(at);
        d_.editor_release();
        EXPECT_EQ(node(added).function, kind);
        // The window's pixels round the drop point a little.
        EXPECT_NEAR(node(added).position.x, at.x, 1e-3f);
        EXPECT_NEAR(node(added).position.y, at.y, 1e-3f);
        return added;
    }

    // Pulls a link from the output socket of `from` into input `socket` of `to`.
    void link(nodes::NodeIndex from, nodes::NodeIndex to, std::uint32_t socket) {
        const Vec2 output = node(from).position + nodes::kOutputSocketAnchor;
        const Vec2 input = node(to).position + nodes::input_socket_anchor(node(to).function, socket);
        bring_into_view({output, input});
        point_at(output);
        ASSERT_TRUE(hovered() && hovered()->part == nodes::NodePart::OutputSocket && hovered()->node == from)
            << "output of " << from << " at " << node(from).position.x << ", " << node(from).position.y;
        d_.editor_press();
        point_at(input);
        const auto* pulling = std::get_if<nodes::grab::LinkFromOutput>(&editor().grab);
        ASSERT_TRUE(pulling && pulling->target == (nodes::SocketTarget{to, socket}))
            << "input " << socket << " of " << to << " at " << node(to).position.x << ", "
            << node(to).position.y << ", pointer " << pointer_at(node(to).position).x << ", "
            << pointer_at(node(to).position).y;
        d_.editor_release();
        const auto plugged = editor().graph.input_link(to, socket);
        ASSERT_TRUE(plugged);
        EXPECT_EQ(plugged->second, from);
    }

    // Drags the literal of input `socket` of `n` sideways until it reads `value`: one world unit of
    // horizontal movement is one unit of value.
    void set_literal(nodes::NodeIndex n, std::uint32_t socket, float value) {
        const float grabbed = editor().graph.literal(n, socket);
        const Vec2 anchor = node(n).position + nodes::input_socket_anchor(node(n).function, socket);
        bring_into_view({anchor, anchor + Vec2{value - grabbed, 0.0f}});
        point_at(anchor);
        ASSERT_TRUE(hovered() && hovered()->part == nodes::NodePart::InputSocket &&
                    hovered()->socket == socket)
            << "literal " << socket << " of " << n;
        d_.editor_press();
        ASSERT_TRUE(std::holds_alternative<nodes::grab::DragLiteral>(editor().grab));
        Vec2 pointer = pointer_at(anchor + Vec2{value - grabbed, 0.0f});
        d_.editor_point(pointer);
        // The pointer's float steps rarely land on the value at once; nudge it by what is left.
        const float zoom = editor().view.effective(d_.now()).zoom;
        for (int i = 0; i < 40 && editor().graph.literal(n, socket) != value; ++i) {
            const float left = value - editor().graph.literal(n, socket);
            const float next = pointer.x + left / zoom;
            pointer.x = next != pointer.x ? next : std::nextafter(pointer.x, left > 0 ? 10.0f : -10.0f);
            d_.editor_point(pointer);
        }
        d_.editor_release();
        // The closest the pointer can come is a few of its float steps (about 1.2e-7 near 1) times the
        // zoom (5.5), plus the rounding of the view's arithmetic.
        EXPECT_NEAR(editor().graph.literal(n, socket), value, 2e-6f);
    }

    // The demo's levels solved from their starting graphs; node indices are the levels' own.
    void solve(std::uint32_t level) {
        using nodes::ShaderFunction;
        switch (level) {
            case 0:
                set_literal(2, 0, 0.4f);
                break;
            case 1:
                set_literal(2, 0, 0.6f);
                link(1, 2, 1);
                break;
            case 2:
                link(2, 3, 0);
                link(1, 3, 1);
                break;
            case 3: {
                const nodes::NodeIndex add = drop(ShaderFunction::Add, {-1.5f, 0.0f});
                set_literal(3, 0, 0.9f);
                link(2, add, 0);
                link(1, add, 1);
                link(add, 3, 1);
                break;
            }
            case 4: {
                const nodes::NodeIndex either = drop(ShaderFunction::Add, {6.0f, -2.5f});
                set_literal(5, 0, 0.8f);
                link(3, either, 0);
                link(5, either, 1);
                link(either, 0, 0);
                break;
            }
            case 5: {
                const nodes::NodeIndex diagonal = drop(ShaderFunction::Step, {0.0f, 2.0f});
                const nodes::NodeIndex floor = drop(ShaderFunction::Step, {0.0f, -2.0f});
                const nodes::NodeIndex either = drop(ShaderFunction::Add, {1.5f, 0.0f});
                set_literal(floor, 0, 0.5f);
                link(1, diagonal, 0);
                link(2, diagonal, 1);
                link(2, floor, 1);
                link(diagonal, either, 0);
                link(floor, either, 1);
                link(either, 0, 0);
                break;
            }
            case 6: {
                const nodes::NodeIndex third = drop(ShaderFunction::Multiply, {-3.0f, 2.5f});
                set_literal(third, 1, 1.0f / 3.0f);
                link(1, third, 0);
                link(third, 4, 1);
                break;
            }
            default:
                FAIL() << "no solution for level " << level;
        }
    }

    // The step at which each of the seven levels' solutions below touches its last goal, in world
    // order, worked out by the walker's rules over the solved graph's values at 896 cells a side
    // (support/reference_walker.h), and the time score it implies: that many steps of 1/144 s, kept in
    // whole nanoseconds (6,944,444 ns), so 860 steps are 5.972221840 s.
    static constexpr std::uint64_t kCompletingSteps[7] = {860, 771, 1139, 692, 781, 960, 1020};
    static constexpr std::chrono::nanoseconds kStep{6'944'444};
    static std::chrono::nanoseconds completing_time(std::uint32_t index) {
        return kStep * static_cast<std::int64_t>(kCompletingSteps[index]);
    }

    // Enters world level `index` from the map, solves it, presses Start and plays until the walker has
    // touched every goal, then checks the step that completes it, the scores and the levels it opens;
    // the level screen stays open.
    void play_level(std::uint32_t index) {
        enter_level(index);
        if (testing::Test::HasFatalFailure())
            return;
        settle_tutorial();
        solve(index);
        if (testing::Test::HasFatalFailure())
            return;
        const game::ActiveLevel& level = d_.game_state().active_level;
        ASSERT_FALSE(std::holds_alternative<game::run_state::ShaderInvalid>(level.run_state));
        settle_tutorial();

        ASSERT_LT(index, 7u);
        ASSERT_EQ(level.scene_resolution, 896u);
        ReferenceLevel reference{.start = level.level.start,
                                 .goals = level.level.goals,
                                 .character_size = level.character_size(),
                                 .resolution = level.scene_resolution};
        for (world::Goal& goal : reference.goals)
            goal.collected_at.reset();
        const auto expected_step = reference_completing_step(
            reference, [graph = level.compiled](float x, float y, float t) mutable { return graph(x, y, t); },
            144 * 60);
        ASSERT_TRUE(expected_step) << level.level.short_name << ": the solution never touches every goal";
        EXPECT_EQ(*expected_step, kCompletingSteps[index]) << level.level.short_name;

        d_.click_button(nodes::EditorButton::Start);
        ASSERT_TRUE(std::holds_alternative<game::run_state::Running>(level.run_state));
        ASSERT_TRUE(
            tick_until([&] { return std::holds_alternative<game::run_state::Completed>(level.run_state); },
                       std::chrono::seconds(60)))
            << level.level.short_name << " never completed";
        const auto& completed = std::get<game::run_state::Completed>(level.run_state);
        EXPECT_EQ(completed.result.kind, game::LevelResult::Kind::FirstSolve);
        // The last goal is touched at the pinned step; the run has lasted at least that long (a driver
        // whose frames are longer than a step takes the rest of its last frame's steps too).
        std::chrono::nanoseconds last_touch{0};
        for (const world::Goal& goal : level.level.goals) {
            ASSERT_TRUE(goal.collected_at);
            last_touch = std::max(last_touch, goal.collected_at->to_chrono());
        }
        EXPECT_EQ(last_touch, completing_time(index)) << level.level.short_name;
        EXPECT_GE(completed.time.to_chrono(), completing_time(index)) << level.level.short_name;
        const world::World& world = d_.game_state().world;
        const PlayerProgress& progress = d_.game_state().progress;
        ASSERT_TRUE(progress.level_progress.contains(level.level.short_name));
        EXPECT_EQ(progress.level_progress.at(level.level.short_name),
                  (LevelScores{completed.time, completed.active_nodes}));
        // Every level the solved one leads to is open now.
        for (dag::EdgeIndex edge : world.levels.outgoing(index)) {
            const std::string& next = world.levels.node_weight(world.levels.edge_target(edge))->short_name;
            EXPECT_TRUE(progress.unlocked.contains(next)) << next;
        }
    }

    // Back on the map after the last level: once the camera rests, the map's overlay marks no level
    // "not solved yet..!" and shows the demo's last words.
    void expect_end_of_demo(ui::TextSystem& text) {
        ASSERT_FALSE(d_.game_state().in_editor);
        ASSERT_TRUE(tick_until([&] { return !d_.game_state().level_select.transition_time; },
                               std::chrono::seconds(10)));
        RecordingCanvas canvas(text, gf::Size{1920, 1080});
        game::LevelSelectOverlay::draw(d_.game_state().level_select, canvas, d_.now());
        int unsolved = 0;
        bool end_of_demo = false;
        for (const ui::Text& t : canvas.texts()) {
            unsolved += t.content == "not solved yet..!";
            end_of_demo |= t.content == game::kEndOfDemoText;
        }
        EXPECT_EQ(unsolved, 0);
        EXPECT_TRUE(end_of_demo);
    }

  private:
    Driver& d_;
};

}  // namespace gf::test
