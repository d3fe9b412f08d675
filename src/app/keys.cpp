// The application's subscriptions, its global keys and the window-mode task.
#include "app/glimmerfen.h"

namespace gf::app {

// Modifiers are ignored, so Shift or Ctrl with these keys sends the same message.
std::optional<Message> key_to_message(ui::NamedKey key, ui::Modifiers) {
    switch (key) {
        case ui::NamedKey::F12:
            return Message{message::ResetGame{}};
        case ui::NamedKey::F11:
            return Message{message::ToggleFullscreen{}};
        case ui::NamedKey::Escape:
            return Message{message::Quit{}};
        default:
            return std::nullopt;
    }
}

ui::Task<Message> set_window_mode(std::optional<ui::WindowId> window, bool fullscreen) {
    // With no window, nothing is asked of the platform.
    if (!window)
        return ui::Task<Message>::none();
    return ui::Task<Message>::set_window_mode(
        *window, fullscreen ? window::WindowMode::BorderlessFullscreen : window::WindowMode::Windowed);
}

std::optional<Message> follow_window_mode(const ui::WindowEvent& event, bool fullscreen) {
    // Only mode changes matter here; every other window event gives nothing.
    const auto* changed = std::get_if<ui::window_event::ModeChanged>(&event);
    if (changed == nullptr)
        return std::nullopt;
    const bool now_fullscreen = changed->mode == window::WindowMode::BorderlessFullscreen;
    // A reported mode that already matches the flag sends nothing, so no toggle loop forms.
    if (now_fullscreen == fullscreen)
        return std::nullopt;
    return Message{message::ToggleFullscreen{}};
}

ui::Subscription<Message> Glimmerfen::subscription() const {
    using Subscription = ui::Subscription<Message>;
    return Subscription::batch(
        Subscription::frames([](ui::Instant now) { return Message{message::Tick{now}}; }),
        Subscription::key_presses(key_to_message),
        Subscription::window_events(
            [flag = fullscreen](const ui::WindowEvent& event) { return follow_window_mode(event, flag); }));
}

bool Glimmerfen::animating() const {
    // Only the intro or a game in play keeps the frames coming; the title and failure screens do
    // not.
    return intro.has_value() || std::holds_alternative<state::Playing>(state);
}

}  // namespace gf::app
