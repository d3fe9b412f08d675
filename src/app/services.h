// The application's outside world, injected: the clock, the console, sound, the browser, the
// leaderboard service and the game itself. The program takes `Services::program()`; tests replace
// any of them, so the whole application runs headless with a fake clock and a manual task runtime.
#pragma once

#include "app/game_session.h"
#include "audio/audio.h"
#include "base/console.h"
#include "platform/ui/clock.h"
#include "scorloom/account.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace gf::app {

struct Services {
    // "Now" for the messages that start something (the intro, a game).
    std::shared_ptr<const ui::Clock> clock;
    ConsoleSink console;
    // The audio engine; an error text when it cannot start.
    std::function<Result<audio::Audio, std::string>()> open_audio;
    // Opens a link; a failure, found now or once the opener has ended, comes to the callback (on any
    // thread).
    std::function<void(std::string_view address, std::function<void(const std::string& error)>)> open_url;
    // Where the leaderboard's requests go; its abort ends every request in flight when the game quits.
    scorloom::ServiceSettings leaderboard;
    // The start-up registration and a form request, each run on a worker.
    std::function<Result<scorloom::ScorloomAccount, scorloom::ClientError>(const scorloom::ServiceSettings&)>
        activate;
    std::function<std::optional<scorloom::LeaderboardReply>(const scorloom::ScorloomTask&)>
        run_leaderboard_task;
    // The three start-up loads (the embedded documents and the save of this profile).
    std::function<message::WorldLoaded()> load_world;
    std::function<message::DialogueLoaded()> load_dialogue;
    std::function<message::ProgressLoaded(std::string_view profile)> load_progress;
    // Builds the game; the program's needs the window's text layer and GPU (see run.h).
    GameFactory make_game;

    // The program's own: the steady clock, standard output, SDL2_mixer, the desktop's browser, the
    // leaderboard service, the embedded documents and the save folder; `make_game` is left to the
    // window, which has what the game needs.
    static Services program();
};

}  // namespace gf::app
