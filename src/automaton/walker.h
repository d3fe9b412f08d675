// The walker's fixed-step advance: the character moves in steps of a fixed duration tied to the time
// since the run started, never to the frame rate, so the same graph always walks the same way and is
// scored the same time. Each step marks the goals the character touches, samples the cells around it,
// moves it by the automaton's rule, smooths its velocity, advances the gait and records the step.
//
// The step clock's conversions (a count of steps from a float division, run times far past the range of
// a step count) saturate instead of overflowing. Nothing here fails.
#pragma once

#include "automaton/automaton.h"
#include "automaton/gait.h"
#include "automaton/history.h"

#include <concepts>
#include <cstdint>

namespace gf {

struct Cell {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
};

// The cell of a scene position (scene units) at `resolution` cells per side, each coordinate saturating.
Cell cell_at(Vec2 position, float resolution);

// One step's duration at `resolution` cells per side: 896 / (144 · resolution) seconds, so 1/144 s at 896,
// rounded to the nanosecond. A resolution of 0 counts as 1.
RunTime step_duration_for(std::uint32_t resolution);

// Steps due `elapsed` after the run started when `steps_done` have been simulated: the whole steps in the
// time since the last simulated one (none when that is negative), from an f32 division of nanoseconds,
// saturating at the largest step count. A step duration of zero or less gives none.
std::uint32_t steps_due(RunTime elapsed, std::uint32_t steps_done, RunTime step_duration);

// A step count plus more steps, sticking at the largest count.
std::uint32_t saturating_steps(std::uint32_t done, std::uint32_t more);

// The run time of step number `step` (the first step of a run is 1), saturating at the longest run time.
RunTime step_time(std::uint64_t step, RunTime step_duration);

// A run time in seconds as f32: whole seconds plus nanoseconds / 1e9.
float seconds_f32(RunTime time);

// The head point relative to the foot: 1.8 character sizes along the normal of the velocity's heading,
// straight up while the walker has no velocity.
Vec2 head_offset(Vec2 velocity, float character_size);

// A goal is touched when the foot or the head lies strictly inside its circle.
bool touches_goal(Vec2 centre, float radius, Vec2 foot, Vec2 head);

struct Walker {
    Cell cell;
    // A smoothed direction of travel.
    Vec2 velocity;
    GaitState gait_state;
    MovementHistory movement_steps;
    float character_size = 0.025f;

    // The walker's foot point in scene units.
    Vec2 position(float resolution) const;

    // Back at `start` with no velocity, standing, with an empty history.
    void reset(Vec2 start, float resolution, float size);

    // Applies one move made at run time t: moves the cell, smooths the velocity, advances the gait and
    // appends the step's record.
    void apply(const AutomatonMove& move, RunTime t, float resolution);
};

// What a run's goals must offer the walk: whether all are collected, and marking those touched at time t.
template <typename Goals>
concept WalkGoals = requires(Goals& goals, Vec2 foot, Vec2 head, RunTime t) {
    { goals.all_collected() } -> std::convertible_to<bool>;
    goals.mark(foot, head, t);
};

struct WalkClock {
    std::uint32_t steps_done = 0;
    std::uint32_t steps = 0;
    RunTime step_duration{};
    float resolution = 896.0f;
};

// Simulates up to `clock.steps` steps after the first `clock.steps_done`, over the picture
// `brightness(x, y, t)`. The walk ends early after the step that collects the last goal (or at once when
// every goal is already collected), so a level is finished, and scored, at the same step whatever the
// frame rate. Returns the number of steps simulated.
template <typename Brightness, WalkGoals Goals>
std::uint32_t walk(Walker& walker, Automaton& automaton, Goals& goals, Brightness&& brightness,
                   WalkClock clock) {
    std::uint32_t taken = 0;
    while (taken < clock.steps && !goals.all_collected()) {
        ++taken;
        const RunTime t =
            step_time(static_cast<std::uint64_t>(clock.steps_done) + taken, clock.step_duration);
        const Vec2 foot = walker.position(clock.resolution);
        const Vec2 offset = head_offset(walker.velocity, walker.character_size);
        goals.mark(foot, Vec2{foot.x + offset.x, foot.y + offset.y}, t);
        const Neighbourhood around =
            Neighbourhood::sample(brightness, walker.cell.x, walker.cell.y, seconds_f32(t), clock.resolution);
        walker.apply(automaton.step(around), t, clock.resolution);
    }
    return taken;
}

}  // namespace gf
