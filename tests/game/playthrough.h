// The whole demo played headless through Game::update and the tick alone, as a player would: each of the
// seven levels entered from the map with the pointer, solved in the editor with pointer actions only
// (palette drops, link drags, literal drags aimed from the editor's view), started with the start
// button, and ticked at 144 Hz until the save. Saves run synchronously into a temporary data folder.
#pragma once

#include "game/dialogue/recording_canvas.h"
#include "game/level_select/level_select_overlay.h"
#include "game_fixture.h"
#include "nodes/editor/geometry.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

namespace gf::test {

using namespace std::chrono_literals;

namespace m = world::game_message;
namespace ea = nodes::node_editor_action;
using game::LevelResult;
using game::LevelSelectHover;
using game::LevelSelectState;
using nodes::NodeIndex;
using nodes::ShaderFunction;
namespace run_state = game::run_state;

constexpr std::chrono::nanoseconds kFrame{6'944'444};  // 144 Hz
const gf::Rect kScreen{0, 0, 1920, 1080};

class Playthrough : public GameFixture {
  protected:
    // Applies a message and everything it hands back; a save runs at once and its outcome is kept.
    void send(const world::GameMessage& message) {
        for (game::GameTaskResult& result : run(game->update(message))) {
            if (auto* next = std::get_if<world::GameMessage>(&result)) {
                send(*next);
            } else {
                const auto& saved = std::get<SaveFinished>(result);
                EXPECT_FALSE(saved.error) << *saved.error;
                saves.push_back(game->progress);
            }
        }
    }

    void tick() {
        clock.advance(kFrame);
        if (auto message = game->tick(clock.now()))
            send(*message);
    }

    // Ticks until `done` holds; false when `limit` passes first.
    template <typename Done>
    bool tick_until(Done done, std::chrono::seconds limit) {
        const ui::Instant end = clock.now() + limit;
        while (!done()) {
            if (clock.now() > end)
                return false;
            tick();
        }
        return true;
    }

    // Lets the tutorial play until it waits for the player or is over, and the scene is back at its
    // starting resolution.
    void settle_tutorial() {
        tick_until(
            [&] {
                const auto& t = game->active_level.tutorial;
                return (!t || t->waiting()) && game->active_level.scene_resolution == 896;
            },
            90s);
    }

    // --- the map ---

    // Moves the pointer onto the map entry of world level `index` and clicks it; the camera flies in and
    // the level screen opens more than 3 s later.
    void enter_level(std::uint32_t index) {
        ASSERT_TRUE(tick_until([&] { return !game->level_select.transition_time; }, 10s));
        LevelSelectState& select = game->level_select;
        const nodes::LevelSelectNode* entry = nullptr;
        for (dag::NodeIndex i = 0; i < select.levels.node_bound(); ++i) {
            if (auto* node = select.levels.node_weight(i); node && node->world_index == index)
                entry = node;
        }
        ASSERT_TRUE(entry) << "level " << index << " is not on the map";
        // A level off the screen (or under the link labels) is dragged into view with the middle button,
        // at most 400 pixels a drag.
        for (int drag = 0; drag < 50; ++drag) {
            const Vec2 at = map_pixel(entry->position);
            const Vec2 centre{kScreen.width / 2.0f, kScreen.height / 2.0f};
            if (std::abs(at.x - centre.x) < 500.0f && std::abs(at.y - centre.y) < 300.0f)
                break;
            const float dx = std::clamp(centre.x - at.x, -400.0f, 400.0f);
            const float dy = std::clamp(centre.y - at.y, -400.0f, 400.0f);
            pointer_event(ui::mouse::CursorMoved{centre});
            pointer_event(ui::mouse::ButtonPressed{ui::MouseButton::Middle});
            pointer_event(ui::mouse::CursorMoved{Vec2{centre.x + dx, centre.y + dy}});
            pointer_event(ui::mouse::ButtonReleased{ui::MouseButton::Middle});
        }
        const Vec2 pixel = map_pixel(entry->position);
        pointer_event(ui::mouse::CursorMoved{pixel});
        ASSERT_EQ(select.hovered_button, LevelSelectHover::Level) << "at " << pixel.x << ", " << pixel.y;
        ASSERT_EQ(select.hovered_level, index);
        pointer_event(ui::mouse::ButtonPressed{ui::MouseButton::Left});
        const ui::Instant clicked = clock.now();
        ASSERT_TRUE(select.transition_time);
        ASSERT_TRUE(tick_until([&] { return game->in_editor; }, 10s));
        EXPECT_GT(clock.now() - clicked, 3s);
        EXPECT_LT(clock.now() - clicked, 3s + 2 * kFrame);
        EXPECT_EQ(game->active_level.level_index, index);
    }

