// The node editor's input as the rest of the game names it: `NodeEditorAction` (what the level screen's
// widget and the tutorial scripts ask of the editor), `EditorButton` (the buttons beside the scene) and
// `ScrollDelta` (one wheel movement). How they are read from and written to data lives with the world's
// messages (game/world/messages.h).
#pragma once

#include <string>
#include <tuple>
#include <variant>

#include "base/rect.h"
#include "base/vec2.h"
#include "nodes/graph/elements.h"

namespace gf::nodes {

enum class EditorButton { None, Start, Reset, LevelSelect };

// One wheel movement: whole lines, or pixels from a touchpad.
struct ScrollDelta {
    enum class Unit { Lines, Pixels };
    Unit unit = Unit::Lines;
    Vec2 delta;
    friend bool operator==(const ScrollDelta&, const ScrollDelta&) = default;
};

namespace node_editor_action {
struct MoveMouse {
    Vec2 normalised_mouse_position;
    bool active = false;
};
struct Grab {};
struct CreateFixedPreview {};
struct ReleaseGrab {};
struct StartPan {};
struct EndPan {};
struct Scroll {
    ScrollDelta delta;
};
struct Delete {};
struct BlockedAction {};
struct StartPanZoomLerp {
    Vec2 pan;
    float zoom = 0;
    bool lock_after = false;
};
struct SetBlurEnabled {
    bool enabled = false;
};
struct AddAllowedNode {
    std::tuple<nodes::ShaderFunction, nodes::NodesAllowed> allowance;
};
struct SetConnectorPulse {
    bool on = false;
};
struct AddText {
    Vec2 position;  // editor world units
    std::string content;
};
struct Resize {
    Rect bounds;
};
}  // namespace node_editor_action

using NodeEditorAction =
    std::variant<node_editor_action::MoveMouse, node_editor_action::Grab,
                 node_editor_action::CreateFixedPreview, node_editor_action::ReleaseGrab,
                 node_editor_action::StartPan, node_editor_action::EndPan, node_editor_action::Scroll,
                 node_editor_action::Delete, node_editor_action::BlockedAction,
                 node_editor_action::StartPanZoomLerp, node_editor_action::SetBlurEnabled,
                 node_editor_action::AddAllowedNode, node_editor_action::SetConnectorPulse,
                 node_editor_action::AddText, node_editor_action::Resize>;

}  // namespace gf::nodes
