/*
 * Turns the editor's state into the instance lists its GPU drawing consumes, gathered by
 * graph_primitive. Live nodes are found by scanning indices up to node_bound and skipping empty
 * ones. Palette entries come from for_each_palette_entry in kind order at fixed slots. The grab
 * state decides selection, socket sizes and opacities, and whether a link follows the pointer.
 * Time enters only through the preview tray slide and the connector pulse.
 */
#include "nodes/pipeline/builders.h"

#include "nodes/editor/geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gf::nodes {
namespace {

// Seconds from `from` to `now`, 0 when the clock reads earlier.
float seconds_since(Instant from, Instant now) {
    if (now <= from)
        return 0.0f;
    return std::chrono::duration<float>(now - from).count();
}

// Calls `visit(kind, slot position)` for every palette entry that shows, in kind order. An entry whose
// allowance is used up keeps its slot, so the entries below it never jump.
template <typename Visit>
void for_each_palette_entry(const EditorGraph& editor, Instant now, Visit&& visit) {
    // The counter advances before the skip, so an entry keeps its slot after its allowance runs
    // out; draw_palette_counts counts slots the same way.
    std::uint32_t k = 0;
    for (const auto& [kind, allowance] : editor.allowed_nodes) {
        std::uint32_t slot = k++;
        if (allowance.kind == NodesAllowed::Kind::Finite && allowance.count == 0)
            continue;
        visit(kind, editor.palette_entry_position(slot, now));
    }
}

// Returns the hover only when it is on the given part, so callers test one pointer.
const grab::HoverNode* hovered_part(const EditorGraph& editor, NodePart part) {
    const auto* hover = std::get_if<grab::HoverNode>(&editor.grab);
    return hover != nullptr && hover->hit.part == part ? hover : nullptr;
}

// The link the player is holding: its source and the socket it would plug into.
struct HeldLink {
    NodeIndex source = 0;
    std::optional<SocketTarget> target;
};
// Both link-holding grabs reduce to a source and an optional target for socket sizing.
std::optional<HeldLink> held_link(const EditorGraph& editor) {
    if (const auto* drag = std::get_if<grab::DragLink>(&editor.grab))
        return HeldLink{drag->source, drag->target};
    if (const auto* from = std::get_if<grab::LinkFromOutput>(&editor.grab))
        return HeldLink{from->source, from->target};
    return std::nullopt;
}

// A curve from the held link's source to the pointer.
LinkCurve pointer_curve(const EditorGraph& editor, NodeIndex source, LinkIndex link) {
    const Node* node = editor.graph.dag.node_weight(source);
    // If the source node is gone, the curve runs from the pointer to itself.
    Vec2 start = node != nullptr ? node->position + kOutputSocketAnchor : editor.world_pointer;
    return link_curve(start, editor.world_pointer, link);
}

// A literal too large for its digits to be counted (infinite, NaN) measures like the longest float.
float socket_label_width(float literal) {
    float width = literal_label_width(literal);
    // The fallback is the width of the most negative finite float, the widest literal there is.
    return std::isfinite(width) ? width : literal_label_width(-std::numeric_limits<float>::max());
}

}  // namespace

// `t` is the fraction of kPreviewSlide elapsed, capped at 1.
float preview_openness(const Node& node, Instant now) {
    float t = std::min(
        seconds_since(node.preview_toggled_at, now) / std::chrono::duration<float>(kPreviewSlide).count(),
        1.0f);
    if (node.preview_open) {
        // Opening overshoots: at t = 0.8 the value peaks at about 1.067, then settles to 1.0 at t
        // = 1, since 1.0667 − 1.6667 × 0.04 = 1.
        float u = t - 0.8f;
        // At t = 0 the curve is zero only up to rounding; a tray never slides in past closed.
        return std::max(-1.6666666f * u * u + 1.0666666f, 0.0f);
    }
    // Closing is a smoothstep from 1 down to 0; t = 0.5 gives 0.5.
    return 2.0f * t * t * t - 3.0f * t * t + 1.0f;
}

std::optional<float> preview_visibility(const Node& node, Instant now) {
    float v = preview_openness(node, now);
    // Trays at 0.4 or less give no preview instance, so a preview shows only while its tray is
    // mostly open.
    if (v > 0.4f)
        return v;
    return std::nullopt;
}

