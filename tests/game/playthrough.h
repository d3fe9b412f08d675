// The whole demo played headless through Game::update and the tick alone, as a player would: each of the
// seven levels entered from the map with the pointer, solved in the editor with pointer actions only
// (palette drops, link drags, literal drags aimed from the editor's view), started with the start
// button, and ticked at 144 Hz until the save. Saves run synchronously into a temporary data folder.
#pragma once

#include "game_fixture.h"
#include "support/player_hand.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

namespace gf::test {

using namespace std::chrono_literals;

namespace m = world::game_message;
namespace ea = nodes::node_editor_action;

constexpr std::chrono::nanoseconds kFrame{6'944'444};  // 144 Hz
const gf::Rect kScreen = kPlayWindow;

class Playthrough : public GameFixture {
  public:
    // The hand's driver: everything goes through Game::update and the tick.
    const game::Game& game_state() const { return *game; }
    ui::Instant now() const { return clock.now(); }
    void tick() {
        clock.advance(kFrame);
        if (auto message = game->tick(clock.now()))
            send(*message);
    }
    void map_event(ui::MouseEvent event) {
        if (auto out = game->level_select.update(ui::Event{event}, kScreen, std::nullopt)) {
            ASSERT_TRUE(std::holds_alternative<world::GameMessage>(*out));
            send(std::get<world::GameMessage>(*out));
        }
    }
    void editor_point(Vec2 pointer) { send(m::NodeAction{ea::MoveMouse{pointer, true}}); }
    void editor_press() { send(m::NodeAction{ea::Grab{}}); }
    void editor_release() { send(m::NodeAction{ea::ReleaseGrab{}}); }
    void editor_pan_press() { send(m::NodeAction{ea::StartPan{}}); }
    void editor_pan_release() { send(m::NodeAction{ea::EndPan{}}); }
    void click_button(nodes::EditorButton button) {
        send(m::SetMarkedPixelAndHover{std::nullopt, button, false});
        send(m::Click{});
    }

  protected:
    // Applies a message and everything it hands back; a save runs at once and its outcome is kept.
    void send(const world::GameMessage& message) {
        for (game::GameTaskResult& result : run(game->update(message))) {
            if (auto* next = std::get_if<world::GameMessage>(&result)) {
                send(*next);
            } else {
                const auto& saved = std::get<SaveFinished>(result);
                EXPECT_FALSE(saved.error) << *saved.error;
                saves.push_back(game->progress);
            }
        }
    }

    // Enters, solves, runs and leaves all seven levels, then checks the map, the save and the backup.
    void play_all_levels();

    PlayerHand<Playthrough> hand{*this};
    std::vector<PlayerProgress> saves;
};

inline std::set<std::string> keys_of(const auto& map) {
    std::set<std::string> keys;
    for (const auto& [k, v] : map)
        keys.insert(k);
    return keys;
}

inline void expect_same_progress(const PlayerProgress& a, const PlayerProgress& b) {
    EXPECT_EQ(a.level_progress, b.level_progress);
    EXPECT_EQ(a.unlocked, b.unlocked);
    EXPECT_EQ(a.character_name, b.character_name);
    EXPECT_EQ(a.unlocked_dialogues, b.unlocked_dialogues);
    EXPECT_EQ(a.seen_dialogues, b.seen_dialogues);
    ASSERT_EQ(keys_of(a.solutions), keys_of(b.solutions));
    for (const auto& [name, graph] : a.solutions) {
        const nodes::ShaderNodeGraph& other = b.solutions.at(name);
        EXPECT_EQ(graph.dag.node_count(), other.dag.node_count()) << name;
        EXPECT_EQ(graph.dag.edge_count(), other.dag.edge_count()) << name;
        EXPECT_EQ(graph.literal_values(), other.literal_values()) << name;
        EXPECT_EQ(graph.active_node_count(), other.active_node_count()) << name;
    }
}

inline PlayerProgress read_save(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    auto progress = PlayerProgress::from_notation(text.str());
    EXPECT_TRUE(progress) << path;
    return progress ? std::move(*progress) : PlayerProgress{};
}

inline void Playthrough::play_all_levels() {
    const std::uint32_t levels = game->world.levels.node_count();
    ASSERT_EQ(levels, 7u);
    for (std::uint32_t index = 0; index < levels; ++index) {
        SCOPED_TRACE("level " + std::to_string(index));
        const std::size_t saved_before = saves.size();
        hand.play_level(index);
        if (HasFatalFailure())
            return;
        // Frames of one step each: the run's time score is exactly the completing step's run time.
        const auto& completed = std::get<game::run_state::Completed>(game->active_level.run_state);
        EXPECT_EQ(completed.time.to_chrono(), PlayerHand<Playthrough>::completing_time(index));
        EXPECT_EQ(saves.size(), saved_before + 1) << "one save a completion";
        click_button(nodes::EditorButton::LevelSelect);
        EXPECT_FALSE(game->in_editor);
    }
    EXPECT_EQ(saves.size(), 7u);
    EXPECT_EQ(game->progress.level_progress.size(), 7u);

    // Back on the map after the last level: every level shows its scores, and the demo's last words.
    hand.expect_end_of_demo(text);
    EXPECT_EQ(game->level_select.levels.node_count(), 7u);
    EXPECT_EQ(game->level_select.preview_shaders.size(), 7u);

    // The save holds the game's progress; the backup the one before the last completion.
    const std::filesystem::path save = progress_save_path(game::kProfile).value();
    expect_same_progress(read_save(save), game->progress);
    ASSERT_GE(saves.size(), 2u);
    expect_same_progress(read_save(save.parent_path() / "backup.save"), saves[saves.size() - 2]);
}

}  // namespace gf::test
