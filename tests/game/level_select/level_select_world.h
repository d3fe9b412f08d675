// The embedded world with every level open and, optionally, each level's best solution stored, as the
// level select builds its map from it.
#pragma once

#include "base/fault.h"
#include "game/level_select/level_select_state.h"
#include "game/stand_in_validator.h"
#include "game/world/documents.h"
#include "nodes/editor/editor_graph.h"
#include "support/level_solutions.h"

#include <gtest/gtest.h>

namespace gf::game::test_world {

// Loads the embedded world document once, on the first call, and keeps it in a function-local
// static, so every caller shares the same world. A document that does not read ends the run
// through fault rather than leaving an empty world behind.
inline const world::World& embedded_world() {
    static const world::World world = [] {
        auto loaded = world::World::from_notation(world::world_document());
        if (!loaded)
            fault("the embedded world does not read");
        return std::move(*loaded);
    }();
    return world;
}

// Builds progress for a player named "Mo" with every level of the embedded world unlocked by its
// short name. With `solved`, each level also gets its Best test solution, built on an editor graph
// started at `now`. That graph is stored even when building fails, and the failure is recorded as
// a non-fatal test error.
inline PlayerProgress all_open(bool solved, Instant now) {
    PlayerProgress progress = PlayerProgress::create("Mo");
    const world::World& world = embedded_world();
    static test::StandInValidator none;
    for (dag::NodeIndex i = 0; i < world.levels.node_bound(); ++i) {
        const world::Level& level = *world.levels.node_weight(i);
        progress.unlocked.insert(level.short_name);
        if (!solved)
            continue;
        auto editor =
            nodes::EditorGraph::from_starting_graph(level.starting_graph, level.allowed_nodes, none, now);
        EXPECT_TRUE(test::build_solution(i, test::Solution::Best, editor.graph));
        progress.solutions.insert_or_assign(level.short_name, editor.graph);
    }
    return progress;
}

}  // namespace gf::game::test_world
