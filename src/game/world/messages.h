// The game's messages as data can name them: `GameMessage` and the in-memory-only level-select input,
// plus how the node editor's `NodeEditorAction` and `EditorButton` (nodes/editor/action.h) are read. Tutorial
// scripts send these through their `Send` steps; the game and the editor build them in code everywhere else.
// Variants that only exist in memory (`LevelSelectInput`, `Scroll`, `Resize`) are refused by the reader by
// name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <variant>

#include "base/rect.h"
#include "base/vec2.h"
#include "game/world/dialogue.h"
#include "game/world/node_notation.h"
#include "nodes/editor/action.h"
#include "notation/notation.h"

namespace gf::world {

// The level select's pointer input; it never comes from data.
namespace level_select_action {
// Carries no data; the payload-free pan steps only mark when a pan starts and ends.
struct StartPan {};
struct EndPan {};
// `inside` defaults to false, so a `MoveMouse` built without setting it reads as a pointer outside
// the area.
struct MoveMouse {
    bool inside = false;
    Vec2 position;
    Rect bounds;
};
// Travels only inside `LevelSelectInput`, which the reader refuses by name, so this delta is only
// ever built in code.
struct Scroll {
    nodes::ScrollDelta delta;
};
struct Redraw {
    Rect bounds;
};
// `world_index` defaults to 0. An empty `character_size` means no size was given, as opposed to a
// size of zero.
struct EnterLevel {
    std::uint32_t world_index = 0;
    Vec2 position;
    Vec2 start;
    std::optional<float> character_size;
};
}  // namespace level_select_action

using LevelSelectAction =
    std::variant<level_select_action::StartPan, level_select_action::EndPan, level_select_action::MoveMouse,
                 level_select_action::Scroll, level_select_action::Redraw, level_select_action::EnterLevel>;

namespace game_message {
// Read as a newtype of `level`, so a script writes just the number rather than a record with a
// `level` field.
struct OpenEditor {
    std::uint32_t level = 0;
};
struct OpenLevelSelect {};
struct EndTutorial {};
struct Run {};
struct Stop {};
// Read like `OpenEditor`: a newtype whose single value lands in `level`.
struct LoadLevel {
    std::uint32_t level = 0;
};
struct ResetNodes {};
// Read as a newtype around `NodeEditorAction`. The editor's memory-only variants, `Scroll` and
// `Resize`, are therefore refused here as well.
struct NodeAction {
    nodes::NodeEditorAction action;
};
// Marked `memory_only` in the description below, so any script that names it fails to read.
struct LevelSelectInput {
    LevelSelectAction action;
};
// Read as a newtype, so the data gives the resolution number on its own.
struct UpdateSceneResolution {
    std::uint32_t resolution = 0;  // cells per side of the scene square
};
struct ToggleNumerals {};
// Read as a record. Its description lists `uv`, `is_fixed`, `hovered_button`, which differs from
// the declaration order here; each `field` entry binds a name to its member pointer, so the two
// orders are tied only through those pointers.
struct SetMarkedPixelAndHover {
    std::optional<Vec2> uv;
    // The default `None` is the first entry in `EditorButton`'s name list below.
    nodes::EditorButton hovered_button = nodes::EditorButton::None;
    bool is_fixed = false;
};
struct SetInspectorEnabled {
    bool enabled = false;
};
struct ContinueTutorial {};
// Read as a newtype, so the dialogue message is written directly with no wrapping field.
struct AddDialogueMessage {
    DialogueMessage message;
};
struct ClearText {};
struct Click {};
struct EndTransition {};
struct SaveProgress {};
}  // namespace game_message

using GameMessage =
    std::variant<game_message::OpenEditor, game_message::OpenLevelSelect, game_message::EndTutorial,
                 game_message::Run, game_message::Stop, game_message::LoadLevel, game_message::ResetNodes,
                 game_message::NodeAction, game_message::LevelSelectInput,
                 game_message::UpdateSceneResolution, game_message::ToggleNumerals,
                 game_message::SetMarkedPixelAndHover, game_message::SetInspectorEnabled,
                 game_message::ContinueTutorial, game_message::AddDialogueMessage, game_message::ClearText,
                 game_message::Click, game_message::EndTransition, game_message::SaveProgress>;

}  // namespace gf::world

