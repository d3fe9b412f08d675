// The walker's gait: which pose the character's legs are in, carried from step to step. A walk is a
// sequence of 0.2 s strides, each planted at an anchor; a fall while walking first tips the body over
// before it becomes a plain fall. Times are run times (durations since the run started).
#pragma once

#include "automaton/automaton.h"
#include "base/vec2.h"

#include <chrono>

namespace gf {

using RunTime = std::chrono::nanoseconds;

struct Gait {
    enum class Kind : std::uint8_t { Standing, Walking, Falling, Tipping };
    Kind kind = Kind::Standing;
    // When tipping began; zero for the other kinds.
    RunTime since{};

    static constexpr Gait standing() { return {Kind::Standing, {}}; }
    static constexpr Gait walking() { return {Kind::Walking, {}}; }
    static constexpr Gait falling() { return {Kind::Falling, {}}; }
    static constexpr Gait tipping(RunTime since) { return {Kind::Tipping, since}; }
    friend bool operator==(const Gait&, const Gait&) = default;
};

struct GaitState {
    Gait gait;
    // When the current stride (or, when falling, the fall) began.
    RunTime stride_start{};
    // The walker's position (scene units) when the current and the previous stride began.
    Vec2 stride_anchor;
    Vec2 previous_anchor;
    // Which foot is planted; flips with every new stride.
    bool foot_parity = false;
    friend bool operator==(const GaitState&, const GaitState&) = default;
};

// The state after a step of `kind` at run time t that left the walker at `position`, for a stride of
// `stride`.
GaitState next_gait_state(const GaitState& old, MoveKind kind, RunTime t, RunTime stride, Vec2 position);

}  // namespace gf
