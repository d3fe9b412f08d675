// The runner: the message-driven frame of an application, without the window. An application is a
// type with a `Message` type and three functions:
//
//   struct Counter {
//       using Message = ...;
//       ui::Task<Message> update(Message message);          // one message at a time, main thread
//       ui::Element<Message> view() const;                  // only reads the state
//       ui::Subscription<Message> subscription() const;
//   };
//
// The runner applies messages one at a time, starts the tasks that update returns on the task runtime
// (their answers come back through a queue drained on the main thread), rebuilds the view after every
// change and keeps the widget tree's state across views, offers events to the widgets first (topmost
// first) and uncaptured key presses and window events to the subscriptions, and turns every redraw
// into a frame message. `run_application` (application.h) drives it from SDL; tests drive it by hand
// with a manual clock and runtime.
//
// A frame is wanted after anything that can change the picture: an event from the window (among them
// the window system's word that what the window showed is lost), a message (a task's answer, a
// widget's, a key's), a new size, and a frame that the display could not show. An application may also
// say that its view moves with time alone (`bool animating() const`); while it does, every frame asks
// for the next one. One that does not say so is taken as always moving. A still screen thus costs no
// frame until something happens. A window off the screen (hidden or minimised) wants no frame at all,
// moving or not: what was wanted meanwhile waits, and the window draws at once when it is shown again.
// Its messages and tasks go on, and so does a moving view's time (`advance_unseen`), only without the
// picture.
#pragma once

#include "platform/ui/clock.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/runtime.h"
#include "platform/ui/subscription.h"
#include "platform/ui/task.h"
#include "platform/ui/widget.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace gf::ui {

template <typename A>
concept Application = requires(A& app, const A& state, typename A::Message message) {
    { app.update(std::move(message)) } -> std::same_as<Task<typename A::Message>>;
    { state.view() } -> std::same_as<Element<typename A::Message>>;
    { state.subscription() } -> std::same_as<Subscription<typename A::Message>>;
};

// Applications that say whether their view moves with time alone.
template <typename A>
concept Animates = requires(const A& state) {
    { state.animating() } -> std::same_as<bool>;
};

// Applications that hear when the loop has ended, however it ended (their own exit, the window closed,
// a signal): the moment to cut short whatever would hold the program's end, before the work still
// running is waited for.
template <typename A>
concept Quits = requires(A& app) {
    app.quitting();
};

// Messages answered by tasks on other threads, waiting for the main thread.
template <typename M>
class MessageQueue {
  public:
    void push(M message) {
        std::lock_guard lock(mutex_);
        messages_.push_back(std::move(message));
    }
    std::deque<M> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(messages_, {});
    }

  private:
    std::mutex mutex_;
    std::deque<M> messages_;
};

// Starts a task's work on the runtime at once, before there is a runner to take the answers (a program
// loads its documents while its window and GPU are made): the answers wait in `answers` until a runner
// made with that queue drains it. What is not work is returned, for the runner to start.
template <typename M>
Task<M> start_work(Task<M> task, TaskRuntime& runtime, const std::shared_ptr<MessageQueue<M>>& answers) {
    Task<M> rest;
    for (auto& action : task.actions()) {
        if (auto* work = std::get_if<typename Task<M>::Work>(&action)) {
            runtime.spawn(work->pool, [run = std::move(work->run), answers] {
                if (auto message = run())
                    answers->push(std::move(*message));
            });
        } else {
            rest.push(std::move(action));
        }
    }
    return rest;
}

template <Application A>
class Runner {
  public:
    using Message = typename A::Message;

    // `wake` is called from a worker thread when a task's answer is waiting. `answers` is the queue of
    // work started before the runner existed (see `start_work`); a fresh one when not given.
    Runner(A app, TaskRuntime& runtime, const Clock& clock, TextSystem& text, std::function<void()> wake = {},
           std::shared_ptr<MessageQueue<Message>> answers = {})
        : app_(std::move(app)),
          runtime_(runtime),
          clock_(clock),
          text_(text),
          wake_(std::move(wake)),
          answers_(answers ? std::move(answers) : std::make_shared<MessageQueue<Message>>()) {}

    A& app() { return app_; }
    const A& app() const { return app_; }
    const Clock& clock() const { return clock_; }

    // The window the runner's window tasks act on, and how they set its mode.
    void attach_window(WindowId id, std::function<void(WindowId, window::WindowMode)> set_mode) {
        window_ = id;
        set_mode_ = std::move(set_mode);
    }
    // Window-mode changes asked for while no window was attached (tests read them).
    const std::vector<std::pair<WindowId, window::WindowMode>>& unapplied_window_modes() const {
        return unapplied_modes_;
    }