namespace gf::notation {

// Buttons are read and written by these bare names, listed as None, Start, Reset, LevelSelect. A
// button with no name here cannot be named in data.
template <>
struct Description<nodes::EditorButton> {
    static constexpr std::string_view name = "EditorButton";
    static constexpr std::array names{std::string_view("None"), std::string_view("Start"),
                                      std::string_view("Reset"), std::string_view("LevelSelect")};
};

// The editor's pointer move is read as a record of exactly these two named fields.
template <>
struct Description<nodes::node_editor_action::MoveMouse> {
    using T = nodes::node_editor_action::MoveMouse;
    static constexpr std::string_view name = "MoveMouse";
    static constexpr auto fields = std::tuple{
        field("normalised_mouse_position", &T::normalised_mouse_position), field("active", &T::active)};
};
// Read as a record of `pan`, `zoom` and `lock_after`, each looked up by the name given here.
template <>
struct Description<nodes::node_editor_action::StartPanZoomLerp> {
    using T = nodes::node_editor_action::StartPanZoomLerp;
    static constexpr std::string_view name = "StartPanZoomLerp";
    static constexpr auto fields =
        std::tuple{field("pan", &T::pan), field("zoom", &T::zoom), field("lock_after", &T::lock_after)};
};
template <>
struct Description<nodes::node_editor_action::AddText> {
    using T = nodes::node_editor_action::AddText;
    static constexpr std::string_view name = "AddText";
    static constexpr auto fields = std::tuple{field("position", &T::position), field("content", &T::content)};
};

// Unit variants carry no data, and record variants read their fields by the names in their own
// descriptions. Newtype variants take a single value and place it in the member their pointer
// names. `memory_only` entries make the reader refuse that name.
template <>
struct Description<nodes::NodeEditorAction> {
    static constexpr std::string_view name = "NodeEditorAction";
    // The immediately invoked lambda lets the initialiser use the short namespace alias while
    // staying a constant expression.
    static constexpr auto variants = [] {
        namespace a = nodes::node_editor_action;
        return std::tuple{record_variant<a::MoveMouse>("MoveMouse"),
                          unit_variant<a::Grab>("Grab"),
                          unit_variant<a::CreateFixedPreview>("CreateFixedPreview"),
                          unit_variant<a::ReleaseGrab>("ReleaseGrab"),
                          unit_variant<a::StartPan>("StartPan"),
                          unit_variant<a::EndPan>("EndPan"),
                          memory_only<a::Scroll>("Scroll"),
                          unit_variant<a::Delete>("Delete"),
                          unit_variant<a::BlockedAction>("BlockedAction"),
                          record_variant<a::StartPanZoomLerp>("StartPanZoomLerp"),
                          newtype_variant("SetBlurEnabled", &a::SetBlurEnabled::enabled),
                          newtype_variant("AddAllowedNode", &a::AddAllowedNode::allowance),
                          newtype_variant("SetConnectorPulse", &a::SetConnectorPulse::on),
                          record_variant<a::AddText>("AddText"),
                          memory_only<a::Resize>("Resize")};
    }();
};

template <>
struct Description<world::game_message::SetMarkedPixelAndHover> {
    using T = world::game_message::SetMarkedPixelAndHover;
    static constexpr std::string_view name = "SetMarkedPixelAndHover";
    static constexpr auto fields = std::tuple{field("uv", &T::uv), field("is_fixed", &T::is_fixed),
                                              field("hovered_button", &T::hovered_button)};
};

// Each of `GameMessage`'s 19 alternatives has one entry here, listed in the same order as the
// variant's alternatives.
template <>
struct Description<world::GameMessage> {
    static constexpr std::string_view name = "GameMessage";
    static constexpr auto variants = [] {
        namespace m = world::game_message;
        return std::tuple{newtype_variant("OpenEditor", &m::OpenEditor::level),
                          unit_variant<m::OpenLevelSelect>("OpenLevelSelect"),
                          unit_variant<m::EndTutorial>("EndTutorial"),
                          unit_variant<m::Run>("Run"),
                          unit_variant<m::Stop>("Stop"),
                          newtype_variant("LoadLevel", &m::LoadLevel::level),
                          unit_variant<m::ResetNodes>("ResetNodes"),
                          newtype_variant("NodeAction", &m::NodeAction::action),
                          memory_only<m::LevelSelectInput>("LevelSelectInput"),
                          newtype_variant("UpdateSceneResolution", &m::UpdateSceneResolution::resolution),
                          unit_variant<m::ToggleNumerals>("ToggleNumerals"),
                          record_variant<m::SetMarkedPixelAndHover>("SetMarkedPixelAndHover"),
                          newtype_variant("SetInspectorEnabled", &m::SetInspectorEnabled::enabled),
                          unit_variant<m::ContinueTutorial>("ContinueTutorial"),
                          newtype_variant("AddDialogueMessage", &m::AddDialogueMessage::message),
                          unit_variant<m::ClearText>("ClearText"),
                          unit_variant<m::Click>("Click"),
                          unit_variant<m::EndTransition>("EndTransition"),
                          unit_variant<m::SaveProgress>("SaveProgress")};
    }();
};

}  // namespace gf::notation
