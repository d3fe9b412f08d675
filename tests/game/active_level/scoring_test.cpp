// Scoring a completed run: first solves, improvements of time and node count each on its own, the
// stored solution and the levels a solve opens.
#include "game/active_level/scoring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gf::game {
namespace {

using Kind = LevelResult::Kind;

// Builds a Duration from whole seconds and nanoseconds; the cases below compare these two fields,
// seconds first.
Duration at(std::uint64_t secs, std::uint32_t nanos) {
    return Duration{secs, nanos};
}

// Returns the created graph with `extra` Add nodes on top; the tests expect one node more than
// `extra` (2 gives 3, 4 gives 5), so create() starts the graph with a single node.
nodes::ShaderNodeGraph graph_with_nodes(int extra) {
    nodes::ShaderNodeGraph graph = nodes::ShaderNodeGraph::create();
    for (int i = 0; i < extra; ++i)
        graph.add_node(nodes::ShaderFunction::Add, 0.0f, static_cast<float>(i));
    return graph;
}

// A first solve of a level with no stored scores: the result is FirstSolve carrying the run's own
// scores, scores and graph are stored under the level's short name, and every listed successor
// joins the unlocked set.
TEST(RecordLevelResult, FirstSolveStoresScoresSolutionAndOpensSuccessors) {
    PlayerProgress progress = PlayerProgress::create("Rodedad");
    const std::vector<std::string> next{"yinput", "other"};
    const LevelResult result =
        record_level_result(progress, at(3, 500), 4, "floor", graph_with_nodes(2), next);
    EXPECT_EQ(result, (LevelResult{Kind::FirstSolve, LevelScores{at(3, 500), 4}}));
    EXPECT_EQ(progress.level_progress.at("floor"), (LevelScores{at(3, 500), 4}));
    // Three is the created node plus the two added, so the stored solution is the graph that was
    // passed in.
    EXPECT_EQ(progress.solutions.at("floor").dag.node_count(), 3u);
    EXPECT_EQ(progress.unlocked, (std::unordered_set<std::string>{"yinput", "other"}));
}

// Time and node count are judged separately against the stored best: a field improves only when
// strictly smaller, and the stored best becomes the minimum of each field, so "faster, more nodes"
// takes 1 s but keeps 5 nodes.
TEST(RecordLevelResult, TimeAndNodesRankedEachOnItsOwn) {
    struct Case {
        const char* what;
        Duration time;
        std::uint64_t nodes;
        Kind kind;
        LevelScores best;
    };
    // Stored before each case: 3.5 s with 5 nodes.
    const Case cases[] = {
        {"equal", at(3, 500'000'000), 5, Kind::NotImproved, {at(3, 500'000'000), 5}},
        {"slower, more nodes", at(4, 0), 6, Kind::NotImproved, {at(3, 500'000'000), 5}},
        {"one nanosecond faster", at(3, 499'999'999), 5, Kind::TimeImproved, {at(3, 499'999'999), 5}},
        {"faster, more nodes", at(1, 0), 9, Kind::TimeImproved, {at(1, 0), 5}},
        {"fewer nodes, slower", at(9, 0), 3, Kind::NodesImproved, {at(3, 500'000'000), 3}},
        {"fewer nodes, same time", at(3, 500'000'000), 4, Kind::NodesImproved, {at(3, 500'000'000), 4}},
        {"both", at(2, 999'999'999), 1, Kind::BothImproved, {at(2, 999'999'999), 1}},
        // Seconds decide before nanoseconds.
        {"more nanoseconds, fewer seconds",
         at(2, 999'999'999),
         5,
         Kind::TimeImproved,
         {at(2, 999'999'999), 5}},
        {"fewer nanoseconds, more seconds", at(4, 0), 5, Kind::NotImproved, {at(3, 500'000'000), 5}},
    };
    // Each case starts from a fresh progress seeded with the same 3.5 s / 5 best, so no case sees
    // what an earlier case stored.
    for (const Case& c : cases) {
        PlayerProgress progress = PlayerProgress::create("Rodedad");
        progress.level_progress["add"] = LevelScores{at(3, 500'000'000), 5};
        const LevelResult result =
            record_level_result(progress, c.time, c.nodes, "add", graph_with_nodes(0), {});
        EXPECT_EQ(result, (LevelResult{c.kind, c.best})) << c.what;
        EXPECT_EQ(progress.level_progress.at("add"), c.best) << c.what;
    }
}

// A second solve that improves nothing still stores its own graph: five nodes, the created one
// plus four added, replacing the first solve's single-node graph.
TEST(RecordLevelResult, ResolvingReplacesTheSolutionEvenWithoutImprovement) {
    PlayerProgress progress = PlayerProgress::create("Rodedad");
    (void)record_level_result(progress, at(1, 0), 3, "floor", graph_with_nodes(0), {});
    const std::vector<std::string> next{"yinput"};
    const LevelResult again = record_level_result(progress, at(2, 0), 3, "floor", graph_with_nodes(4), next);
    EXPECT_EQ(again.kind, Kind::NotImproved);
    EXPECT_EQ(progress.solutions.at("floor").dag.node_count(), 5u);
    // Successors open on every solve, not only the first.
    EXPECT_TRUE(progress.unlocked.contains("yinput"));
    // Still one scores entry: a repeated solve updates the level's entry instead of adding
    // another.
    EXPECT_EQ(progress.level_progress.size(), 1u);
}

// A level with only its short name set, which is what level_successors reports.
world::Level named(std::string short_name) {
    world::Level level;
    level.short_name = std::move(short_name);
    return level;
}

// Successors are the short names at the ends of a level's direct outgoing edges; c has no outgoing
// edge, and an index with no node gives an empty list instead of failing.
TEST(LevelSuccessors, TheEndsOfTheLevelsOutgoingConnections) {
    world::World world;
    const auto a = world.levels.add_node(named("a"));
    const auto b = world.levels.add_node(named("b"));
    const auto c = world.levels.add_node(named("c"));
    ASSERT_TRUE(world.levels.add_edge(a, b, world::LevelConnection{}));
    ASSERT_TRUE(world.levels.add_edge(a, c, world::LevelConnection{}));
    ASSERT_TRUE(world.levels.add_edge(b, c, world::LevelConnection{}));
    std::vector<std::string> from_a = level_successors(world, a);
    // The order of outgoing edges is not fixed here, so the list is sorted before it is compared.
    std::sort(from_a.begin(), from_a.end());
    EXPECT_EQ(from_a, (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(level_successors(world, b), (std::vector<std::string>{"c"}));
    EXPECT_TRUE(level_successors(world, c).empty());
    EXPECT_TRUE(level_successors(world, 99).empty());
}

}  // namespace
}  // namespace gf::game
