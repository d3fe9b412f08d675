// The walker-facing run state of a level on small hand-made levels: starting and stopping runs, the
// tick's fixed steps, completion and its score.
#include "game/active_level/active_level.h"

#include "game/stand_in_validator.h"

#include <gtest/gtest.h>

#include <chrono>

namespace gf::game {
namespace {

using namespace std::chrono_literals;

gpu::WgslValidator& validator_for_tests() {
    static test::StandInValidator validator;
    return validator;
}
using nodes::ShaderFunction;

// Far enough from the clock's zero that the tick at kT0 - 1s below is still a valid Instant.
const Instant kT0 = Instant{} + 1000s;

world::Goal goal(float x, float y) {
    // Radius 0.04 and no collection time yet.
    return world::Goal{Vec2{x, y}, 0.04f, std::nullopt};
}

// A level that opens with the Output node alone (brightness 0: open space everywhere) and two goals on
// a floor the player has to build.
world::Level floor_level() {
    world::Level level;
    level.name = "test floor";
    level.short_name = "test_floor";
    // At the default 896 cells a side, (0.2, 0.8) is cell (179, 716): 179.2 and 716.8 rounded
    // down.
    level.start = Vec2{0.2f, 0.8f};
    level.goals = {goal(0.4f, 0.5f), goal(0.7f, 0.5f)};
    level.starting_graph = world::starting_graph::Xy{};
    return level;
}

// Builds "solid below y = height" into the open level: Step(in = height, threshold = y) → Output.
void build_floor(ActiveLevel& active, float height) {
    nodes::ShaderNodeGraph& graph = active.editor.graph;
    const auto step = graph.add_node(ShaderFunction::Step, 0.0f, 0.0f);
    graph.set_literal(step, 0, height);
    const nodes::NodeIndex input_y = 2;  // the Xy level's InputY
    ASSERT_EQ(graph.dag.node_weight(input_y)->function, ShaderFunction::InputY);
    ASSERT_TRUE(graph.connect(input_y, step, 1));
    ASSERT_TRUE(graph.connect(step, graph.output, 0));
    // Compiles at kT0 with the shared validator; the helper stops at this ASSERT if the graph does
    // not compile.
    ASSERT_EQ(active.recompile(validator_for_tests(), kT0), CompileOutcome::Compiled);
}

// Ticks every `frame` until the level completes or `limit` has passed; returns the result.
std::optional<LevelResult> play(ActiveLevel& active, PlayerProgress& progress, const world::World& world,
                                Instant started, std::chrono::nanoseconds frame,
                                std::chrono::seconds limit = 30s) {
    // The limit is inclusive: with a 30 s frame and 60s limit the loop ticks at 0, 30 and 60 s.
    // Each tick steps the walker first, then checks for completion, and the first result is
    // returned.
    for (Instant now = started; now <= started + limit; now += frame) {
        active.advance_walker(now);
        if (auto result = complete_level(active, progress, world, now))
            return result;
    }
    return std::nullopt;
}

TEST(ActiveLevelOpen, WalkerAtTheStartAndStopped) {
    world::Level level = floor_level();
    level.character_size = 0.05f;
    // Index 3 only checks that the value passed in is kept; the character size comes from the
    // level.
    const ActiveLevel active = ActiveLevel::create(3, level, validator_for_tests(), kT0);
    EXPECT_EQ(active.walker.cell, (Cell{179, 716}));
    EXPECT_EQ(active.walker.character_size, 0.05f);
    EXPECT_EQ(run_state_code(active.run_state), 6);
    // 6 944 444 ns is one second split into 144 steps, the default step duration at 896 cells.
    EXPECT_EQ(active.step_duration, RunTime{6'944'444});
    EXPECT_EQ(active.editor.graph.dag.node_count(), 3u);
    EXPECT_EQ(ActiveLevel::create(0, floor_level(), validator_for_tests(), kT0).walker.character_size,
              kDefaultCharacterSize);
}

TEST(ActiveLevelRun, ALevelWithoutGoalsCompletesOnTheFirstTickWithTimeZero) {
    world::Level level = floor_level();
    level.goals.clear();
    ActiveLevel active = ActiveLevel::create(0, level, validator_for_tests(), kT0);
    PlayerProgress progress = PlayerProgress::create("Rodedad");
    active.start_run(kT0);
    // No step is recorded even though 0.5 s passes, and the time is zero.
    active.advance_walker(kT0 + 500ms);
    const auto result = complete_level(active, progress, world::World{}, kT0 + 500ms);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->kind, LevelResult::Kind::FirstSolve);
    const auto& completed = std::get<run_state::Completed>(active.run_state);
    EXPECT_EQ(completed.time, Duration{});
    // Only the Output node counts: neither input reaches it.
    EXPECT_EQ(completed.active_nodes, 1u);
    EXPECT_EQ(completed.finished, kT0 + 500ms);
    EXPECT_TRUE(active.walker.movement_steps.empty());
}

TEST(ActiveLevelRun, NothingHappensUnlessRunning) {
    ActiveLevel active = ActiveLevel::create(0, floor_level(), validator_for_tests(), kT0);
    build_floor(active, 0.48f);
    active.advance_walker(kT0 + 10s);
    EXPECT_EQ(active.walker.cell, (Cell{179, 716}));
    // Both goals are marked collected by hand, yet without a run no completion is recorded.
    active.level.goals[0].collected_at = Duration{1, 0};
    active.level.goals[1].collected_at = Duration{1, 0};
    PlayerProgress progress = PlayerProgress::create("Rodedad");
    EXPECT_FALSE(complete_level(active, progress, world::World{}, kT0 + 10s));
    EXPECT_TRUE(progress.level_progress.empty());
}

TEST(ActiveLevelRun, CompletesScoresAndIsTerminal) {
    ActiveLevel active = ActiveLevel::create(0, floor_level(), validator_for_tests(), kT0);
    build_floor(active, 0.48f);
    PlayerProgress progress = PlayerProgress::create("Rodedad");
    active.start_run(kT0);
    const auto result = play(active, progress, world::World{}, kT0, 16'666'667ns);
    ASSERT_TRUE(result);
    const auto& completed = std::get<run_state::Completed>(active.run_state);
    // The progress solution keeps all 4 nodes, but only the 3 that reach the output are scored.
    EXPECT_EQ(completed.active_nodes, 3u);  // Output, Step, InputY; the unlinked InputX does not count
    EXPECT_EQ(completed.time, active.level.goals[1].collected_at);
    EXPECT_LT(active.level.goals[0].collected_at, active.level.goals[1].collected_at);
    EXPECT_EQ(progress.level_progress.at("test_floor"), (LevelScores{completed.time, 3}));
    EXPECT_EQ(progress.solutions.at("test_floor").dag.node_count(), 4u);

    const Cell finished = active.walker.cell;
    // A completed run is terminal: later ticks neither move the walker nor complete the level
    // again.
    active.advance_walker(kT0 + 60s);
    EXPECT_EQ(active.walker.cell, finished);
    EXPECT_FALSE(complete_level(active, progress, world::World{}, kT0 + 60s));
}

TEST(ActiveLevelRun, TheScoreDoesNotDependOnTheFrameRate) {
    std::optional<Duration> reference;
    std::optional<Cell> reference_cell;
    for (std::chrono::nanoseconds frame : std::initializer_list<std::chrono::nanoseconds>{
             1ms, 6'944'444ns, 16'666'667ns, 33'333'333ns, 250ms, 30s}) {
        ActiveLevel active = ActiveLevel::create(0, floor_level(), validator_for_tests(), kT0);
        build_floor(active, 0.48f);
        PlayerProgress progress = PlayerProgress::create("Rodedad");
        active.start_run(kT0);
        ASSERT_TRUE(play(active, progress, world::World{}, kT0, frame, 60s)) << frame.count();
        const Duration time = std::get<run_state::Completed>(active.run_state).time;
        if (!reference) {
            reference = time;
            reference_cell = active.walker.cell;
        }
        EXPECT_EQ(time, *reference) << frame.count();
        EXPECT_EQ(active.walker.cell, *reference_cell) << frame.count();
    }
}

TEST(ActiveLevelRun, AnEditAfterCompletionCannotCompleteAGraphThatSolvesNothing) {
    ActiveLevel active = ActiveLevel::create(0, floor_level(), validator_for_tests(), kT0);
    build_floor(active, 0.48f);
    PlayerProgress progress = PlayerProgress::create("Rodedad");
    active.start_run(kT0);
    ASSERT_TRUE(play(active, progress, world::World{}, kT0, 16'666'667ns));
    const LevelScores solved = progress.level_progress.at("test_floor");

    // The player unplugs the floor: a structural edit stops the run without moving the walker.
    const auto link = active.editor.graph.input_link(active.editor.graph.output, 0);
    ASSERT_TRUE(link);
    active.editor.graph.remove_link(link->first);
    EXPECT_EQ(active.recompile(validator_for_tests(), kT0), CompileOutcome::Compiled);
    EXPECT_EQ(run_state_code(active.run_state), 6);

    // Start again: the walker begins at the start with nothing collected and falls through the level.
    const Instant again = kT0 + 100s;
    active.start_run(again);
    EXPECT_EQ(active.walker.cell, (Cell{179, 716}));
    EXPECT_FALSE(active.level.goals[0].collected_at);
    // With the floor unplugged there is only open space, so the walker falls for 20 s without
    // touching a goal.
    EXPECT_FALSE(play(active, progress, world::World{}, again, 16'666'667ns, 20s));
    EXPECT_EQ(progress.level_progress.at("test_floor"), solved);
    // Neither the stored score nor the stored solution is replaced by the graph that failed.
    EXPECT_EQ(progress.solutions.at("test_floor").active_node_count(), 3u);
}

TEST(ActiveLevelRun, StopPutsTheWalkerBackForTheCurrentResolution) {
    ActiveLevel active = ActiveLevel::create(0, floor_level(), validator_for_tests(), kT0);
    build_floor(active, 0.48f);
    active.start_run(kT0);
    active.advance_walker(kT0 + 3500ms);
    EXPECT_NE(active.walker.cell, (Cell{179, 716}));
    EXPECT_TRUE(active.level.goals[0].collected_at);
    // Doubling the cells to 1792 halves the step to 3 472 222 ns.
    active.set_scene_resolution(1792);
    EXPECT_EQ(active.step_duration, RunTime{3'472'222});
    active.stop_run(kT0);
    // (358, 1433) is (0.2 × 1792, 0.8 × 1792) = (358.4, 1433.6) rounded down.
    EXPECT_EQ(active.walker.cell, (Cell{358, 1433}));
    EXPECT_FALSE(active.level.goals[0].collected_at);
    EXPECT_TRUE(active.walker.movement_steps.empty());
    EXPECT_EQ(active.walker.velocity, Vec2{});
    EXPECT_EQ(run_state_code(active.run_state), 6);
}

TEST(ActiveLevelRun, LiteralEditsReachTheTerrainWithoutRecompiling) {
    ActiveLevel active = ActiveLevel::create(0, floor_level(), validator_for_tests(), kT0);
    build_floor(active, 0.48f);
    const auto step = active.editor.graph.input_link(active.editor.graph.output, 0)->second;
    // Only refresh_inspector follows, with no recompile, yet the walker below lands on the 0.3
    // floor.
    active.editor.graph.set_literal(step, 0, 0.3f);
    active.refresh_inspector();
    active.start_run(kT0);
    active.advance_walker(kT0 + 4s);
    // Landed on the lower floor: solid up to y = 0.3, so the first open cell is 269.
    EXPECT_EQ(active.walker.cell.y, 269);
}

TEST(ActiveLevelRun, StepsFollowTheClockAcrossTicks) {
    ActiveLevel active = ActiveLevel::create(0, floor_level(), validator_for_tests(), kT0);
    build_floor(active, 0.48f);
    active.start_run(kT0);
    // Earlier than the run's start, so it must take no steps.
    active.advance_walker(kT0 - 1s);  // a tick from before the run started
    active.advance_walker(kT0 + 1s);
    // 1 s / 6 944 444 ns = 144.00001, so 144 steps.
    EXPECT_EQ(std::get<run_state::Running>(active.run_state).steps_done, 144u);
    active.advance_walker(kT0 + 1s + 3ms);
    // 1.003 s holds 144.4 steps, still 144 whole ones.
    EXPECT_EQ(std::get<run_state::Running>(active.run_state).steps_done, 144u);
    active.advance_walker(kT0 + 1s + 7ms);
    // 1.007 s holds 145.008 steps; movement_steps records one entry for each step taken.
    EXPECT_EQ(std::get<run_state::Running>(active.run_state).steps_done, 145u);
    EXPECT_EQ(active.walker.movement_steps.size(), 145u);
}

}  // namespace
}  // namespace gf::game
