/*
 * Builds the player's graph from a level's starting kind. A prefilled level restores its stored
 * graph and output; every other kind starts from a freshly created graph with input nodes stacked
 * in a column at x = −2.5.
 */
#include "game/active_level/starting_graph.h"

namespace gf::game {

nodes::ShaderNodeGraph player_graph_from_starting(const world::StartingGraph& starting, nodes::Instant now) {
    using nodes::ShaderFunction;
    using nodes::ShaderNodeGraph;
    if (const auto* prefilled = std::get_if<world::starting_graph::Prefilled>(&starting)) {
        return ShaderNodeGraph::from_stored(prefilled->graph, prefilled->output, now);
    }
    ShaderNodeGraph graph = ShaderNodeGraph::create(now);
    if (std::holds_alternative<world::starting_graph::Xy>(starting)) {
        graph.add_node(ShaderFunction::InputX, -2.5f, 1.0f, now);
        graph.add_node(ShaderFunction::InputY, -2.5f, -1.0f, now);
    } else {
        // Any kind other than Prefilled or Xy gets X, Y and T, spaced 2 apart around 0.
        graph.add_node(ShaderFunction::InputX, -2.5f, 2.0f, now);
        graph.add_node(ShaderFunction::InputY, -2.5f, 0.0f, now);
        graph.add_node(ShaderFunction::InputT, -2.5f, -2.0f, now);
    }
    return graph;
}

}  // namespace gf::game
