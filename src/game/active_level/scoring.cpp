/*
 * Records a finished run in the player's progress. level_successors reads the level DAG for the
 * short names a solved level opens. record_level_result stores the solution, opens those names and
 * ranks the run's time and active node count against the stored best, updating each score
 * separately.
 */
#include "game/active_level/scoring.h"

namespace gf::game {

std::vector<std::string> level_successors(const world::World& world, std::uint32_t level_index) {
    std::vector<std::string> successors;
    // An index outside the DAG yields no successors rather than failing.
    if (!world.levels.contains_node(level_index))
        return successors;
    for (dag::EdgeIndex edge : world.levels.outgoing(level_index)) {
        // Edges whose target has no level weight are skipped.
        if (const world::Level* next = world.levels.node_weight(world.levels.edge_target(edge))) {
            successors.push_back(next->short_name);
        }
    }
    return successors;
}

LevelResult record_level_result(PlayerProgress& progress, Duration time, std::uint64_t active_nodes,
                                std::string_view short_name, nodes::ShaderNodeGraph solution,
                                std::span<const std::string> successors) {
    const std::string key(short_name);
    // The solution is replaced on every completion, even when neither score improves.
    progress.solutions.insert_or_assign(key, std::move(solution));
    for (const std::string& next : successors)
        progress.unlocked.insert(next);

    // try_emplace seeds a first solve with this run's own scores; otherwise it leaves the entry
    // alone and hands back the stored best for comparison.
    const auto [entry, inserted] = progress.level_progress.try_emplace(key, LevelScores{time, active_nodes});
    LevelScores& best = entry->second;
    if (inserted)
        return LevelResult{LevelResult::Kind::FirstSolve, best};

    // Durations compare seconds first, then nanoseconds; equal scores are neither faster nor fewer.
    const bool faster = time < best.time;
    const bool fewer = active_nodes < best.active_nodes;
    if (faster)
        best.time = time;
    if (fewer)
        best.active_nodes = active_nodes;
    using Kind = LevelResult::Kind;
    // A stored 12 s with 5 nodes against a run of 10 s with 6 nodes gives TimeImproved and a best
    // of 10 s with 5 nodes.
    const Kind kind = faster && fewer ? Kind::BothImproved
                      : fewer         ? Kind::NodesImproved
                      : faster        ? Kind::TimeImproved
                                      : Kind::NotImproved;
    return LevelResult{kind, best};
}

}  // namespace gf::game
