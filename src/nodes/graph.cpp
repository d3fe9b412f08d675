/*
 * Keeps the shader graph as an acyclic container of Nodes joined by Links; a link's output_socket
 * names the input socket it feeds on its target. A new graph holds one Output node, and a loaded
 * one is normalised so that each node has its kind's field count and each input socket holds at
 * most one link. Editing calls report refusals as EditorError codes, while the literal, preview
 * and position accessors fault on a missing node. Inspector values are computed in topological
 * order.
 */
#include "nodes/graph.h"

#include "base/fault.h"

#include "nodes/graph/evaluate_inline.h"

#include <set>

namespace gf::nodes {
namespace {

// Nodes of these four kinds are the graph's fixed inputs and output, which delete_node refuses to
// remove.
bool is_protected(ShaderFunction kind) {
    return kind == ShaderFunction::InputX || kind == ShaderFunction::InputY ||
           kind == ShaderFunction::InputT || kind == ShaderFunction::Output;
}

// New nodes start with the kind's default fields and an open preview whose toggle time is `now`.
Node make_node(ShaderFunction kind, float x, float y, Instant now) {
    Node node;
    node.function = kind;
    node.position = Vec2{x, y};
    node.fields = default_fields(kind);
    node.preview_toggled_at = now;
    node.preview_open = true;
    return node;
}

}  // namespace

ShaderNodeGraph ShaderNodeGraph::create(Instant now) {
    ShaderNodeGraph graph;
    graph.output = graph.dag.add_node(make_node(ShaderFunction::Output, 4.0f, 0.0f, now));
    return graph;
}

Result<ShaderNodeGraph, std::string> ShaderNodeGraph::from_loaded(Dag dag, std::uint32_t output) {
    const Node* out = dag.node_weight(output);
    if (!out || out->function != ShaderFunction::Output) {
        return Err(std::string("the graph's output index does not name an output node"));
    }
    ShaderNodeGraph graph;
    graph.dag = std::move(dag);
    graph.output = output;
    for (NodeIndex n = 0; n < graph.dag.node_bound(); ++n) {
        Node* node = graph.dag.node_weight(n);
        if (!node)
            continue;
        // Loaded fields are matched to the defaults by position. A loaded list of 3 for a kind
        // with 2 defaults keeps its first 2 values, and a shorter list keeps its values and takes
        // defaults for the rest.
        FieldList fields = default_fields(node->function);
        std::size_t kept = std::min<std::size_t>(fields.size(), node->fields.size());
        for (std::size_t i = 0; i < kept; ++i)
            fields[i] = node->fields[i];
        node->fields = fields;
    }
    // Runs after every field list is resized, so the socket checks see each kind's real socket
    // count.
    graph.drop_unusable_links();
    return graph;
}

void ShaderNodeGraph::drop_unusable_links() {
    std::vector<LinkIndex> unusable;
    for (NodeIndex n = 0; n < dag.node_bound(); ++n) {
        const Node* node = dag.node_weight(n);
        if (!node)
            continue;
        // The size check comes first, so taken is indexed only below fields.size(). That stays in
        // range while no kind has more than kMaxFields fields. The first link on a socket in
        // incoming order stays, and later ones are collected and removed after the scan.
        bool taken[kMaxFields] = {false, false, false, false};
        for (LinkIndex e : dag.incoming(n)) {
            std::uint64_t socket = dag.edge_weight(e)->output_socket;
            if (socket >= node->fields.size() || taken[socket]) {
                unusable.push_back(e);
            } else {
                taken[socket] = true;
            }
        }
    }
    for (LinkIndex e : unusable)
        dag.remove_edge(e);
}

NodeIndex ShaderNodeGraph::add_node(ShaderFunction kind, float x, float y, Instant now) {
    return dag.add_node(make_node(kind, x, y, now));
}

Result<std::optional<LinkIndex>, EditorError> ShaderNodeGraph::connect(NodeIndex from, NodeIndex to,
                                                                       std::uint64_t socket) {
    const Node* target = dag.node_weight(to);
    if (!target || socket >= target->fields.size())
        return Err(EditorError::NonexistentSocket);
    // The old link on the socket is removed only once the new one is added, so a refused
    // connection leaves it in place. A failed add is reported as WouldCycle. The removed index is
    // returned, or nullopt when the socket was free.
    std::optional<LinkIndex> holder;
    if (auto existing = input_link(to, socket))
        holder = existing->first;
    auto added = dag.add_edge(from, to, Link{socket, false});
    if (!added)
        return Err(EditorError::WouldCycle);
    if (holder)
        dag.remove_edge(*holder);
    return holder;
}

EditorError ShaderNodeGraph::delete_node(NodeIndex node) {
    const Node* found = dag.node_weight(node);
    if (!found)
        return EditorError::NonexistentNode;
    if (is_protected(found->function))
        return EditorError::ProtectedNode;
    dag.remove_node(node);
    return EditorError::NoError;
}

void ShaderNodeGraph::remove_link(LinkIndex link) {
    dag.remove_edge(link);
}

std::optional<std::pair<LinkIndex, NodeIndex>> ShaderNodeGraph::input_link(NodeIndex node,
                                                                           std::uint64_t socket) const {
    // Returns the first incoming link on `socket` with its source; with none, evaluation reads the
    // socket's literal.
    for (LinkIndex e : dag.incoming(node)) {
        if (dag.edge_weight(e)->output_socket == socket)
            return std::pair{e, dag.edge_source(e)};
    }
    return std::nullopt;
}

float ShaderNodeGraph::literal(NodeIndex node, std::size_t socket) const {
    const Node* found = dag.node_weight(node);
    if (!found)
        fault("Trying to get literal on nonexistent node!");
    return found->fields[socket].literal_value;
}

void ShaderNodeGraph::set_literal(NodeIndex node, std::size_t socket, float value) {
    Node* found = dag.node_weight(node);
    if (!found)
        fault("Trying to set literal on nonexistent node!");
    found->fields[socket].literal_value = value;
}

Instant ShaderNodeGraph::toggle_preview(NodeIndex node, Instant now) {
    Node* found = dag.node_weight(node);
    if (!found)
        fault("Trying to toggle preview on nonexistent node!");
    found->preview_open = !found->preview_open;
    found->preview_toggled_at = now;
    return now;
}

void ShaderNodeGraph::clear_inspector_values() {
    for (NodeIndex n : dag.topological_order())
        dag.node_weight(n)->inspector_value.reset();
}

void ShaderNodeGraph::evaluate_inspector_values(float x, float y, float t) {
    // Topological order evaluates every link's source before the node that reads it, so each
    // linked value already exists when needed.
    for (NodeIndex n : dag.topological_order()) {
        Node* node = dag.node_weight(n);
        if (!node)
            fault("The graph container's order holds a node that is not in the graph");
        // Each input takes its literal unless a link feeds it the source's value, and unused slots
        // stay 0. Example: a two-field node linked on socket 0 to a node valued 2.5, with literal
        // 1 on socket 1, gets {2.5, 1, 0, 0}.
        float inputs[kMaxFields] = {0.0f, 0.0f, 0.0f, 0.0f};
        for (std::size_t k = 0; k < node->fields.size(); ++k) {
            inputs[k] = node->fields[k].literal_value;
            if (auto link = input_link(n, k)) {
                const std::optional<float>& value = dag.node_weight(link->second)->inspector_value;
                if (!value)
                    fault("Error evaluating node: node is missing inspector value!");
                inputs[k] = *value;
            }
        }
        node->inspector_value = detail::evaluate_block(node->function, inputs, node->fields.size(), x, y, t);
    }
}

// The list that expands every node's incoming links once per path is ordered by path length, and within
// one length by the path's link positions read from `start` outwards. A node's last entry therefore lies
// in the deepest level that holds it, at its highest-ranked path there. One level of distinct nodes,
// ordered by their highest rank, gives the next: a source's rank is its highest (parent rank, link
// position) pair, found by visiting the parents in order and keeping each source's last visit.
std::vector<NodeIndex> ShaderNodeGraph::reachable_nodes(NodeIndex start) const {
    if (!dag.contains_node(start))
        return {};
    std::vector<std::vector<NodeIndex>> levels{{start}};
    // Indexed by node slot, this holds the clock value of a source's latest visit.
    std::vector<std::uint64_t> last_visit(dag.node_bound(), 0);
    std::vector<NodeIndex> visits;
    std::uint64_t clock = 0;
    while (true) {
        visits.clear();
        // Visit i of this level is stamped first + i, so comparing stamps tells whether it was
        // that source's last visit in the level.
        std::uint64_t first = clock + 1;
        for (NodeIndex parent : levels.back()) {
            for (LinkIndex e : dag.incoming(parent)) {
                NodeIndex source = dag.edge_source(e);
                last_visit[source] = ++clock;
                visits.push_back(source);
            }
        }
        if (visits.empty())
            break;
        std::vector<NodeIndex> next;
        for (std::size_t i = 0; i < visits.size(); ++i) {
            // Keeping only last visits leaves each source once, at its highest-ranked position.
            if (last_visit[visits[i]] == first + i)
                next.push_back(visits[i]);
        }
        levels.push_back(std::move(next));
    }
    // Keep each node's last entry: walk from the deepest level backwards, then reverse.
    std::vector<bool> seen(dag.node_bound(), false);
    std::vector<NodeIndex> order;
    // Example: S with links from A then B, and A with a link from B, gives levels {S}, {A, B},
    // {B}. The backward walk collects B, A, S, and the reverse returns S, A, B.
    for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
        for (auto n = level->rbegin(); n != level->rend(); ++n) {
            if (!seen[*n]) {
                seen[*n] = true;
                order.push_back(*n);
            }
        }
    }
    std::reverse(order.begin(), order.end());
    return order;
}