float connector_pulse_factor(const EditorGraph& editor, Instant now) {
    if (!editor.connector_pulse)
        return 1.0f;
    if (now < editor.created)
        return 1.3f;
    return 1.3f + 0.2f * std::sin(10.0f * seconds_since(editor.created, now));
}

float node_selected(const EditorGraph& editor, NodeIndex node) {
    // binary_search requires editor.selection to stay sorted.
    if (std::binary_search(editor.selection.begin(), editor.selection.end(), node))
        return 1.0f;
    // A hovered body or the dragged node also counts as selected, so both light up like the
    // selection.
    if (const auto* hover = hovered_part(editor, NodePart::Body); hover && hover->hit.node == node)
        return 1.0f;
    if (const auto* drag = std::get_if<grab::DragNode>(&editor.grab); drag && drag->node == node)
        return 1.0f;
    return 0.0f;
}

std::array<std::vector<SymbolInstance>, kShaderFunctionCount> symbol_instances(const EditorGraph& editor,
                                                                               Instant now) {
    // One list per shader function, indexed by its value; nodes go in with last field 0, then
    // palette entries with 1.
    std::array<std::vector<SymbolInstance>, kShaderFunctionCount> lists;
    const auto& dag = editor.graph.dag;
    for (NodeIndex n = 0; n < dag.node_bound(); ++n) {
        const Node* node = dag.node_weight(n);
        if (node == nullptr)
            continue;
        lists[static_cast<std::size_t>(node->function)].push_back(
            {node->position, node_selected(editor, n), 0.0f});
    }
    const auto* hover = std::get_if<grab::HoverPalette>(&editor.grab);
    for_each_palette_entry(editor, now, [&](ShaderFunction kind, Vec2 position) {
        float selected = hover != nullptr && hover->kind == kind ? 1.0f : 0.0f;
        lists[static_cast<std::size_t>(kind)].push_back({position, selected, 1.0f});
    });
    return lists;
}

std::vector<NodeInstance> node_instances(const EditorGraph& editor, Instant now) {
    std::vector<NodeInstance> out;
    // Each instance takes its kind's main and body colours.
    auto add = [&out](Vec2 position, float selected, float menu, float open, ShaderFunction kind) {
        const KindColours& colours = kind_colours(kind);
        NodeInstance instance{position, selected, menu, open, {}, {}};
        std::copy(colours.main.begin(), colours.main.end(), instance.colour_main);
        std::copy(colours.body.begin(), colours.body.end(), instance.colour_body);
        out.push_back(instance);
    };
    const auto& dag = editor.graph.dag;
    // Live nodes plus every allowed kind is an upper bound, since used-up palette entries are
    // skipped.
    out.reserve(dag.node_count() + editor.allowed_nodes.size());
    for (NodeIndex n = 0; n < dag.node_bound(); ++n) {
        const Node* node = dag.node_weight(n);
        if (node == nullptr)
            continue;
        add(node->position, node_selected(editor, n), 0.0f, preview_openness(*node, now), node->function);
    }
    const auto* hover = std::get_if<grab::HoverPalette>(&editor.grab);
    for_each_palette_entry(editor, now, [&](ShaderFunction kind, Vec2 position) {
        // Palette entries use menu 1 and openness 0, so they never show a tray.
        add(position, hover != nullptr && hover->kind == kind ? 1.0f : 0.0f, 1.0f, 0.0f, kind);
    });
    return out;
}

std::vector<LinkInstance> link_instances(const EditorGraph& editor) {
    std::vector<LinkInstance> out;
    const auto* drag = std::get_if<grab::DragLink>(&editor.grab);
    for (const LinkCurve& curve : graph_link_curves(editor.graph)) {
        // The link being dragged is drawn from its source to the pointer in place of its curve in
        // the graph.
        if (drag != nullptr && curve.link == drag->link) {
            append_link_segments(pointer_curve(editor, drag->source, curve.link), out);
        } else {
            append_link_segments(curve, out);
        }
    }
    if (const auto* from = std::get_if<grab::LinkFromOutput>(&editor.grab)) {
        // A new link from an output has no link of its own and passes index 0.
        append_link_segments(pointer_curve(editor, from->source, 0), out);
    }
    return out;
}

