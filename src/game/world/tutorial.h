// Tutorial scripts as data: a level's list of timed steps, each showing or clearing a text, waiting
// for something the player does, or sending one of the game's messages. `delay_since_previous` is
// written in milliseconds and kept as a duration.
#pragma once

#include <string>
#include <variant>

#include "base/vec2.h"
#include "game/world/dialogue.h"
#include "game/world/messages.h"
#include "notation/notation.h"

namespace gf::world {

// Where a screen text or the tutorial arrow is anchored.
enum class TextBaseline {
    // Read and written by the names in `Description<TextBaseline>` below, which lists all ten
    // values in this same order.
    TopLeft,
    EditorTopLeft,
    EditorTopRight,
    EditorBottomLeft,
    EditorBottomCentre,
    EditorBottomRight,
    SceneTopLeft,
    SceneBottomLeft,
    SceneBottomRight,
    SceneBottomCentre,
};

// Read by the bare names `White` and `Black`.
enum class TextColour { White, Black };

namespace tutorial_check {
// Every check except `NodeCreated` carries no data and is written as a bare name.
struct Run {};
struct Stop {};
struct ContinueTutorial {};
struct Compile {};
// The only check with a field, read as a record. The default kind is `Add`.
struct NodeCreated {
    nodes::ShaderFunction function = nodes::ShaderFunction::Add;
};
struct LiteralChanged {};
struct StructuralChange {};
}  // namespace tutorial_check

using TutorialCheck =
    std::variant<tutorial_check::Run, tutorial_check::Stop, tutorial_check::ContinueTutorial,
                 tutorial_check::Compile, tutorial_check::NodeCreated, tutorial_check::LiteralChanged,
                 tutorial_check::StructuralChange>;

namespace tutorial_action {
// Read as a newtype of `GameMessage`, so a step can send any message that is readable from data.
// `LevelSelectInput` and the editor's `Scroll` and `Resize` fail to read.
struct Send {
    GameMessage message;
};
struct WaitFor {
    TutorialCheck check;
};
// Read as a newtype, so the data gives only the anchor name.
struct WaitWithArrow {
    TextBaseline anchor = TextBaseline::TopLeft;
};
// Read as a record of all five fields, each matched by the name in its description.
struct AddText {
    std::string content;  // may hold CHARACTER_NAME
    Vec2 position;        // offset from the anchor
    TextBaseline baseline = TextBaseline::TopLeft;
    TextColour colour = TextColour::White;
    bool background = false;
};
struct ClearText {};
// Read as a newtype of `on`, in the same way as the editor action of the same name.
struct SetConnectorPulse {
    bool on = false;
};
struct AddDialogueMessage {
    DialogueMessage message;
};
}  // namespace tutorial_action

using TutorialAction =
    std::variant<tutorial_action::Send, tutorial_action::WaitFor, tutorial_action::WaitWithArrow,
                 tutorial_action::AddText, tutorial_action::ClearText, tutorial_action::SetConnectorPulse,
                 tutorial_action::AddDialogueMessage>;

// The in-memory step; its delay is a `Duration` converted from the stored milliseconds.
struct TutorialEvent {
    Duration delay_since_previous;
    TutorialAction action;
};

// The stored step: the delay as whole milliseconds.
struct StoredTutorialEvent {
    // Whole milliseconds; `to_stored` drops any finer part when writing.
    std::uint64_t delay_since_previous = 0;
    TutorialAction action;
};

}  // namespace gf::world

namespace gf::notation {

template <>
struct Description<world::TextBaseline> {
    static constexpr std::string_view name = "TextBaseline";
    static constexpr std::array names{"TopLeft"sv,          "EditorTopLeft"sv,      "EditorTopRight"sv,
                                      "EditorBottomLeft"sv, "EditorBottomCentre"sv, "EditorBottomRight"sv,
                                      "SceneTopLeft"sv,     "SceneBottomLeft"sv,    "SceneBottomRight"sv,
                                      "SceneBottomCentre"sv};
};

template <>
struct Description<world::TextColour> {
    static constexpr std::string_view name = "TextColour";
    static constexpr std::array names{"White"sv, "Black"sv};
};

template <>
struct Description<world::tutorial_check::NodeCreated> {
    static constexpr std::string_view name = "NodeCreated";
    static constexpr auto fields =
        std::tuple{field("function", &world::tutorial_check::NodeCreated::function)};
};

template <>
struct Description<world::TutorialCheck> {
    static constexpr std::string_view name = "TutorialCheck";
    static constexpr auto variants = [] {
        namespace c = world::tutorial_check;
        // Each alternative of `TutorialCheck` has one entry, in the variant's order.
        return std::tuple{unit_variant<c::Run>("Run"),
                          unit_variant<c::Stop>("Stop"),
                          unit_variant<c::ContinueTutorial>("ContinueTutorial"),
                          unit_variant<c::Compile>("Compile"),
                          record_variant<c::NodeCreated>("NodeCreated"),
                          unit_variant<c::LiteralChanged>("LiteralChanged"),
                          unit_variant<c::StructuralChange>("StructuralChange")};
    }();
};

template <>
struct Description<world::tutorial_action::AddText> {
    using T = world::tutorial_action::AddText;
    static constexpr std::string_view name = "AddText";
    static constexpr auto fields = std::tuple{field("content", &T::content), field("position", &T::position),
                                              field("baseline", &T::baseline), field("colour", &T::colour),
                                              field("background", &T::background)};
};

template <>
struct Description<world::TutorialAction> {
    static constexpr std::string_view name = "TutorialAction";
    static constexpr auto variants = [] {
        namespace a = world::tutorial_action;
        // All seven `TutorialAction` alternatives are listed here. `ClearText` is the only one
        // written as a bare name, and `AddText` is the only record.
        return std::tuple{newtype_variant("Send", &a::Send::message),
                          newtype_variant("WaitFor", &a::WaitFor::check),
                          newtype_variant("WaitWithArrow", &a::WaitWithArrow::anchor),
                          record_variant<a::AddText>("AddText"),
                          unit_variant<a::ClearText>("ClearText"),
                          newtype_variant("SetConnectorPulse", &a::SetConnectorPulse::on),
                          newtype_variant("AddDialogueMessage", &a::AddDialogueMessage::message)};
    }();
};

template <>
struct Description<world::StoredTutorialEvent> {
    static constexpr std::string_view name = "TutorialEvent";
    static constexpr auto fields =
        std::tuple{field("delay_since_previous", &world::StoredTutorialEvent::delay_since_previous),
                   field("action", &world::StoredTutorialEvent::action)};
};

template <>
struct Description<world::TutorialEvent> {
    using Stored = world::StoredTutorialEvent;
    // This conversion cannot fail; the millisecond count goes straight to `Duration::from_millis`
    // and the action moves across unchanged.
    static Result<world::TutorialEvent, std::string> from_stored(Stored stored) {
        return world::TutorialEvent{Duration::from_millis(stored.delay_since_previous),
                                    std::move(stored.action)};
    }
    static Stored to_stored(const world::TutorialEvent& event) {
        // Sub-millisecond time is truncated. For 1.5005 s, `secs` is 1 and `nanos` is 500500000,
        // which gives 1000 + 500 = 1500, so the final 0.5 ms is lost on the round trip.
        return Stored{event.delay_since_previous.secs * 1000 + event.delay_since_previous.nanos / 1'000'000,
                      event.action};
    }
};

}  // namespace gf::notation
