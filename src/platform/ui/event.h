// Input and window events as widgets and subscriptions see them, independent of SDL.
//
// A key press carries the text it typed, if any: SDL reports a typed character twice (a key event and a
// text event), and the layer joins the two into one press so that nothing reads a character twice.
#pragma once

#include "platform/ui/geometry.h"
#include "platform/window/window.h"

#include <cstdint>
#include <string>
#include <variant>

namespace gf::ui {

enum class MouseButton : std::uint8_t { Left, Right, Middle, Other };

struct WheelDelta {
    enum class Unit : std::uint8_t { Lines, Pixels };
    Unit unit = Unit::Lines;
    float x = 0;
    float y = 0;
    friend bool operator==(WheelDelta, WheelDelta) = default;
};

namespace mouse {
struct CursorMoved {
    Vec2 position;
};
struct CursorLeft {};
struct ButtonPressed {
    MouseButton button = MouseButton::Left;
};
struct ButtonReleased {
    MouseButton button = MouseButton::Left;
};
struct WheelScrolled {
    WheelDelta delta;
};
}  // namespace mouse
using MouseEvent = std::variant<mouse::CursorMoved, mouse::CursorLeft, mouse::ButtonPressed,
                                mouse::ButtonReleased, mouse::WheelScrolled>;

// Keys with names; a key that only types a character is `Character` with the text beside it.
enum class NamedKey : std::uint8_t {
    Character,
    Unidentified,
    Enter,
    Space,
    Backspace,
    Delete,
    Escape,
    Tab,
    ArrowLeft,
    ArrowRight,
    ArrowUp,
    ArrowDown,
    Home,
    End,
    PageUp,
    PageDown,
    Shift,
    Control,
    Alt,
    Super,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
};

struct Modifiers {
    bool shift = false;
    bool control = false;
    bool alt = false;
    bool logo = false;
    friend bool operator==(Modifiers, Modifiers) = default;
};

namespace keyboard {
struct KeyPressed {
    NamedKey key = NamedKey::Unidentified;
    Modifiers modifiers;
    // What the press typed (UTF-8), empty when it typed nothing.
    std::string text;
};
struct KeyReleased {
    NamedKey key = NamedKey::Unidentified;
    Modifiers modifiers;
};
}  // namespace keyboard
using KeyboardEvent = std::variant<keyboard::KeyPressed, keyboard::KeyReleased>;

namespace window_event {
// The window is about to draw a frame.
struct RedrawRequested {};
struct Resized {
    Size size;  // logical pixels
};
// What the window showed may be gone (it was uncovered, shown again, restored, maximised or moved to
// another screen): with no compositor keeping a copy, the screen is wrong until a frame is drawn.
struct Exposed {};
struct Focused {};
struct Unfocused {};
struct CloseRequested {};
// The window's real mode is no longer the one last reported: a change the application asked for, or one
// the window made by itself (a fullscreen request that the window system never granted, given up).
struct ModeChanged {
    window::WindowMode mode = window::WindowMode::Windowed;
};
}  // namespace window_event
using WindowEvent = std::variant<window_event::RedrawRequested, window_event::Resized, window_event::Exposed,
                                 window_event::Focused, window_event::Unfocused, window_event::CloseRequested,
                                 window_event::ModeChanged>;

using Event = std::variant<MouseEvent, KeyboardEvent, WindowEvent>;

// Whether a widget kept an event to itself; a captured event reaches no widget below and no
// subscription.
enum class EventStatus : std::uint8_t { Ignored, Captured };

// The mouse cursor a widget asks for. SDL has no open or closed hand; the layer draws those itself.
enum class MouseCursor : std::uint8_t {
    None,  // no preference: the widget below decides, else the arrow
    Arrow,
    Pointer,
    Crosshair,
    Text,
    ResizingHorizontally,
    NotAllowed,
    Grab,
    Grabbing,
};

}  // namespace gf::ui