    // The window pixel over map point `w`: world = z · (m.x − a − p.x, m.y + 1 − p.y), m = (px, −py) · 2 / H.
    Vec2 map_pixel(Vec2 w) {
        const LevelSelectState& select = game->level_select;
        const nodes::PanZoom pz = select.view.effective(clock.now());
        const float a = select.view.aspect_ratio();
        const Vec2 mouse{w.x / pz.zoom + a + pz.pan.x, w.y / pz.zoom - 1.0f + pz.pan.y};
        return Vec2{mouse.x * kScreen.height / 2.0f, -mouse.y * kScreen.height / 2.0f};
    }

    void pointer_event(ui::MouseEvent event) {
        if (auto out = game->level_select.update(ui::Event{event}, kScreen, std::nullopt)) {
            ASSERT_TRUE(std::holds_alternative<world::GameMessage>(*out));
            send(std::get<world::GameMessage>(*out));
        }
    }

    // --- the editor ---

    nodes::EditorGraph& editor() { return game->active_level.editor; }
    const nodes::Node& node(NodeIndex n) { return *editor().graph.dag.node_weight(n); }

    // The normalised pointer over world point `w` from the editor's view: w / z + p + (a, −1).
    Vec2 pointer_at(Vec2 w) {
        const nodes::PanZoom pz = editor().view.effective(clock.now());
        return Vec2{w.x / pz.zoom + pz.pan.x + editor().view.aspect_ratio(), w.y / pz.zoom + pz.pan.y - 1.0f};
    }
    void point(Vec2 pointer) { send(m::NodeAction{ea::MoveMouse{pointer, true}}); }
    void point_at(Vec2 w) { point(pointer_at(w)); }
    void press() { send(m::NodeAction{ea::Grab{}}); }
    void release() { send(m::NodeAction{ea::ReleaseGrab{}}); }

    const nodes::NodeHit* hovered() {
        auto* h = std::get_if<nodes::grab::HoverNode>(&editor().grab);
        return h ? &h->hit : nullptr;
    }

    // Drags a node of `kind` from its palette entry to `at`; returns the new node.
    NodeIndex drop(ShaderFunction kind, Vec2 at) {
        std::uint32_t slot = 0;
        for (const auto& [function, allowance] : editor().allowed_nodes) {
            if (function == kind)
                break;
            ++slot;
        }
        point_at(editor().palette_entry_position(slot, clock.now()));
        const auto* palette = std::get_if<nodes::grab::HoverPalette>(&editor().grab);
        EXPECT_TRUE(palette && palette->kind == kind) << "palette slot " << slot;
        press();
        const auto* held = std::get_if<nodes::grab::DragNode>(&editor().grab);
        EXPECT_TRUE(held);
        const NodeIndex added = held ? held->node : 0;
        point_at(at);
        release();
        EXPECT_EQ(node(added).function, kind);
        EXPECT_NEAR(node(added).position.x, at.x, 1e-3f);
        EXPECT_NEAR(node(added).position.y, at.y, 1e-3f);
        return added;
    }

