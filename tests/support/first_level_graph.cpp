/*
 * Builds the first level's starting graph, with the Step's socket 0 literal at 0.55. The connect
 * calls name nodes by index, relying on create having made the Output as node 0, so InputY is 1
 * and Step 2.
 */
#include "support/first_level_graph.h"

#include <gtest/gtest.h>

namespace gf::test {

nodes::ShaderNodeGraph first_level_graph() {
    using nodes::ShaderFunction;
    nodes::ShaderNodeGraph graph = nodes::ShaderNodeGraph::create();
    graph.add_node(ShaderFunction::InputY, -2.5f, 0.0f);
    nodes::NodeIndex step = graph.add_node(ShaderFunction::Step, 0.0f, 0.0f);
    graph.set_literal(step, 0, 0.55f);
    EXPECT_TRUE(graph.connect(1, 2, 1));
    EXPECT_TRUE(graph.connect(2, 0, 0));
    return graph;
}

}  // namespace gf::test
