// Glimmerfen's boot and its update, arm by arm.
#include "app/glimmerfen.h"

#include <spdlog/spdlog.h>

namespace gf::app {

namespace {

// Merges the lambdas below into one visitor, so `std::visit` calls the arm whose parameter matches
// the message's alternative.
template <typename... F>
struct Overloaded : F... {
    using F::operator()...;
};
// Lets `Overloaded{...}` deduce its bases from the lambdas given.
template <typename... F>
Overloaded(F...) -> Overloaded<F...>;

using Task = ui::Task<Message>;

}  // namespace

// `abort_on_exit_` reads from `services_` after the move, so it depends on `services_` being
// declared, and therefore initialised, first.
Glimmerfen::Glimmerfen(Services services)
    : services_(std::move(services)), abort_on_exit_(services_.leaderboard.abort) {}

std::pair<Glimmerfen, ui::Task<Message>> Glimmerfen::boot(Services services) {
    Glimmerfen app(std::move(services));
    const Services& s = app.services_;
    // Audio failing to open is only printed; `audio` stays empty and every later sound call is
    // skipped.
    if (auto opened = s.open_audio(); opened) {
        app.audio.emplace(std::move(opened).value());
    } else {
        app.print("Sound error: " + opened.error());
    }

    // Four answers in any order; the save and the registration wait on the disk and the network.
    std::vector<Task> start;
    // The world and the dialogue loads run as ordinary tasks, while the save read and the
    // registration run as blocking tasks.
    start.push_back(Task::perform([load = s.load_world] { return Message{load()}; }));
    start.push_back(Task::perform([load = s.load_dialogue] { return Message{load()}; }));
    // The profile is captured by value, so the task keeps no reference into `app`, which is moved
    // out on return.
    start.push_back(
        Task::blocking([load = s.load_progress, profile = app.profile] { return Message{load(profile)}; }));
    start.push_back(Task::blocking([activate = s.activate, settings = s.leaderboard] {
        return Message{message::LeaderboardActivated{activate(settings)}};
    }));
    return {std::move(app), Task::batch(std::move(start))};
}

ui::Task<Message> Glimmerfen::update(Message message) {
    return std::visit(
        Overloaded{
            [&](message::NewGame&) {
                // The intro's clock starts now; the game itself is only built when the intro
                // finishes, through `advance_intro`.
                intro = IntroState::begin(now());
                if (audio) {
                    if (auto started = audio->play_music(services_.console); !started) {
                        print("Failed to start music: " + started.error());
                    }
                }
                return Task::none();
            },
            [&](message::ResetGame&) { return reset_game(now()); },
            [&](message::NameEntered& entered) {
                // During the intro the name goes to the intro; otherwise a running game renames
                // its character; with neither, it is dropped.
                if (intro) {
                    const auto phase_before = intro->phase;
                    intro->enter_name(std::move(entered.name), now());
                    // A name the intro keeps for later moves no phase, and says nothing.
                    if (intro->phase != phase_before)
                        spdlog::info("intro phase {}", intro->phase);
                } else if (auto* playing = std::get_if<state::Playing>(&state)) {
                    playing->game->set_character_name(std::move(entered.name));
                }
                return Task::none();
            },
            [&](message::ContinueGame&) {
                // Whether the state was still loading is recorded before `start_game` replaces it,
                // so a second ContinueGame during play starts nothing and reopens no saved game.
                const bool loading = std::holds_alternative<state::Loading>(state);
                start_game(true, now());
                // The starting view shows no level; the saved game opens on them.
                if (auto* playing = std::get_if<state::Playing>(&state); playing != nullptr && loading)
                    playing->game->continue_saved(now());
                return Task::none();
            },
            [&](message::Game& game) {
                auto* playing = std::get_if<state::Playing>(&state);
                if (playing == nullptr)
                    return Task::none();
                // The first message is applied before the second, and their tasks are batched.
                Task first = playing->game->update(std::move(game.first));
                if (!game.second)
                    return first;
                Task second = playing->game->update(std::move(*game.second));
                return Task::batch(std::move(first), std::move(second));
            },
            [&](message::Tick& tick_message) { return tick(tick_message.now); },
            [&](message::LeaderboardActivated& activated) {
                // The user name came from the server: the line is printed without its control characters.
                print(scorloom::activation_line(activated.account));
                if (activated.account)
                    leaderboard_account.emplace(std::move(activated.account).value());
                return Task::none();
            },
            [&](message::LeaderboardEvent& event) {
                // Events that come before a successful activation are dropped.
                if (!leaderboard_account)
                    return Task::none();
                scorloom::ScorloomTask task =
                    leaderboard_account->update(std::move(event.message), services_.console);
                return leaderboard_task(task);
            },
            [&](message::ToggleFullscreen&) {
                // The new flag is captured by value, and the mode is applied to the most recent
                // window.
                fullscreen = !fullscreen;
                return Task::latest_window([flag = fullscreen](std::optional<ui::WindowId> window) {
                    return set_window_mode(window, flag);
                });
            },
            [&](message::DialogueLoaded& loaded) {
                // Each load fills its slot only while loading; an answer arriving after the game
                // has started is dropped.
                if (auto* loading = std::get_if<state::Loading>(&state))
                    loading->dialogue.fill(std::move(loaded.store));
                return Task::none();
            },
            [&](message::WorldLoaded& loaded) {
                if (auto* loading = std::get_if<state::Loading>(&state))
                    loading->world.fill(std::move(loaded.world));
                return Task::none();
            },
            [&](message::ProgressLoaded& loaded) {
                if (auto* loading = std::get_if<state::Loading>(&state))
                    loading->progress.fill(std::move(loaded.progress));
                return Task::none();
            },
            [&](message::SaveFinished& finished) {
                if (finished.error)
                    print("Failed to save game: " + *finished.error);
                return Task::none();
            },
            [&](message::Quit&) {
                // Requests in flight end now rather than hold the exit until their timeout.
                abort_on_exit_.trip();
                return Task::exit();
            },
            [&](message::OpenUrl& url) {
                // The opener's end is waited for off the main thread; only its failure is printed, from
                // there, and the console takes whole lines from any thread.
                services_.open_url(url.address, [console = services_.console](const std::string& error) {
                    console("Failed to open browser! " + error);
                });
                return Task::none();
            },
        },
        message);
}

// Starts over only while a game is playing: the intro begins again and a new game gets the current
// world, a fresh default progress and the dialogue queued anew.
ui::Task<Message> Glimmerfen::reset_game(ui::Instant at) {
    auto* playing = std::get_if<state::Playing>(&state);
    if (playing == nullptr)
        return Task::none();
    intro = IntroState::begin(at);
    print("Resetting the game!");
    // The dialogue starts over from the whole store, so the opening dialogue is queued again.
    const world::DialogueStore& old_dialogue = playing->game->dialogue_store();
    world::DialogueStore dialogue;
    dialogue.store = old_dialogue.store;
    // Putting the whole store back into `unqueued` makes every dialogue, the opening one included,
    // queue again.
    dialogue.unqueued = old_dialogue.store;
    GameSeed seed{playing->game->world(), std::move(dialogue),
                  PlayerProgress::create(std::string(kDefaultCharacterName)), at, std::string(profile)};
    // The state is `Failed` until the factory returns a game, so a missing factory or a null game
    // leaves the failure screen.
    state = state::Failed{};
    if (auto game = services_.make_game ? services_.make_game(std::move(seed)) : nullptr)
        state = state::Playing{std::move(game)};
    return Task::none();
}

// Only acts while loading with the world and dialogue in; a pending or unread save falls back to
// new progress even when continuing is asked for, e.g. ContinueGame while the save is still being
// checked starts a new progress.
void Glimmerfen::start_game(bool continue_saved, ui::Instant at) {
    auto* loading = std::get_if<state::Loading>(&state);
    if (loading == nullptr || !loading->world.loaded() || !loading->dialogue.loaded())
        return;
    // The loaded documents are moved out and the state set to `Failed`, so a factory that yields
    // no game leaves the failure screen and not a half-emptied loading state.
    state::Loading taken = std::move(*loading);
    state = state::Failed{};
    const bool from_save = continue_saved && taken.progress.loaded();
    PlayerProgress progress = from_save ? std::move(*taken.progress.value())
                                        : PlayerProgress::create(std::string(kDefaultCharacterName));
    GameSeed seed{std::move(*taken.world.value()), std::move(*taken.dialogue.value()), std::move(progress),
                  at, std::string(profile)};
    if (auto game = services_.make_game ? services_.make_game(std::move(seed)) : nullptr) {
        state = state::Playing{std::move(game)};
        // The next frame is the game's first, the map's pipelines built in it: seconds on lavapipe.
        spdlog::info("game started from {}", from_save ? "the saved progress" : "a new progress");
    }
}

// The intro is cleared before the game is told, and it is cleared even when no game is playing.
void Glimmerfen::finish_intro(ui::Instant at) {
    if (!intro)
        return;
    IntroState ended = std::move(*intro);
    intro.reset();
    auto* playing = std::get_if<state::Playing>(&state);
    if (playing == nullptr)
        return;
    playing->game->finish_intro(ended.typed_name, at);
    spdlog::info("intro ended on the {}; the character is named \"{}\"",
                 playing->game->in_editor() ? "level screen" : "level select", ended.typed_name);
}

// `NoTask` gives no task; otherwise the request runs as a blocking task, and an empty reply gives
// no message, while any reply alternative is wrapped into a `Message` of its own type.
ui::Task<Message> Glimmerfen::leaderboard_task(const scorloom::ScorloomTask& task) const {
    if (std::holds_alternative<scorloom::NoTask>(task))
        return Task::none();
    return Task::blocking([run = services_.run_leaderboard_task, task]() -> std::optional<Message> {
        auto reply = run(task);
        if (!reply)
            return std::nullopt;
        return std::visit([](auto& r) { return Message{std::move(r)}; }, *reply);
    });
}

}  // namespace gf::app