    // Pulls a link from the output socket of `from` into input `socket` of `to`.
    void link(NodeIndex from, NodeIndex to, std::uint32_t socket) {
        point_at(node(from).position + nodes::kOutputSocketAnchor);
        ASSERT_TRUE(hovered() && hovered()->part == nodes::NodePart::OutputSocket && hovered()->node == from)
            << "output of " << from << " at " << node(from).position.x << ", " << node(from).position.y
            << "; grab " << editor().grab.index() << ", view zoom "
            << editor().view.effective(clock.now()).zoom << " pan "
            << editor().view.effective(clock.now()).pan.x << ", left edge "
            << editor().palette_entry_position(0, clock.now()).x;
        press();
        point_at(node(to).position + nodes::input_socket_anchor(node(to).function, socket));
        const auto* pulling = std::get_if<nodes::grab::LinkFromOutput>(&editor().grab);
        ASSERT_TRUE(pulling && pulling->target == (nodes::SocketTarget{to, socket}))
            << "input " << socket << " of " << to;
        release();
        const auto plugged = editor().graph.input_link(to, socket);
        ASSERT_TRUE(plugged);
        EXPECT_EQ(plugged->second, from);
    }

    // Drags the literal of input `socket` of `n` sideways until it reads `value`: one world unit of
    // horizontal movement is one unit of value.
    void set_literal(NodeIndex n, std::uint32_t socket, float value) {
        const Vec2 anchor = node(n).position + nodes::input_socket_anchor(node(n).function, socket);
        point_at(anchor);
        ASSERT_TRUE(hovered() && hovered()->part == nodes::NodePart::InputSocket &&
                    hovered()->socket == socket)
            << "literal " << socket << " of " << n;
        press();
        ASSERT_TRUE(std::holds_alternative<nodes::grab::DragLiteral>(editor().grab));
        const float grabbed = editor().graph.literal(n, socket);
        Vec2 pointer = pointer_at(anchor + Vec2{value - grabbed, 0.0f});
        point(pointer);
        // The pointer's float steps rarely land on the value at once; nudge it by what is left.
        const float zoom = editor().view.effective(clock.now()).zoom;
        for (int i = 0; i < 40 && editor().graph.literal(n, socket) != value; ++i) {
            const float left = value - editor().graph.literal(n, socket);
            const float next = pointer.x + left / zoom;
            pointer.x = next != pointer.x ? next : std::nextafter(pointer.x, left > 0 ? 10.0f : -10.0f);
            point(pointer);
        }
        release();
        EXPECT_NEAR(editor().graph.literal(n, socket), value, 1e-6f);
    }

    void click(nodes::EditorButton button) {
        send(m::SetMarkedPixelAndHover{std::nullopt, button, false});
        send(m::Click{});
    }

    void solve(std::uint32_t level) {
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
                const NodeIndex add = drop(ShaderFunction::Add, {-1.5f, 0.0f});
                set_literal(3, 0, 0.9f);
                link(2, add, 0);
                link(1, add, 1);
                link(add, 3, 1);
                break;
            }
            case 4: {
                const NodeIndex either = drop(ShaderFunction::Add, {6.0f, -2.5f});
                set_literal(5, 0, 0.8f);
                link(3, either, 0);
                link(5, either, 1);
                link(either, 0, 0);
                break;
            }
            case 5: {
                const NodeIndex diagonal = drop(ShaderFunction::Step, {0.0f, 2.0f});
                const NodeIndex floor = drop(ShaderFunction::Step, {0.0f, -2.0f});
                const NodeIndex either = drop(ShaderFunction::Add, {1.5f, 0.0f});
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
                const NodeIndex third = drop(ShaderFunction::Multiply, {-3.0f, 2.5f});
                set_literal(third, 1, 1.0f / 3.0f);
                link(1, third, 0);
                link(third, 4, 1);
                break;
            }
            default:
                FAIL() << "no solution for level " << level;
        }
    }

    // Enters, solves, runs and leaves all seven levels, then checks the map, the save and the backup.
    void play_all_levels();

    std::vector<PlayerProgress> saves;
};

inline std::set<std::string> keys_of(const auto& map) {
    std::set<std::string> keys;
    for (const auto& [k, v] : map)
        keys.insert(k);
    return keys;
}

