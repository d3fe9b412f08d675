// The run's step history: one `MovementStep` per simulated walker step, from which the character's pose
// is drawn (the front of the body from the latest step, the rear from the step about 0.35 s earlier).
//
// A run can last as long as the player lets it, so the history does not keep every step: it keeps the
// first record of the run (the pose reads it while no step is due yet) and a ring of the latest ones,
// sized once and never grown, so appending a step never allocates. `pose_records` is the pose's choice of
// records over that ring.
#pragma once

#include "automaton/gait.h"

#include <cstdint>
#include <vector>

namespace gf {

struct MovementStep {
    // The walker's position after the step, in scene units.
    Vec2 position;
    GaitState gait_state;
    // The body's heading, radians, from the walker's smoothed velocity (folded when facing −x).
    float angle = 0.0f;
    bool facing_right = true;
    friend bool operator==(const MovementStep&, const MovementStep&) = default;
};

class MovementHistory {
  public:
    // Latest steps kept: the pose looks back 0.35 s, which is 50 steps at 896 cells per side and 100 at
    // 1792; this covers scenes up to about 18,000 cells per side.
    static constexpr std::uint32_t kRecent = 1024;

    MovementHistory();

    void clear();
    void push(const MovementStep& step);

    // Steps recorded since the last clear, including those the ring no longer holds.
    std::uint64_t size() const { return count_; }
    bool empty() const { return count_ == 0; }

    // Record i, counted from the run's first step. Record 0 is always kept and so are the latest
    // `kRecent`; an index between them reads the oldest record still held, one past the end the latest.
    // Asking an empty history is a programming fault and stops the program.
    const MovementStep& at(std::uint64_t i) const;
    const MovementStep& back() const { return at(count_ - 1); }

  private:
    std::vector<MovementStep> ring_;
    MovementStep first_;
    std::uint64_t count_ = 0;
};

// Which records the character's pose is drawn from at `elapsed` run time.
struct PoseRecords {
    // Steps due by `elapsed`, at most the history's size; 0 means the rest pose.
    std::uint64_t due = 0;
    // The front half's record (due − 1); null when `due` is 0.
    const MovementStep* front = nullptr;
    // The rear half's record: the one `lag` steps before the front's next, posed at `rear_time`, when the
    // history is long enough (`rear_from_history`); else record 0 at time zero, its angle blended from the
    // rest angle by `rear_blend` (due / lag). Null when `due` is 0.
    const MovementStep* rear = nullptr;
    bool rear_from_history = false;
    RunTime rear_time{};
    float rear_blend = 0.0f;
    // Steps in the 0.35 s the rear trails the front; at least 1.
    std::uint32_t lag = 1;
};

// How far the rear of the body trails the front.
inline constexpr RunTime kRearDelay{347'222'222};

PoseRecords pose_records(const MovementHistory& history, RunTime elapsed, RunTime step_duration);

}  // namespace gf
