// The graph a level opens with: the plain inputs x and y (or x, y and t) beside the output, or a prefilled
// graph with its literal values and locks. The world document stores it; the editor builds from it.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include "base/vec2.h"
#include "nodes/graph/elements.h"
#include "platform/dag/dag.h"

namespace gf::nodes {

struct StartingField {
    float value = 0;
    bool locked = false;
};

struct StartingNode {
    ShaderFunction function = ShaderFunction::Add;
    Vec2 position;
    // Entry i is input socket i; at most four.
    std::vector<StartingField> initial_field_values;
};

struct StartingLink {
    std::uint64_t output_socket = 0;  // the target node's input socket
    bool locked = false;
};

namespace starting_graph {
struct Xy {};
struct Xyt {};
struct Prefilled {
    dag::Dag<StartingNode, StartingLink> graph;
    std::uint32_t output = 0;
};
}  // namespace starting_graph

using StartingGraph = std::variant<starting_graph::Xy, starting_graph::Xyt, starting_graph::Prefilled>;

}  // namespace gf::nodes
