// EditorGraph: the node editor's whole state inside the active level: the player's graph, the selection,
// the scripted editor texts, the camera, the pointer, the grab state machine, the palette allowances and
// the node-preview shader. Every player action arrives as one call (a `NodeEditorAction` from the level
// screen's widget or from a tutorial script) and returns an `EditorChange`, from which the game decides
// its reaction (see editor_reaction.h).
//
// Refusals are values: a graph edit the rules forbid leaves the graph as it was, sets `error` (the toast
// the overlay shows until the next refusal) and comes back as `change::Refused`. A node that vanishes
// while it is carried ends the carry with `NonexistentNode`. Time is always passed in.
#pragma once

#include "base/console.h"
#include "nodes/editor/action.h"
#include "nodes/editor/geometry.h"
#include "nodes/editor/pan_zoom_view.h"
#include "nodes/graph.h"
#include "nodes/starting_graph.h"
#include "platform/gpu/wgsl.h"

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace gf::nodes {

using AllowedNodes = std::map<ShaderFunction, NodesAllowed>;
using EditorDuration = std::chrono::nanoseconds;

namespace hover {
struct OverNode {
    NodeIndex node = 0;
    friend bool operator==(const OverNode&, const OverNode&) = default;
};
struct OverPaletteEntry {
    ShaderFunction kind = ShaderFunction::Add;
    friend bool operator==(const OverPaletteEntry&, const OverPaletteEntry&) = default;
};
struct OverNothing {
    friend bool operator==(const OverNothing&, const OverNothing&) = default;
};
}  // namespace hover
using HoverTarget = std::variant<hover::OverNode, hover::OverPaletteEntry, hover::OverNothing>;

// An input socket that a held link would plug into.
struct SocketTarget {
    NodeIndex node = 0;
    std::uint32_t socket = 0;
    friend bool operator==(const SocketTarget&, const SocketTarget&) = default;
};

namespace grab {
struct Idle {
    friend bool operator==(const Idle&, const Idle&) = default;
};
struct HoverNode {
    NodeHit hit;
    friend bool operator==(const HoverNode&, const HoverNode&) = default;
};
struct HoverPalette {
    Vec2 position;
    ShaderFunction kind = ShaderFunction::Add;
    friend bool operator==(const HoverPalette&, const HoverPalette&) = default;
};
struct DragNode {
    bool over_palette = false;
    NodeIndex node = 0;
    Vec2 grab_pointer;   // world pointer at the grab
    Vec2 grab_position;  // node position at the grab
    ShaderFunction kind = ShaderFunction::Add;
    friend bool operator==(const DragNode&, const DragNode&) = default;
};
struct DragLink {
    LinkIndex link = 0;
    NodeIndex source = 0;
    std::optional<SocketTarget> target;
    friend bool operator==(const DragLink&, const DragLink&) = default;
};
struct DragLiteral {
    NodeIndex node = 0;
    float grab_literal = 0;
    std::uint32_t socket = 0;
    Vec2 grab_pointer;
    friend bool operator==(const DragLiteral&, const DragLiteral&) = default;
};
struct LinkFromOutput {
    NodeIndex source = 0;
    std::optional<SocketTarget> target;
    friend bool operator==(const LinkFromOutput&, const LinkFromOutput&) = default;
};
struct RubberBand {
    Vec2 start;
    friend bool operator==(const RubberBand&, const RubberBand&) = default;
};
struct MoveSelection {
    bool over_palette = false;
    Vec2 start;
    std::vector<Vec2> positions;  // of the selected nodes at the grab, in selection order
    friend bool operator==(const MoveSelection&, const MoveSelection&) = default;
};
}  // namespace grab
using GrabState =
    std::variant<grab::Idle, grab::HoverNode, grab::HoverPalette, grab::DragNode, grab::DragLink,
                 grab::DragLiteral, grab::LinkFromOutput, grab::RubberBand, grab::MoveSelection>;

namespace change {
struct Grabbed {
    friend bool operator==(const Grabbed&, const Grabbed&) = default;
};
struct NodeAdded {
    ShaderFunction kind = ShaderFunction::Add;
    // The new node took a vacated slot below nodes with literals, so their literal slots moved and the
    // compiled level shader must be rebuilt to read the right ones.
    bool renumbered = false;
    friend bool operator==(const NodeAdded&, const NodeAdded&) = default;
};
struct LiteralEdited {
    friend bool operator==(const LiteralEdited&, const LiteralEdited&) = default;
};
struct Linked {
    friend bool operator==(const Linked&, const Linked&) = default;
};
struct NodeRemoved {
    friend bool operator==(const NodeRemoved&, const NodeRemoved&) = default;
};
struct Unlinked {
    friend bool operator==(const Unlinked&, const Unlinked&) = default;
};
struct NodeMoved {
    friend bool operator==(const NodeMoved&, const NodeMoved&) = default;
};
struct SelectionMoved {
    std::vector<std::pair<Vec2, NodeIndex>> moves;  // new position and node
    friend bool operator==(const SelectionMoved&, const SelectionMoved&) = default;
};
struct NoChange {
    friend bool operator==(const NoChange&, const NoChange&) = default;
};
struct Refused {
    EditorError error = EditorError::NoError;
    // A link pulled off its socket was already removed before the refused connection: the graph did
    // change, exactly as by an unlink.
    bool link_removed = false;
    friend bool operator==(const Refused&, const Refused&) = default;
};
}  // namespace change
using EditorChange = std::variant<change::Grabbed, change::NodeAdded, change::LiteralEdited, change::Linked,
                                  change::NodeRemoved, change::Unlinked, change::NodeMoved,
                                  change::SelectionMoved, change::NoChange, change::Refused>;

// A text a script placed in the editor; times are measured from the editor state's creation.
struct EditorText {
    std::string content;
    EditorDuration shown_at{};
    std::optional<EditorDuration> fade_from;
    Vec2 position;
    friend bool operator==(const EditorText&, const EditorText&) = default;
};

// Tells one editor's preview shaders from another's, and each rebuild from the last.
struct ShaderVersion {
    Instant id{};
    std::uint32_t generation = 0;
    friend bool operator==(const ShaderVersion&, const ShaderVersion&) = default;
};

// The node-preview shader of one graph, shared read-only with the renderer.
struct PreviewShader {
    ShaderVersion version;
    // The validated WGSL module text; absent when the editor's first compile failed.
    std::optional<std::string> shader;
};

// How long a text takes to fade before it is removed.
inline constexpr EditorDuration kTextFade = std::chrono::milliseconds(800);
// The farthest the player can zoom the editor out: about seven times the opening view.
inline constexpr float kMaxEditorZoom = 40.0f;

class EditorGraph {
  public:
    ShaderNodeGraph graph;
    std::vector<NodeIndex> selection;  // always ascending
    std::vector<EditorText> texts;
    PanZoomView view = PanZoomView::for_editor();
    Vec2 pointer;  // normalised: x from 0 to 2 × width / height, y from 0 at the top to -2
    Vec2 world_pointer;
    std::optional<Vec2> pan_drag;  // pointer minus the view's pan at the start of a pan drag
    HoverTarget hover = hover::OverNothing{};
    Instant hover_since{};
    Instant created{};
    GrabState grab = grab::Idle{};
    std::shared_ptr<const PreviewShader> preview_shader;
    AllowedNodes allowed_nodes;
    std::optional<Vec2> strong_marker;
    std::optional<Vec2> soft_marker;
    bool pointer_inside = false;
    bool blur = false;
    bool connector_pulse = false;
    EditorError error = EditorError::NoError;

    // A fresh editor around `graph`, with its first preview shader validated by `validator` (absent, with
    // nothing printed, when it does not validate).
    static EditorGraph create(ShaderNodeGraph graph, AllowedNodes allowed_nodes,
                              gpu::WgslValidator& validator, Instant now);
    // A fresh editor around a level's starting graph: the `Output` node with unlinked input nodes for an
    // `Xy` or `Xyt` level (their previews open, stamped `now`), or the level's prefilled graph.
    static EditorGraph from_starting_graph(const StartingGraph& starting, AllowedNodes allowed_nodes,
                                           gpu::WgslValidator& validator, Instant now);

    // MoveMouse: the pointer moved to a normalised position; hover is tracked while `active`.
    EditorChange move_mouse(Vec2 position, bool active, Instant now);
    // The pointer move itself, without hover tracking.
    EditorChange move_pointer(Vec2 position, Instant now);
    void update_hover(Instant now);

    // Grab: the left button went down.
    EditorChange take_hold(Instant now);
    // ReleaseGrab: the left button came up.
    EditorChange release_grab(Instant now);
    // CreateFixedPreview: opens or closes the hovered node's preview.
    void create_fixed_preview(Instant now);
    void start_pan();
    void end_pan();
    void scroll(ScrollDelta delta);
    // Delete: removes the hovered or held node; nothing when nothing is hovered or held or when refused.
    std::optional<EditorChange> delete_node();
    void blocked_action();
    void start_pan_zoom_lerp(Vec2 pan, float zoom, bool lock_after, Instant now);
    void add_allowed_node(ShaderFunction kind, NodesAllowed allowance);
    void add_text(Vec2 position, std::string content, Instant now);
    void resize(ViewBounds rectangle);

    // The texts start fading; those that faded out are removed.
    void clear_texts(Instant now);

    // Validates the preview shader of the current graph. On success it becomes the next generation; on
    // failure the old one stays, `error` becomes PreviewCompileFailed and "Could not compile preview
    // shader: {}" is printed. Returns the validator's message on failure.
    // A failure is also told on `console` ("Could not compile preview shader: …").
    Result<Ok, std::string> rebuild_preview_shader(gpu::WgslValidator& validator,
                                                   const ConsoleSink& console = print_line);

    // Where palette entry k stands: along the view's left edge, one world unit apart from the bottom.
    Vec2 palette_entry_position(std::uint32_t k, Instant now) const;
    // Whether a normalised pointer x lies over the palette strip at the view's zoom.
    bool over_palette(Instant now) const;

  private:
    void set_hover(HoverTarget target, Instant now);
    bool remove_node(NodeIndex node);
};

// The preview module's text for a graph.
std::string preview_source(const ShaderNodeGraph& graph);

}  // namespace gf::nodes
