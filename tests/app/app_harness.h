// The application headless: a hand-set clock, a captured console, a recording sound output, a link
// opener and a leaderboard that answer as the test says, and a recording game session whose steps
// land in one log in the order they ran.
#pragma once

#include "app/glimmerfen.h"
#include "audio/audio.h"
#include "base/console.h"
#include "platform/ui/clock.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gf::app::test {

using namespace std::chrono_literals;

struct SoundRecord {
    int music_starts = 0;
    int blips = 0;
    bool music_fails = false;
    std::size_t blips_per_set = 3;
};

class RecordingOutput final : public audio::SoundOutput {
  public:
    explicit RecordingOutput(std::shared_ptr<SoundRecord> record) : record_(std::move(record)) {}
    Result<Ok, std::string> start_music() override {
        if (record_->music_fails)
            return Err(std::string("device busy"));
        ++record_->music_starts;
        return Ok{};
    }
    std::size_t blip_count(world::DialogueCharacter) const override { return record_->blips_per_set; }
    Result<Ok, std::string> play_blip(world::DialogueCharacter, std::size_t) override {
        ++record_->blips;
        return Ok{};
    }

  private:
    std::shared_ptr<SoundRecord> record_;
};

// What a recording session answers and what it saw.
struct SessionScript {
    std::vector<std::string> log;  // every step and message, in order
    bool in_editor = true;
    bool has_tutorial = false;
    bool completed = false;
    std::optional<world::DialogueCharacter> speaker;
    // What the game's part of the next frames sends back, one per frame, first first.
    std::vector<std::optional<world::GameMessage>> tick_messages;
    int sessions_alive = 0;
    std::vector<GameSeed> seeds;  // every game built, in order
};

class RecordingSession final : public GameSession {
  public:
    RecordingSession(std::shared_ptr<SessionScript> script, GameSeed seed);
    ~RecordingSession() override;

    ui::Task<Message> update(world::GameMessage message) override;
    void set_character_name(std::string name) override;
    const world::World& world() const override { return seed_.world; }
    const world::DialogueStore& dialogue_store() const override { return seed_.dialogue; }
    void finish_intro(const std::string& typed_name, ui::Instant now) override;
    void continue_saved(ui::Instant now) override;
    std::optional<world::DialogueCharacter> typing_speaker(ui::Instant now) override;
    std::optional<world::GameMessage> tick(ui::Instant now) override;
    bool in_editor() const override { return script_->in_editor; }
    bool has_tutorial() const override { return script_->has_tutorial; }
    ui::Element<Message> level_select_view() const override;
    ui::Element<Message> editor_shader_widget() const override;
    ui::Element<Message> editor_overlay() const override;
    ui::Element<Message> tutorial_overlay() const override;
    bool run_completed() const override { return script_->completed; }
    std::string level_name() const override { return "first level"; }

    const std::string& id() const { return id_; }

  private:
    std::shared_ptr<SessionScript> script_;
    GameSeed seed_;
    std::string id_;
};

// A widget that only names itself, so a test can read the view's layers.
class Marker final : public ui::Widget<Message> {
  public:
    explicit Marker(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    ui::Length width() const override { return ui::Length::fill(); }
    ui::Length height() const override { return ui::Length::fill(); }
    ui::LayoutNode layout(ui::Tree&, const ui::Limits& limits, ui::LayoutContext&) override {
        return ui::LayoutNode::leaf(limits.max);
    }
    void draw(const ui::Tree&, const ui::LayoutNode&, ui::DrawContext&, const ui::DrawStyle&) const override {
    }

  private:
    std::string name_;
};

// The leaves of an element tree, bottom layer first: markers by name, texts as "text", spaces as
// "space", buttons as "button".
std::vector<std::string> leaves(ui::Element<Message>& root);

struct Harness {
    Harness();

    // Boots with the services as the harness set them; the boot task is kept in `first_task`.
    Glimmerfen& boot();
    // Sends one message and returns its task.
    ui::Task<Message> send(Message message) { return app->update(std::move(message)); }
    // The title screen's three results, all successful (an empty world and store do for the fakes).
    void load_everything(bool with_save = true);
    // Starts the game through "Continue".
    GameSession& play();
    GameSession* session();
    state::Loading* loading() { return std::get_if<state::Loading>(&app->state); }

    std::shared_ptr<ui::ManualClock> clock = std::make_shared<ui::ManualClock>(ui::Instant{} + 1000s);
    CapturedConsole console;
    std::shared_ptr<SoundRecord> sound = std::make_shared<SoundRecord>();
    bool audio_fails = false;
    std::vector<std::string> opened_urls;
    std::optional<std::string> url_error;
    std::shared_ptr<SessionScript> script = std::make_shared<SessionScript>();
    bool game_fails = false;
    Services services;

    std::optional<Glimmerfen> app;
    ui::Task<Message> first_task;
};

// A game message's variant name, for logs.
std::string name_of(const world::GameMessage& message);
// An application message's variant name.
std::string name_of(const Message& message);

}  // namespace gf::app::test
