/*
 * Turns each NodeEditorAction alternative into one EditorGraph call, through a visitor that
 * carries the editor and the current instant. Only pointer movement, grabbing, releasing and
 * deleting pass on the change the editor reports. The other alternatives alter editor state
 * (previews, panning, zoom, switches, palette allowances, texts, bounds) and return nothing. An
 * alternative added to the variant without a matching overload here stops std::visit from
 * compiling.
 */
#include "nodes/editor/editor_actions.h"

namespace gf::nodes {
namespace {

namespace a = nodes::node_editor_action;

struct Apply {
    EditorGraph& editor;
    Instant now;

    std::optional<EditorChange> operator()(const a::MoveMouse& m) const {
        return editor.move_mouse(m.normalised_mouse_position, m.active, now);
    }
    std::optional<EditorChange> operator()(const a::Grab&) const { return editor.take_hold(now); }
    std::optional<EditorChange> operator()(const a::CreateFixedPreview&) const {
        // A refused preview is recorded in the editor's `error` and is not returned.
        editor.create_fixed_preview(now);
        return std::nullopt;
    }
    std::optional<EditorChange> operator()(const a::ReleaseGrab&) const { return editor.release_grab(now); }
    std::optional<EditorChange> operator()(const a::StartPan&) const {
        editor.start_pan();
        return std::nullopt;
    }
    std::optional<EditorChange> operator()(const a::EndPan&) const {
        editor.end_pan();
        return std::nullopt;
    }
    std::optional<EditorChange> operator()(const a::Scroll& s) const {
        editor.scroll(s.delta);
        return std::nullopt;
    }
    // Gives nothing when no node is hovered or dragged, or when the graph refuses the deletion.
    std::optional<EditorChange> operator()(const a::Delete&) const { return editor.delete_node(); }
    std::optional<EditorChange> operator()(const a::BlockedAction&) const {
        editor.blocked_action();
        return std::nullopt;
    }
    std::optional<EditorChange> operator()(const a::StartPanZoomLerp& l) const {
        editor.start_pan_zoom_lerp(l.pan, l.zoom, l.lock_after, now);
        return std::nullopt;
    }
    std::optional<EditorChange> operator()(const a::SetBlurEnabled& b) const {
        // Set straight on the editor's public fields; the next draw reads them.
        editor.blur = b.enabled;
        return std::nullopt;
    }
    std::optional<EditorChange> operator()(const a::AddAllowedNode& n) const {
        editor.add_allowed_node(std::get<0>(n.allowance), std::get<1>(n.allowance));
        return std::nullopt;
    }
    std::optional<EditorChange> operator()(const a::SetConnectorPulse& p) const {
        editor.connector_pulse = p.on;
        return std::nullopt;
    }
    std::optional<EditorChange> operator()(const a::AddText& t) const {
        editor.add_text(t.position, t.content, now);
        return std::nullopt;
    }
    std::optional<EditorChange> operator()(const a::Resize& r) const {
        // The Rect is copied field by field into the editor's ViewBounds.
        editor.resize(ViewBounds{r.bounds.x, r.bounds.y, r.bounds.width, r.bounds.height});
        return std::nullopt;
    }
};

}  // namespace

std::optional<EditorChange> apply(EditorGraph& editor, const nodes::NodeEditorAction& action, Instant now) {
    // A fresh visitor is built for each action, so nothing carries over between calls but the
    // editor itself.
    return std::visit(Apply{editor, now}, action);
}

}  // namespace gf::nodes
