// The level select headless: the map's entries and previews from the world and the progress, the
// connection tubes, the pointer's hit rules for levels and links at two window sizes, zoom and pan, the
// 3 s flight into a level and back, the widget's input, and the overlay's texts.
#include "game/dialogue/recording_canvas.h"
#include "game/level_select/level_preview.h"
#include "game/level_select/level_select_overlay.h"
#include "game/level_select/level_select_state.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

namespace gf::game {
namespace {

using namespace std::chrono_literals;
namespace action = world::level_select_action;
using nodes::ShaderFunction;

// A fixed instant 3000 s past the clock's zero, so tests can name later moments as offsets such as
// kT0 + 1s or kT0 + 3s + 1ns.
const Instant kT0 = Instant{} + 3000s;

// The displayed name is the short name plus " level", so tests can tell the name drawn on the map
// ("c level") from the unlock key ("c"). Every level starts at (0.1, 0.9), the start that enter_b
// and the input test expect.
world::Level level(std::string short_name, Vec2 position) {
    world::Level l;
    l.name = short_name + " level";
    l.short_name = std::move(short_name);
    l.position = position;
    l.start = Vec2{0.1f, 0.9f};
    l.starting_graph = world::starting_graph::Xy{};
    return l;
}

// Three levels in a row on the map, a → b → c.
world::World row_world() {
    world::World w;
    // Nodes are added in order a, b, c, so they get indices 0, 1 and 2, and the tests use those
    // indices as world indices.
    const auto a = w.levels.add_node(level("a", {0, 0}));
    const auto b = w.levels.add_node(level("b", {3, 0}));
    const auto c = w.levels.add_node(level("c", {6, 0}));
    EXPECT_TRUE(w.levels.add_edge(a, b, world::LevelConnection{}));
    EXPECT_TRUE(w.levels.add_edge(b, c, world::LevelConnection{}));
    return w;
}

PlayerProgress opened(std::initializer_list<const char*> names) {
    // Only unlocks are set: no scores and no solutions, so every listed level counts as open but
    // unsolved.
    PlayerProgress progress = PlayerProgress::create("Mo");
    for (const char* n : names)
        progress.unlocked.insert(n);
    return progress;
}

// The first level's solution: InputY into socket 1 of a Step holding 0.55, the Step into the Output.
nodes::ShaderNodeGraph step_solution() {
    // The preview test below looks for fragments of the shader text generated from this graph, so
    // a change to the literal or to the wiring changes what that test must find.
    nodes::ShaderNodeGraph graph = nodes::ShaderNodeGraph::create(kT0);
    const auto y = graph.add_node(ShaderFunction::InputY, -3, 0, kT0);
    const auto step = graph.add_node(ShaderFunction::Step, 0, 0, kT0);
    graph.set_literal(step, 0, 0.55f);
    EXPECT_TRUE(graph.connect(y, step, 1));
    EXPECT_TRUE(graph.connect(step, graph.output, 0));
    return graph;
}

TEST(LevelPreviewShaders, LockedLevelsAndTheirConnectionsAreLeftOut) {
    const world::World world = row_world();
    // With b locked, only a and c remain. They get the compact indices 0 and 1, while world_index
    // still points back to 0 and 2. Both connections, a → b and b → c, touch b, so no edge
    // survives.
    const nodes::LevelSelectGraph levels = nodes::level_preview_shaders(world, opened({"a", "c"}));
    ASSERT_EQ(levels.node_count(), 2u);
    EXPECT_EQ(levels.node_weight(0)->world_index, 0u);
    EXPECT_EQ(levels.node_weight(1)->world_index, 2u);
    EXPECT_EQ(levels.node_weight(1)->name, "c level");
    EXPECT_EQ(levels.edge_count(), 0u);

    const nodes::LevelSelectGraph all = nodes::level_preview_shaders(world, opened({"a", "b", "c"}));
    EXPECT_EQ(all.node_count(), 3u);
    EXPECT_EQ(all.edge_count(), 2u);
}

TEST(LevelPreviewShaders, ScoresAndPreviewOnlyForSolvedLevels) {
    world::World world = row_world();
    world.levels.node_weight(1)->character_size = 0.04f;
    PlayerProgress progress = opened({"a", "b"});
    // a has a score and a stored solution; b is only unlocked. This pair separates solved from
    // merely open.
    progress.level_progress["a"] = LevelScores{Duration{12, 340'000'000}, 3};
    progress.solutions.emplace("a", step_solution());
    const nodes::LevelSelectGraph levels = nodes::level_preview_shaders(world, progress);

    const nodes::LevelSelectNode& solved = *levels.node_weight(0);
    EXPECT_EQ(solved.scores, (LevelScores{Duration{12, 340'000'000}, 3}));
    ASSERT_TRUE(solved.preview);
    // The preview is WGSL-like source text, so the test checks three fragments: the y input, the
    // 0.55 literal printed as "0.550", and the saturated grey output.
    EXPECT_NE(solved.preview->find("\n    let node_0 = in.xy.y;"), std::string::npos);
    EXPECT_NE(solved.preview->find("0.550"), std::string::npos);
    EXPECT_NE(solved.preview->find("return vec4(vec3(saturate(node_2)),1.0);"), std::string::npos);
    // The solved entry reports 0.025, while b's explicitly set 0.04 passes through unchanged
    // below.
    EXPECT_EQ(solved.character_size, 0.025f);

    const nodes::LevelSelectNode& open = *levels.node_weight(1);
    EXPECT_FALSE(open.scores);
    EXPECT_FALSE(open.preview);
    EXPECT_EQ(open.character_size, 0.04f);
    EXPECT_EQ(open.position, Vec2(3, 0));
}

TEST(LevelSelectCreate, PreviewsMoveOutOfTheEntriesAndTubesFollowTheConnections) {
    world::World world = row_world();
    PlayerProgress progress = opened({"a", "b", "c"});
    progress.solutions.emplace("b", step_solution());
    // Only b has a solution, so exactly one preview shader is lifted out of the entries. It keeps
    // b's position, and b's entry is left without a preview. The character name comes from the
    // progress's player, and nothing starts hovered.
    const LevelSelectState state = LevelSelectState::create(world, progress, kT0);
    ASSERT_EQ(state.preview_shaders.size(), 1u);
    EXPECT_EQ(state.preview_shaders[0].position, Vec2(3, 0));
    EXPECT_FALSE(state.levels.node_weight(1)->preview);
    EXPECT_EQ(state.character_name, "Mo");
    EXPECT_EQ(state.hovered_button, LevelSelectHover::Nothing);

    // a (0, 0) → b (3, 0): P0 = (-0.771919, -0.64997), P3 = (1.903, 0.5198), h = 0.4 · 1.16977.
    ASSERT_EQ(state.connection_curves.size(), 2u);
    const nodes::LinkCurve& tube = state.connection_curves[0];
    EXPECT_FLOAT_EQ(tube.p0.x, -0.771919f);
    EXPECT_FLOAT_EQ(tube.p0.y, -0.64997f);
    EXPECT_NEAR(tube.c1.x, 0.0f, 1e-6f);
    // The first control point is (0, −3h), where h = 0.4 · 1.16977 = 0.467908 as given above. The
    // tube's end is checked through point(1) rather than a stored field.
    EXPECT_NEAR(tube.c1.y, -3.0f * 0.467908f, 1e-5f);
    const Vec2 end = tube.point(1.0f);
    EXPECT_NEAR(end.x, 1.903f, 1e-5f);
    EXPECT_NEAR(end.y, 0.5198f, 1e-5f);
    EXPECT_EQ(tube.segments, 29.0f);  // |P3 - P0| = 2.9195
    EXPECT_EQ(tube.radius, 0.05f);
}

TEST(LevelConnectionCurves, TubesOfOneLevelLeaveSideBySide) {
    nodes::LevelSelectGraph levels;
    // One level connects to two others, above and below. Their tubes must start at the same height
    // but 0.2331 apart sideways, not from one shared point.
    const auto a = levels.add_node(nodes::LevelSelectNode{.position = {0, 0}});
    const auto b = levels.add_node(nodes::LevelSelectNode{.position = {3, 2}});
    const auto c = levels.add_node(nodes::LevelSelectNode{.position = {3, -2}});
    ASSERT_TRUE(levels.add_edge(a, b, {}));
    ASSERT_TRUE(levels.add_edge(a, c, {}));
    const auto curves = level_connection_curves(levels);
    ASSERT_EQ(curves.size(), 2u);
    EXPECT_FLOAT_EQ(curves[1].p0.x - curves[0].p0.x, 0.2331f);
    EXPECT_EQ(curves[0].p0.y, curves[1].p0.y);
}

// A window rectangle at the origin, used as the widget bounds for both Redraw and MoveMouse.
gf::Rect bounds(float w, float h) {
    return gf::Rect{0, 0, w, h};
}

// One pointer probe: a pixel position, the hover it must produce, the entry index (checked only
// when a level is hovered), and a reason printed on failure.
struct Hit {
    float px, py;
    LevelSelectHover hover;
    std::uint32_t entry;  // when a level is hovered
    const char* why;
};

void expect_hits(float w, float h, std::optional<float> zoom, const std::vector<Hit>& rows) {
    const world::World world = row_world();
    for (const Hit& row : rows) {
        // Each row gets a fresh state. A link's hover sticks onto a level (see the hover test
        // below), so a row reusing the previous row's state could inherit that hover.
        LevelSelectState state = LevelSelectState::create(world, opened({"a", "b"}), kT0);
        // Redraw comes first so the state knows the window size before any zoom or pointer math.
        state.handle_event(action::Redraw{bounds(w, h)}, kT0);
        if (zoom)
            state.view.free_placement()->zoom = *zoom;
        // The move happens one second after kT0, so the hover start checked below must equal
        // exactly that instant.
        state.handle_event(action::MoveMouse{true, Vec2{row.px, row.py}, bounds(w, h)}, kT0 + 1s);
        EXPECT_EQ(state.hovered_button, row.hover)
            << w << "x" << h << " at " << row.px << ", " << row.py << ": " << row.why;
        if (row.hover == LevelSelectHover::Level) {
            EXPECT_EQ(state.hovered_entry, row.entry) << row.why;
            EXPECT_EQ(state.hovered_level, row.entry) << row.why;
            EXPECT_EQ(state.hover_start, kT0 + 1s) << row.why;
        }
    }
}

TEST(LevelSelectHit, LevelsAndLinksIn2000By1000AtZoom2) {
    // World pointer (px / 250 - 4, 2 - py / 250); level a at (0, 0), b at (3, 0). Links: s = 2000 / 1920,
    // beyond x = 1479.17, store page below y = 947.92, web site below y = 895.83.
    using H = LevelSelectHover;
    // Using the mapping above: 750 → x = −1 hits a, but 1250 → x = +1 misses. py 625 → y = −0.5
    // hits, but 375 → +0.5 misses. So a level's hit area is lopsided, reaching one unit left and
    // half a unit down, but not the same distance right or up. The link bounds are 500 · s pixels
    // wide from the right edge and 50 · s tall per label: 2000 − 520.83 and 1000 − 52.08 give the
    // numbers above.
    expect_hits(2000, 1000, 2.0f,
                {
                    {750, 500, H::Level, 0, "exactly one unit left of a"},
                    {1250, 500, H::Nothing, 0, "exactly one unit right of a"},
                    {1000, 625, H::Level, 0, "half a unit below a"},
                    {1000, 375, H::Nothing, 0, "half a unit above a"},
                    {1600, 500, H::Level, 1, "on b"},
                    {1600, 960, H::StorePage, 0, "the store-page label"},
                    {1600, 900, H::WebSite, 0, "the web-site label"},
                    {1600, 800, H::Nothing, 0, "above both labels"},
                    {1400, 960, H::Nothing, 0, "left of the labels"},
                });
}

TEST(LevelSelectHit, LevelsAndLinksIn3840By2160AtTheStartingZoom) {
    // Zoom 3, a = 16/9: world pointer (px / 360 - 16/3, 3 - py / 360); labels beyond x = 2840, store page
    // below y = 2060, web site below y = 1960.
    using H = LevelSelectHover;
    // No zoom override, so the starting zoom of 3 applies. 1920 maps to x = 0 (a); 1550 maps to
    // about −1.03, just past a's left reach; 3000 maps to 3 (b). Here s = 2, so the labels start
    // 1000 pixels from the right edge and are 100 pixels tall each.
    expect_hits(3840, 2160, std::nullopt,
                {
                    {1920, 1080, H::Level, 0, "the centre is a"},
                    {1550, 1080, H::Nothing, 0, "left of a"},
                    {3000, 1080, H::Level, 1, "on b"},
                    {3000, 2100, H::StorePage, 0, "the store-page label"},
                    {3000, 2000, H::WebSite, 0, "the web-site label"},
                    {2800, 2100, H::Nothing, 0, "left of the labels"},
                });
}

TEST(LevelSelectHover, ALinkStaysHoveredOntoALevelUntilThePointerLeavesBoth) {
    LevelSelectState state = LevelSelectState::create(row_world(), opened({"a", "b"}), kT0);
    state.handle_event(action::Redraw{bounds(2000, 1000)}, kT0);
    state.view.free_placement()->zoom = 2.0f;
    auto move = [&](float x, float y, bool inside = true) {
        state.handle_event(action::MoveMouse{inside, Vec2{x, y}, bounds(2000, 1000)}, kT0);
    };
    // The store-page label is hovered first. Moving straight onto b keeps it, and only a point
    // over nothing, (1000, 200) or world (0, 1.2), clears it. After that, b can be hovered as a
    // level.
    move(1600, 960);
    EXPECT_EQ(state.hovered_button, LevelSelectHover::StorePage);
    move(1600, 500);
    EXPECT_EQ(state.hovered_button, LevelSelectHover::StorePage);
    move(1000, 200);
    EXPECT_EQ(state.hovered_button, LevelSelectHover::Nothing);
    move(1600, 500);
    EXPECT_EQ(state.hovered_button, LevelSelectHover::Level);
    // Outside the widget the hover stays as it was.
    move(5, 5, false);
    EXPECT_EQ(state.hovered_button, LevelSelectHover::Level);
    EXPECT_EQ(state.cursor(), ui::MouseCursor::Pointer);
}

TEST(LevelSelectZoom, LineDeltasZoomAroundThePointerNeverBelowOne) {
    LevelSelectState state = LevelSelectState::create(row_world(), opened({"a"}), kT0);
    // The pointer must be placed before scrolling, because the zoom pivots on it, and each later
    // move refreshes world_mouse_position for the checks.
    state.handle_event(action::MoveMouse{true, Vec2{1500, 300}, bounds(1920, 1080)}, kT0);
    const Vec2 under = state.world_mouse_position;
    auto scroll = [&](nodes::ScrollDelta::Unit unit, float dy) {
        state.handle_event(action::Scroll{nodes::ScrollDelta{unit, Vec2{0, dy}}}, kT0);
        state.handle_event(action::MoveMouse{true, Vec2{1500, 300}, bounds(1920, 1080)}, kT0);
    };
    // A pixel delta leaves the starting zoom of 3 alone. Each line lowers the zoom by 0.5: +1 line
    // gives 2.5. +10 lines would give −2.5 but stop at 1. −2 lines from 1 give 2. The world point
    // under the pointer stays put within 1e-4 throughout.
    scroll(nodes::ScrollDelta::Unit::Pixels, 1.0f);
    EXPECT_EQ(state.view.free_placement()->zoom, 3.0f);
    scroll(nodes::ScrollDelta::Unit::Lines, 1.0f);
    EXPECT_EQ(state.view.free_placement()->zoom, 2.5f);
    EXPECT_NEAR(state.world_mouse_position.x, under.x, 1e-4f);
    EXPECT_NEAR(state.world_mouse_position.y, under.y, 1e-4f);
    scroll(nodes::ScrollDelta::Unit::Lines, 10.0f);
    EXPECT_EQ(state.view.free_placement()->zoom, 1.0f);
    EXPECT_NEAR(state.world_mouse_position.x, under.x, 1e-4f);
    scroll(nodes::ScrollDelta::Unit::Lines, -2.0f);
    EXPECT_EQ(state.view.free_placement()->zoom, 2.0f);
}

TEST(LevelSelectPan, AMiddleDragMovesTheMapWithThePointer) {
    LevelSelectState state = LevelSelectState::create(row_world(), opened({"a"}), kT0);
    state.handle_event(action::MoveMouse{true, Vec2{540, 540}, bounds(1920, 1080)}, kT0);
    state.handle_event(action::StartPan{}, kT0);
    // The pointer moves 270 pixels right and 270 up, a quarter of the 1080-pixel height. Since the
    // view's height spans two units, that is 0.5 on each pan axis. After EndPan, a further move
    // leaves the pan where it was.
    state.handle_event(action::MoveMouse{true, Vec2{810, 270}, bounds(1920, 1080)}, kT0);
    // A quarter of the height right and up: half a view unit each way.
    EXPECT_FLOAT_EQ(state.view.free_placement()->pan.x, 0.5f);
    EXPECT_FLOAT_EQ(state.view.free_placement()->pan.y, 0.5f);
    state.handle_event(action::EndPan{}, kT0);
    state.handle_event(action::MoveMouse{true, Vec2{0, 0}, bounds(1920, 1080)}, kT0);
    EXPECT_FLOAT_EQ(state.view.free_placement()->pan.x, 0.5f);
}

action::EnterLevel enter_b() {
    // Entry 1 is b, with b's map position and the start that level() gives every level. The last
    // field is left empty.
    return action::EnterLevel{1, Vec2{3, 0}, Vec2{0.1f, 0.9f}, std::nullopt};
}

TEST(LevelSelectTransition, OpenEditorOnlyAfterThreeSecondsThenAReturnEndsIt) {
    const world::World world = row_world();
    LevelSelectState state = LevelSelectState::create(world, opened({"a", "b"}), kT0);
    // Entering starts the flight at its own instant for entry 1, going inwards, with the arrow
    // cursor instead of a pointer.
    state.handle_event(enter_b(), kT0);
    EXPECT_EQ(state.transition_time, kT0);
    EXPECT_EQ(state.transition_level, 1u);
    EXPECT_FALSE(state.returning);
    EXPECT_EQ(state.cursor(), ui::MouseCursor::Arrow);

    // A second entry, a pan and a hover during the flight change nothing.
    state.handle_event(action::EnterLevel{0, Vec2{0, 0}, Vec2{}, std::nullopt}, kT0 + 1s);
    EXPECT_EQ(state.transition_level, 1u);
    state.handle_event(action::StartPan{}, kT0 + 1s);
    EXPECT_FALSE(state.panning);
    state.handle_event(action::MoveMouse{true, Vec2{960, 540}, bounds(1920, 1080)}, kT0 + 1s);
    EXPECT_EQ(state.hovered_button, LevelSelectHover::Nothing);

    // Nothing is reported up to and including exactly 3 s. OpenEditor comes only from the first
    // poll strictly later, here 1 ns past.
    EXPECT_FALSE(state.poll_transition(kT0 + 2s));
    EXPECT_FALSE(state.poll_transition(kT0 + 3s));
    const auto open = state.poll_transition(kT0 + 3s + 1ns);
    ASSERT_TRUE(open);
    ASSERT_TRUE(std::holds_alternative<world::game_message::OpenEditor>(*open));
    EXPECT_EQ(std::get<world::game_message::OpenEditor>(*open).level, 1u);
    // The camera ends bound to the scene square.
    state.view.tick(kT0 + 3100ms);
    EXPECT_TRUE(std::holds_alternative<nodes::view_mode::SceneSquare>(state.view.placement.mode));

    // Back on the map: the refresh replays the flight outwards from its own instant.
    state.run_button_on = true;
    state.messages = ShownDialogue{};
    const Instant back = kT0 + 60s;
    // The refresh takes the new state's levels (now three, with c unlocked) and restarts both the
    // creation and transition clocks at `back`, flying outwards. Its end is reported as
    // EndTransition, again only strictly after 3 s.
    state.refresh(LevelSelectState::create(world, opened({"a", "b", "c"}), back), back);
    EXPECT_EQ(state.levels.node_count(), 3u);
    EXPECT_EQ(state.creation_time, back);
    EXPECT_EQ(state.transition_time, back);
    EXPECT_TRUE(state.returning);
    EXPECT_FALSE(state.run_button_on);
    EXPECT_FALSE(state.messages);
    EXPECT_FALSE(state.poll_transition(back + 3s));
    const auto end = state.poll_transition(back + 3s + 1ms);
    ASSERT_TRUE(end);
    EXPECT_TRUE(std::holds_alternative<world::game_message::EndTransition>(*end));
}

TEST(LevelSelectTransition, TheCameraTargetsTheLargerSquareOnTallWindows) {
    // Two views flying to the same level; the taller one's scene square is 1792 pixels, so it shows the
    // map at half the zoom of the 896-pixel square.
    LevelSelectState small = LevelSelectState::create(row_world(), opened({"b"}), kT0);
    // The copy is made before any Redraw, so both views start identical and differ only in window
    // height.
    LevelSelectState tall = small;
    small.handle_event(action::Redraw{bounds(3840, 1952)}, kT0);
    tall.handle_event(action::Redraw{bounds(3840, 1953)}, kT0);
    small.handle_event(enter_b(), kT0);
    tall.handle_event(enter_b(), kT0);
    small.view.tick(kT0 + 4s);
    tall.view.tick(kT0 + 4s);
    const float small_zoom = small.view.effective(kT0 + 4s).zoom;
    const float tall_zoom = tall.view.effective(kT0 + 4s).zoom;
    // At 1952 pixels high the square is 896 pixels and the zoom is 1952/896; at 1953 it is 1792
    // pixels and the zoom is 1953/1792. The ratio is 2 · 1952/1953.
    EXPECT_NEAR(small_zoom / tall_zoom, 2.0f * 1952.0f / 1953.0f, 1e-3f);
}

TEST(LevelSelectTransition, TheFlightEndsWithTheLevelsDisplayCentredInTheSceneSquare) {
    // The camera ends bound to the scene square, showing the entered level's display, its position +
    // (4.56395, 0.510249), at the square's centre (W - S - 80 + S / 2, 80 + S / 2) at S pixels per world
    // unit: zoom z = H / S and pan p = (2 cx / H - W / H - centre.x / z, 1 - 2 cy / H - centre.y / z).
    struct Row {
        float w, h;
        std::uint32_t entry;  // b at (3, 0) or c, moved to (-5, 2.5)
        float zoom;
        Vec2 pan;
        Vec2 square_centre;  // pixels
    };
    const Row rows[] = {
        // S = 896, square centre (1392, 528): p.x = 2.577778 - 1.777778 - 7.56395 · 0.829630.
        {1920, 1080, 1, 1080.0f / 896.0f, {-5.475277f, -0.401095f}, {1392, 528}},
        // The same window, the display at (-0.43605, 3.010249).
        {1920, 1080, 2, 1080.0f / 896.0f, {1.161760f, -2.475170f}, {1392, 528}},
        // Still the 896-pixel square, now (2032, 528), on a window 1440 high: z = 1.607143.
        {2560, 1440, 1, 1440.0f / 896.0f, {-3.662013f, -0.050822f}, {2032, 528}},
        // Taller than 1952 pixels: the 1792-pixel square centred at (2864, 976).
        {3840, 2160, 2, 2160.0f / 1792.0f, {1.235834f, -2.401095f}, {2864, 976}},
    };
    world::World world = row_world();
    // c is moved off the row so that a second row tests a display both left of and above the
    // origin.
    world.levels.node_weight(2)->position = Vec2{-5, 2.5f};
    for (const Row& row : rows) {
        LevelSelectState state = LevelSelectState::create(world, opened({"a", "b", "c"}), kT0);
        state.handle_event(action::Redraw{bounds(row.w, row.h)}, kT0);
        const nodes::LevelSelectNode& level = *state.levels.node_weight(row.entry);
        state.handle_event(action::EnterLevel{level.world_index, level.position, level.start, std::nullopt},
                           kT0);
        const Instant end = kT0 + 3s + 1ms;
        ASSERT_TRUE(state.poll_transition(end)) << row.w << "x" << row.h << " into " << level.name;
        EXPECT_TRUE(std::holds_alternative<nodes::view_mode::SceneSquare>(state.view.placement.mode));
        // Once the flight has ended, no camera target remains; the view simply stays bound to the
        // scene square.
        EXPECT_FALSE(state.view.target);

        const nodes::PanZoom camera = state.view.effective(end);
        EXPECT_NEAR(camera.zoom, row.zoom, 1e-5f) << row.w << "x" << row.h << " into " << level.name;
        EXPECT_NEAR(camera.pan.x, row.pan.x, 1e-4f) << row.w << "x" << row.h << " into " << level.name;
        EXPECT_NEAR(camera.pan.y, row.pan.y, 1e-4f) << row.w << "x" << row.h << " into " << level.name;
        // The display's world point, put through the final camera, must land within 0.05 pixels of
        // the square's centre.
        const Vec2 display = state.view.world_to_screen(level.position + Vec2{4.56395f, 0.510249f}, row.w,
                                                        row.h, row.w / 2, row.h / 2, 1, end);
        EXPECT_NEAR(display.x, row.square_centre.x, 0.05f) << row.w << "x" << row.h << " into " << level.name;
        EXPECT_NEAR(display.y, row.square_centre.y, 0.05f) << row.w << "x" << row.h << " into " << level.name;
    }
}

// update is called on a const state, so a press only reports the resulting output. Nothing is
// hovered or entered by it, which lets one state be pressed repeatedly.
std::optional<LevelSelectOutput> press(const LevelSelectState& state, ui::MouseButton button) {
    return state.update(ui::Event{ui::MouseEvent{ui::mouse::ButtonPressed{button}}}, bounds(1920, 1080),
                        std::nullopt);
}

std::string_view url(const std::optional<LevelSelectOutput>& out) {
    const OpenUrl* open = out ? std::get_if<OpenUrl>(&*out) : nullptr;
    return open ? open->url : std::string_view("<none>");
}

TEST(LevelSelectInput, EventsBecomeActionsAndClicksFollowTheHover) {
    LevelSelectState state = LevelSelectState::create(row_world(), opened({"a", "b"}), kT0);
    const gf::Rect b{10, 20, 100, 50};
    struct Move {
        float x, y;
        bool inside;
    };
    // The bounds span x 10 to 110 and y 20 to 70. (109.5, 69.5) counts as inside, but x = 110 or y
    // = 70 does not, so the right and bottom edges are excluded. A move outside still produces a
    // MoveMouse, with inside false.
    for (const Move m :
         {Move{10, 20, true}, Move{109.5f, 69.5f, true}, Move{110, 20, false}, Move{10, 70, false}}) {
        const auto out =
            state.update(ui::Event{ui::MouseEvent{ui::mouse::CursorMoved{{m.x, m.y}}}}, b, std::nullopt);
        ASSERT_TRUE(out);
        const auto& sent = std::get<action::MoveMouse>(
            std::get<world::game_message::LevelSelectInput>(std::get<world::GameMessage>(*out)).action);
        EXPECT_EQ(sent.inside, m.inside) << m.x << ", " << m.y;
        EXPECT_EQ(sent.position, Vec2(m.x, m.y));
        EXPECT_EQ(sent.bounds, b);
    }
    const auto redraw =
        state.update(ui::Event{ui::WindowEvent{ui::window_event::RedrawRequested{}}}, b, std::nullopt);
    ASSERT_TRUE(redraw);
    EXPECT_EQ(
        std::get<action::Redraw>(
            std::get<world::game_message::LevelSelectInput>(std::get<world::GameMessage>(*redraw)).action)
            .bounds,
        b);
    const auto pan = press(state, ui::MouseButton::Middle);
    ASSERT_TRUE(pan);
    EXPECT_TRUE(std::holds_alternative<action::StartPan>(
        std::get<world::game_message::LevelSelectInput>(std::get<world::GameMessage>(*pan)).action));
    // A key press produces nothing; only pointer and redraw events become level-select actions
    // here.
    EXPECT_FALSE(state.update(ui::Event{ui::KeyboardEvent{ui::keyboard::KeyPressed{}}}, b, std::nullopt));

    // A left press with nothing hovered does nothing. A hovered link opens its URL, unless the
    // level screen is shown.
    EXPECT_FALSE(press(state, ui::MouseButton::Left));  // nothing hovered
    state.hovered_button = LevelSelectHover::WebSite;
    EXPECT_EQ(url(press(state, ui::MouseButton::Left)), kWebSiteUrl);
    state.hovered_button = LevelSelectHover::StorePage;
    EXPECT_EQ(url(press(state, ui::MouseButton::Left)), kStorePageUrl);
    // Behind the level screen the links do not open.
    state.editor_shown = true;
    EXPECT_FALSE(press(state, ui::MouseButton::Left));
    state.editor_shown = false;

    state.hovered_button = LevelSelectHover::Level;
    state.hovered_entry = 1;
    // A hovered level is entered with the entry's world index, map position and start. The entry
    // index set here is 1, which is b.
    const auto enter = press(state, ui::MouseButton::Left);
    ASSERT_TRUE(enter);
    const auto& entered = std::get<action::EnterLevel>(
        std::get<world::game_message::LevelSelectInput>(std::get<world::GameMessage>(*enter)).action);
    EXPECT_EQ(entered.world_index, 1u);
    EXPECT_EQ(entered.position, Vec2(3, 0));
    EXPECT_EQ(entered.start, Vec2(0.1f, 0.9f));

    state.handle_event(enter_b(), kT0);
    // Once the flight has started, a left press produces nothing.
    EXPECT_FALSE(press(state, ui::MouseButton::Left));  // a click during the flight
}

std::vector<std::string> contents(const test::RecordingCanvas& canvas) {
    // The texts in the order the overlay drew them.
    std::vector<std::string> out;
    for (const ui::Text& t : canvas.texts())
        out.push_back(t.content);
    return out;
}

const ui::Text* find_text(const test::RecordingCanvas& canvas, std::string_view content) {
    // Finds the first text with exactly this content, or null; later duplicates are never found.
    for (const test::DrawCommand& c : canvas.commands) {
        if (const auto* t = std::get_if<ui::Text>(&c); t && t->content == content)
            return t;
    }
    return nullptr;
}

TEST(LevelSelectOverlay, NamesScoresTheEndOfTheDemoAndTheLinks) {
    PlayerProgress progress = opened({"a", "b"});
    progress.level_progress["a"] = LevelScores{Duration{12, 340'000'000}, 4};
    LevelSelectState state = LevelSelectState::create(row_world(), progress, kT0);
    state.hovered_button = LevelSelectHover::WebSite;
    ui::TextSystem text;
    test::RecordingCanvas canvas(text, gf::Size{1920, 1080});
    LevelSelectOverlay::draw(state, canvas, kT0);

    const std::vector<std::string> drawn = contents(canvas);
    // For each level in order: a solved level shows its name, then its time, "time", its node
    // count and "nodes"; an unsolved one shows its name, then the unsolved line. The end-of-demo
    // text and the two link labels follow.
    const std::vector<std::string> expected = {"a level",
                                               "12.3",
                                               "time",
                                               "4",
                                               "nodes",
                                               "b level",
                                               "not solved yet..!",
                                               std::string(kEndOfDemoText),
                                               "->wishlist<-",
                                               "->DEVLOGS<-"};
    EXPECT_EQ(drawn, expected);

    // Zoom 3 at 16:9: a world unit is 180 pixels; a's name sits at (1, 0.5) from a at the map's centre.
    const ui::Text* name = find_text(canvas, "a level");
    ASSERT_TRUE(name);
    // a sits at the centre, (960, 540), and (1, 0.5) units at 180 pixels per unit puts its name at
    // (960 + 180, 540 − 90). Its size is 120 · 1080 / (3 · 1920) = 22.5.
    EXPECT_NEAR(name->position.x, 1140.0f, 1e-3f);
    EXPECT_NEAR(name->position.y, 450.0f, 1e-3f);
    EXPECT_NEAR(name->size, 120.0f * 1080.0f / (3.0f * 1920.0f), 1e-4f);
    const ui::Text* unsolved = find_text(canvas, "not solved yet..!");
    ASSERT_TRUE(unsolved);
    EXPECT_FLOAT_EQ(unsolved->colour.a, 0.5f);
    const ui::Text* wishlist = find_text(canvas, "->wishlist<-");
    ASSERT_TRUE(wishlist);
    // The labels are anchored by their bottom-right corner: the store-page label at the window
    // corner, the web-site label 50 pixels above it. Both are 50 pixels tall, whichever one is
    // hovered.
    EXPECT_EQ(wishlist->position, gf::Vec2(1920, 1080));
    EXPECT_EQ(wishlist->size, 50.0f);
    EXPECT_EQ(find_text(canvas, "->DEVLOGS<-")->position, gf::Vec2(1920, 1030));
}

TEST(LevelSelectOverlay, TextsShrinkWithTheFlightsDepth) {
    LevelSelectState state = LevelSelectState::create(row_world(), opened({"a"}), kT0);
    ui::TextSystem text;
    test::RecordingCanvas before(text, gf::Size{1920, 1080});
    LevelSelectOverlay::draw(state, before, kT0);
    state.transition_time = kT0;
    state.returning = true;
    test::RecordingCanvas returning_late(text, gf::Size{1920, 1080});
    // At kT0 + 3s, a return that began at kT0 counts as over, so the name keeps the size it had
    // before any flight.
    LevelSelectOverlay::draw(state, returning_late, kT0 + 3s);  // a return that has ended: no depth
    EXPECT_FLOAT_EQ(find_text(returning_late, "a level")->size, find_text(before, "a level")->size);
    state.returning = false;
    test::RecordingCanvas deep(text, gf::Size{1920, 1080});
    LevelSelectOverlay::draw(state, deep, kT0 + 2s);
    // Scale 16/3 (the view has not moved yet at zoom 3 only if no camera move runs): k = 1 + 0.77724 · 0.3 /
    // s.
    const float scale = state.view.current(kT0 + 2s).scale;
    // Going inwards two seconds into the flight, the size is divided by the view's current scale
    // times k, so texts shrink as the camera dives.
    const float k = 1.0f + 0.77724f * 0.3f / scale;
    EXPECT_NEAR(find_text(deep, "a level")->size, 120.0f / (scale * k), 1e-3f);
}

TEST(LevelTimeText, OneDecimal) {
    // Rounded to the nearest tenth, not cut off: 12.34 s gives "12.3" and 3.96 s gives "4.0".
    EXPECT_EQ(level_time_text(Duration{12, 340'000'000}), "12.3");
    EXPECT_EQ(level_time_text(Duration{0, 0}), "0.0");
    EXPECT_EQ(level_time_text(Duration{3, 960'000'000}), "4.0");
}

}  // namespace
}  // namespace gf::game
