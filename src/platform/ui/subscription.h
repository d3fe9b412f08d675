// Subscriptions: the outside events an application listens to, asked of it after every update.
//
//   Subscription<Message>::batch(
//       Subscription<Message>::frames([](Instant now) { return Message{Tick{now}}; }),
//       Subscription<Message>::key_presses(key_to_message));
//
// `frames` turns every redraw of the window into a message carrying the frame's instant (with vsync,
// once per displayed frame); `key_presses` sees the key presses that no widget captured;
// `window_events` sees the window's own events.
#pragma once

#include "platform/ui/clock.h"
#include "platform/ui/event.h"

#include <functional>
#include <optional>
#include <vector>

namespace gf::ui {

template <typename M>
class Subscription {
  public:
    using FrameHandler = std::function<M(Instant)>;
    using KeyHandler = std::function<std::optional<M>(NamedKey, Modifiers)>;
    using WindowHandler = std::function<std::optional<M>(const WindowEvent&)>;

    static Subscription none() { return {}; }
    static Subscription frames(FrameHandler handler) {
        Subscription s;
        s.frames_.push_back(std::move(handler));
        return s;
    }
    static Subscription key_presses(KeyHandler handler) {
        Subscription s;
        s.key_presses_.push_back(std::move(handler));
        return s;
    }
    static Subscription window_events(WindowHandler handler) {
        Subscription s;
        s.window_events_.push_back(std::move(handler));
        return s;
    }
    static Subscription batch(std::vector<Subscription> all) {
        Subscription s;
        for (Subscription& one : all) {
            for (auto& h : one.frames_)
                s.frames_.push_back(std::move(h));
            for (auto& h : one.key_presses_)
                s.key_presses_.push_back(std::move(h));
            for (auto& h : one.window_events_)
                s.window_events_.push_back(std::move(h));
        }
        return s;
    }
    template <typename... T>
    static Subscription batch(Subscription first, T&&... rest) {
        std::vector<Subscription> all;
        all.push_back(std::move(first));
        (all.push_back(std::forward<T>(rest)), ...);
        return batch(std::move(all));
    }

    const std::vector<FrameHandler>& frame_handlers() const { return frames_; }
    const std::vector<KeyHandler>& key_handlers() const { return key_presses_; }
    const std::vector<WindowHandler>& window_handlers() const { return window_events_; }

  private:
    std::vector<FrameHandler> frames_;
    std::vector<KeyHandler> key_presses_;
    std::vector<WindowHandler> window_events_;
};

}  // namespace gf::ui
