// The player's graph as a level opens it (and as a reset returns it): the `Output` node with the input
// nodes of an `Xy` or `Xyt` level, or a prefilled graph as the level stores it.
#pragma once

#include "game/world/level.h"
#include "nodes/graph.h"

namespace gf::game {

nodes::ShaderNodeGraph player_graph_from_starting(const world::StartingGraph& starting, nodes::Instant now);

}  // namespace gf::game