    // The frame is drawn at `logical` times the scale unless its size in physical pixels is given: the
    // window's surface, which may be cut to the GPU's largest texture or differ from the scaled size by
    // rounding, and which every target of the frame must match.
    void resize(Size logical, float scale_factor, std::optional<window::PixelSize> frame = std::nullopt) {
        if (frame != frame_)
            frame_wanted_ = true;
        frame_ = frame;
        if (logical == logical_size_ && scale_factor == scale_)
            return;
        logical_size_ = logical;
        scale_ = scale_factor;
        dirty_ = true;
        frame_wanted_ = true;
    }
    Size logical_size() const { return logical_size_; }
    float scale_factor() const { return scale_; }

    // Applies one message and everything it leads to at once (messages handed straight back).
    void dispatch(Message message) {
        pending_.push_back(std::move(message));
        apply_pending();
    }

    // Starts a task that did not come from update (the boot task).
    void start(Task<Message> task) {
        perform(std::move(task));
        apply_pending();
    }

  private:
    void apply_pending() {
        // A chain of messages that never ends is a fault of the application; stop feeding it.
        for (int guard = 0; guard < 100000 && !pending_.empty(); ++guard) {
            Message next = std::move(pending_.front());
            pending_.pop_front();
            Task<Message> task = app_.update(std::move(next));
            dirty_ = true;
            frame_wanted_ = true;
            perform(std::move(task));
        }
        pending_.clear();
    }

    void perform(Task<Message> task) {
        for (auto& action : task.actions()) {
            std::visit([this](auto& a) { act(a); }, action);
        }
    }

  public:
    // Applies, in the order they arrived, the answers of tasks that finished.
    void drain() {
        for (Message& message : answers_->take())
            dispatch(std::move(message));
    }

    // One event from the window: the widgets first, then the subscriptions if no widget captured it.
    void handle_event(const Event& event) {
        frame_wanted_ = true;
        if (const auto* mouse_event = std::get_if<MouseEvent>(&event)) {
            if (const auto* moved = std::get_if<mouse::CursorMoved>(mouse_event))
                cursor_ = Cursor::at(moved->position);
            if (std::holds_alternative<mouse::CursorLeft>(*mouse_event))
                cursor_ = Cursor::unavailable();
        }
        if (const auto* window_event = std::get_if<WindowEvent>(&event)) {
            if (const auto* resized = std::get_if<window_event::Resized>(window_event))
                resize(resized->size, scale_);
        }
        ensure_view();
        std::vector<Message> published;
        Shell<Message> shell(published);
        EventStatus status = root_->on_event(tree_, event, layout_, cursor_, shell);
        for (Message& message : published)
            dispatch(std::move(message));
        if (status == EventStatus::Captured)
            return;

        ensure_subscription();
        if (const auto* key_event = std::get_if<KeyboardEvent>(&event)) {
            if (const auto* pressed = std::get_if<keyboard::KeyPressed>(key_event)) {
                for (const auto& handler : subscription_handlers_key()) {
                    if (auto message = handler(pressed->key, pressed->modifiers))
                        dispatch(std::move(*message));
                }
            }
        } else if (const auto* window_event = std::get_if<WindowEvent>(&event)) {
            for (const auto& handler : subscription_.window_handlers()) {
                if (auto message = handler(*window_event))
                    dispatch(std::move(*message));
            }
            if (std::holds_alternative<window_event::CloseRequested>(*window_event))
                exit_ = true;
        }
    }

    // A redraw of the window at the clock's instant: the widgets and the window subscription hear of
    // it, every frame subscription sends its message, then the view is laid out and drawn into `list`.
    void redraw(DrawList& list) {
        Instant now = clock_.now();
        handle_event(WindowEvent{window_event::RedrawRequested{}});
        ensure_subscription();
        // Copied: a frame message may change the subscriptions.
        auto frames = subscription_.frame_handlers();
        for (const auto& handler : frames)
            dispatch(handler(now));
        draw(list, now);
        // Whatever this frame's own messages changed is in it; only a moving view needs the next.
        frame_wanted_ = animating();
    }

    // The display could not show the frame last drawn (its surface outdated or timed out, or of
    // another size by the time it was drawn): what is on the screen is not that frame, so another is
    // wanted even on a still screen.
    void frame_missed() { frame_wanted_ = true; }

