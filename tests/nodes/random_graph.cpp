/*
 * Builds seeded random shader graphs for tests. Each graph gets a random number of nodes of random
 * kinds, with a random literal in every field. Then come random link attempts, one in four aimed
 * at the output, then random deletions that leave vacant slots. describe prints every slot for a
 * failure message. naive_reachable_nodes walks incoming links breadth first and keeps repeats.
 */
#include "random_graph.h"

#include <limits>
#include <random>
#include <sstream>

using namespace gf::nodes;

namespace {

// Draws from 0..5, or from 0..9 when extreme, so negative zero, the two infinities and the huge
// negative value only appear with extreme literals.
float random_literal(std::mt19937& rng, bool extreme) {
    std::uniform_int_distribution<int> pick(0, extreme ? 9 : 5);
    switch (pick(rng)) {
        case 0:
            return 0.0f;
        case 1:
            return std::uniform_real_distribution<float>(-1.0f, 1.0f)(rng);
        case 2:
            return std::uniform_real_distribution<float>(-10.0f, 10.0f)(rng);
        case 3:
            return static_cast<float>(std::uniform_int_distribution<int>(-4, 4)(rng));
        case 4:
            return std::uniform_real_distribution<float>(0.0f, 2.0f)(rng);
        case 5:
            return 0.5f;
        case 6:
            return -0.0f;
        case 7:
            return std::numeric_limits<float>::infinity();
        case 8:
            return -std::numeric_limits<float>::infinity();
        default:
            // Reached only by a draw of 9. -3.0e38 is near the most negative finite float, so one
            // more large operation on it can overflow.
            return -3.0e38f;
    }
}

}  // namespace

ShaderNodeGraph random_graph(std::uint32_t seed, const RandomGraphOptions& options) {
    // Every draw comes from this one engine in a fixed order, so for a given standard library the
    // same seed rebuilds the same graph.
    std::mt19937 rng(seed);
    ShaderNodeGraph graph = ShaderNodeGraph::create();
    std::uniform_int_distribution<std::uint32_t> count(1, options.max_nodes);
    std::uint32_t nodes = count(rng);
    // Kinds are drawn as raw enum values counted from 0; allow_cube widens the range to include
    // 15.
    std::uniform_int_distribution<int> kind(0, options.allow_cube ? 15 : 14);
    for (std::uint32_t i = 0; i < nodes; ++i) {
        auto function = static_cast<ShaderFunction>(kind(rng));
        NodeIndex n = graph.add_node(function, 0.0f, 0.0f);
        for (std::size_t k = 0; k < graph.dag.node_weight(n)->fields.size(); ++k) {
            graph.set_literal(n, k, random_literal(rng, options.extreme_literals));
        }
    }
    for (std::uint32_t i = 0; i < options.link_attempts; ++i) {
        std::uniform_int_distribution<NodeIndex> any(0, graph.dag.node_bound() - 1);
        NodeIndex from = any(rng), to = any(rng);
        // Most links head towards the output so that much of the graph reaches it.
        if (std::uniform_int_distribution<int>(0, 3)(rng) == 0)
            to = graph.output;
        const Node* target = graph.dag.node_weight(to);
        // A vacant slot has no weight, and a kind with no fields would give an empty range; both
        // fall back to a single socket, 0.
        std::uint64_t sockets = target ? std::max<std::uint64_t>(target->fields.size(), 1) : 1;
        std::uint64_t socket = std::uniform_int_distribution<std::uint64_t>(0, sockets - 1)(rng);
        (void)graph.connect(from, to, socket);
    }
    // Deletions come after all links and may pick the output, an already vacant slot or a repeated
    // index; the result of delete_node is ignored.
    for (std::uint32_t i = 0; i < options.deletions; ++i) {
        std::uniform_int_distribution<NodeIndex> any(0, graph.dag.node_bound() - 1);
        (void)graph.delete_node(any(rng));
    }
    return graph;
}

// Writes one line per slot up to node_bound, vacant ones included, listing each node's literals
// and then each incoming link as source@output_socket.
std::string describe(const ShaderNodeGraph& graph) {
    std::ostringstream out;
    out << "output " << graph.output << "\n";
    for (NodeIndex n = 0; n < graph.dag.node_bound(); ++n) {
        const Node* node = graph.dag.node_weight(n);
        if (!node) {
            out << n << ": vacant\n";
            continue;
        }
        out << n << ": " << function_name(node->function) << " [";
        for (const Field& field : node->fields)
            out << " " << field.literal_value;
        out << " ] from";
        for (LinkIndex e : graph.dag.incoming(n)) {
            out << " " << graph.dag.edge_source(e) << "@" << graph.dag.edge_weight(e)->output_socket;
        }
        out << "\n";
    }
    return out.str();
}

// Uses the vector as its own queue, indexing rather than iterating because push_back may
// reallocate. With output 0 fed by Add 2, whose two sockets both come from X 1, the list is [0, 2,
// 1, 1].
std::vector<NodeIndex> naive_reachable_nodes(const ShaderNodeGraph& graph, NodeIndex start) {
    std::vector<NodeIndex> list{start};
    for (std::size_t i = 0; i < list.size(); ++i) {
        for (LinkIndex e : graph.dag.incoming(list[i]))
            list.push_back(graph.dag.edge_source(e));
    }
    return list;
}
