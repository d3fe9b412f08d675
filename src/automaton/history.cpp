#include "automaton/history.h"

#include "base/fault.h"

#include <algorithm>

namespace gf {

MovementHistory::MovementHistory() : ring_(kRecent) {}

void MovementHistory::clear() {
    count_ = 0;
}

void MovementHistory::push(const MovementStep& step) {
    if (count_ == 0)
        first_ = step;
    ring_[static_cast<std::size_t>(count_ % kRecent)] = step;
    ++count_;
}

const MovementStep& MovementHistory::at(std::uint64_t i) const {
    fault_unless(count_ != 0, "MovementHistory: record asked of an empty history");
    if (i == 0)
        return first_;
    i = std::min(i, count_ - 1);
    const std::uint64_t oldest = count_ > kRecent ? count_ - kRecent : 0;
    i = std::max(i, oldest);
    return ring_[static_cast<std::size_t>(i % kRecent)];
}

PoseRecords pose_records(const MovementHistory& history, RunTime elapsed, RunTime step_duration) {
    PoseRecords pose;
    const std::uint64_t length = history.size();
    std::uint64_t due = length;
    if (step_duration.count() > 0) {
        const std::int64_t whole = std::max<std::int64_t>(elapsed.count(), 0) / step_duration.count();
        due = std::min(static_cast<std::uint64_t>(whole), length);
    }
    // 0.347222222 s as the nearest f32 of nanoseconds, over the step. A step longer than the delay (a scene
    // of fewer than 18 cells per side) truncates this to 0; the rear then trails by one step, not by none,
    // which would read one record past the history.
    const float steps = 347'222'208.0f / static_cast<float>(step_duration.count());
    std::uint32_t lag = 1;
    if (steps >= 4294967040.0f) {
        lag = 4294967295u;
    } else if (steps >= 1.0f) {
        lag = static_cast<std::uint32_t>(steps);
    }
    pose.lag = lag;
    pose.due = due;
    if (due == 0)
        return pose;

    pose.front = &history.at(due - 1);
    if (lag < due) {
        pose.rear = &history.at(due - lag);
        pose.rear_from_history = true;
        pose.rear_time = std::max(elapsed - kRearDelay, RunTime{0});
    } else {
        pose.rear = &history.at(0);
        pose.rear_time = RunTime{0};
        pose.rear_blend = static_cast<float>(due) / static_cast<float>(lag);
    }
    return pose;
}

}  // namespace gf
