// ShaderNodeGraph: the player's shader while it is edited, an acyclic graph of nodes of the sixteen kinds
// whose links run from one node's output into one input socket of another node, with the single `Output`
// node named by `output` giving the brightness of a pixel.
//
// Rules kept by the edits here: no cycles, at most one link per input socket, a link's socket is below its
// target's field count, and the output and input nodes cannot be deleted. Refusals the player can cause
// come back as `EditorError` values and leave the graph unchanged. Asking for a literal or a preview of a
// node that does not exist is a programming fault and stops the program with a fixed message.
//
// Literal slots: the literals of a graph are numbered in one sequence, live nodes in slot order and each
// node's fields in socket order. The generated shaders, the compiled graph and the GPU's `literals`
// uniform all read them by that number.
#pragma once

#include "base/result.h"
#include "base/vec2.h"
#include "nodes/compiled_graph.h"
#include "nodes/editor_error.h"
#include "nodes/graph/elements.h"
#include "platform/dag/dag.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace gf::nodes {

using Clock = std::chrono::steady_clock;
using Instant = Clock::time_point;
using NodeIndex = dag::NodeIndex;
using LinkIndex = dag::EdgeIndex;

// A link's weight: the input socket of the TARGET node it plugs into, and whether the player may remove it.
struct Link {
    std::uint64_t output_socket = 0;
    bool locked = false;
    friend bool operator==(const Link&, const Link&) = default;
};

struct Node {
    ShaderFunction function = ShaderFunction::Add;
    // The node's value at the pixel the inspector looks at; empty when not evaluated.
    std::optional<float> inspector_value;
    // When the node was made or its preview last toggled. Never stored.
    Instant preview_toggled_at{};
    Vec2 position;
    FieldList fields;
    // Whether the node's preview is shown; open when the node is made. Never stored.
    bool preview_open = true;
};

// The input of one socket as the links make it, with its field.
struct SocketInput {
    Field field;
    SocketState state = SocketState::NoLink;
};

// The level display shader's text and the same computation for the processor, from one pass.
struct DisplayShader {
    std::string wgsl;
    CompiledGraph compiled;
};

struct ShaderNodeGraph {
    using Dag = dag::Dag<Node, Link>;

    Dag dag;
    std::uint32_t output = 0;

    // A graph of one `Output` node at (4, 0) with its default field, in slot 0.
    static ShaderNodeGraph create(Instant now = Clock::now());

    // A level's prefilled starting graph: same slots, links and order; each node keeps its kind and
    // position and takes its stored initial values (`value`, `locked`) for as many sockets as its kind has.
    // A node stored with fewer values than its kind needs gets the kind's starting literals for the rest,
    // so it never reads past its fields; extra stored values are ignored.
    template <typename StoredNode, typename StoredLink>
    static ShaderNodeGraph from_stored(const dag::Dag<StoredNode, StoredLink>& stored, std::uint32_t output,
                                       Instant now = Clock::now());

    // A graph read from a save file, checked and mended so that every operation here is safe on it:
    // `output` must name a live `Output` node (else the error text); a node with fewer fields than its kind
    // needs is padded with the kind's starting fields and one with more loses the extra ones; links into a
    // socket the target does not have, and all but the newest link into one socket, are dropped.
    static Result<ShaderNodeGraph, std::string> from_loaded(Dag dag, std::uint32_t output);

    // A new node with its kind's default fields at the end of the topological order; it may reuse the most
    // recently vacated slot.
    NodeIndex add_node(ShaderFunction kind, float x, float y, Instant now = Clock::now());

    // Plugs `from` into socket `socket` of `to`. `Ok(nothing)`, or `Ok(the link that held the socket)`, which
    // is removed after the new one was added; `NonexistentSocket` for a missing target or socket,
    // `WouldCycle` when the link would close a cycle, join a node to itself or start at a missing node.
    Result<std::optional<LinkIndex>, EditorError> connect(NodeIndex from, NodeIndex to, std::uint64_t socket);