std::vector<NodeIndex> ShaderNodeGraph::emission_order(NodeIndex start) const {
    // Reversed, sources come before the nodes that read them: B, A, S in the example above.
    std::vector<NodeIndex> order = reachable_nodes(start);
    std::reverse(order.begin(), order.end());
    return order;
}

// The output itself is counted, so a lone output gives 1.
std::uint32_t ShaderNodeGraph::active_node_count() const {
    // Every node that reaches the output, found by a plain search.
    if (!dag.contains_node(output))
        return 0;
    std::vector<bool> seen(dag.node_bound(), false);
    std::vector<NodeIndex> stack{output};
    seen[output] = true;
    std::uint32_t count = 0;
    while (!stack.empty()) {
        NodeIndex n = stack.back();
        stack.pop_back();
        ++count;
        for (LinkIndex e : dag.incoming(n)) {
            NodeIndex source = dag.edge_source(e);
            if (!seen[source]) {
                seen[source] = true;
                stack.push_back(source);
            }
        }
    }
    return count;
}

std::map<NodeIndex, std::uint32_t> ShaderNodeGraph::literal_offsets() const {
    std::map<NodeIndex, std::uint32_t> offsets;
    // Offsets are running totals of field counts in slot order, the same order literal_values
    // uses. Slot 0 with 2 fields and slot 2 with 1 give {0: 0, 2: 2}.
    std::uint32_t next = 0;
    for (NodeIndex n = 0; n < dag.node_bound(); ++n) {
        if (const Node* node = dag.node_weight(n)) {
            offsets.emplace(n, next);
            next += node->fields.size();
        }
    }
    return offsets;
}

