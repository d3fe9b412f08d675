#include "support/level_solutions.h"

namespace gf::test {
namespace {

using nodes::NodeIndex;
using nodes::ShaderFunction;
using nodes::ShaderNodeGraph;

bool link(ShaderNodeGraph& graph, NodeIndex from, NodeIndex to, std::uint64_t socket) {
    return graph.connect(from, to, socket).has_value();
}

}  // namespace

bool build_solution(std::uint32_t level, Solution which, ShaderNodeGraph& graph) {
    const bool best = which == Solution::Best;
    switch (level) {
        case 0:
            // "floor": the floor (solid where y ≤ 0.55) is too high for the goal at y = 0.4: lower it.
            // Nodes: 0 Output, 1 InputY, 2 Step(in 0.55, threshold ← y).
            graph.set_literal(2, 0, best ? 0.4f : 0.38f);
            return true;
        case 1:
            // "yinput": the step compares two constants (all solid); compare y with the goals' height.
            // Nodes: 0 Output, 1 InputY, 2 Step(0.5, 0.5).
            graph.set_literal(2, 0, best ? 0.6f : 0.57f);
            return link(graph, 1, 2, 1);
        case 2:
            // "xinput": solid below the diagonal (y ≤ x); the walker falls onto it and climbs it.
            // Nodes: 0 Output, 1 InputY, 2 InputX, 3 Step(0.0, 0.55).
            return link(graph, 2, 3, 0) && link(graph, 1, 3, 1);
        case 3: {
            // "add": solid below the falling line x + y = 0.9 through all three goals.
            // Nodes: 0 Output, 1 InputY, 2 InputX, 3 Step(0.55, 0.0).
            const NodeIndex add = graph.add_node(ShaderFunction::Add, -1.5f, 0.0f);
            graph.set_literal(3, 0, best ? 0.9f : 0.88f);
            return link(graph, 2, add, 0) && link(graph, 1, add, 1) && link(graph, add, 3, 1);
        }
        case 4: {
            // "boolean_or": a valley: solid below the rising diagonal or below the falling line x + y = 0.8.
            // Nodes: 0 Output, 1 InputX, 2 InputY, 3 Step(x, y), 4 Add(x, y), 5 Step(0.5, x + y).
            const NodeIndex either = graph.add_node(ShaderFunction::Add, 6.0f, 0.0f);
            graph.set_literal(5, 0, best ? 0.8f : 0.78f);
            return link(graph, 3, either, 0) && link(graph, 5, either, 1) && link(graph, either, 0, 0);
        }
        case 5: {
            // "test_1": a floor at y = 0.5 that turns into the rising diagonal at x = 0.5.
            // Nodes: 0 Output, 1 InputX, 2 InputY.
            const NodeIndex diagonal = graph.add_node(ShaderFunction::Step, 0.0f, 2.0f);
            const NodeIndex floor = graph.add_node(ShaderFunction::Step, 0.0f, -2.0f);
            const NodeIndex either = graph.add_node(ShaderFunction::Add, 2.5f, 0.0f);
            graph.set_literal(floor, 0, best ? 0.5f : 0.48f);
            return link(graph, 1, diagonal, 0) && link(graph, 2, diagonal, 1) && link(graph, 2, floor, 1) &&
                   link(graph, diagonal, either, 0) && link(graph, floor, either, 1) &&
                   link(graph, either, 0, 0);
        }
        case 6: {
            // "multiply": the slope y = 0.4 + x is too steep; a third of it passes near all three goals.
            // Nodes: 0 Output, 1 InputX, 2 InputY, 3 Step(in ← Add, threshold ← y), 4 Add(0.4, ← x unlocked).
            const NodeIndex third = graph.add_node(ShaderFunction::Multiply, -3.0f, 2.0f);
            graph.set_literal(third, 1, 1.0f / 3.0f);
            if (!best)
                graph.set_literal(4, 0, 0.39f);
            // Plugging the multiply into the add's socket replaces the unlocked link from x.
            return link(graph, 1, third, 0) && link(graph, third, 4, 1);
        }
        default:
            return false;
    }
}

std::vector<std::size_t> collection_order(std::uint32_t level) {
    switch (level) {
        case 0:
            return {0};
        case 1:
        case 2:
            return {2, 1, 0};
        default:
            return {0, 1, 2};
    }
}

}  // namespace gf::test
