/*
 * Keeps one level in play: the node editor's graph, the scene compiled from its display shader,
 * the walker, the goals and the run state. It moves them through compile, run, stop and
 * completion. `recompile` either installs the new shader and stops the run, or records the error
 * and marks the shader invalid. While running, `advance_walker` takes the steps due since the run
 * began, and the walk stamps goals with run times. `complete_level` then turns a running state
 * with every goal collected into a `Completed` result recorded in the player's progress. Each
 * transition feeds the tutorial a check when one is active.
 */
#include "game/active_level/active_level.h"

#include "base/fault.h"
#include "character/character_pose.h"
#include "game/active_level/scoring.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace gf::game {

namespace {

// The run's goals as the walk marks them: each goal touched at foot or head gets the step's run time.
struct LevelGoals {
    // A reference to the level's own goals, so marks made during the walk land in `level.goals`
    // directly.
    std::vector<world::Goal>& goals;

    bool all_collected() const {
        return std::all_of(goals.begin(), goals.end(),
                           [](const world::Goal& g) { return g.collected_at.has_value(); });
    }
    void mark(Vec2 foot, Vec2 head, RunTime t) {
        for (world::Goal& goal : goals) {
            // A goal keeps the time of its first touch; later touches never move it.
            if (!goal.collected_at && touches_goal(goal.position, goal.radius, foot, head)) {
                goal.collected_at = Duration::from_chrono(t);
            }
        }
    }
};

}  // namespace

// A completed state codes as its result kind. Every other state codes as 4 plus its position in
// the variant.
std::uint8_t run_state_code(const RunState& state) {
    if (const auto* completed = std::get_if<run_state::Completed>(&state)) {
        return static_cast<std::uint8_t>(completed->result.kind);
    }
    return static_cast<std::uint8_t>(4 + state.index());
}

// The walker is reset before the first pose, so the bones come from its fresh history. The scene
// is built from the starting graph's shader at `kStartingResolution` with the pose at run time
// zero. A starting shader that does not compile is a fault, not a returned error.
ActiveLevel ActiveLevel::create(std::uint32_t level_index, world::Level level, gpu::WgslValidator& validator,
                                Instant now) {
    ActiveLevel active;
    active.level = std::move(level);
    active.level_index = level_index;
    active.reset_walker();
    active.editor = nodes::EditorGraph::from_starting_graph(active.level.starting_graph,
                                                            active.level.allowed_nodes, validator, now);
    nodes::DisplayShader display = active.editor.graph.display_shader();
    const auto bones = character::character_pose(active.walker.movement_steps, RunTime{0},
                                                 step_duration_for(kStartingResolution), active.level.start,
                                                 active.character_size());
    auto scene = scene::Scene::create(
        validator, display.wgsl, scene::goal_instances(active.level.goals, RunTime{0}), kStartingResolution,
        kStartingResolution, std::vector<shaders::Bone>(bones.begin(), bones.end()), now);
    if (!scene)
        fault("Default shader is invalid! " + scene.error());
    active.scene = std::move(*scene);
    active.compiled.graph = std::move(display.compiled);
    active.compiled.literals = active.editor.graph.literal_values();
    if (active.level.tutorial)
        active.tutorial = TutorialState::create(*active.level.tutorial, now);
    return active;
}

// Discards every edit by rebuilding the editor from the level's starting graph. The recompile then
// leaves the run Stopped or ShaderInvalid.
CompileOutcome ActiveLevel::reset_nodes(gpu::WgslValidator& validator, Instant now) {
    editor =
        nodes::EditorGraph::from_starting_graph(level.starting_graph, level.allowed_nodes, validator, now);
    return recompile(validator, now);
}

// Both branches replace the run state, so any run in progress ends. On failure, `compiled` keeps
// the previous graph and literals and `compile_error` holds the message. The tutorial's Compile
// check fires either way.
CompileOutcome ActiveLevel::recompile(gpu::WgslValidator& validator, Instant now) {
    nodes::DisplayShader display = editor.graph.display_shader();
    CompileOutcome outcome = CompileOutcome::Compiled;
    if (auto compiled_scene = scene.recompile(validator, display.wgsl); !compiled_scene) {
        compile_error = compiled_scene.error();
        run_state = run_state::ShaderInvalid{};
        outcome = CompileOutcome::Invalid;
    } else {
        compiled.graph = std::move(display.compiled);
        compiled.literals = editor.graph.literal_values();
        compile_error.clear();
        run_state = run_state::Stopped{};
    }
    if (tutorial)
        tutorial->check(world::tutorial_check::Compile{}, now);
    return outcome;
}