std::vector<float> ShaderNodeGraph::literal_values() const {
    std::vector<float> values;
    for (NodeIndex n = 0; n < dag.node_bound(); ++n) {
        if (const Node* node = dag.node_weight(n)) {
            for (const Field& field : node->fields)
                values.push_back(field.literal_value);
        }
    }
    return values;
}

std::vector<Vec2> ShaderNodeGraph::node_positions(std::span<const NodeIndex> nodes) const {
    std::vector<Vec2> positions;
    positions.reserve(nodes.size());
    for (NodeIndex n : nodes) {
        const Node* node = dag.node_weight(n);
        if (!node)
            fault("Asked for the position of a nonexistent node");
        positions.push_back(node->position);
    }
    return positions;
}

std::vector<SocketInput> ShaderNodeGraph::socket_states(NodeIndex n) const {
    std::vector<SocketInput> states;
    const Node* node = dag.node_weight(n);
    if (!node)
        return states;
    // Every socket starts as NoLink, and links then mark theirs LockedLink or UnlockedLink. A link
    // past the node's last socket is ignored, and one above socket 3 faults.
    for (const Field& field : node->fields)
        states.push_back(SocketInput{field, SocketState::NoLink});
    for (LinkIndex e : dag.incoming(n)) {
        const Link& link = *dag.edge_weight(e);
        if (link.output_socket > 3)
            fault("A link names an input socket above 3");
        if (link.output_socket < states.size()) {
            states[link.output_socket].state =
                link.locked ? SocketState::LockedLink : SocketState::UnlockedLink;
        }
    }
    return states;
}

}  // namespace gf::nodes
