/*
 * Implements the step clock's arithmetic and a single walker step. Durations, due counts and step
 * times are worked in nanoseconds, widened to 128 bits or clamped wherever a product or a float
 * conversion could leave its range. Walker::apply moves the cell first, eases the velocity toward
 * the move's unit direction, hands the new position to next_gait_state, and then pushes a
 * MovementStep whose heading comes from the smoothed velocity.
 */
#include "automaton/walker.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace gf {

namespace {

constexpr std::int64_t kNanosPerSecond = 1'000'000'000;

// How quickly the smoothed velocity follows the moves: 0.030927777 ≈ 0.03 / 0.97, so it tends to the
// move's direction.
constexpr float kVelocityPull = 0.030927777f;
// The fixed point of v = (v + pull·d)·keep is v ≈ d, so a steady move's velocity settles at its
// unit direction; from rest the first step gives about 0.03 along it.
constexpr float kVelocityKeep = 0.97f;
constexpr float kStrideSeconds = 0.2f;

RunTime from_seconds(float seconds) {
    // Rounded to the nearest nanosecond through a double, so 0.2 s becomes 200,000,000 ns.
    return RunTime{static_cast<std::int64_t>(std::llround(static_cast<double>(seconds) * 1e9))};
}

}  // namespace

Cell cell_at(Vec2 position, float resolution) {
    return Cell{saturating_i32(position.x * resolution), saturating_i32(position.y * resolution)};
}

RunTime step_duration_for(std::uint32_t resolution) {
    const double cells = resolution == 0 ? 1.0 : static_cast<double>(resolution);
    // At 896 cells this is 896 / (144 · 896) = 1/144 s ≈ 6,944,444 ns; at 1792 it halves to about
    // 3,472,222 ns.
    const double seconds = 896.0 / (144.0 * cells);
    return RunTime{static_cast<std::int64_t>(std::llround(seconds * 1e9))};
}

std::uint32_t steps_due(RunTime elapsed, std::uint32_t steps_done, RunTime step_duration) {
    if (step_duration.count() <= 0)
        return 0;
    // In 128 bits: steps_done · step_duration can pass the range of 64-bit nanoseconds on long steps.
    const __int128 due = static_cast<__int128>(elapsed.count()) -
                         static_cast<__int128>(steps_done) * static_cast<__int128>(step_duration.count());
    // An elapsed time at or before the last simulated step's time leaves nothing due.
    if (due <= 0)
        return 0;
    // With 6,944,444 ns steps, two done and 30 ms elapsed, the remainder of 16,111,112 ns floors
    // to 2 steps.
    const float steps = std::floor(static_cast<float>(due) / static_cast<float>(step_duration.count()));
    if (!(steps > 0.0f))
        return 0;
    // The largest f32 below 2^32 is 4,294,967,040; anything at or above 2^32 saturates.
    if (steps >= 4294967296.0f)
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(steps);
}

std::uint32_t saturating_steps(std::uint32_t done, std::uint32_t more) {
    // Both operands fit in 32 bits, so their 64-bit sum cannot overflow.
    const std::uint64_t sum = std::uint64_t{done} + more;
    return sum > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                           : static_cast<std::uint32_t>(sum);
}

RunTime step_time(std::uint64_t step, RunTime step_duration) {
    const __int128 nanos = static_cast<__int128>(step) * static_cast<__int128>(step_duration.count());
    // Products outside the 64-bit range clamp to the run time's limits instead of wrapping.
    if (nanos > std::numeric_limits<std::int64_t>::max())
        return RunTime::max();
    if (nanos < std::numeric_limits<std::int64_t>::min())
        return RunTime::min();
    return RunTime{static_cast<std::int64_t>(nanos)};
}

float seconds_f32(RunTime time) {
    // Whole seconds and the remainder are converted separately so the fraction keeps its
    // precision: 1.5 s becomes 1 + 500,000,000 / 1e9.
    const std::int64_t secs = time.count() / kNanosPerSecond;
    const std::int64_t nanos = time.count() % kNanosPerSecond;
    return static_cast<float>(secs) + static_cast<float>(nanos) / 1e9f;
}

Vec2 head_offset(Vec2 velocity, float character_size) {
    const float reach = 1.8f * character_size;
    if (velocity.x == 0.0f && velocity.y == 0.0f)
        return Vec2{0.0f, reach};
    const float length = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y);
    // The unit velocity is turned a quarter turn counter-clockwise, so velocity (2, 0) at size
    // 0.025 gives (0, 0.045).
    return Vec2{-velocity.y / length * 1.8f * character_size, velocity.x / length * 1.8f * character_size};
}

bool touches_goal(Vec2 centre, float radius, Vec2 foot, Vec2 head) {
    const auto inside = [&](Vec2 point) {
        const float dx = centre.x - point.x;
        const float dy = centre.y - point.y;
        // Squared distances are compared strictly, so a point exactly on the circle does not
        // touch.
        return dx * dx + dy * dy < radius * radius;
    };
    return inside(foot) || inside(head);
}

Vec2 Walker::position(float resolution) const {
    // The cell's integer coordinates divided by the resolution, so positions snap to the cell
    // grid.
    return Vec2{static_cast<float>(cell.x) / resolution, static_cast<float>(cell.y) / resolution};
}

void Walker::reset(Vec2 start, float resolution, float size) {
    // Only the gait's kind is reset here; its stride times, anchors and foot parity keep their
    // last values.
    cell = cell_at(start, resolution);
    velocity = Vec2{};
    gait_state.gait = Gait::standing();
    movement_steps.clear();
    character_size = size;
}

void Walker::apply(const AutomatonMove& move, RunTime t, float resolution) {
    // The cell moves first so that the gait and the recorded step below both use the position
    // after the move.
    cell = Cell{saturating_add(cell.x, move.dx), saturating_add(cell.y, move.dy)};

    // A move with no displacement still pulls the velocity toward +x.
    Vec2 direction{1.0f, 0.0f};
    if (move.dx != 0 || move.dy != 0) {
        const float dx = static_cast<float>(move.dx);
        const float dy = static_cast<float>(move.dy);
        const float length = std::sqrt(dx * dx + dy * dy);
        direction = Vec2{dx / length, dy / length};
    }
    velocity = Vec2{(velocity.x + kVelocityPull * direction.x) * kVelocityKeep,
                    (velocity.y + kVelocityPull * direction.y) * kVelocityKeep};

    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    // Since direction is a unit vector, the stride comes out at about 0.2 s.
    const RunTime stride = from_seconds(kStrideSeconds / length);

    const Vec2 at = position(resolution);
    gait_state = next_gait_state(gait_state, move.kind, t, stride, at);

    constexpr float pi = std::numbers::pi_v<float>;
    float angle = std::atan2(velocity.y, velocity.x);
    if (!move.facing_right) {
        // Folded into (−π/2, π/2]: the mirrored model is drawn facing −x already.
        float folded = std::fmod(angle - pi / 2.0f, pi);
        if (folded < 0.0f)
            folded += pi;
        // A heading of π (straight toward −x) folds to 0, and one of 3π/4 folds to −π/4.
        angle = folded - pi / 2.0f;
    }
    movement_steps.push(MovementStep{at, gait_state, angle, move.facing_right});
}

}  // namespace gf