inline void expect_same_progress(const PlayerProgress& a, const PlayerProgress& b) {
    EXPECT_EQ(a.level_progress, b.level_progress);
    EXPECT_EQ(a.unlocked, b.unlocked);
    EXPECT_EQ(a.character_name, b.character_name);
    EXPECT_EQ(a.unlocked_dialogues, b.unlocked_dialogues);
    EXPECT_EQ(a.seen_dialogues, b.seen_dialogues);
    ASSERT_EQ(keys_of(a.solutions), keys_of(b.solutions));
    for (const auto& [name, graph] : a.solutions) {
        const nodes::ShaderNodeGraph& other = b.solutions.at(name);
        EXPECT_EQ(graph.dag.node_count(), other.dag.node_count()) << name;
        EXPECT_EQ(graph.dag.edge_count(), other.dag.edge_count()) << name;
        EXPECT_EQ(graph.literal_values(), other.literal_values()) << name;
        EXPECT_EQ(graph.active_node_count(), other.active_node_count()) << name;
    }
}

inline PlayerProgress read_save(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    auto progress = PlayerProgress::from_notation(text.str());
    EXPECT_TRUE(progress) << path;
    return progress ? std::move(*progress) : PlayerProgress{};
}

inline void Playthrough::play_all_levels() {
    const std::uint32_t levels = game->world.levels.node_count();
    ASSERT_EQ(levels, 7u);
    for (std::uint32_t index = 0; index < levels; ++index) {
        SCOPED_TRACE("level " + std::to_string(index));
        enter_level(index);
        if (HasFatalFailure())
            return;
        const world::Level level = game->active_level.level.clone();
        settle_tutorial();
        solve(index);
        if (HasFatalFailure())
            return;
        ASSERT_FALSE(std::holds_alternative<run_state::ShaderInvalid>(game->active_level.run_state));
        settle_tutorial();

        const std::size_t saved_before = saves.size();
        click(nodes::EditorButton::Start);
        ASSERT_TRUE(std::holds_alternative<run_state::Running>(game->active_level.run_state));
        ASSERT_TRUE(tick_until([&] { return saves.size() > saved_before; }, 60s))
            << level.short_name << " never completed";
        const auto& completed = std::get<run_state::Completed>(game->active_level.run_state);
        EXPECT_EQ(completed.result.kind, LevelResult::Kind::FirstSolve);
        EXPECT_EQ(game->progress.level_progress.at(level.short_name),
                  (LevelScores{completed.time, completed.active_nodes}));
        // Every level the solved one leads to is open now.
        for (dag::EdgeIndex edge : game->world.levels.outgoing(index)) {
            const std::string& next =
                game->world.levels.node_weight(game->world.levels.edge_target(edge))->short_name;
            EXPECT_TRUE(game->progress.unlocked.contains(next)) << next;
        }

        click(nodes::EditorButton::LevelSelect);
        EXPECT_FALSE(game->in_editor);
    }
    EXPECT_EQ(saves.size(), 7u);
    EXPECT_EQ(game->progress.level_progress.size(), 7u);

    // Back on the map after the last level: every level shows its scores, and the demo's last words.
    ASSERT_TRUE(tick_until([&] { return !game->level_select.transition_time; }, 10s));
    test::RecordingCanvas canvas(text, gf::Size{1920, 1080});
    game::LevelSelectOverlay::draw(game->level_select, canvas, clock.now());
    int unsolved = 0;
    bool end_of_demo = false;
    for (const ui::Text& t : canvas.texts()) {
        unsolved += t.content == "not solved yet..!";
        end_of_demo |= t.content == game::kEndOfDemoText;
    }
    EXPECT_EQ(unsolved, 0);
    EXPECT_TRUE(end_of_demo);
    EXPECT_EQ(game->level_select.levels.node_count(), 7u);
    EXPECT_EQ(game->level_select.preview_shaders.size(), 7u);

    // The save holds the game's progress; the backup the one before the last completion.
    const std::filesystem::path save = progress_save_path(game::kProfile);
    expect_same_progress(read_save(save), game->progress);
    ASSERT_GE(saves.size(), 2u);
    expect_same_progress(read_save(save.parent_path() / "backup.save"), saves[saves.size() - 2]);
}

}  // namespace gf::test
