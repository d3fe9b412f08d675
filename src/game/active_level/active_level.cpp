#include "game/active_level/active_level.h"

#include "game/active_level/scoring.h"
#include "game/active_level/starting_graph.h"

#include <algorithm>

namespace gf::game {

namespace {

// The run's goals as the walk marks them: each goal touched at foot or head gets the step's run time.
struct LevelGoals {
    std::vector<world::Goal>& goals;

    bool all_collected() const {
        return std::all_of(goals.begin(), goals.end(), [](const world::Goal& g) { return g.collected_at.has_value(); });
    }
    void mark(Vec2 foot, Vec2 head, RunTime t) {
        for (world::Goal& goal : goals) {
            if (!goal.collected_at && touches_goal(goal.position, goal.radius, foot, head)) {
                goal.collected_at = Duration::from_chrono(t);
            }
        }
    }
};

}  // namespace

std::uint8_t run_state_code(const RunState& state) {
    if (const auto* completed = std::get_if<run_state::Completed>(&state)) {
        return static_cast<std::uint8_t>(completed->result.kind);
    }
    return static_cast<std::uint8_t>(4 + state.index());
}

ActiveLevel ActiveLevel::open(std::uint32_t level_index, world::Level level, nodes::Instant now) {
    ActiveLevel active;
    active.level = std::move(level);
    active.level_index = level_index;
    active.reset_walker();
    active.graph = player_graph_from_starting(active.level.starting_graph, now);
    active.compiled.graph = active.graph.display_shader().compiled;
    active.compiled.literals = active.graph.literal_values();
    return active;
}

void ActiveLevel::take_compiled(nodes::CompiledGraph compiled_graph) {
    compiled.graph = std::move(compiled_graph);
    compiled.literals = graph.literal_values();
    run_state = run_state::Stopped{};
}

void ActiveLevel::refresh_literals() { compiled.literals = graph.literal_values(); }

void ActiveLevel::reset_walker() {
    walker.reset(level.start, static_cast<float>(scene_resolution), character_size());
    for (world::Goal& goal : level.goals) goal.collected_at.reset();
}

void ActiveLevel::start_run(Instant now) {
    // From the start with nothing collected: goals left over from an earlier run (a completed run
    // followed by an edit that only stops it) would otherwise finish a graph that solves nothing.
    reset_walker();
    run_state = run_state::Running{.started = now, .steps_done = 0, .automaton = Automaton{}};
}

void ActiveLevel::stop_run() {
    reset_walker();
    run_state = run_state::Stopped{};
}

void ActiveLevel::set_scene_resolution(std::uint32_t resolution) {
    scene_resolution = resolution;
    step_duration = step_duration_for(resolution);
}

void ActiveLevel::advance_walker(Instant now) {
    auto* running = std::get_if<run_state::Running>(&run_state);
    if (running == nullptr) return;
    const RunTime elapsed = std::chrono::duration_cast<RunTime>(now - running->started);
    const std::uint32_t due = steps_due(elapsed, running->steps_done, step_duration);
    if (due == 0) return;
    LevelGoals goals{level.goals};
    const std::uint32_t taken = walk(walker, running->automaton, goals, compiled,
                                     WalkClock{running->steps_done, due, step_duration,
                                               static_cast<float>(scene_resolution)});
    running->steps_done = saturating_steps(running->steps_done, taken);
}

bool ActiveLevel::all_goals_collected() const {
    return std::all_of(level.goals.begin(), level.goals.end(),
                       [](const world::Goal& g) { return g.collected_at.has_value(); });
}

Duration ActiveLevel::completion_time() const {
    Duration latest{};
    for (const world::Goal& goal : level.goals) {
        if (goal.collected_at) latest = std::max(latest, *goal.collected_at);
    }
    return latest;
}

std::optional<LevelResult> complete_level(ActiveLevel& active, PlayerProgress& progress, const world::World& world,
                                          Instant now) {
    if (!std::holds_alternative<run_state::Running>(active.run_state) || !active.all_goals_collected()) {
        return std::nullopt;
    }
    const Duration time = active.completion_time();
    const std::uint64_t active_nodes = active.graph.active_node_count();
    const std::vector<std::string> successors = level_successors(world, active.level_index);
    const LevelResult result =
        record_level_result(progress, time, active_nodes, active.level.short_name, active.graph, successors);
    active.run_state = run_state::Completed{.result = result, .finished = now, .time = time, .active_nodes = active_nodes};
    return result;
}

}  // namespace gf::game
