/*
 * Holds the editor's state around a ShaderNodeGraph: the pointer in screen and world units, the
 * current grab (a variant of idle, hover and drag states), a sorted selection, palette allowances,
 * texts and the preview shader. Pointer input goes through move_pointer, which carries an ongoing
 * drag along, and then update_hover, which finds the palette entry or node part under the pointer.
 * take_hold turns a hover into a drag, and release_grab commits it; both check the capacity limits
 * before growing the graph. Refusals are written to `error`, and where a change is returned they
 * also come back as change::Refused.
 */
#include "nodes/editor/editor_graph.h"

#include "nodes/editor/capacity.h"
#include "nodes/shader_texts.h"

#include <algorithm>
#include <cmath>

namespace gf::nodes {
namespace {

// A palette entry has the outline of a node body.
bool in_palette_entry(Vec2 d) {
    // d is the pointer's offset from the entry's position in world units; a point hits when it
    // lies in this box or in the circle of squared radius 0.16283 around (0.408459, 0.10773).
    if (-0.9f < d.x && d.x < 0.8f && -0.25f < d.y && d.y < 0.2f)
        return true;
    float dx = d.x - 0.408459f;
    float dy = d.y - 0.10773f;
    return dx * dx + dy * dy < 0.16283001f;
}

// Whether the node just added at `added` moved the literal slots of nodes above it.
bool renumbers_literals(const ShaderNodeGraph& graph, NodeIndex added) {
    const Node* node = graph.dag.node_weight(added);
    if (!node || node->fields.empty())
        return false;
    // True only when the new node has fields and some node at a higher index has fields too; a
    // node with fields added at index 2 below such a node at index 5 gives true.
    for (NodeIndex n = added + 1; n < graph.dag.node_bound(); ++n) {
        const Node* above = graph.dag.node_weight(n);
        if (above && !above->fields.empty())
            return true;
    }
    return false;
}

EditorDuration since(Instant start, Instant now) {
    // Clamped at zero, so an instant before `start` never gives a negative duration.
    return now < start ? EditorDuration::zero() : std::chrono::duration_cast<EditorDuration>(now - start);
}

}  // namespace

std::string preview_source(const ShaderNodeGraph& graph) {
    return inspector_module(graph.inspector_wgsl());
}

EditorGraph EditorGraph::create(ShaderNodeGraph graph, AllowedNodes allowed_nodes,
                                gpu::WgslValidator& validator, Instant now) {
    EditorGraph editor;
    editor.graph = std::move(graph);
    editor.allowed_nodes = std::move(allowed_nodes);
    editor.created = now;
    editor.hover_since = now;
    auto shader = std::make_shared<PreviewShader>();
    shader->version = ShaderVersion{now, 0};
    std::string source = preview_source(editor.graph);
    // A source that fails validation is not stored, but the preview shader still gets version
    // (now, 0).
    if (validator.validate(source))
        shader->shader = std::move(source);
    editor.preview_shader = std::move(shader);
    return editor;
}

EditorGraph EditorGraph::from_starting_graph(const StartingGraph& starting, AllowedNodes allowed_nodes,
                                             gpu::WgslValidator& validator, Instant now) {
    // A prefilled graph is rebuilt from its stored form. The other starting graphs begin empty,
    // with input nodes stacked at x = -2.5: two for Xy and three, with t, otherwise.
    if (const auto* prefilled = std::get_if<starting_graph::Prefilled>(&starting)) {
        return create(ShaderNodeGraph::from_stored(prefilled->graph, prefilled->output, now),
                      std::move(allowed_nodes), validator, now);
    }
    ShaderNodeGraph graph = ShaderNodeGraph::create(now);
    if (std::holds_alternative<starting_graph::Xy>(starting)) {
        graph.add_node(ShaderFunction::InputX, -2.5f, 1.0f, now);
        graph.add_node(ShaderFunction::InputY, -2.5f, -1.0f, now);
    } else {
        graph.add_node(ShaderFunction::InputX, -2.5f, 2.0f, now);
        graph.add_node(ShaderFunction::InputY, -2.5f, 0.0f, now);
        graph.add_node(ShaderFunction::InputT, -2.5f, -2.0f, now);
    }
    return create(std::move(graph), std::move(allowed_nodes), validator, now);
}

Vec2 EditorGraph::palette_entry_position(std::uint32_t k, Instant now) const {
    PanZoom pz = view.effective(now);
    float a = view.aspect_ratio();
    // The screen's left edge (-a) and bottom (-1) are mapped through the effective pan and zoom;
    // entries then stack upward one world unit apart. With a = 1.5, pan (0, 0) and zoom 2, entry 1
    // sits at (-2.8, -0.5).
    float left = (-a - pz.pan.x) * pz.zoom;
    float bottom = (-1.0f - pz.pan.y) * pz.zoom;
    return {left + 0.2f, bottom + 0.5f + static_cast<float>(k)};
}

bool EditorGraph::over_palette(Instant now) const {
    // The palette strip is where the pointer's screen x lies below 1 / (zoom * aspect), so zooming
    // in narrows it.
    return pointer.x < 1.0f / (view.effective(now).zoom * view.aspect_ratio());
}

void EditorGraph::set_hover(HoverTarget target, Instant now) {
    // hover_since restarts only when the target changes, so repeated calls with the same target
    // keep the first time.
    if (hover != target)
        hover_since = now;
    hover = target;
}

bool EditorGraph::remove_node(NodeIndex node) {
    EditorError refusal = graph.delete_node(node);
    // On a refusal the node and the selection stay as they were.
    if (refusal != EditorError::NoError) {
        error = refusal;
        return false;
    }
    // A deleted node leaves the selection, so that a later selection drag never reaches for it.
    auto at = std::lower_bound(selection.begin(), selection.end(), node);
    if (at != selection.end() && *at == node)
        selection.erase(at);
    return true;
}

EditorChange EditorGraph::move_pointer(Vec2 position, Instant now) {
    pointer = position;
    // Panning happens only in free placement. The pan follows the pointer less the offset taken at
    // start_pan, so the grabbed world point stays under the pointer.
    if (pan_drag) {
        if (auto* free = view.free_placement())
            free->pan = position - *pan_drag;
    }
    PanZoom pz = view.effective(now);
    float a = view.aspect_ratio();
    // Screen to world: with pointer (1.5, 0), aspect 1.5, pan (0, 0) and zoom 1 the world pointer
    // is (0, 1).
    world_pointer = {(position.x - a - pz.pan.x) * pz.zoom, (position.y + 1.0f - pz.pan.y) * pz.zoom};

    if (auto* drag = std::get_if<grab::DragNode>(&grab)) {
        Node* node = graph.dag.node_weight(drag->node);
        // A node removed while it was dragged ends the drag with NonexistentNode.
        if (!node) {
            grab = grab::Idle{};
            error = EditorError::NonexistentNode;
            return change::NoChange{};
        }
        // Keeps the grab offset, so the node moves exactly as far as the pointer has moved in
        // world units since the grab.
        node->position = world_pointer + (drag->grab_position - drag->grab_pointer);
        // Read by release_grab, which removes the node when it is dropped over the palette.
        drag->over_palette = over_palette(now);
        return change::NodeMoved{};
    }
    if (auto* drag = std::get_if<grab::DragLiteral>(&grab)) {
        const Node* node = graph.dag.node_weight(drag->node);
        if (!node || drag->socket >= node->fields.size()) {
            grab = grab::Idle{};
            error = EditorError::NonexistentNode;
            return change::NoChange{};
        }
        // One world unit to the side changes the value by one; up and down do nothing.
        graph.set_literal(drag->node, drag->socket,
                          drag->grab_literal + (world_pointer.x - drag->grab_pointer.x));
        return change::LiteralEdited{};
    }
    if (auto* band = std::get_if<grab::RubberBand>(&grab)) {
        Vec2 lo{std::min(band->start.x, world_pointer.x), std::min(band->start.y, world_pointer.y)};
        Vec2 hi{std::max(band->start.x, world_pointer.x), std::max(band->start.y, world_pointer.y)};
        // Rebuilt from scratch on every move. Node positions must lie strictly inside the band,
        // and indices are pushed in ascending order, which keeps the selection sorted.
        selection.clear();
        for (NodeIndex n = 0; n < graph.dag.node_bound(); ++n) {
            const Node* node = graph.dag.node_weight(n);
            if (!node)
                continue;
            Vec2 p = node->position;
            if (lo.x < p.x && p.x < hi.x && lo.y < p.y && p.y < hi.y)
                selection.push_back(n);
        }
        return change::NoChange{};
    }
    if (auto* move = std::get_if<grab::MoveSelection>(&grab)) {
        move->over_palette = over_palette(now);
        Vec2 offset = world_pointer - move->start;
        // The positions were captured from the selection, in the same order, when the move began;
        // count guards against the two lengths differing.
        std::size_t count = std::min(move->positions.size(), selection.size());
        change::SelectionMoved moved;
        bool missing = false;
        for (std::size_t i = 0; i < count; ++i) {
            Node* node = graph.dag.node_weight(selection[i]);
            if (!node) {
                missing = true;
                continue;
            }
            node->position = move->positions[i] + offset;
            moved.moves.emplace_back(node->position, selection[i]);
        }
        // If any selected node is gone, the move ends and NoChange is returned, though the nodes
        // found in this call keep their new places.
        if (missing) {
            error = EditorError::NonexistentNode;
            grab = grab::Idle{};
            return change::NoChange{};
        }
        return moved;
    }
    return change::NoChange{};
}

EditorChange EditorGraph::move_mouse(Vec2 position, bool active, Instant now) {
    // The pointer moves first, so the hover is tested at the new world pointer; while the pointer
    // is outside, the hover is left as it was.
    EditorChange result = move_pointer(position, now);
    pointer_inside = active;
    if (active)
        update_hover(now);
    return result;
}

void EditorGraph::update_hover(Instant now) {
    // Only idle and hover states find their target afresh; during a drag only a link's target
    // socket may change.
    if (std::holds_alternative<grab::Idle>(grab) || std::holds_alternative<grab::HoverNode>(grab) ||
        std::holds_alternative<grab::HoverPalette>(grab)) {
        std::uint32_t k = 0;
        // Slots count every allowed kind in map order, used-up kinds included.
        for (const auto& [kind, allowance] : allowed_nodes) {
            std::uint32_t slot = k++;
            // A used-up entry keeps its place, so that the entries below it do not move up.
            if (allowance.kind == NodesAllowed::Kind::Finite && allowance.count == 0)
                continue;
            Vec2 position = palette_entry_position(slot, now);
            if (in_palette_entry(world_pointer - position)) {
                grab = grab::HoverPalette{position, kind};
                set_hover(hover::OverPaletteEntry{kind}, now);
                return;
            }
        }
        // Palette entries are tested first, so they win over nodes lying beneath them.
        NodeHit hit = hit_test(graph, world_pointer);
        if (hit.part == NodePart::Nothing) {
            grab = grab::Idle{};
            set_hover(hover::OverNothing{}, now);
        } else {
            grab = grab::HoverNode{hit};
            set_hover(hover::OverNode{hit.node}, now);
        }
        return;
    }
    std::optional<SocketTarget>* target = nullptr;
    if (auto* drag = std::get_if<grab::DragLink>(&grab))
        target = &drag->target;
    if (auto* drag = std::get_if<grab::LinkFromOutput>(&grab))
        target = &drag->target;
    // Both link drags take only an input socket as their target; anything else clears it.
    if (target) {
        NodeHit hit = hit_test(graph, world_pointer);
        if (hit.part == NodePart::InputSocket) {
            *target = SocketTarget{hit.node, hit.socket};
            set_hover(hover::OverNode{hit.node}, now);
        } else {
            target->reset();
            set_hover(hover::OverNothing{}, now);
        }
        return;
    }
    // Node, literal, band and selection drags show no hover.
    set_hover(hover::OverNothing{}, now);
}

EditorChange EditorGraph::take_hold(Instant now) {
    // Pressing over empty space drops the selection and starts a rubber band at the world pointer.
    if (std::holds_alternative<grab::Idle>(grab)) {
        selection.clear();
        grab = grab::RubberBand{world_pointer};
        return change::NoChange{};
    }
    if (auto* entry = std::get_if<grab::HoverPalette>(&grab)) {
        auto allowance = allowed_nodes.find(entry->kind);
        if (allowance == allowed_nodes.end())
            return change::NoChange{};
        bool used_up = allowance->second.kind == NodesAllowed::Kind::Finite && allowance->second.count == 0;
        // A used-up entry skips the capacity check and reaches the count check below, which
        // returns NoChange without setting an error.
        if (auto refusal = used_up ? std::nullopt : refuse_new_node(graph, entry->kind, now)) {
            error = *refusal;
            return change::Refused{*refusal, false};
        }
        if (allowance->second.kind == NodesAllowed::Kind::Finite) {
            if (allowance->second.count == 0)
                return change::NoChange{};
            // A finite allowance drops by one when its entry is taken; a drop back over the
            // palette gives it back in release_grab.
            --allowance->second.count;
        }
        grab::HoverPalette taken = *entry;
        NodeIndex node = graph.add_node(taken.kind, taken.position.x, taken.position.y, now);
        selection.clear();
        // The new node is dragged at once with over_palette true, so releasing it before it leaves
        // the palette removes it again.
        grab = grab::DragNode{true, node, world_pointer, taken.position, taken.kind};
        // The change reports whether the literal slots of other nodes moved.
        return change::NodeAdded{taken.kind, renumbers_literals(graph, node)};
    }
    auto* hovered = std::get_if<grab::HoverNode>(&grab);
    if (!hovered)
        return change::NoChange{};
    NodeHit hit = hovered->hit;
    const Node* node = graph.dag.node_weight(hit.node);
    if (!node) {
        grab = grab::Idle{};
        error = EditorError::NonexistentNode;
        return change::NoChange{};
    }
    switch (hit.part) {
        case NodePart::Body:
            // Grabbing a selected node moves the whole selection from its stored positions;
            // otherwise the selection is dropped and the node is dragged alone.
            if (std::binary_search(selection.begin(), selection.end(), hit.node)) {
                grab = grab::MoveSelection{over_palette(now), world_pointer, graph.node_positions(selection)};
            } else {
                selection.clear();
                grab = grab::DragNode{over_palette(now), hit.node, world_pointer, node->position,
                                      node->function};
            }
            return change::Grabbed{};
        case NodePart::InputSocket:
            // An input socket index past the node's fields can be neither linked nor edited here.
            if (hit.socket >= node->fields.size())
                return change::NoChange{};
            // A linked input lifts its existing link to re-route it; an unlinked one drags its
            // literal value from where it stood.
            if (auto link = graph.input_link(hit.node, hit.socket)) {
                grab = grab::DragLink{link->first, link->second, std::nullopt};
            } else {
                grab = grab::DragLiteral{hit.node, graph.literal(hit.node, hit.socket), hit.socket,
                                         world_pointer};
            }
            return change::Grabbed{};
        case NodePart::OutputSocket:
            // An output starts a new link with no target yet.
            grab = grab::LinkFromOutput{hit.node, std::nullopt};
            return change::Grabbed{};
        default:
            return change::NoChange{};
    }
}

EditorChange EditorGraph::release_grab(Instant now) {
    EditorChange result = change::NoChange{};
    if (auto* drag = std::get_if<grab::DragNode>(&grab)) {
        // Only a drop over the palette changes the graph; anywhere else the position was already
        // set while dragging.
        if (drag->over_palette) {
            NodeIndex node = drag->node;
            ShaderFunction kind = drag->kind;
            // A refused drop keeps the node on the pointer until it is released elsewhere.
            if (!remove_node(node))
                return change::Refused{error, false};
            auto allowance = allowed_nodes.find(kind);
            if (allowance != allowed_nodes.end() && allowance->second.kind == NodesAllowed::Kind::Finite) {
                ++allowance->second.count;
            }
            result = change::NodeRemoved{};
        }
    } else if (auto* link = std::get_if<grab::DragLink>(&grab)) {
        // The lifted link is removed before reconnecting: a drop away from any socket unlinks it,
        // and a refused connect leaves it removed.
        graph.remove_link(link->link);
        if (link->target) {
            auto connected = graph.connect(link->source, link->target->node, link->target->socket);
            result = connected ? EditorChange{change::Linked{}}
                               : EditorChange{change::Refused{connected.error(), true}};
        } else {
            result = change::Unlinked{};
        }
    } else if (std::holds_alternative<grab::DragLiteral>(grab)) {
        result = change::LiteralEdited{};
    } else if (auto* link = std::get_if<grab::LinkFromOutput>(&grab)) {
        // A link into a socket that already has one replaces it; only a link more may not fit.
        auto refusal = link->target && !graph.input_link(link->target->node, link->target->socket)
                           ? refuse_new_link(graph)
                           : std::nullopt;
        // A new link released away from any input socket leaves the result NoChange.
        if (refusal) {
            result = change::Refused{*refusal, false};
        } else if (link->target) {
            auto connected = graph.connect(link->source, link->target->node, link->target->socket);
            result = connected ? EditorChange{change::Linked{}}
                               : EditorChange{change::Refused{connected.error(), false}};
        }
    }
    // After any release the grab goes idle and the world pointer and hover are found again against
    // the graph as it now is.
    grab = grab::Idle{};
    move_pointer(pointer, now);
    update_hover(now);
    // Refusals from connect and from the capacity checks alike end up in `error` here.
    if (auto* refused = std::get_if<change::Refused>(&result))
        error = refused->error;
    return result;
}

void EditorGraph::create_fixed_preview(Instant now) {
    auto* hovered = std::get_if<grab::HoverNode>(&grab);
    if (!hovered || !graph.dag.contains_node(hovered->hit.node))
        return;
    // Closing a preview is never refused; only opening one is checked against the previews on
    // show.
    if (!graph.dag.node_weight(hovered->hit.node)->preview_open) {
        if (auto refusal = refuse_opening_preview(graph, now)) {
            error = *refusal;
            return;
        }
    }
    graph.toggle_preview(hovered->hit.node, now);
}

void EditorGraph::start_pan() {
    // The offset between pointer and pan that move_pointer keeps constant while panning.
    if (const auto* free = view.free_placement())
        pan_drag = pointer - free->pan;
}

void EditorGraph::end_pan() {
    pan_drag.reset();
}

void EditorGraph::scroll(ScrollDelta delta) {
    auto* free = view.free_placement();
    // Only line scrolling in free placement zooms; pixel deltas and values that are not finite are
    // ignored.
    if (!free || delta.unit != ScrollDelta::Unit::Lines || !std::isfinite(delta.delta.y))
        return;
    // Bounded both ways: far out, links stretch over more segments than their buffer holds and every
    // new text size is another set of glyphs.
    float zoom = std::fmin(std::fmax(free->zoom - 0.5f * delta.delta.y, view.min_zoom), kMaxEditorZoom);
    // A result that is not positive (or is NaN) is skipped, since r below divides by it.
    if (!(zoom > 0.0f))
        return;
    // Zoom about the pointer: the world point under it keeps its place on the screen.
    float r = free->zoom / zoom;
    Vec2 q{pointer.x - view.aspect_ratio(), pointer.y + 1.0f};
    // Zoom 2 becoming 1.5 with q = (1, 0) and pan (0, 0) gives r = 4/3 and pan (-1/3, 0); the
    // world x under the pointer stays (1 - 0) * 2 = (1 + 1/3) * 1.5 = 2.
    free->pan = free->pan * r + q * (1.0f - r);
    free->zoom = zoom;
}

std::optional<EditorChange> EditorGraph::delete_node() {
    std::optional<NodeIndex> node;
    if (const auto* hovered = std::get_if<grab::HoverNode>(&grab))
        node = hovered->hit.node;
    if (const auto* drag = std::get_if<grab::DragNode>(&grab))
        node = drag->node;
    // The hovered node or the node being dragged is deleted; with neither, or on a refusal,
    // nothing is returned.
    if (!node || !remove_node(*node))
        return std::nullopt;
    // The hover keeps naming the node until the pointer moves again; the palette does not get it back.
    grab = grab::Idle{};
    return change::NodeRemoved{};
}

void EditorGraph::blocked_action() {
    error = EditorError::TutorialBlocked;
}

void EditorGraph::start_pan_zoom_lerp(Vec2 pan, float zoom, bool lock_after, Instant now) {
    // The target is an editor-area placement; lock_after is passed on to the view.
    view.start_transition(view_mode::EditorArea{zoom, pan}, lock_after, now);
}

void EditorGraph::add_allowed_node(ShaderFunction kind, NodesAllowed allowance) {
    // Replaces any earlier allowance for the kind, count included.
    allowed_nodes[kind] = allowance;
}

void EditorGraph::add_text(Vec2 position, std::string content, Instant now) {
    // Texts are timed from the editor's creation and start without a fade.
    texts.push_back(EditorText{std::move(content), since(created, now), std::nullopt, position});
}

void EditorGraph::resize(ViewBounds rectangle) {
    view.resize(rectangle);
}

void EditorGraph::clear_texts(Instant now) {
    EditorDuration at = since(created, now);
    // Removing a text takes two calls: the first starts its fade at `at`, and a later one erases
    // it once more than kTextFade has passed.
    std::erase_if(texts, [at](EditorText& text) {
        if (!text.fade_from) {
            text.fade_from = at;
            return false;
        }
        return at - *text.fade_from > kTextFade;
    });
}

Result<Ok, std::string> EditorGraph::rebuild_preview_shader(gpu::WgslValidator& validator,
                                                            const ConsoleSink& console) {
    std::string source = preview_source(graph);
    auto valid = validator.validate(source);
    // A failing source keeps the previous preview shader in place; the error goes to the console
    // and to `error`.
    if (!valid) {
        console("Could not compile preview shader: " + valid.error());
        error = EditorError::PreviewCompileFailed;
        return Err(valid.error());
    }
    auto shader = std::make_shared<PreviewShader>();
    // Keeps the id from create and raises the generation, so (id, 0) becomes (id, 1).
    shader->version = ShaderVersion{preview_shader->version.id, preview_shader->version.generation + 1};
    shader->shader = std::move(source);
    // Only the editor's own pointer is replaced; other holders of the old shared PreviewShader
    // keep it alive.
    preview_shader = std::move(shader);
    return Ok{};
}

}  // namespace gf::nodes