    // A window off the screen draws nothing, but the application's time goes on: the loop calls this
    // each time it wakes while hidden, and the frame subscriptions hear of the instant as on a drawn
    // frame (a walk goes on and completes, an intro's phases and a camera's flight move on). Only while
    // the view moves by itself: a still screen has nothing to advance.
    void advance_unseen() {
        if (!animating())
            return;
        const Instant now = clock_.now();
        ensure_subscription();
        auto frames = subscription_.frame_handlers();
        for (const auto& handler : frames)
            dispatch(handler(now));
    }

    // The loop has ended: an application that listens hears it (`Quits`).
    void quitting() {
        if constexpr (Quits<A>)
            app_.quitting();
    }

    // Whether the window is off the screen now; the loop tells the runner before every frame.
    void set_hidden(bool hidden) {
        if (hidden_ && !hidden)
            frame_wanted_ = true;  // nothing of the old picture is left to show
        hidden_ = hidden;
    }
    bool hidden() const { return hidden_; }

    // Whether the window should draw a new frame: it is on the screen, and something happened since the
    // last, the last was not shown, or the view moves by itself.
    bool frame_wanted() const { return !hidden_ && frame_wanted_; }
    bool animating() const {
        if constexpr (Animates<A>)
            return app_.animating();
        return true;
    }

    // Lays out and draws the current view without sending any message.
    void draw(DrawList& list, Instant now) {
        ensure_view();
        Viewport viewport{static_cast<std::uint32_t>(std::lround(logical_size_.width * scale_)),
                          static_cast<std::uint32_t>(std::lround(logical_size_.height * scale_)), scale_};
        if (frame_)
            viewport = {frame_->width, frame_->height, scale_};
        list.reset(viewport);
        Painter painter(list, text_);
        DrawContext context{painter, cursor_, now, {0, 0, logical_size_.width, logical_size_.height}};
        root_->draw(tree_, layout_, context, DrawStyle{});
        text_.layouter.end_frame();
        mouse_cursor_ = root_->mouse_interaction(tree_, layout_, cursor_);
    }

    bool exit_requested() const { return exit_; }
    MouseCursor mouse_cursor() const { return mouse_cursor_; }
    Cursor cursor() const { return cursor_; }

    // The laid-out view (window coordinates), rebuilt first if the state changed.
    const LayoutNode& layout() {
        ensure_view();
        return layout_;
    }

  private:
    const std::vector<typename Subscription<Message>::KeyHandler>& subscription_handlers_key() const {
        return subscription_.key_handlers();
    }

    void act(typename Task<Message>::Work& work) {
        runtime_.spawn(work.pool, [run = std::move(work.run), answers = answers_, wake = wake_] {
            if (auto message = run()) {
                answers->push(std::move(*message));
                if (wake)
                    wake();
            }
        });
    }
    void act(typename Task<Message>::Done& done) { pending_.push_back(std::move(done.message)); }
    void act(typename Task<Message>::Exit&) { exit_ = true; }
    void act(typename Task<Message>::LatestWindow& query) { perform(query.then(window_)); }
    void act(typename Task<Message>::SetWindowMode& change) {
        if (set_mode_) {
            set_mode_(change.window, change.mode);
        } else {
            unapplied_modes_.emplace_back(change.window, change.mode);
        }
    }

    void ensure_view() {
        if (!dirty_ && root_)
            return;
        root_ = app_.view();
        diff(tree_, root_.widget());
        LayoutContext context{text_};
        layout_ = root_->layout(tree_, Limits{{}, logical_size_}, context);
        place(layout_);
        dirty_ = false;
        subscription_stale_ = true;
    }
    void ensure_subscription() {
        if (!subscription_stale_ && !dirty_)
            return;
        subscription_ = app_.subscription();
        subscription_stale_ = false;
    }

    A app_;
    TaskRuntime& runtime_;
    const Clock& clock_;
    TextSystem& text_;
    std::function<void()> wake_;
    std::shared_ptr<MessageQueue<Message>> answers_;
    std::deque<Message> pending_;

    Element<Message> root_;
    Tree tree_;
    LayoutNode layout_;
    Subscription<Message> subscription_;
    bool dirty_ = true;
    bool subscription_stale_ = true;
    bool frame_wanted_ = true;
    bool hidden_ = false;

    Size logical_size_{1920, 1080};
    float scale_ = 1;
    std::optional<window::PixelSize> frame_;
    Cursor cursor_;
    MouseCursor mouse_cursor_ = MouseCursor::None;
    bool exit_ = false;
    std::optional<WindowId> window_;
    std::function<void(WindowId, window::WindowMode)> set_mode_;
    std::vector<std::pair<WindowId, window::WindowMode>> unapplied_modes_;
};

}  // namespace gf::ui
