// The level being played: a copy of the level with its goals, the node editor around the player's graph,
// the level display shader and the graph's processor form, the walker, the run state, the step clock and
// the inspector's markers. Opening a level, recompiling after an edit, starting and stopping a run, the
// walker's fixed steps in each tick, the per-frame uniforms and the level's completion with its scoring
// live here.
//
// A run always begins at the level's start with every goal uncollected, so only a graph that walks the
// character through all goals can complete it, and its score is the run time of the step at which the
// last goal was collected, whatever the frame rate. Nothing here fails.
#pragma once

#include "automaton/walker.h"
#include "game/active_level/run_state.h"
#include "game/progress/progress.h"
#include "game/tutorial/tutorial_state.h"
#include "game/world/level.h"
#include "nodes/editor/editor_graph.h"
#include "nodes/editor/editor_reaction.h"
#include "nodes/graph.h"
#include "platform/gpu/wgsl.h"
#include "scene/scene.h"
#include "shaders/uniforms.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gf::game {

// The player's graph in its processor form with the literal values it reads: the terrain.
struct ProcessorGraph {
    nodes::CompiledGraph graph;
    std::vector<float> literals;

    float operator()(float x, float y, float t) { return graph.run(literals, x, y, t); }
};

inline constexpr float kDefaultCharacterSize = 0.025f;
inline constexpr std::uint32_t kStartingResolution = 896;

// How the level display shader of an edited graph came out.
enum class CompileOutcome : std::uint8_t { Compiled, Invalid };

struct ActiveLevel {
    RunState run_state = run_state::Stopped{};
    // A copy of the level; only its goals' `collected_at` changes.
    world::Level level;
    std::uint32_t level_index = 0;
    Walker walker;
    // The node editor around the player's graph.
    nodes::EditorGraph editor;
    // The level scene for the renderer: the display shader with its version, bones and goal records.
    scene::Scene scene;
    // The processor form of the graph the scene's shader was last compiled from, with its literals.
    ProcessorGraph compiled;
    // The validator's text for the last display shader that did not compile; empty after a good one.
    std::string compile_error;
    // Cells per scene side, and the duration of one walker step at that resolution.
    std::uint32_t scene_resolution = kStartingResolution;
    RunTime step_duration = step_duration_for(kStartingResolution);
    // Set while the scene's numerals are switched on.
    std::optional<Instant> numerals_since;
    // Scene points (0 to 1) under the pointer and of the marked pixel, for the inspector.
    std::optional<Vec2> hover_marker;
    std::optional<Vec2> fixed_marker;
    bool inspector_enabled = true;
    nodes::EditorButton hovered_editor_button = nodes::EditorButton::None;
    // The level's tutorial while it runs.
    std::optional<TutorialState> tutorial;

    // The level as it opens: the walker at the start (at the starting resolution), standing, no goal
    // collected, the editor around the level's starting graph, its display shader compiled for the
    // scene and the processor, the run stopped. A starting graph whose display shader does not compile
    // is a broken build and stops the program.
    static ActiveLevel create(std::uint32_t level_index, world::Level level, gpu::WgslValidator& validator,
                              Instant now);

    // The editor back at the level's starting graph with every allowance at its starting count, then
    // a recompile.
    CompileOutcome reset_nodes(gpu::WgslValidator& validator, Instant now);

    // The display shader and processor form of the current graph. On success the processor form is
    // replaced (with fresh literal values), the error text emptied and the run state becomes Stopped;
    // on failure the old processor form and scene shader stay, the error text is kept and the run state
    // becomes ShaderInvalid. The walker is not moved either way.
    CompileOutcome recompile(gpu::WgslValidator& validator, Instant now);
    // The same rebuild, leaving the run state alone: an added node that moved other nodes' literal
    // slots changes what the shader reads, not what the player built.
    void recompile_keeping_run(gpu::WgslValidator& validator, Instant now);

    // The literal values taken again from the graph, and the inspector's node values evaluated at the
    // markers (at time 0): at the hover point when there is one (the fixed point then the faint one),
    // else at the fixed point, else cleared.
    void refresh_inspector();
    // The inspector's node values alone, as `refresh_inspector` evaluates them.
    void evaluate_inspector();

    // A fresh run from the level's start, with no goal collected and a fresh automaton. Starting,
    // stopping and recompiling tell a tutorial that waits for them.
    void start_run(Instant now);
    // The walker back at the start for the current resolution, standing, no goal collected, stopped.
    void stop_run(Instant now);

    // The scene's resolution and with it the step duration; the walker's cell is not rescaled (the next
    // stop or start places it for the new resolution).
    void set_scene_resolution(std::uint32_t resolution);

    // The walker's fixed steps due at `now`; nothing unless running. Walking ends at the step that
    // collects the last goal.
    void advance_walker(Instant now);

    // Run time since the run started at `now`: zero unless running.
    Duration run_elapsed(Instant now) const;

    // The tutorial's part: an editor edit it may wait for, a continue from its overlay, its timed step
    // (the message it sends, if any), and dropping it. Nothing for a level without a tutorial.
    void tutorial_signal(const nodes::EditorSignal& signal, Instant now);
    void continue_tutorial(Instant now);
    std::optional<world::GameMessage> tutorial_step(Instant now, std::string_view character_name);
    void end_tutorial();

    // The scene's bones and goal records at `elapsed` run time (zero unless running).
    void update_scene(Duration elapsed);

    // The per-frame uniform record of the level screen at run time `time`.
    shaders::ActiveLevelUniforms uniforms(Duration time, Instant now) const;

    bool all_goals_collected() const;
    // The run time of the last goal collected: the run's score once all are (zero for no goals).
    Duration completion_time() const;

    float character_size() const { return level.character_size.value_or(kDefaultCharacterSize); }
    void reset_walker();
};

// The completion step of the tick, right after the walker pass: when the run is running and every goal
// is collected, scores the run into `progress` (solution, successors, best scores) and completes the
// run. Returns the result, after which the caller queues the level's `unlocks_dialogue` and sends
// `SaveProgress`; nothing otherwise.
std::optional<LevelResult> complete_level(ActiveLevel& active, PlayerProgress& progress,
                                          const world::World& world, Instant now);

}  // namespace gf::game
