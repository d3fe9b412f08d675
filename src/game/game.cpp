/*
 * Carries out the game's messages and per-frame steps on the state that `Game` keeps in public
 * fields. `create` builds every part from the world, dialogue store and progress; `update`
 * dispatches one `GameMessage` by its alternative and answers a task that is either nothing, a
 * follow-up message or a blocking save; `tick` runs a frame's steps and may answer one message.
 * `open_level`, `open_level_select` and `apply_node_action` are shared by several message
 * branches, and `in_editor` decides whose dialogue is shown and which level-select input gets
 * through. `update` reads "now" from the injected clock, while `tick` and `create` take it as an
 * argument.
 */
#include "game/game.h"

#include "base/fault.h"
#include "game/active_level/scoring.h"
#include "nodes/editor/editor_actions.h"
#include "nodes/editor/editor_reaction.h"

#include <chrono>

namespace gf::game {
namespace {

namespace m = world::game_message;
using namespace std::chrono_literals;

// How long the level select waits before typing the next dialogue.
constexpr auto kLevelSelectDialogueDelay = 3s;

}  // namespace

Game Game::create(world::World world, world::DialogueStore store, PlayerProgress progress, Instant now,
                  std::string_view profile, GameServices services) {
    // The constructor is private and only stores the services, so every other field is filled in
    // here before the game is returned.
    Game game(services);
    game.world = std::move(world);
    game.dialogue = DialogueState::create(std::move(store));
    game.progress = std::move(progress);
    game.profile = std::string(profile);

    // A starting level that the graph does not hold falls back to the smallest node index in the
    // topological order; for example, a starting level 7 in a world holding nodes {2, 0, 5} starts
    // on 0. An empty order stops the program through `fault_unless`.
    std::uint32_t start = game.world.starting_level;
    if (!game.world.levels.contains_node(start)) {
        const auto order = game.world.levels.topological_order();
        fault_unless(!order.empty(), "The world has no levels!");
        start = *std::min_element(order.begin(), order.end());
    }
    // The dereference holds because `start` is either a node the graph reported or one taken from
    // its own order.
    const world::Level& level = *game.world.levels.node_weight(start);
    // The active level is built from `level.clone()`, not from the world's own entry.
    game.active_level = ActiveLevel::create(start, level.clone(), services.validator, now);
    // The unlock has to come before the level select is built, because `level_preview_shaders`
    // keeps only unlocked levels, so the starting level would otherwise be missing from the map.
    game.progress.unlocked.insert(level.short_name);
    game.level_select = LevelSelectState::create(game.world, game.progress, now);
    game.in_editor = false;
    return game;
}

void Game::set_character_name(std::string name) {
    // The name is copied into the level select first and then moved into the progress; swapping
    // these two lines would copy an already moved-from string.
    level_select.character_name = name;
    progress.character_name = std::move(name);
}

// The pointer points into an optional that the game owns, so it is valid only until that optional
// is reset or replaced by a later message.
const ShownDialogue* Game::shown_dialogue() const {
    if (in_editor)
        return active_level.scene.shown_dialogue ? &*active_level.scene.shown_dialogue : nullptr;
    return level_select.messages ? &*level_select.messages : nullptr;
}

// A missing index returns false and leaves the current level as it was. On success the previous
// level, with its edits and any run, is replaced as a whole. `in_editor` is left for the caller to
// set.
bool Game::open_level(std::uint32_t index) {
    const world::Level* level = world.levels.node_weight(index);
    if (level == nullptr)
        return false;
    active_level = ActiveLevel::create(index, level->clone(), services_.validator, now());
    return true;
}

void Game::open_level_select() {
    const Instant t = now();
    // A run left behind on a screen nobody sees must not complete and save on its own.
    if (std::holds_alternative<run_state::Running>(active_level.run_state))
        active_level.stop_run(t);
    // The map is rebuilt from the current progress, so levels unlocked or solved since the last
    // visit show up. `refresh` also clears the level select's dialogue, so the screen shows none
    // unless `advance` answers a line below.
    level_select.refresh(LevelSelectState::create(world, progress, t), t);
    const Vec2 p = active_level.level.position;
    // The camera flies back to a free view derived from the level's map position; for example, p =
    // (3, 1) gives the point (-1, 0), with 2 as the second value.
    level_select.view.start_transition(
        nodes::view_mode::Free{Vec2{(1.0f - p.x) * 0.5f, (1.0f - p.y) * 0.5f}, 2.0f}, false, t);
    if (auto shown =
            dialogue.advance(services_.text, progress.character_name, kLevelSelectDialogueDelay, t)) {
        level_select.messages = std::move(*shown);
    }
    in_editor = false;
    level_select.editor_shown = false;
}

// An action that changes nothing answers no change and returns early. Otherwise the reaction's
// steps run in a fixed order: preview rebuild, run stop, level update, tutorial signal, and
// finally the run button.
void Game::apply_node_action(const nodes::NodeEditorAction& action) {
    const Instant t = now();
    const std::optional<nodes::EditorChange> change = nodes::apply(active_level.editor, action, t);
    if (!change)
        return;
    const nodes::EditorReaction reaction = nodes::editor_reaction(*change);
    if (reaction.rebuild_preview)
        (void)active_level.editor.rebuild_preview_shader(services_.validator);
    if (reaction.stop_run)
        active_level.stop_run(t);
    switch (reaction.level) {
        case nodes::LevelUpdate::None:
            break;
        case nodes::LevelUpdate::RefreshInspector:
            active_level.refresh_inspector();
            break;
        case nodes::LevelUpdate::Recompile:
            active_level.recompile(services_.validator, t);
            break;
        case nodes::LevelUpdate::RecompileKeepRunState:
            // Unlike `Recompile`, this case keeps the run going and then refreshes the inspector
            // as well.
            active_level.recompile_keeping_run(services_.validator, t);
            active_level.refresh_inspector();
            break;
    }
    if (reaction.tutorial)
        active_level.tutorial_signal(*reaction.tutorial, t);
    if (reaction.run_button_off)
        level_select.run_button_on = false;
}

GameTask Game::update(const world::GameMessage& message) {
    const Instant t = now();
    if (const auto* open = std::get_if<m::OpenEditor>(&message)) {
        // The screen switches to the level only when the index named a level; a refused index
        // leaves the level select in front.
        if (open_level(open->level)) {
            in_editor = true;
            level_select.editor_shown = true;
        }
    } else if (const auto* load = std::get_if<m::LoadLevel>(&message)) {
        // Loads the level without touching `in_editor`, so whichever screen is in front stays in
        // front.
        open_level(load->level);
    } else if (std::holds_alternative<m::OpenLevelSelect>(message)) {
        open_level_select();
    } else if (std::holds_alternative<m::EndTutorial>(message)) {
        active_level.end_tutorial();
    } else if (std::holds_alternative<m::Run>(message)) {
        active_level.start_run(t);
        level_select.run_button_on = true;
    } else if (std::holds_alternative<m::Stop>(message)) {
        active_level.stop_run(t);
        level_select.run_button_on = false;
    } else if (std::holds_alternative<m::ResetNodes>(message)) {
        active_level.reset_nodes(services_.validator, t);
    } else if (const auto* node = std::get_if<m::NodeAction>(&message)) {
        apply_node_action(node->action);
    } else if (const auto* select = std::get_if<m::LevelSelectInput>(&message)) {
        // Behind the level screen the map only follows the pointer and the window.
        const bool passes = !in_editor ||
                            std::holds_alternative<world::level_select_action::MoveMouse>(select->action) ||
                            std::holds_alternative<world::level_select_action::Redraw>(select->action);
        if (passes)
            level_select.handle_event(select->action, t);
    } else if (const auto* resolution = std::get_if<m::UpdateSceneResolution>(&message)) {
        const std::uint32_t r = resolution->resolution;
        // Out-of-range values such as 0 or 5000, and a value equal to the current one, are
        // ignored, so resending the same resolution never stops a run.
        if (r >= 1 && r <= kMaxSceneResolution && r != active_level.scene_resolution) {
            // A run measured in one step length must not continue in another.
            if (std::holds_alternative<run_state::Running>(active_level.run_state)) {
                active_level.stop_run(t);
                level_select.run_button_on = false;
            }
            active_level.set_scene_resolution(r);
        }
    } else if (std::holds_alternative<m::ToggleNumerals>(message)) {
        // The toggle turns the numerals on by recording the time they were shown and turns them
        // off by clearing it. The scene is then rebuilt at the current run time so the change
        // shows even while nothing runs.
        active_level.numerals_since = active_level.numerals_since ? std::nullopt : std::optional<Instant>(t);
        active_level.update_scene(active_level.run_elapsed(t));
    } else if (const auto* marked = std::get_if<m::SetMarkedPixelAndHover>(&message)) {
        // The markers and the inspector are updated only while the inspector is on, but the
        // hovered button is always copied to both screens so that a later `Click` and the level
        // select see the same button.
        if (active_level.inspector_enabled) {
            (marked->is_fixed ? active_level.fixed_marker : active_level.hover_marker) = marked->uv;
            active_level.evaluate_inspector();
            active_level.update_scene(active_level.run_elapsed(t));
        }
        active_level.hovered_editor_button = marked->hovered_button;
        level_select.editor_hovered_button = marked->hovered_button;
    } else if (const auto* inspector = std::get_if<m::SetInspectorEnabled>(&message)) {
        active_level.inspector_enabled = inspector->enabled;
        // Turning the inspector off clears the fixed marker, the graph's inspector values and both
        // editor markers. The hover marker is left as it was.
        if (!inspector->enabled) {
            active_level.fixed_marker.reset();
            active_level.editor.graph.clear_inspector_values();
            active_level.editor.strong_marker.reset();
            active_level.editor.soft_marker.reset();
        }
    } else if (std::holds_alternative<m::ContinueTutorial>(message)) {
        active_level.continue_tutorial(t);
    } else if (const auto* line = std::get_if<m::AddDialogueMessage>(&message)) {
        DialogueState::add_message(active_level.scene.shown_dialogue, line->message, progress.character_name,
                                   services_.text, t);
    } else if (std::holds_alternative<m::ClearText>(message)) {
        active_level.scene.shown_dialogue.reset();
        active_level.editor.clear_texts(t);
    } else if (std::holds_alternative<m::Click>(message)) {
        // A click acts on the button that the last `SetMarkedPixelAndHover` reported, not on a
        // position carried by this message.
        switch (active_level.hovered_editor_button) {
            case nodes::EditorButton::None:
                break;
            case nodes::EditorButton::Start:
                if (std::holds_alternative<run_state::Running>(active_level.run_state)) {
                    level_select.run_button_on = false;
                    active_level.stop_run(t);
                } else {
                    level_select.run_button_on = true;
                    active_level.start_run(t);
                }
                break;
            case nodes::EditorButton::Reset:
                active_level.reset_nodes(services_.validator, t);
                break;
            case nodes::EditorButton::LevelSelect:
                // The return to the level select is not done here. It is answered as a finished
                // task whose `OpenLevelSelect` message comes back through `update` on the next
                // pass.
                return GameTask::done(GameTaskResult{world::GameMessage{m::OpenLevelSelect{}}});
        }
    } else if (std::holds_alternative<m::EndTransition>(message)) {
        level_select.transition_time.reset();
    } else if (std::holds_alternative<m::SaveProgress>(message)) {
        // Numbered now, on the main thread, so that a slower earlier save can never land over this one.
        SaveRequest request = request_save(progress.clone(), profile);
        // The task owns the numbered request, and its result is turned into the save-finished
        // message.
        return GameTask::blocking([request = std::move(request)]() mutable {
            return GameTaskResult{save_finished_message(run_save(std::move(request)))};
        });
    }
    return GameTask::none();
}

std::optional<world::GameMessage> Game::tick(Instant now) {
    // On the level select, a finished camera flight answers its message at once, and the rest of
    // this frame's steps are skipped.
    if (!in_editor) {
        if (auto message = level_select.poll_transition(now))
            return message;
    }
    active_level.editor.view.tick(now);
    // Without a running walker, only the tutorial advances.
    if (!std::holds_alternative<run_state::Running>(active_level.run_state))
        return active_level.tutorial_step(now, progress.character_name);
    active_level.advance_walker(now);
    active_level.update_scene(active_level.run_elapsed(now));
    // On the frame a level is completed, its unlocked dialogue is queued and `SaveProgress` is
    // answered, so the tutorial step is skipped on that frame.
    if (complete_level(active_level, progress, world, now)) {
        if (active_level.level.unlocks_dialogue)
            dialogue.take_dialogues(*active_level.level.unlocks_dialogue);
        return world::GameMessage{m::SaveProgress{}};
    }
    return active_level.tutorial_step(now, progress.character_name);
}

}  // namespace gf::game
