// The level being played, as the walker sees it: a copy of the level with its goals, the player's graph
// and its processor form, the walker, the run state and the step clock. Starting a run, stopping it,
// the walker's fixed steps in each tick and the level's completion with its scoring live here.
//
// A run always begins at the level's start with every goal uncollected, so only a graph that walks the
// character through all goals can complete it, and its score is the run time of the step at which the
// last goal was collected, whatever the frame rate. Nothing here fails.
#pragma once

#include "automaton/walker.h"
#include "game/active_level/run_state.h"
#include "game/progress/progress.h"
#include "game/world/level.h"
#include "nodes/graph.h"

#include <cstdint>
#include <optional>
#include <span>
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

struct ActiveLevel {
    RunState run_state = run_state::Stopped{};
    // A copy of the level; only its goals' `collected_at` changes.
    world::Level level;
    std::uint32_t level_index = 0;
    Walker walker;
    // The player's graph and its processor form.
    nodes::ShaderNodeGraph graph;
    ProcessorGraph compiled;
    // Cells per scene side, and the duration of one walker step at that resolution.
    std::uint32_t scene_resolution = kStartingResolution;
    RunTime step_duration = step_duration_for(kStartingResolution);

    // The level as it opens: the walker at the start (at the starting resolution), standing, no goal
    // collected, the level's starting graph compiled for the processor, the run stopped.
    static ActiveLevel open(std::uint32_t level_index, world::Level level, nodes::Instant now);

    // After the graph's display shader compiled: the processor form is replaced by `compiled` with the
    // graph's current literal values, and a run in progress stops where the walker stands.
    void take_compiled(nodes::CompiledGraph compiled_graph);
    // After a literal edit: the processor form reads the graph's current literal values.
    void refresh_literals();

    // A fresh run from the level's start, with no goal collected and a fresh automaton.
    void start_run(Instant now);
    // The walker back at the start for the current resolution, standing, no goal collected, stopped.
    void stop_run();

    // The scene's resolution and with it the step duration; the walker's cell is not rescaled (the next
    // stop or start places it for the new resolution).
    void set_scene_resolution(std::uint32_t resolution);

    // The walker's fixed steps due at `now`; nothing unless running. Walking ends at the step that
    // collects the last goal.
    void advance_walker(Instant now);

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
std::optional<LevelResult> complete_level(ActiveLevel& active, PlayerProgress& progress, const world::World& world,
                                          Instant now);

}  // namespace gf::game