std::vector<SocketInstance> socket_instances(const EditorGraph& editor, Instant now) {
    std::vector<SocketInstance> out;
    const auto& dag = editor.graph.dag;
    const float m = connector_pulse_factor(editor, now);
    const std::optional<HeldLink> held = held_link(editor);
    const bool dragging_link = std::holds_alternative<grab::DragLink>(editor.grab);
    const auto* hover_input = hovered_part(editor, NodePart::InputSocket);
    const auto* hover_output = hovered_part(editor, NodePart::OutputSocket);

    for (NodeIndex n = 0; n < dag.node_bound(); ++n) {
        const Node* node = dag.node_weight(n);
        if (node == nullptr)
            continue;
        std::vector<SocketInput> inputs = editor.graph.socket_states(n);
        for (std::uint32_t k = 0; k < inputs.size(); ++k) {
            const SocketInput& input = inputs[k];
            const bool open = input.state == SocketState::NoLink;
            // A socket counts as locked if its link is locked or its field is.
            const bool locked = input.state == SocketState::LockedLink || input.field.locked;
            const bool hovered =
                hover_input != nullptr && hover_input->hit.node == n && hover_input->hit.socket == k;
            const bool targeted = held && held->target == SocketTarget{n, k};
            const float resting = open ? 0.2f : 0.1f;

            SocketInstance socket;
            socket.position = node->position + input_socket_anchor(node->function, k);
            // Priority: a hovered socket, a targeted one, then pulsing while a held link has no
            // target (unlocked sockets only), else resting. For example m = 1.5 on an open
            // unlocked socket gives 0.3.
            if (hovered) {
                socket.radius = open ? 0.23f : 0.15f;
            } else if (targeted) {
                socket.radius = 0.2f;
            } else if (held && !held->target && !locked) {
                socket.radius = m * resting;
            } else {
                socket.radius = resting;
            }
            // Width is reserved only where node_labels draws a literal: open sockets that are not
            // the held link's target.
            socket.width = open && !targeted ? socket_label_width(input.field.literal_value) : 0.0f;
            // Full opacity when hovered or targeted by a dragged existing link; otherwise open
            // sockets are dimmed to 0.6.
            socket.opacity = hovered || (targeted && dragging_link) ? 1.0f : (open ? 0.6f : 1.0f);
            socket.locked = locked ? 1.0f : 0.0f;
            out.push_back(socket);
        }
    }
    // Output sockets follow all input sockets, one per live node except Output nodes.
    for (NodeIndex n = 0; n < dag.node_bound(); ++n) {
        const Node* node = dag.node_weight(n);
        if (node == nullptr || node->function == ShaderFunction::Output)
            continue;
        SocketInstance socket;
        socket.position = node->position + kOutputSocketAnchor;
        if (hover_output != nullptr && hover_output->hit.node == n) {
            socket.radius = 0.15f;
        } else if (held) {
            socket.radius = 0.1f;
        } else {
            socket.radius = m * 0.1f;
        }
        socket.width = 0.0f;
        socket.opacity = 1.0f;
        socket.locked = 0.0f;
        out.push_back(socket);
    }
    return out;
}

std::vector<PreviewInstance> preview_instances(const EditorGraph& editor, Instant now) {
    std::vector<PreviewInstance> out;
    std::uint32_t number = 0;
    for (NodeIndex n : editor.graph.dag.topological_order()) {
        // The number advances before the null check, so each preview is numbered by its place in
        // the topological order.
        std::uint32_t this_number = number++;
        const Node* node = editor.graph.dag.node_weight(n);
        if (node == nullptr)
            continue;
        if (auto visibility = preview_visibility(*node, now))
            out.push_back({node->position, this_number, *visibility});
    }
    return out;
}

GraphPrimitive graph_primitive(const EditorGraph& editor, Instant now) {
    GraphPrimitive primitive;
    primitive.symbol_variants = symbol_instances(editor, now);
    primitive.nodes = node_instances(editor, now);
    primitive.links = link_instances(editor);
    primitive.sockets = socket_instances(editor, now);
    primitive.preview_shader = editor.preview_shader;
    primitive.previews = preview_instances(editor, now);
    return primitive;
}

}  // namespace gf::nodes
