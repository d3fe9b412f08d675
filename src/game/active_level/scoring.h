// Scoring a completed run into the player's progress: the solution graph, the levels the solved level
// opens and the level's best time and fewest active nodes, each kept independently. This is the only
// place where score records change. Nothing here fails.
#pragma once

#include "game/active_level/run_state.h"
#include "game/progress/progress.h"
#include "game/world/level.h"
#include "nodes/graph.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gf::game {

// The short names of the levels that solving level `level_index` opens (the ends of its outgoing
// connections), newest connection first; none for an index that is not a level.
std::vector<std::string> level_successors(const world::World& world, std::uint32_t level_index);

// Stores the solution (replacing any earlier one), opens the successors, and ranks the run's time and
// node count against the stored best, each on its own.
LevelResult record_level_result(PlayerProgress& progress, Duration time, std::uint64_t active_nodes,
                                std::string_view short_name, nodes::ShaderNodeGraph solution,
                                std::span<const std::string> successors);

}  // namespace gf::game
