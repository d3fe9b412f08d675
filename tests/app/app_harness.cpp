/*
 * Gives application tests a scripted environment. `Harness` fills the app's services with fakes
 * that log calls or fail on demand, boots `Glimmerfen` and feeds it messages. `RecordingSession`
 * plays the game session and appends its calls to the shared `SessionScript` log. `name_of` turns
 * messages into log names, and `leaves` flattens a view tree so tests can check what a screen
 * shows.
 */
#include "app_harness.h"

#include "platform/ui/widgets/button.h"
#include "platform/ui/widgets/container.h"
#include "platform/ui/widgets/text.h"

namespace gf::app::test {

namespace {

// Names come from the variant index, so each list must give one name per alternative, in
// declaration order.
template <typename V>
std::string variant_name(const V& value, std::initializer_list<const char*> names) {
    return *(names.begin() + value.index());
}

}  // namespace

std::string name_of(const world::GameMessage& message) {
    return variant_name(
        message, {"OpenEditor", "OpenLevelSelect", "EndTutorial", "Run", "Stop", "LoadLevel", "ResetNodes",
                  "NodeAction", "LevelSelectInput", "UpdateSceneResolution", "ToggleNumerals",
                  "SetMarkedPixelAndHover", "SetInspectorEnabled", "ContinueTutorial", "AddDialogueMessage",
                  "ClearText", "Click", "EndTransition", "SaveProgress"});
}

std::string name_of(const Message& message) {
    // A nested game message shows both parts, as in "Game(Run, Stop)", or "Game(Run)" when there
    // is no second part.
    if (const auto* game = std::get_if<message::Game>(&message)) {
        return "Game(" + name_of(game->first) +
               (game->second ? ", " + name_of(*game->second) : std::string()) + ")";
    }
    return variant_name(message,
                        {"NewGame", "ResetGame", "NameEntered", "ContinueGame", "Game", "Tick",
                         "LeaderboardActivated", "LeaderboardEvent", "ToggleFullscreen", "DialogueLoaded",
                         "WorldLoaded", "ProgressLoaded", "SaveFinished", "Quit", "OpenUrl"});
}

// `make_game` constructs the session before appending its seed, so the first session is "game 0"
// and the second "game 1".
RecordingSession::RecordingSession(std::shared_ptr<SessionScript> script, GameSeed seed)
    : script_(std::move(script)),
      seed_(std::move(seed)),
      id_("game " + std::to_string(script_->seeds.size())) {
    // Counted up here and down in the destructor, so a test can tell how many sessions are still
    // alive.
    ++script_->sessions_alive;
}

RecordingSession::~RecordingSession() {
    --script_->sessions_alive;
}

ui::Task<Message> RecordingSession::update(world::GameMessage message) {
    script_->log.push_back("update " + name_of(message));
    // Answers with a marker message, so that a test sees the order of the tasks.
    return ui::Task<Message>::done(
        Message{message::OpenUrl{name_of(message) == "Run" ? "after Run" : "after other"}});
}

void RecordingSession::set_character_name(std::string name) {
    script_->log.push_back("name " + name);
}

void RecordingSession::finish_intro(const std::string& typed_name, ui::Instant) {
    script_->log.push_back(id_ + " finish_intro " + typed_name);
}

void RecordingSession::continue_saved(ui::Instant) {
    script_->log.push_back(id_ + " continue_saved");
}

std::optional<world::DialogueCharacter> RecordingSession::typing_speaker(ui::Instant) {
    script_->log.push_back("blip");
    return script_->speaker;
}

std::optional<world::GameMessage> RecordingSession::tick(ui::Instant) {
    script_->log.push_back("game tick");
    if (script_->tick_messages.empty())
        return std::nullopt;
    // Pops the oldest queued message, so tick messages come out in queue order, one per tick.
    auto next = std::move(script_->tick_messages.front());
    script_->tick_messages.erase(script_->tick_messages.begin());
    return next;
}

ui::Element<Message> RecordingSession::level_select_view() const {
    return Marker("level select");
}
ui::Element<Message> RecordingSession::editor_shader_widget() const {
    return Marker("editor shader");
}
ui::Element<Message> RecordingSession::editor_overlay() const {
    return Marker("editor overlay");
}
ui::Element<Message> RecordingSession::tutorial_overlay() const {
    return Marker("tutorial overlay");
}

std::vector<std::string> leaves(ui::Element<Message>& root) {
    std::vector<std::string> out;
    ui::Widget<Message>& widget = root.widget();
    // Marker, text, space and button widgets are leaves; any other widget is walked into its
    // children depth first, so a container holding two buttons yields "button", "button".
    if (auto* marker = dynamic_cast<Marker*>(&widget)) {
        out.push_back(marker->name());
    } else if (dynamic_cast<ui::widget::Text<Message>*>(&widget) != nullptr) {
        out.push_back("text");
    } else if (dynamic_cast<ui::widget::Space<Message>*>(&widget) != nullptr) {
        out.push_back("space");
    } else if (dynamic_cast<ui::widget::Button<Message>*>(&widget) != nullptr) {
        out.push_back("button");
    } else {
        for (ui::Element<Message>& child : widget.children()) {
            for (std::string& leaf : leaves(child))
                out.push_back(std::move(leaf));
        }
    }
    return out;
}

Harness::Harness() {
    services.clock = clock;
    services.console = console.sink();
    // Fails with "no sound card" while `audio_fails` is set; otherwise the output records into
    // `sound`.
    services.open_audio = [this]() -> Result<audio::Audio, std::string> {
        if (audio_fails)
            return Err(std::string("no sound card"));
        return audio::Audio(std::make_unique<RecordingOutput>(sound), 7);
    };
    // Every address is recorded, and `on_failure` runs at once with `url_error` when one is set.
    services.open_url = [this](std::string_view address, std::function<void(const std::string&)> on_failure) {
        opened_urls.emplace_back(address);
        if (url_error)
            on_failure(*url_error);
    };
    // Leaderboard activation always fails as offline, and leaderboard tasks answer with no reply.
    services.activate =
        [](const scorloom::ServiceSettings&) -> Result<scorloom::ScorloomAccount, scorloom::ClientError> {
        return Err(scorloom::ClientError::request_error("offline"));
    };
    services.run_leaderboard_task = [](const scorloom::ScorloomTask&) {
        return std::optional<scorloom::LeaderboardReply>();
    };
    services.load_world = [] { return message::WorldLoaded{world::World{}}; };
    services.load_dialogue = [] { return message::DialogueLoaded{world::DialogueStore{}}; };
    services.load_progress = [](std::string_view profile) {
        return message::ProgressLoaded{PlayerProgress::create("saved in " + std::string(profile))};
    };
    // Logs "new game" even when failing; the seed is kept only for a session that was actually
    // made.
    services.make_game = [this](GameSeed seed) -> std::unique_ptr<GameSession> {
        script->log.push_back("new game");
        if (game_fails)
            return nullptr;
        auto session = std::make_unique<RecordingSession>(script, seed);
        script->seeds.push_back(std::move(seed));
        return session;
    };
}

// Keeps the booted app and its first task, so tests can inspect the startup task.
Glimmerfen& Harness::boot() {
    auto [booted, task] = Glimmerfen::boot(services);
    app.emplace(std::move(booted));
    first_task = std::move(task);
    return *app;
}

// Boots first if needed, then sends the world, dialogue and progress loads in that order; without
// a save, the progress load carries the error "no save".
void Harness::load_everything(bool with_save) {
    if (!app)
        boot();
    send(message::WorldLoaded{world::World{}});
    send(message::DialogueLoaded{world::DialogueStore{}});
    if (with_save) {
        send(message::ProgressLoaded{PlayerProgress::create("Saved")});
    } else {
        send(message::ProgressLoaded{Err(std::string("no save"))});
    }
}

// Continues the game and then clears the log, so a test's expectations start at its own first
// call.
GameSession& Harness::play() {
    load_everything();
    send(message::ContinueGame{});
    script->log.clear();
    return *session();
}

// Null unless the app is in the playing state; the app must already be booted.
GameSession* Harness::session() {
    auto* playing = std::get_if<state::Playing>(&app->state);
    return playing != nullptr ? playing->game.get() : nullptr;
}

}  // namespace gf::app::test
