// Game::update arm by arm: the state before, one game message, the state after and the task it returns
// (none, a game message handed back, or the save), with the refusals and the run stops that keep the
// player's progress and screen consistent.
#include "game/game_fixture.h"

#include <functional>

namespace gf::game {
namespace {

using namespace std::chrono_literals;
namespace m = world::game_message;
namespace lsa = world::level_select_action;
using test::GameFixture;

// What running the task from Game::update must yield for a row.
enum class Answer { Nothing, HandsBackOpenLevelSelect, Saves };

// before sets the game up, message is the single update under test, after checks the state; answer
// defaults to an empty task.
struct Row {
    const char* name;
    std::function<void(Game&)> before;
    world::GameMessage message;
    std::function<void(const Game&)> after;
    Answer answer = Answer::Nothing;
};

bool running(const Game& g) {
    return std::holds_alternative<run_state::Running>(g.active_level.run_state);
}
bool stopped(const Game& g) {
    return std::holds_alternative<run_state::Stopped>(g.active_level.run_state);
}

// Opens level 1 on the level screen; a failed assertion returns only from this helper.
void on_level_screen(Game& g) {
    g.update(m::OpenEditor{1});
    ASSERT_TRUE(g.in_editor);
}

// A pointer mark at uv (none if absent) with the editor button under it; fixed makes it the
// inspector's fixed point.
world::GameMessage hover(nodes::EditorButton button, std::optional<Vec2> uv = std::nullopt,
                         bool fixed = false) {
    return m::SetMarkedPixelAndHover{uv, button, fixed};
}

class GameUpdate : public GameFixture {
  protected:
    void check(const Row& row) {
        // SetUp runs again so each row starts on a fresh game; the data folder and clock are those
        // of the one test instance.
        SetUp();
        SCOPED_TRACE(row.name);
        row.before(*game);
        // The task is run at once on this thread, so its results are known before the answer is
        // checked.
        auto results = run(game->update(row.message));
        row.after(*game);
        switch (row.answer) {
            case Answer::Nothing:
                EXPECT_TRUE(results.empty());
                break;
            case Answer::HandsBackOpenLevelSelect:
                ASSERT_EQ(results.size(), 1u);
                ASSERT_TRUE(std::holds_alternative<world::GameMessage>(results[0]));
                EXPECT_TRUE(
                    std::holds_alternative<m::OpenLevelSelect>(std::get<world::GameMessage>(results[0])));
                break;
            case Answer::Saves:
                ASSERT_EQ(results.size(), 1u);
                ASSERT_TRUE(std::holds_alternative<SaveFinished>(results[0]));
                EXPECT_FALSE(std::get<SaveFinished>(results[0]).error);
                break;
        }
    }
};

TEST_F(GameUpdate, EveryArm) {
    const gf::Rect screen{0, 0, 1920, 1080};
    const std::vector<Row> rows = {
        {"a pan on the map behind the level screen is ignored", on_level_screen, m::LevelSelectInput{lsa::StartPan{}},
         [](const Game& g) { EXPECT_FALSE(g.level_select.panning); }},
        {"a pan on the map itself is applied", [](Game&) {}, m::LevelSelectInput{lsa::StartPan{}},
         [](const Game& g) { EXPECT_TRUE(g.level_select.panning); }},
        {"a scroll behind the level screen is ignored", on_level_screen,
         m::LevelSelectInput{lsa::Scroll{nodes::ScrollDelta{nodes::ScrollDelta::Unit::Lines, Vec2{0, 1}}}},
         [](const Game& g) { EXPECT_EQ(g.level_select.view.free_placement()->zoom, 3.0f); }},
        {"a pointer move behind the level screen is applied", on_level_screen,
         m::LevelSelectInput{lsa::MoveMouse{true, Vec2{540, 270}, screen}},
         [](const Game& g) { EXPECT_EQ(g.level_select.mouse_position, Vec2(1.0f, -0.5f)); }},
        {"a pointer mark with the inspector off changes only the hovered buttons",
         [](Game& g) {
             on_level_screen(g);
             // The inspector is off before the mark arrives.
             g.update(m::SetInspectorEnabled{false});
         },
         hover(nodes::EditorButton::Reset, Vec2{0.25f, 0.5f}),
         [](const Game& g) {
             // With the inspector off the mark sets no marker, yet the hovered button still
             // reaches both the level and the map.
             EXPECT_FALSE(g.active_level.hover_marker);
             EXPECT_FALSE(g.active_level.editor.strong_marker);
             EXPECT_EQ(g.active_level.hovered_editor_button, nodes::EditorButton::Reset);
             EXPECT_EQ(g.level_select.editor_hovered_button, nodes::EditorButton::Reset);
         }},
        {"a fixed mark evaluates the node values there", on_level_screen,
         hover(nodes::EditorButton::None, Vec2{0.25f, 0.5f}, true),
         [](const Game& g) {
             EXPECT_EQ(g.active_level.fixed_marker, Vec2(0.25f, 0.5f));
             EXPECT_EQ(g.active_level.editor.strong_marker, Vec2(0.25f, 0.5f));
             // Node 1 is evaluated at the fixed point, giving its uv.y of 0.5.
             EXPECT_EQ(g.active_level.editor.graph.dag.node_weight(1)->inspector_value, 0.5f);  // InputY
         }},
        {"turning the inspector off clears the fixed mark but keeps the hover",
         [](Game& g) {
             on_level_screen(g);
             g.update(hover(nodes::EditorButton::None, Vec2{0.25f, 0.5f}, true));
             g.update(hover(nodes::EditorButton::None, Vec2{0.75f, 0.5f}, false));
         },
         m::SetInspectorEnabled{false},
         [](const Game& g) {
             EXPECT_FALSE(g.active_level.inspector_enabled);
             // Turning the inspector off drops the fixed mark and the values it evaluated, while
             // the hover mark stays.
             EXPECT_FALSE(g.active_level.fixed_marker);
             EXPECT_EQ(g.active_level.hover_marker, Vec2(0.75f, 0.5f));
             EXPECT_FALSE(g.active_level.editor.strong_marker);
             EXPECT_FALSE(g.active_level.editor.graph.dag.node_weight(1)->inspector_value);
         }},
        {"a click on no button does nothing", on_level_screen, m::Click{},
         [](const Game& g) {
             // A click with no button under the pointer leaves the run stopped and the button off.
             EXPECT_TRUE(stopped(g));
             EXPECT_FALSE(g.level_select.run_button_on);
         }},
        {"a click on start runs",
         [](Game& g) {
             on_level_screen(g);
             // A click acts on the button last hovered, so Start is hovered first.
             g.update(hover(nodes::EditorButton::Start));
         },
         m::Click{},
         [](const Game& g) {
             EXPECT_TRUE(running(g));
             EXPECT_TRUE(g.level_select.run_button_on);
         }},
        {"a click on start while running stops",
         [](Game& g) {
             on_level_screen(g);
             g.update(hover(nodes::EditorButton::Start));
             // The first click starts the run, so the click under test toggles it off.
             g.update(m::Click{});
         },
         m::Click{},
         [](const Game& g) {
             EXPECT_TRUE(stopped(g));
             EXPECT_FALSE(g.level_select.run_button_on);
         }},
        {"a click on the level-select button hands back OpenLevelSelect",
         [](Game& g) {
             on_level_screen(g);
             // A click on this button does not switch screens; update hands OpenLevelSelect back
             // in its task and the level screen stays in front.
             g.update(hover(nodes::EditorButton::LevelSelect));
         },
         m::Click{}, [](const Game& g) { EXPECT_TRUE(g.in_editor); }, Answer::HandsBackOpenLevelSelect},
        {"a click on reset rebuilds the editor",
         [](Game& g) {
             on_level_screen(g);
             // One node on top of the opening graph; reset rebuilds from the level, back to three
             // nodes.
             g.active_level.editor.graph.add_node(nodes::ShaderFunction::Add, 0, 0);
             g.update(hover(nodes::EditorButton::Reset));
         },
         m::Click{},
         [](const Game& g) { EXPECT_EQ(g.active_level.editor.graph.dag.node_count(), 3u); }},
        {"LoadLevel keeps the level select in front", [](Game&) {}, m::LoadLevel{2},
         [](const Game& g) {
             EXPECT_FALSE(g.in_editor);
             // LoadLevel changes the level without changing which screen is in front.
             EXPECT_EQ(g.active_level.level_index, 2u);
         }},
        {"LoadLevel keeps the level screen in front", on_level_screen, m::LoadLevel{2},
         [](const Game& g) {
             EXPECT_TRUE(g.in_editor);
             EXPECT_EQ(g.active_level.level_index, 2u);
         }},
        {"OpenEditor opens the level on the level screen", [](Game&) {}, m::OpenEditor{3},
         [](const Game& g) {
             EXPECT_TRUE(g.in_editor);
             EXPECT_TRUE(g.level_select.editor_shown);
             EXPECT_EQ(g.active_level.level_index, 3u);
             EXPECT_EQ(g.active_level.level.short_name, "add");
         }},
        {"OpenEditor of a level that does not exist is refused", [](Game&) {}, m::OpenEditor{99},
         [](const Game& g) {
             EXPECT_FALSE(g.in_editor);
             // An index with no level leaves level 0 loaded and the map in front.
             EXPECT_EQ(g.active_level.level_index, 0u);
         }},
        {"LoadLevel of a level that does not exist is refused", on_level_screen, m::LoadLevel{7},
         [](const Game& g) { EXPECT_EQ(g.active_level.level_index, 1u); }},
        {"a scene resolution of 1792 steps 1/288 s", on_level_screen, m::UpdateSceneResolution{1792},
         [](const Game& g) {
             EXPECT_EQ(g.active_level.scene_resolution, 1792u);
             // The step shrinks in proportion as the resolution grows, in whole nanoseconds: twice
             // 896 halves 6 944 444 to 3 472 222.
             EXPECT_EQ(g.active_level.step_duration, RunTime{3'472'222});
         }},
        {"a scene resolution of 0 is refused", on_level_screen, m::UpdateSceneResolution{0},
         [](const Game& g) {
             // A refused value keeps the 896 and its step.
             EXPECT_EQ(g.active_level.scene_resolution, 896u);
             EXPECT_EQ(g.active_level.step_duration, RunTime{6'944'444});
         }},
        {"a scene resolution past 4096 is refused", on_level_screen, m::UpdateSceneResolution{4097},
         [](const Game& g) { EXPECT_EQ(g.active_level.scene_resolution, 896u); }},
        {"a resolution change stops a run",
         [](Game& g) {
             on_level_screen(g);
             g.update(m::Run{});
         },
         m::UpdateSceneResolution{32},
         [](const Game& g) {
             // Changing the resolution stops a running level and turns the run button off.
             EXPECT_TRUE(stopped(g));
             EXPECT_FALSE(g.level_select.run_button_on);
             // 32 is 28 times fewer than 896, so the step is about 28 times longer, to the
             // nanosecond.
             EXPECT_EQ(g.active_level.step_duration, RunTime{194'444'444});
         }},
        {"Run and the run button", on_level_screen, m::Run{},
         [](const Game& g) {
             EXPECT_TRUE(running(g));
             EXPECT_TRUE(g.level_select.run_button_on);
         }},
        {"Stop and the run button",
         [](Game& g) {
             on_level_screen(g);
             g.update(m::Run{});
         },
         m::Stop{},
         [](const Game& g) {
             EXPECT_TRUE(stopped(g));
             EXPECT_FALSE(g.level_select.run_button_on);
         }},
        {"leaving the level screen stops the run",
         [](Game& g) {
             on_level_screen(g);
             g.update(m::Run{});
         },
         m::OpenLevelSelect{},
         [](const Game& g) {
             EXPECT_FALSE(g.in_editor);
             EXPECT_FALSE(g.level_select.editor_shown);
             EXPECT_TRUE(stopped(g));
             // The map flies back to the level just left, p on the map, at zoom 2.
             ASSERT_TRUE(g.level_select.view.target);
             const auto& free = std::get<nodes::view_mode::Free>(g.level_select.view.target->mode);
             const Vec2 p = g.active_level.level.position;
             // The map flies to a free view of the level just left, pan (1 − p) / 2 on each axis,
             // and is not locked after the flight.
             EXPECT_EQ(free.pan, Vec2((1.0f - p.x) * 0.5f, (1.0f - p.y) * 0.5f));
             EXPECT_EQ(free.zoom, 2.0f);
             EXPECT_FALSE(g.level_select.view.lock_after);
         }},
        {"numerals on", on_level_screen, m::ToggleNumerals{},
         [](const Game& g) {
             // Turning numerals on stamps the current instant on the level and on its scene; the
             // clock still reads kStart.
             EXPECT_EQ(g.active_level.numerals_since, GameFixture::kStart);
             EXPECT_EQ(g.active_level.scene.numerals_since, GameFixture::kStart);
         }},
        {"numerals off",
         [](Game& g) {
             on_level_screen(g);
             // This first toggle turns them on, so the one under test turns them off.
             g.update(m::ToggleNumerals{});
         },
         m::ToggleNumerals{}, [](const Game& g) { EXPECT_FALSE(g.active_level.numerals_since); }},
        {"EndTransition clears the flight",
         [](Game& g) { g.level_select.transition_time = GameFixture::kStart; }, m::EndTransition{},
         [](const Game& g) { EXPECT_FALSE(g.level_select.transition_time); }},
        {"EndTutorial drops the tutorial", [](Game&) {}, m::EndTutorial{},
         [](const Game& g) { EXPECT_FALSE(g.active_level.tutorial); }},
        {"ClearText starts the editor texts' fade",
         [](Game& g) {
             // The text is added through a node action, without opening the level screen.
             g.update(m::NodeAction{nodes::node_editor_action::AddText{Vec2{1, 1}, "hello"}});
         },
         m::ClearText{},
         [](const Game& g) {
             ASSERT_EQ(g.active_level.editor.texts.size(), 1u);
             // ClearText keeps the text and starts its fade.
             EXPECT_TRUE(g.active_level.editor.texts[0].fade_from);
         }},
        {"a tutorial line joins the level's dialogue with the name put in", on_level_screen,
         m::AddDialogueMessage{world::DialogueMessage{"hello CHARACTER_NAME", world::DialogueCharacter::Player}},
         [](const Game& g) {
             ASSERT_TRUE(g.active_level.scene.shown_dialogue);
             ASSERT_EQ(g.active_level.scene.shown_dialogue->messages.size(), 1u);
             EXPECT_EQ(g.active_level.scene.shown_dialogue->messages[0].content, "hello Mo");
             // shown_dialogue() points at the level scene's list while the level screen is in
             // front.
             EXPECT_EQ(g.shown_dialogue(), &*g.active_level.scene.shown_dialogue);
         }},
        {"ClearText drops the level's dialogue",
         [](Game& g) {
             on_level_screen(g);
             g.update(m::AddDialogueMessage{world::DialogueMessage{"hi", world::DialogueCharacter::Rodedad}});
         },
         m::ClearText{}, [](const Game& g) { EXPECT_FALSE(g.active_level.scene.shown_dialogue); }},
        {"SaveProgress saves", [](Game&) {}, m::SaveProgress{},
         [](const Game&) {}, Answer::Saves},
    };
    // Each row is checked in turn on a game made fresh for it.
    for (const Row& row : rows)
        check(row);
}

TEST_F(GameFixture, TheStartingLevelIsOpenAndTheNameReachesTheMap) {
    EXPECT_FALSE(game->in_editor);
    EXPECT_EQ(game->active_level.level_index, 0u);
    EXPECT_TRUE(game->progress.unlocked.contains("floor"));
    // The map holds a single level, the one that is open and unlocked.
    ASSERT_EQ(game->level_select.levels.node_count(), 1u);
    EXPECT_EQ(game->level_select.levels.node_weight(0)->name, game->active_level.level.name);
    // Renaming updates both the progress and the map's copy of the name.
    game->set_character_name("Bea");
    EXPECT_EQ(game->progress.character_name, "Bea");
    EXPECT_EQ(game->level_select.character_name, "Bea");
}

TEST_F(GameFixture, TakingHoldOfANodeStopsTheRunAndTheRunButton) {
    game->update(m::OpenEditor{0});
    game->update(m::Run{});
    nodes::EditorGraph& editor = game->active_level.editor;
    // The pointer over the Output node's body, from the editor's view: pointer = W / z + p + (a, -1).
    const Vec2 output = editor.graph.dag.node_weight(editor.graph.output)->position;
    const nodes::PanZoom pz = editor.view.effective(clock.now());
    const Vec2 pointer{output.x / pz.zoom + pz.pan.x + editor.view.aspect_ratio(),
                       output.y / pz.zoom + pz.pan.y - 1.0f};
    game->update(m::NodeAction{nodes::node_editor_action::MoveMouse{pointer, true}});
    // The move has to land on the node's body, shown by the HoverNode state, before Grab can take
    // hold.
    ASSERT_TRUE(std::holds_alternative<nodes::grab::HoverNode>(editor.grab));
    game->update(m::NodeAction{nodes::node_editor_action::Grab{}});
    // Taking hold of a node stops the run and turns the run button off.
    EXPECT_TRUE(std::holds_alternative<run_state::Stopped>(game->active_level.run_state));
    EXPECT_FALSE(game->level_select.run_button_on);
}

TEST_F(GameFixture, ACompletionScoresQueuesTheLevelsDialogueAndAsksForTheSave) {
    game->update(m::OpenEditor{0});
    game->active_level.level.goals.clear();  // done the moment it runs
    game->update(m::Run{});
    ASSERT_TRUE(game->dialogue.unqueued.contains("whereislilith"));
    clock.advance(7ms);
    // tick records the scores at completion and returns SaveProgress for the caller to send back.
    const auto message = game->tick(clock.now());
    ASSERT_TRUE(message);
    EXPECT_TRUE(std::holds_alternative<m::SaveProgress>(*message));
    // No step was needed; the opening graph is Output ← Step ← InputY, three active nodes.
    EXPECT_EQ(game->progress.level_progress.at("floor"), (LevelScores{Duration{}, 3}));
    // Completion moves "whereislilith" out of unqueued into the dialogue queue.
    EXPECT_FALSE(game->dialogue.unqueued.contains("whereislilith"));
    // Completed is terminal: later ticks neither score nor save again.
    clock.advance(7ms);
    EXPECT_FALSE(game->tick(clock.now()) &&
                 std::holds_alternative<m::SaveProgress>(*game->tick(clock.now())));
    // Back on the map the queued dialogue is shown.
    run(game->update(m::OpenLevelSelect{}));
    // Once the map is in front again it shows the queued dialogue.
    EXPECT_TRUE(game->level_select.messages);
}

TEST_F(GameFixture, AStartingLevelThatNamesNoLevelFallsBackToTheFirst) {
    world::World small;
    for (const char* name : {"one", "two"}) {
        world::Level level;
        level.name = name;
        level.short_name = name;
        level.starting_graph = world::starting_graph::Xy{};
        small.levels.add_node(std::move(level));
    }
    // A starting index past the two levels there are.
    small.starting_level = 5;
    Game fallback = Game::create(std::move(small), world::DialogueStore{}, PlayerProgress::create("Mo"),
                                 clock.now(), kProfile, {validator, text, clock});
    // The game falls back to level 0 and unlocks that level alone.
    EXPECT_EQ(fallback.active_level.level_index, 0u);
    EXPECT_TRUE(fallback.progress.unlocked.contains("one"));
    EXPECT_FALSE(fallback.progress.unlocked.contains("two"));
}

TEST_F(GameFixture, AnOlderSaveNeverLandsOverANewerOne) {
    game->progress.character_name = "first";
    // Each save task carries the progress as it was when the save was asked for.
    game::GameTask older = game->update(m::SaveProgress{});
    game->progress.character_name = "second";
    game::GameTask newer = game->update(m::SaveProgress{});
    // The newer save's work finishes first; the older one's must not put its progress back.
    run(std::move(newer));
    run(std::move(older));
    // load_progress reads from the temporary folder set as XDG_DATA_HOME in the fixture.
    auto loaded = load_progress(kProfile);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->character_name, "second");
}

TEST_F(GameFixture, ALevelSelectClickIsOnlyTheMapsWhileItIsInFront) {
    game->update(m::OpenEditor{0});
    // The pointer is set over the map's WebSite button.
    game->level_select.hovered_button = LevelSelectHover::WebSite;
    const auto click = ui::Event{ui::MouseEvent{ui::mouse::ButtonPressed{ui::MouseButton::Left}}};
    // With the level screen in front, the map does not handle a left click and reports false.
    EXPECT_FALSE(game->level_select.update(click, gf::Rect{0, 0, 1920, 1080}, std::nullopt));
    run(game->update(m::OpenLevelSelect{}));
    // After OpenLevelSelect the same click is handled.
    EXPECT_TRUE(game->level_select.update(click, gf::Rect{0, 0, 1920, 1080}, std::nullopt));
}

}  // namespace
}  // namespace gf::game
