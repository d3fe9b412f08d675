/*
 * Counts what a graph takes of the renderer's fixed buffers and compares it with the limits in
 * capacity.h. It does this both for a whole graph from outside and for a single node, link or
 * preview about to be added. Every check walks the graph's nodes afresh through topological_order,
 * so nothing is cached between calls. The refuse_* functions return the editor error to show, and
 * beyond_editor_room returns a sentence for the console.
 */
#include "nodes/editor/capacity.h"

#include <array>
#include <chrono>
#include <string_view>

namespace gf::nodes {
namespace {

// A closing preview tray is gone well within its 0.3 s slide.
constexpr auto kClosingPreview = std::chrono::milliseconds(300);

bool preview_on_show(const Node& node, Instant now) {
    // A closed preview still counts until 300 ms after it was toggled, while its tray may still be
    // sliding out.
    return node.preview_open || now - node.preview_toggled_at < kClosingPreview;
}

std::uint32_t previews_on_show(const ShaderNodeGraph& graph, Instant now) {
    std::uint32_t shown = 0;
    for (NodeIndex n : graph.dag.topological_order()) {
        const Node* node = graph.dag.node_weight(n);
        if (node != nullptr && preview_on_show(*node, now))
            ++shown;
    }
    return shown;
}

std::uint32_t sockets_of(ShaderFunction kind) {
    // The inputs plus one output, except for Output nodes; a kind with two inputs takes three
    // sockets.
    return input_count(kind) + (kind == ShaderFunction::Output ? 0u : 1u);
}

// What a graph takes of the renderer's room.
struct Room {
    std::uint32_t nodes = 0, literals = 0, sockets = 0;
    std::array<std::uint32_t, kShaderFunctionCount> of_kind{};
};

Room room_of(const ShaderNodeGraph& graph) {
    Room room;
    for (NodeIndex n : graph.dag.topological_order()) {
        const Node* node = graph.dag.node_weight(n);
        // Indices without a node weight are skipped, so removed nodes take no room.
        if (node == nullptr)
            continue;
        ++room.nodes;
        // One literal slot per field of the node.
        room.literals += static_cast<std::uint32_t>(node->fields.size());
        room.sockets += sockets_of(node->function);
        // Indexed by the enum's value, so each ShaderFunction must lie below kShaderFunctionCount.
        ++room.of_kind[static_cast<std::size_t>(node->function)];
    }
    return room;
}

std::string beyond(std::uint64_t count, std::string_view what, std::uint64_t most) {
    // With 600 literal fields this gives "600 literal fields where the editor holds at most 512".
    return std::to_string(count) + " " + std::string(what) + " where the editor holds at most " +
           std::to_string(most);
}

}  // namespace

std::optional<std::string> beyond_editor_room(const ShaderNodeGraph& graph) {
    // The limits are checked in order, and only the first one exceeded is reported. For nodes, the
    // palette's kinds count against kMaxNodeInstances as well, so the message states the room left
    // for graph nodes.
    const Room room = room_of(graph);
    // Each limit as refuse_new_node and refuse_new_link apply it to the last node or link added.
    if (room.nodes + kShaderFunctionCount > kMaxNodeInstances)
        return beyond(room.nodes, "nodes", kMaxNodeInstances - kShaderFunctionCount);
    for (std::size_t k = 0; k < kShaderFunctionCount; ++k) {
        // The palette's own symbol of each kind takes one of the 256, so a graph holds at most 255
        // nodes of one kind.
        if (room.of_kind[k] + 1 > kMaxSymbolsPerKind) {
            return beyond(
                room.of_kind[k],
                "nodes of kind `" + std::string(function_name(static_cast<ShaderFunction>(k))) + "`",
                kMaxSymbolsPerKind - 1);
        }
    }
    if (room.literals > kMaxLiterals)
        return beyond(room.literals, "literal fields", kMaxLiterals);
    if (room.sockets > kMaxSocketInstances)
        return beyond(room.sockets, "sockets", kMaxSocketInstances);
    if (graph.dag.edge_count() > kMaxLinks)
        return beyond(graph.dag.edge_count(), "links", kMaxLinks);
    return std::nullopt;
}

std::optional<EditorError> refuse_new_node(const ShaderNodeGraph& graph, ShaderFunction kind, Instant now) {
    const Room room = room_of(graph);
    // The same sums with the new node counted: one more body, one more symbol of its kind,
    // input_count(kind) more literals, its sockets, and one more preview quad on show.
    const bool fits = room.nodes + 1 + kShaderFunctionCount <= kMaxNodeInstances &&
                      room.of_kind[static_cast<std::size_t>(kind)] + 1 + 1 <= kMaxSymbolsPerKind &&
                      room.literals + input_count(kind) <= kMaxLiterals &&
                      room.sockets + sockets_of(kind) <= kMaxSocketInstances &&
                      previews_on_show(graph, now) + 1 <= kMaxPreviewInstances;
    if (fits)
        return std::nullopt;
    return EditorError::EditorFull;
}

std::optional<EditorError> refuse_new_link(const ShaderNodeGraph& graph) {
    // The links already present plus the new one must stay within kMaxLinks.
    if (graph.dag.edge_count() + 1 <= kMaxLinks)
        return std::nullopt;
    return EditorError::TooManyLinks;
}

std::optional<EditorError> refuse_opening_preview(const ShaderNodeGraph& graph, Instant now) {
    // Previews still sliding shut count, so reopening at once cannot exceed the quad buffer.
    if (previews_on_show(graph, now) + 1 <= kMaxPreviewInstances)
        return std::nullopt;
    return EditorError::TooManyPreviews;
}

}  // namespace gf::nodes
