/*
 * Builds the reading-error texts for stored graphs and checks whether an already built player
 * graph can be used as it stands. The `detail` helpers turn hole, size and `dag::BuildError`
 * refusals into messages for `graph_from_record`. `unusable_player_graph` first checks that the
 * output index names an `Output` node. It then visits every slot below the node bound, checks each
 * present node's field count and the sockets of its incoming links, and returns the first
 * failure's text or nothing.
 */
#include "game/world/stored_graph.h"

#include <array>

namespace gf::world {

namespace detail {

std::string node_hole_refused(std::uint32_t hole) {
    return "invalid value: node hole `" + std::to_string(hole) + "` is not allowed.";
}

// `what` names the slot kind, for example "node" or "edge", and the limit shown is the largest
// 32-bit unsigned value.
std::string too_many_slots(std::string_view what, std::uint64_t count) {
    return "invalid size: graph " + std::string(what) + " count " + std::to_string(count) +
           " exceeds index type maximum 4294967295";
}

std::string build_refused(const dag::BuildError& error) {
    switch (error.kind) {
        case dag::BuildError::Kind::TooManySlots:
            return too_many_slots("node", error.index);
        case dag::BuildError::Kind::MissingNode:
            // An index below the bound names a slot that exists but is empty. With node bound 5,
            // index 2 is reported as vacant and index 7 as not existing.
            if (error.index < error.node_bound) {
                return "invalid value: node index `" + std::to_string(error.index) +
                       "` is a vacant slot of the graph and cannot hold a link";
            }
            return "invalid value: node index `" + std::to_string(error.index) +
                   "` does not exist in graph with node bound " + std::to_string(error.node_bound);
        // A cycle breaks out to the final return, which also covers any kind not listed in the
        // switch.
        case dag::BuildError::Kind::Cycle:
            break;
    }
    return "Expected an acyclic graph but found graph with cycles instead";
}

}  // namespace detail

std::optional<std::string> unusable_player_graph(const nodes::ShaderNodeGraph::Dag& dag,
                                                 std::uint32_t output) {
    const nodes::Node* out = dag.node_weight(output);
    // The refusal text names what sits at `output`: a node of another kind, an empty slot below
    // the bound, or nothing at all past it.
    if (out == nullptr || out->function != nodes::ShaderFunction::Output) {
        std::string found = out != nullptr
                                ? "a node of kind `" + std::string(nodes::function_name(out->function)) + "`"
                            : output < dag.node_bound() ? std::string("a vacant slot")
                                                        : std::string("no slot");
        return "Expected an `Output` node at output index " + std::to_string(output) + " but found " + found +
               " instead";
    }
    for (std::uint32_t n = 0; n < dag.node_bound(); ++n) {
        const nodes::Node* node = dag.node_weight(n);
        if (node == nullptr)
            continue;
        std::uint16_t wanted = nodes::input_count(node->function);
        if (node->fields.size() != wanted) {
            return "Expected " + std::to_string(wanted) + " fields on node " + std::to_string(n) +
                   " of kind `" + std::string(nodes::function_name(node->function)) + "` but found " +
                   notation::detail::count_text(node->fields.size()) + " instead";
        }
        // The counts are zeroed afresh for each node. The socket check below runs first, so the
        // array is only indexed with a socket below the node's field count.
        std::array<int, nodes::kMaxFields> links_into{};
        for (dag::EdgeIndex e : dag.incoming(n)) {
            std::uint64_t socket = dag.edge_weight(e)->output_socket;
            if (socket >= node->fields.size()) {
                return "Expected a socket below " + std::to_string(node->fields.size()) + " on node " +
                       std::to_string(n) + " but found socket " + std::to_string(socket) + " instead";
            }
            // The count is incremented before it is compared. Two links into socket 1 raise its
            // count to 2 and produce a refusal that reports 2 links.
            if (++links_into[socket] > 1) {
                return "Expected at most one link into socket " + std::to_string(socket) + " of node " +
                       std::to_string(n) + " but found " + std::to_string(links_into[socket]) +
                       " links instead";
            }
        }
    }
    return std::nullopt;
}

}  // namespace gf::world
