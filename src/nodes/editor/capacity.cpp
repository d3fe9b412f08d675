#include "nodes/editor/capacity.h"

#include <array>
#include <chrono>

namespace gf::nodes {
namespace {

// A closing preview tray is gone well within its 0.3 s slide.
constexpr auto kClosingPreview = std::chrono::milliseconds(300);

bool preview_on_show(const Node& node, Instant now) {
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
    return input_count(kind) + (kind == ShaderFunction::Output ? 0u : 1u);
}

}  // namespace

std::optional<EditorError> refuse_new_node(const ShaderNodeGraph& graph, ShaderFunction kind, Instant now) {
    std::uint32_t nodes = 0, literals = 0, sockets = 0;
    std::array<std::uint32_t, kShaderFunctionCount> of_kind{};
    for (NodeIndex n : graph.dag.topological_order()) {
        const Node* node = graph.dag.node_weight(n);
        if (node == nullptr)
            continue;
        ++nodes;
        literals += node->fields.size();
        sockets += sockets_of(node->function);
        ++of_kind[static_cast<std::size_t>(node->function)];
    }
    const bool fits = nodes + 1 + kShaderFunctionCount <= kMaxNodeInstances &&
                      of_kind[static_cast<std::size_t>(kind)] + 1 + 1 <= kMaxSymbolsPerKind &&
                      literals + input_count(kind) <= kMaxLiterals &&
                      sockets + sockets_of(kind) <= kMaxSocketInstances &&
                      previews_on_show(graph, now) + 1 <= kMaxPreviewInstances;
    if (fits)
        return std::nullopt;
    return EditorError::EditorFull;
}

std::optional<EditorError> refuse_new_link(const ShaderNodeGraph& graph) {
    if (graph.dag.edge_count() + 1 <= kMaxLinks)
        return std::nullopt;
    return EditorError::TooManyLinks;
}

std::optional<EditorError> refuse_opening_preview(const ShaderNodeGraph& graph, Instant now) {
    if (previews_on_show(graph, now) + 1 <= kMaxPreviewInstances)
        return std::nullopt;
    return EditorError::TooManyPreviews;
}

}  // namespace gf::nodes
