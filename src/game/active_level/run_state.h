// The run state of the level being played, and the outcome of recording a completed run.
#pragma once

#include "automaton/automaton.h"
#include "game/progress/progress.h"

#include <chrono>
#include <cstdint>
#include <variant>

namespace gf::game {

using Instant = std::chrono::steady_clock::time_point;

// What recording one run did to the level's best scores.
struct LevelResult {
    enum class Kind : std::uint8_t {
        FirstSolve = 0,     // the level had no scores; this run's are stored
        NotImproved = 1,    // neither faster nor fewer nodes; nothing changes
        TimeImproved = 2,   // faster, not fewer nodes; the stored time is replaced
        NodesImproved = 3,  // fewer nodes, not faster; the stored node count is replaced
        BothImproved = 4,   // faster and fewer nodes; both are replaced
    };
    Kind kind = Kind::FirstSolve;
    // The level's scores as stored after the update (for FirstSolve and BothImproved, this run's own).
    LevelScores best;
    friend bool operator==(const LevelResult&, const LevelResult&) = default;
};

namespace run_state {

struct Completed {
    LevelResult result;
    Instant finished;
    Duration time;  // this run's score
    std::uint64_t active_nodes = 0;
};

struct Running {
    Instant started;
    std::uint32_t steps_done = 0;
    Automaton automaton;
};

struct Stopped {};

// The display shader of the current graph did not compile.
struct ShaderInvalid {};

}  // namespace run_state

using RunState =
    std::variant<run_state::Completed, run_state::Running, run_state::Stopped, run_state::ShaderInvalid>;

// The state's code: 0 to 4 for Completed (its result's code), 5 Running, 6 Stopped, 7 ShaderInvalid.
std::uint8_t run_state_code(const RunState& state);

}  // namespace gf::game