    // `NonexistentNode`, `ProtectedNode` (output and input nodes), or `NoError` when the node and its links
    // are gone.
    EditorError delete_node(NodeIndex node);

    // Removes one link; a vacant or out-of-range index is ignored.
    void remove_link(LinkIndex link);

    // The newest link into `socket` of `node` with its source; nothing when there is none or no such node.
    std::optional<std::pair<LinkIndex, NodeIndex>> input_link(NodeIndex node, std::uint64_t socket) const;

    float literal(NodeIndex node, std::size_t socket) const;
    void set_literal(NodeIndex node, std::size_t socket, float value);
    Instant toggle_preview(NodeIndex node, Instant now = Clock::now());

    void clear_inspector_values();
    // Every live node's inspector value becomes its value at pixel (x, y) and time t.
    void evaluate_inspector_values(float x, float y, float t);

    // The nodes from which `start` can be reached along links, `start` first, each once. It is the list
    // that expands every node's incoming links (newest first) once per path to `start`, with only each
    // node's last entry kept; built level by level in polynomial time, never one entry per path. Walked
    // from its end it is the emission order of the generated shaders.
    std::vector<NodeIndex> reachable_nodes(NodeIndex start) const;
    // `reachable_nodes` reversed: every node after all of its sources, `start` last.
    std::vector<NodeIndex> emission_order(NodeIndex start) const;

    // The nodes from which `output` can be reached, `output` included: the level's score.
    std::uint32_t active_node_count() const;

    // Each live node's first literal slot.
    std::map<NodeIndex, std::uint32_t> literal_offsets() const;
    // The literal values in slot order.
    std::vector<float> literal_values() const;

    // A missing node is a programming fault and stops the program.
    std::vector<Vec2> node_positions(std::span<const NodeIndex> nodes) const;

    // Each of the node's fields in socket order with the state its links give it (empty for no such node).
    std::vector<SocketInput> socket_states(NodeIndex node) const;

    // The level display shader's body (to be compiled after the shader prelude) and the compiled graph,
    // both over the nodes that reach `output`, in emission order.
    DisplayShader display_shader() const;
    // The node editor's preview body (to be compiled after the inspector header and the cube function):
    // every live node's value, in topological order.
    std::string inspector_wgsl() const;
    // A stand-alone preview module for the level select: the common prelude and the nodes that reach
    // `output`, with the literal values written into the text (and the cube's function after the prelude
    // when a cube node is among them). Nothing when one of those literals is NaN or infinite, which has no
    // spelling in WGSL, or when a node of literals only is a constant the WGSL compiler refuses (a division
    // by zero, the square root of a negative number, a value past the f32 range).
    std::optional<std::string> level_preview_wgsl() const;

    // Drops links into sockets their target lacks and all but the newest link into one socket.
    void drop_unusable_links();
};

template <typename StoredNode, typename StoredLink>
ShaderNodeGraph ShaderNodeGraph::from_stored(const dag::Dag<StoredNode, StoredLink>& stored,
                                             std::uint32_t output, Instant now) {
    ShaderNodeGraph graph;
    graph.dag = stored.map(
        [now](NodeIndex, const StoredNode& from) {
            Node node;
            node.function = from.function;
            node.position = from.position;
            node.preview_toggled_at = now;
            node.preview_open = true;
            node.fields = default_fields(from.function);
            std::size_t n = std::min<std::size_t>(node.fields.size(), from.initial_field_values.size());
            for (std::size_t i = 0; i < n; ++i) {
                node.fields[i] =
                    Field{from.initial_field_values[i].value, from.initial_field_values[i].locked};
            }
            return node;
        },
        [](LinkIndex, const StoredLink& from) {
            return Link{from.output_socket, from.locked};
        });
    graph.output = output;
    graph.drop_unusable_links();
    return graph;
}

}  // namespace gf::nodes