// The state is copied first because `recompile` always overwrites it. A valid shader restores the
// run as it was, while an invalid one leaves ShaderInvalid.
void ActiveLevel::recompile_keeping_run(gpu::WgslValidator& validator, Instant now) {
    const RunState kept = run_state;
    if (recompile(validator, now) == CompileOutcome::Compiled)
        run_state = kept;
}

// Copies the current literal values into what the walk reads and re-evaluates the inspector,
// without recompiling the scene.
void ActiveLevel::refresh_inspector() {
    compiled.literals = editor.graph.literal_values();
    evaluate_inspector();
}

// The hovered point wins. With both markers, the hover is evaluated and shown strong and the fixed
// one soft. With only a fixed marker it is strong and nothing is soft. With neither, values and
// markers are cleared. The third coordinate is always 0.
void ActiveLevel::evaluate_inspector() {
    if (hover_marker) {
        editor.graph.evaluate_inspector_values(hover_marker->x, hover_marker->y, 0.0f);
        editor.strong_marker = hover_marker;
        editor.soft_marker = fixed_marker;
    } else if (fixed_marker) {
        editor.graph.evaluate_inspector_values(fixed_marker->x, fixed_marker->y, 0.0f);
        editor.strong_marker = fixed_marker;
        editor.soft_marker.reset();
    } else {
        editor.graph.clear_inspector_values();
        editor.strong_marker.reset();
        editor.soft_marker.reset();
    }
}

// Puts the walker back on the level start at the current resolution and size, and clears every
// goal's collection time.
void ActiveLevel::reset_walker() {
    walker.reset(level.start, static_cast<float>(scene_resolution), character_size());
    for (world::Goal& goal : level.goals)
        goal.collected_at.reset();
}

void ActiveLevel::start_run(Instant now) {
    // From the start with nothing collected: goals left over from an earlier run (a completed run
    // followed by an edit that only stops it) would otherwise finish a graph that solves nothing.
    reset_walker();
    run_state = run_state::Running{.started = now, .steps_done = 0, .automaton = Automaton{}};
    if (tutorial)
        tutorial->check(world::tutorial_check::Run{}, now);
}

// Redraws the scene at run time zero, so the character returns to its starting pose at once.
void ActiveLevel::stop_run(Instant now) {
    reset_walker();
    run_state = run_state::Stopped{};
    update_scene(Duration{});
    if (tutorial)
        tutorial->check(world::tutorial_check::Stop{}, now);
}

// `step_duration` is derived only here, so resolution changes must go through this method for
// `steps_due` and the poses to keep pace.
void ActiveLevel::set_scene_resolution(std::uint32_t resolution) {
    scene_resolution = resolution;
    step_duration = step_duration_for(resolution);
}

// Does nothing unless running. Steps due are counted from the run's start and `steps_done`, not
// from the last call, so a late frame still gets every step owed. `steps_done` grows by what
// `walk` reports taken, through `saturating_steps`.
void ActiveLevel::advance_walker(Instant now) {
    auto* running = std::get_if<run_state::Running>(&run_state);
    if (running == nullptr)
        return;
    const RunTime elapsed = std::chrono::duration_cast<RunTime>(now - running->started);
    const std::uint32_t due = steps_due(elapsed, running->steps_done, step_duration);
    if (due == 0)
        return;
    LevelGoals goals{level.goals};
    const std::uint32_t taken =
        walk(walker, running->automaton, goals, compiled,
             WalkClock{running->steps_done, due, step_duration, static_cast<float>(scene_resolution)});
    running->steps_done = saturating_steps(running->steps_done, taken);
}

// Each editor signal becomes the matching tutorial check; only NodeCreated carries data, the
// created function.
void ActiveLevel::tutorial_signal(const nodes::EditorSignal& signal, Instant now) {
    if (!tutorial)
        return;
    switch (signal.kind) {
        case nodes::EditorSignal::Kind::NodeCreated:
            tutorial->check(world::tutorial_check::NodeCreated{signal.function}, now);
            break;
        case nodes::EditorSignal::Kind::LiteralChanged:
            tutorial->check(world::tutorial_check::LiteralChanged{}, now);
            break;
        case nodes::EditorSignal::Kind::StructuralChange:
            tutorial->check(world::tutorial_check::StructuralChange{}, now);
            break;
    }
}

void ActiveLevel::continue_tutorial(Instant now) {
    if (tutorial)
        tutorial->check(world::tutorial_check::ContinueTutorial{}, now);
}

