// The level as the editor and the renderer see it: opening with the level's starting graph, recompiling
// after edits (a shader that does not compile keeps the old one), the inspector's markers and the
// per-frame uniform record.
#include "game/active_level/active_level.h"
#include "game/stand_in_validator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

namespace gf::game {
namespace {

using namespace std::chrono_literals;
using nodes::ShaderFunction;

// A fixed instant well after the clock's zero, so kT0 - 1s (used for the quadtree check) is still
// a valid Instant; the editor, the shader version and the created time all start from it.
const Instant kT0 = Instant{} + 2000s;
// The uniform record writes (kInf, kInf) for a marker that is absent, so the shader can tell it
// from any real position.
constexpr float kInf = std::numeric_limits<float>::infinity();

// A minimal level around the given starting graph: the start at (0.25, 0.75), which at the default
// 896 cells a side is row 672, and one uncollected goal of radius 0.05 in the centre.
world::Level level_with(world::StartingGraph starting) {
    world::Level level;
    level.name = "test";
    level.short_name = "test";
    level.start = Vec2{0.25f, 0.75f};
    level.goals = {world::Goal{Vec2{0.5f, 0.5f}, 0.05f, std::nullopt}};
    level.starting_graph = std::move(starting);
    return level;
}

// The Xy graph's floor: Step(in = 0.5, threshold ← y) → Output, a display shader that differs from the
// opening one by its text.
void link_floor(ActiveLevel& active) {
    // Node 2 is the Xy graph's InputY (Output is 0, InputX 1). ASSERT_TRUE in a void helper only
    // leaves the helper on failure, so callers go on with a half-built graph.
    nodes::ShaderNodeGraph& graph = active.editor.graph;
    const auto step = graph.add_node(ShaderFunction::Step, 0.0f, 0.0f);
    graph.set_literal(step, 0, 0.5f);
    ASSERT_TRUE(graph.connect(2, step, 1));
    ASSERT_TRUE(graph.connect(step, graph.output, 0));
}

// The function and position expected for the node at the same index of the opened graph.
struct Opened {
    ShaderFunction function;
    Vec2 position;
};

TEST(ActiveLevelCreate, StartingGraphsOpenWithTheirInputNodesUnlinked) {
    test::StandInValidator validator;
    struct Case {
        const char* name;
        world::StartingGraph starting;
        std::vector<Opened> nodes;
    };
    // Each input node sits at x = -2.5, spaced 2 apart in y and centred on 0, with Output at (4,
    // 0).
    const std::vector<Case> cases = {
        {"Xy",
         world::starting_graph::Xy{},
         {{ShaderFunction::Output, {4, 0}},
          {ShaderFunction::InputX, {-2.5f, 1}},
          {ShaderFunction::InputY, {-2.5f, -1}}}},
        {"Xyt",
         world::starting_graph::Xyt{},
         {{ShaderFunction::Output, {4, 0}},
          {ShaderFunction::InputX, {-2.5f, 2}},
          {ShaderFunction::InputY, {-2.5f, 0}},
          {ShaderFunction::InputT, {-2.5f, -2}}}},
    };
    for (const Case& c : cases) {
        // Index 4 is arbitrary; it is only checked to be stored as given.
        const ActiveLevel active = ActiveLevel::create(4, level_with(c.starting), validator, kT0);
        const nodes::ShaderNodeGraph& graph = active.editor.graph;
        ASSERT_EQ(graph.dag.node_count(), c.nodes.size()) << c.name;
        EXPECT_EQ(graph.dag.edge_count(), 0u) << c.name;
        // Nodes are indexed in the order the starting graph lists them, from 0.
        for (std::uint32_t i = 0; i < c.nodes.size(); ++i) {
            const nodes::Node& node = *graph.dag.node_weight(i);
            EXPECT_EQ(node.function, c.nodes[i].function) << c.name << " node " << i;
            EXPECT_EQ(node.position, c.nodes[i].position) << c.name << " node " << i;
            EXPECT_TRUE(node.preview_open) << c.name << " node " << i;
        }
        EXPECT_EQ(active.level_index, 4u);
        // The same code the tests see after a stop or a successful recompile, unlike 5 while
        // running and 7 after a refused compile.
        EXPECT_EQ(run_state_code(active.run_state), 6);
        // The first shader carries the creation instant and counter 0; each compile that the
        // validator accepts raises the counter.
        EXPECT_EQ(active.scene.frag_shader.version, (scene::ShaderVersion{kT0, 0}));
        EXPECT_EQ(active.scene.resolution, (std::array<std::uint32_t, 2>{896, 896}));
        ASSERT_EQ(active.scene.goal_instances.size(), 1u);
        // Red marks a goal that has not been collected; green (see the scene test below) a recent
        // collection.
        EXPECT_EQ(active.scene.goal_instances[0].colour, (std::array<float, 3>{1, 0, 0}));
        EXPECT_EQ(active.scene.bones.size(), 7u);
        EXPECT_TRUE(active.inspector_enabled);
        EXPECT_FALSE(active.tutorial);
    }
}

TEST(ActiveLevelCreate, APrefilledGraphKeepsItsNodesLinksAndLockedFields) {
    world::starting_graph::Prefilled prefilled;
    // Each StartingNode lists its fields as {value, locked}: the step's threshold literal 0.55 is
    // locked, its other field is not.
    const auto out =
        prefilled.graph.add_node(world::StartingNode{ShaderFunction::Output, Vec2{4, 0}, {{0.0f, false}}});
    const auto y = prefilled.graph.add_node(world::StartingNode{ShaderFunction::InputY, Vec2{-3, 0}, {}});
    const auto step = prefilled.graph.add_node(
        world::StartingNode{ShaderFunction::Step, Vec2{0, 0}, {{0.55f, true}, {0.0f, false}}});
    // The link targets the step's input 1, so y feeds the field that link_floor also wires y into.
    ASSERT_TRUE(prefilled.graph.add_edge(y, step, world::StartingLink{1, true}));
    ASSERT_TRUE(prefilled.graph.add_edge(step, out, world::StartingLink{0, false}));
    // The output is named explicitly rather than found by function.
    prefilled.output = out;
    test::StandInValidator validator;
    const ActiveLevel active = ActiveLevel::create(0, level_with(prefilled), validator, kT0);
    const nodes::ShaderNodeGraph& graph = active.editor.graph;
    EXPECT_EQ(graph.dag.node_count(), 3u);
    EXPECT_EQ(graph.dag.edge_count(), 2u);
    EXPECT_EQ(graph.literal(step, 0), 0.55f);
    EXPECT_TRUE(graph.dag.node_weight(step)->fields[0].locked);
    EXPECT_EQ(active.editor.graph.active_node_count(), 3u);
    // The processor form already reads the step: above y = 0.55 is open, below solid.
    ActiveLevel copy = active;
    EXPECT_EQ(copy.compiled(0.5f, 0.7f, 0.0f), 0.0f);
    EXPECT_EQ(copy.compiled(0.5f, 0.3f, 0.0f), 1.0f);
}

TEST(ActiveLevelCreate, ATutorialShowsNothingBeforeOneAndAHalfSeconds) {
    world::Level level = level_with(world::starting_graph::Xy{});
    // The event's offset is zero, yet the checks below show it is held until between 1.4 s and 1.6
    // s after the level opened.
    level.tutorial = std::vector<world::TutorialEvent>{world::TutorialEvent{
        Duration{}, world::tutorial_action::Send{world::game_message::ToggleNumerals{}}}};
    test::StandInValidator validator;
    ActiveLevel active = ActiveLevel::create(0, level, validator, kT0);
    ASSERT_TRUE(active.tutorial);
    EXPECT_FALSE(active.tutorial_step(kT0 + 1400ms, "Mo"));
    const auto sent = active.tutorial_step(kT0 + 1600ms, "Mo");
    ASSERT_TRUE(sent);
    EXPECT_TRUE(std::holds_alternative<world::game_message::ToggleNumerals>(*sent));
}

TEST(ActiveLevelRecompile, AFailedCompileKeepsTheOldGraphAndShaderAndSaysWhy) {
    test::StandInValidator validator;
    ActiveLevel active = ActiveLevel::create(0, level_with(world::starting_graph::Xy{}), validator, kT0);
    // Snapshots of the opening shader and program, compared after the refused compile.
    const scene::VersionedShader opened = active.scene.frag_shader;
    const std::size_t opened_instructions = active.compiled.graph.instructions().size();

    link_floor(active);
    validator.refuse_all = true;
    EXPECT_EQ(active.recompile(validator, kT0), CompileOutcome::Invalid);
    EXPECT_EQ(run_state_code(active.run_state), 7);
    EXPECT_EQ(active.compile_error, "3:5: unresolved value 'nodes'");
    EXPECT_EQ(active.scene.frag_shader.version, opened.version);
    EXPECT_EQ(active.scene.frag_shader.module, opened.module);
    EXPECT_EQ(active.compiled.graph.instructions().size(), opened_instructions);
    // The terrain is still the opening graph's: open everywhere.
    EXPECT_EQ(active.compiled(0.5f, 0.2f, 0.0f), 0.0f);

    validator.refuse_all = false;
    EXPECT_EQ(active.recompile(validator, kT0), CompileOutcome::Compiled);
    EXPECT_EQ(run_state_code(active.run_state), 6);
    EXPECT_TRUE(active.compile_error.empty());
    // Counter 1, not 2: the refused compile did not use up a version.
    EXPECT_EQ(active.scene.frag_shader.version, (scene::ShaderVersion{kT0, 1}));
    // With Step(0.5, y) now live, y = 0.2 lies below the floor and is solid.
    EXPECT_EQ(active.compiled(0.5f, 0.2f, 0.0f), 1.0f);
}

TEST(ActiveLevelRecompile, ARecompileDuringARunStopsTheWalkerWhereItStands) {
    test::StandInValidator validator;
    ActiveLevel active = ActiveLevel::create(0, level_with(world::starting_graph::Xy{}), validator, kT0);
    active.start_run(kT0);
    // At 896 cells a side one step lasts 6 944 444 ns, so 1 s gives 144 steps down from row 672.
    active.advance_walker(kT0 + 1s);  // open space: 144 steps of falling
    const Cell fallen = active.walker.cell;
    EXPECT_EQ(fallen.y, 672 - 144);
    link_floor(active);
    EXPECT_EQ(active.recompile(validator, kT0 + 1s), CompileOutcome::Compiled);
    EXPECT_EQ(run_state_code(active.run_state), 6);
    // Unlike stop_run, which puts the walker back at the start, a recompile leaves it where it
    // stopped.
    EXPECT_EQ(active.walker.cell, fallen);

    // A recompile that keeps the run state leaves a running walker running.
    active.start_run(kT0 + 2s);
    // Compiles the same edited graph again, but keeps the run going.
    active.recompile_keeping_run(validator, kT0 + 2s);
    EXPECT_EQ(run_state_code(active.run_state), 5);
}

TEST(ActiveLevelResetNodes, TheStartingGraphAndAllowancesReturn) {
    world::Level level = level_with(world::starting_graph::Xy{});
    level.allowed_nodes = {{ShaderFunction::Step, nodes::NodesAllowed::finite(1)}};
    test::StandInValidator validator;
    ActiveLevel active = ActiveLevel::create(0, level, validator, kT0);
    link_floor(active);
    // The allowance and error are disturbed on purpose so the reset can be seen restoring them.
    active.editor.allowed_nodes[ShaderFunction::Step] = nodes::NodesAllowed::finite(0);
    active.editor.error = nodes::EditorError::WouldCycle;
    validator.refuse_all = true;  // the reset's recompile fails: the old scene shader stays
    // Even with the compile refused, the reset still puts back the starting graph, the level's
    // allowances, no error and the new created time.
    EXPECT_EQ(active.reset_nodes(validator, kT0 + 5s), CompileOutcome::Invalid);
    EXPECT_EQ(active.editor.graph.dag.node_count(), 3u);
    EXPECT_EQ(active.editor.allowed_nodes.at(ShaderFunction::Step), nodes::NodesAllowed::finite(1));
    EXPECT_EQ(active.editor.error, nodes::EditorError::NoError);
    EXPECT_EQ(active.editor.created, kT0 + 5s);
}

TEST(ActiveLevelInspector, MarkersDecideWhereNodeValuesAreEvaluated) {
    test::StandInValidator validator;
    ActiveLevel active = ActiveLevel::create(0, level_with(world::starting_graph::Xy{}), validator, kT0);
    // Inspector values are read after each refresh; node 1 is InputX and node 2 InputY, so each
    // shows one coordinate of the marker in use.
    const auto x = [&] { return active.editor.graph.dag.node_weight(1)->inspector_value; };
    const auto y = [&] { return active.editor.graph.dag.node_weight(2)->inspector_value; };

    active.fixed_marker = Vec2{0.25f, 0.5f};
    active.refresh_inspector();
    EXPECT_EQ(x(), 0.25f);
    EXPECT_EQ(y(), 0.5f);
    EXPECT_EQ(active.editor.strong_marker, Vec2(0.25f, 0.5f));
    // With only a fixed marker it becomes the strong marker and there is no soft one.
    EXPECT_FALSE(active.editor.soft_marker);

    active.hover_marker = Vec2{0.75f, 0.125f};
    active.refresh_inspector();
    EXPECT_EQ(x(), 0.75f);
    EXPECT_EQ(y(), 0.125f);
    EXPECT_EQ(active.editor.strong_marker, Vec2(0.75f, 0.125f));
    // A hover marker takes the strong slot and pushes the fixed one down to soft.
    EXPECT_EQ(active.editor.soft_marker, Vec2(0.25f, 0.5f));

    active.hover_marker.reset();
    active.fixed_marker.reset();
    active.refresh_inspector();
    // With no marker nothing is evaluated, so the inspector values are cleared rather than kept.
    EXPECT_FALSE(x());
    EXPECT_FALSE(active.editor.strong_marker);
}

TEST(ActiveLevelUniforms, MarkersAndAbsentMarkers) {
    test::StandInValidator validator;
    ActiveLevel active = ActiveLevel::create(0, level_with(world::starting_graph::Xy{}), validator, kT0);
    struct Case {
        std::optional<Vec2> hover, fixed;
        Vec2 strong, soft;
    };
    const Vec2 h{0.1f, 0.2f};
    const Vec2 f{0.3f, 0.4f};
    const Vec2 none{kInf, kInf};
    for (const Case& c :
         {Case{{}, {}, none, none}, Case{{}, f, f, none}, Case{h, {}, h, none}, Case{h, f, h, f}}) {
        active.hover_marker = c.hover;
        active.fixed_marker = c.fixed;
        const shaders::ActiveLevelUniforms u = active.uniforms(Duration{}, kT0);
        EXPECT_EQ(u.inspector_uvs_strong, c.strong);
        EXPECT_EQ(u.inspector_uvs_soft, c.soft);
    }
}

TEST(ActiveLevelUniforms, EveryFieldAsTheLevelScreenReadsIt) {
    test::StandInValidator validator;
    ActiveLevel active = ActiveLevel::create(0, level_with(world::starting_graph::Xy{}), validator, kT0);
    active.editor.world_pointer = Vec2{1.5f, -2.0f};
    active.set_scene_resolution(448);
    // At 448 cells a side, (112, 336) maps to (112/448, 336/448) = (0.25, 0.75), the character
    // position checked below.
    active.walker.cell = Cell{112, 336};

    // The Duration is {seconds, nanoseconds}: 2 s and 500 000 000 ns read as time 2.5.
    const shaders::ActiveLevelUniforms u = active.uniforms(Duration{2, 500'000'000}, kT0);
    EXPECT_EQ(u.time, 2.5f);
    EXPECT_EQ(u.character_size, 0.025f);  // the level gives none
    EXPECT_EQ(u.camera_position, Vec2(0, 0));
    EXPECT_EQ(u.character_position, Vec2(0.25f, 0.75f));
    EXPECT_EQ(u.quadtree_origin, Vec2(0, 0));
    EXPECT_EQ(u.character_depth, 0.1f);
    EXPECT_EQ(u.mouse_position, Vec2(1.5f, -2.0f));
    EXPECT_EQ(u.scene_world_top_right, Vec2(0, 0));
    EXPECT_EQ(u.scene_world_bottom_left, Vec2(0, 0));
    // The editor opens Free at pan (-10/11, 2/11), zoom 5.5, in view units that run from -a to a across
    // (a = 16/9). In clip space a world point lands at (W.x / s + p.x, W.y · a / s + p.y): p.x = -10/11 / a,
    // s = 5.5 · a, and the record holds 1 / s.
    const float a = 1920.0f / 1080.0f;
    EXPECT_FLOAT_EQ(u.pan.x, -10.0f / 11.0f / a);
    EXPECT_FLOAT_EQ(u.pan.y, 2.0f / 11.0f);
    EXPECT_FLOAT_EQ(u.scale, 1.0f / (5.5f * a));
    EXPECT_FLOAT_EQ(u.aspect_ratio, 1920.0f / 1080.0f);
    EXPECT_EQ(u.scene_aspect_ratio, 1.0f);
    EXPECT_EQ(u.numeral_size, 0.0f);
    // The quadtree opens from tan(-0.0001) to tan(π/2 - 0.0001) over the editor's first second.
    EXPECT_NEAR(u.quadtree_expansion, -0.0001f, 1e-6f);
    EXPECT_NEAR(active.uniforms(Duration{}, kT0 + 500ms).quadtree_expansion, 1.0f, 1e-3f);
    const float open = active.uniforms(Duration{}, kT0 + 3s).quadtree_expansion;
    // tan(π/2 - 0.0001) is about 10 000; the equality with 1 s shows the angle stays clamped after
    // the first second, and the check at kT0 - 1s shows it is clamped before creation too.
    EXPECT_GT(open, 9000.0f);
    EXPECT_EQ(open, active.uniforms(Duration{}, kT0 + 1s).quadtree_expansion);
    EXPECT_NEAR(active.uniforms(Duration{}, kT0 - 1s).quadtree_expansion, -0.0001f, 1e-6f);
}

TEST(ActiveLevelScene, StopAndUpdateDrawTheGoalsAndTheCharacter) {
    test::StandInValidator validator;
    ActiveLevel active = ActiveLevel::create(0, level_with(world::starting_graph::Xy{}), validator, kT0);
    // The goal counts as collected 1 s into the run.
    active.level.goals[0].collected_at = Duration{1, 0};
    active.update_scene(Duration{1, 200'000'000});  // 0.2 s after the collection: green
    EXPECT_EQ(active.scene.goal_instances[0].colour, (std::array<float, 3>{0, 1, 0}));
    active.numerals_since = kT0;
    active.update_scene(Duration{});
    // The scene copies the level's numerals_since on update.
    EXPECT_EQ(active.scene.numerals_since, kT0);
    active.stop_run(kT0);
    // stop_run clears the collection, so the goal goes back to red.
    EXPECT_EQ(active.scene.goal_instances[0].colour, (std::array<float, 3>{1, 0, 0}));
}

}  // namespace
}  // namespace gf::game

