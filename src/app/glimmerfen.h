// The application (module gf_app): Glimmerfen's state, its one update, its view and subscriptions.
//
//   auto [app, first_task] = gf::app::Glimmerfen::boot(gf::app::Services::program());
//   // the GUI layer's runner then calls app.update(message), app.view() and app.subscription()
//
// The state starts on the title screen (`Loading`) while four start-up tasks (world, dialogue, save,
// leaderboard registration) answer in any order; "New game" runs the intro, whose end (or
// "Continue") starts the game. Every change happens in `update` on the main thread; the work it
// hands out comes back as messages. Console lines go through the injected sink, word for word.
#pragma once

#include "app/game_session.h"
#include "app/intro_state.h"
#include "app/load_slot.h"
#include "app/message.h"
#include "app/services.h"
#include "audio/audio.h"
#include "platform/ui/event.h"
#include "platform/ui/subscription.h"
#include "platform/ui/task.h"
#include "platform/ui/widget.h"

#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>

namespace gf::app {

namespace state {
// The title screen: the three start-up loads, each in its slot.
struct Loading {
    LoadSlot<world::World> world;
    LoadSlot<world::DialogueStore> dialogue;
    LoadSlot<PlayerProgress> progress;
};
struct Playing {
    std::unique_ptr<GameSession> game;
};
// Stands in while a game is being built; remains only if building it failed.
struct Failed {};
}  // namespace state

using AppState = std::variant<state::Loading, state::Playing, state::Failed>;

inline constexpr std::string_view kProfile = "offline_profile";
// The name a new progress starts with, until the naming prompt replaces it.
inline constexpr std::string_view kDefaultCharacterName = "Rodedad";

// Trips the leaderboard's abort when the application goes away (however the loop ended), so that no
// request in flight holds the process.
class AbortOnExit {
  public:
    explicit AbortOnExit(std::shared_ptr<scorloom::RequestAbort> abort) : abort_(std::move(abort)) {}
    AbortOnExit(AbortOnExit&& other) noexcept : abort_(std::move(other.abort_)) {}
    AbortOnExit& operator=(AbortOnExit&& other) noexcept {
        if (this != &other) {
            trip();
            abort_ = std::move(other.abort_);
        }
        return *this;
    }
    ~AbortOnExit() { trip(); }
    void trip() {
        if (abort_)
            abort_->abort();
    }

  private:
    std::shared_ptr<scorloom::RequestAbort> abort_;
};

class Glimmerfen {
  public:
    using Message = app::Message;

    // The boot: sound first, then the title screen's state and one batch of the four start-up tasks.
    static std::pair<Glimmerfen, ui::Task<Message>> boot(Services services);

    ui::Task<Message> update(Message message);
    ui::Element<Message> view() const;
    ui::Subscription<Message> subscription() const;
    // Whether the view moves with time alone: the intro and everything in play (the map's strands, the
    // level's run) do; the title and failure screens change only through input and the start-up tasks,
    // so the window draws them only then.
    bool animating() const;
    // The loop has ended, whichever way (Escape, "Quit", the window closed, a signal): leaderboard
    // requests in flight end now rather than hold the game's end until their timeout.
    void quitting() { abort_on_exit_.trip(); }

    // Starts the game from the loaded world and dialogue (only on the title screen, once both are
    // loaded): with the saved progress when continuing and one was read, else a new one.
    void start_game(bool continue_saved, ui::Instant at);
    // Ends the intro: the intro goes away, and a game in play takes the typed name.
    void finish_intro(ui::Instant now);

    std::optional<audio::Audio> audio;
    AppState state = state::Loading{};
    std::optional<scorloom::ScorloomAccount> leaderboard_account;
    std::optional<IntroState> intro;
    std::string_view profile = kProfile;
    bool fullscreen = true;

    const Services& services() const { return services_; }

  private:
    explicit Glimmerfen(Services services);

    ui::Task<Message> tick(ui::Instant now);
    // The intro's phases; true when the intro ended on this tick.
    bool advance_intro(ui::Instant now);
    ui::Task<Message> reset_game(ui::Instant now);
    ui::Task<Message> leaderboard_task(const scorloom::ScorloomTask& task) const;
    ui::Instant now() const { return services_.clock->now(); }
    void print(std::string_view line) const { services_.console(line); }

    Services services_;
    AbortOnExit abort_on_exit_;
};

// F12, F11 and Escape; every other key gives nothing.
std::optional<Message> key_to_message(ui::NamedKey key, ui::Modifiers modifiers);

// Keeps `fullscreen` equal to the window's real mode: a mode the window reports that differs from the
// flag (fullscreen refused and given up without a window manager) flips the flag with the same toggle
// F11 sends, whose window task then asks for the mode the window already has. Nothing otherwise.
std::optional<Message> follow_window_mode(const ui::WindowEvent& event, bool fullscreen);

// The fullscreen task's last step: the window's new mode, or nothing without a window.
ui::Task<Message> set_window_mode(std::optional<ui::WindowId> window, bool fullscreen);

}  // namespace gf::app