std::optional<world::GameMessage> ActiveLevel::tutorial_step(Instant now, std::string_view character_name) {
    if (!tutorial)
        return std::nullopt;
    return tutorial->step(now, character_name);
}

void ActiveLevel::end_tutorial() {
    tutorial.reset();
}

// The pose and the goals are both taken at the same run time. The level start is the fallback
// position for an empty history.
void ActiveLevel::update_scene(Duration elapsed) {
    const RunTime run_time = elapsed.to_chrono();
    const auto bones = character::character_pose(walker.movement_steps, run_time, step_duration, level.start,
                                                 walker.character_size);
    scene.update(scene::goal_instances(level.goals, run_time), bones, numerals_since, 1);
}

// Zero when not running, and also when `now` precedes the start, so the result is never negative.
Duration ActiveLevel::run_elapsed(Instant now) const {
    const auto* running = std::get_if<run_state::Running>(&run_state);
    if (running == nullptr || now < running->started)
        return Duration{};
    return Duration::from_chrono(
        std::chrono::duration_cast<std::chrono::nanoseconds>(now - running->started));
}

// An absent inspector point is sent as (∞, ∞). The character position is the cell over the
// resolution; for example, cell 9 of 18 gives 0.5. The quadtree expansion is the tangent of an
// angle rising to just under π/2 over the first second. At 0.5 s it is about 1, and from one
// second on it is about 10000 rather than infinite.
shaders::ActiveLevelUniforms ActiveLevel::uniforms(Duration time, Instant now) const {
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    const Vec2 absent{kInfinity, kInfinity};
    const float resolution = static_cast<float>(scene_resolution);
    // The background's quadtree grows open over the editor's first second.
    const float since_created =
        now < editor.created ? 0.0f : std::chrono::duration<float>(now - editor.created).count();
    const nodes::ViewTransform view = editor.view.current(now);
    return shaders::ActiveLevelUniforms{
        .time = seconds_f32(time.to_chrono()),
        .character_size = walker.character_size,
        .camera_position = Vec2{0.0f, 0.0f},
        .character_position = Vec2{static_cast<float>(walker.cell.x) / resolution,
                                   static_cast<float>(walker.cell.y) / resolution},
        .inspector_uvs_strong = hover_marker.value_or(fixed_marker.value_or(absent)),
        .inspector_uvs_soft = hover_marker && fixed_marker ? *fixed_marker : absent,
        .quadtree_origin = Vec2{0.0f, 0.0f},
        .quadtree_expansion =
            std::tan(std::min(since_created, 1.0f) * std::numbers::pi_v<float> * 0.5f - 0.0001f),
        .character_depth = 0.1f,
        .mouse_position = editor.world_pointer,
        .scene_world_top_right = Vec2{0.0f, 0.0f},
        .scene_world_bottom_left = Vec2{0.0f, 0.0f},
        .pan = view.pan,
        .scale = 1.0f / view.scale,
        .aspect_ratio = editor.view.aspect_ratio(),
        .scene_aspect_ratio = 1.0f,
        .numeral_size = 0.0f,
    };
}

bool ActiveLevel::all_goals_collected() const {
    return std::all_of(level.goals.begin(), level.goals.end(),
                       [](const world::Goal& g) { return g.collected_at.has_value(); });
}

// The run's time is when the last goal was first reached; it is zero when nothing is collected.
Duration ActiveLevel::completion_time() const {
    Duration latest{};
    for (const world::Goal& goal : level.goals) {
        if (goal.collected_at)
            latest = std::max(latest, *goal.collected_at);
    }
    return latest;
}

// Only a running state with every goal collected completes. A level with no goals counts as all
// collected, since `all_of` is true on an empty range. Setting Completed ends Running, so later
// calls return nothing and the result is recorded once.
std::optional<LevelResult> complete_level(ActiveLevel& active, PlayerProgress& progress,
                                          const world::World& world, Instant now) {
    if (!std::holds_alternative<run_state::Running>(active.run_state) || !active.all_goals_collected()) {
        return std::nullopt;
    }
    const Duration time = active.completion_time();
    const std::uint64_t active_nodes = active.editor.graph.active_node_count();
    const std::vector<std::string> successors = level_successors(world, active.level_index);
    const LevelResult result = record_level_result(progress, time, active_nodes, active.level.short_name,
                                                   active.editor.graph, successors);
    active.run_state =
        run_state::Completed{.result = result, .finished = now, .time = time, .active_nodes = active_nodes};
    return result;
}

}  // namespace gf::game