namespace gf::game {
namespace {

TEST(ActiveLevelScene, LowResolutionsPoseFromTheHistoryWithoutReadingPastIt) {
    // Below 18 cells a side one step lasts longer than the pose's 0.35 s look-back.
    test::StandInValidator validator;
    // Step duration falls as resolution rises (6 944 444 ns at 896, half that at 1792). That gives
    // about 0.366 s per step at 17 cells and about 0.346 s at 18, on either side of the 0.35 s
    // look-back; 1 and 4 push the step far past it.
    for (std::uint32_t resolution : {1u, 4u, 17u, 18u, 32u}) {
        ActiveLevel active = ActiveLevel::create(0, level_with(world::starting_graph::Xy{}), validator, kT0);
        active.set_scene_resolution(resolution);
        // The stop puts the walker back at the start cell for the new resolution before the run
        // begins.
        active.stop_run(kT0);
        active.start_run(kT0);
        for (int second = 1; second <= 6; ++second) {
            const Instant now = kT0 + std::chrono::seconds(second);
            active.advance_walker(now);
            active.update_scene(active.run_elapsed(now));
            ASSERT_EQ(active.scene.bones.size(), 7u) << resolution;
            for (const shaders::Bone& bone : active.scene.bones) {
                // A pose that read before the first recorded step would show up as a non-finite
                // position or angle.
                EXPECT_TRUE(std::isfinite(bone.position.x) && std::isfinite(bone.position.y) &&
                            std::isfinite(bone.angle))
                    << resolution << " at " << second << " s";
            }
        }
    }
}

}  // namespace
}  // namespace gf::game
