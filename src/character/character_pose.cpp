#include "character/character_pose.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gf::character {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// A walking stride lasts 0.2 s; the swinging foot rises 0.4 sizes at mid-stride.
constexpr float kStrideSeconds = 0.2f;
constexpr float kLift = 0.4f;
// How far a falling body's feet spread along its normal, in sizes.
constexpr float kFallSpread = 0.2f;

// Seconds from `since` to `t`, never negative.
float seconds_since(RunTime t, RunTime since) {
    const RunTime d = std::max(t - since, RunTime{0});
    return static_cast<float>(d.count() / 1'000'000'000) +
           static_cast<float>(d.count() % 1'000'000'000) / 1e9f;
}

Vec2 normal(float angle) {
    return {-std::sin(angle), std::cos(angle)};
}

// The swing of a walking body over a stride that is `progress` (0..1) done.
float walk_sway(float progress) {
    return std::sin(std::fmod(0.1f * kPi + kPi * progress, kPi));
}

// What a fall does to one half of the body `elapsed` seconds after it began: e eases towards 1, w wobbles
// (in opposite directions for the two halves), θ tilts the heading and g lifts the feet apart.
struct Fall {
    float e, w, theta, g;
};
Fall fall(float elapsed, float s, float angle) {
    const float e = 1.0f - std::exp(-elapsed);
    const float w = s * std::sin(5.0f * elapsed);
    return {e, w, angle + s * (0.1f * w + 0.3f * e), 0.5f + 0.5f * w};
}

}  // namespace

StepPose movement_pose(const MovementStep& step, RunTime t, BodyHalf half, float size) {
    const GaitState& gait = step.gait_state;
    const float s = half == BodyHalf::Front ? 1.0f : -1.0f;
    StepPose pose;
    pose.facing_right = step.facing_right;
    switch (gait.gait.kind) {
        case Gait::Kind::Standing:
            pose.foot_a = pose.foot_b = step.position;
            pose.angle = step.angle;
            break;
        case Gait::Kind::Walking: {
            const float b = std::min(seconds_since(t, gait.stride_start) / kStrideSeconds, 1.0f);
            const Vec2 swinging = lerp(gait.previous_anchor, step.position, b) +
                                  kLift * size * std::sin(kPi * b) * normal(step.angle);
            pose.foot_a = gait.foot_parity ? gait.stride_anchor : swinging;
            pose.foot_b = gait.foot_parity ? swinging : gait.stride_anchor;
            pose.angle = step.angle;
            pose.sway = walk_sway(b);
            break;
        }
        case Gait::Kind::Falling: {
            const Fall f = fall(seconds_since(t, gait.stride_start), s, step.angle);
            const Vec2 n = normal(f.theta);
            pose.foot_a = step.position + kFallSpread * size * (f.e + f.g - f.w) * n;
            pose.foot_b = step.position + kFallSpread * size * (f.e + f.g + f.w) * n;
            pose.angle = f.theta;
            pose.sway = f.w;
            break;
        }
        case Gait::Kind::Tipping: {
            // The stride goes on while the body starts to fall: each foot travels from its anchor towards
            // its place in the fall, the first over the stride, the second over 0.2 s from the tip.
            const Fall f = fall(seconds_since(t, gait.gait.since), s, step.angle);
            const Vec2 n = normal(f.theta);
            const Vec2 plus = step.position + kFallSpread * size * (f.e + f.g + f.w) * n;
            const Vec2 minus = step.position + kFallSpread * size * (f.e + f.g - f.w) * n;
            const float b1 = std::min(seconds_since(t, gait.stride_start) / kStrideSeconds, 1.0f);
            const float b2 = std::min(seconds_since(t, gait.gait.since) / kStrideSeconds, 1.0f);
            const Vec2 lift1 = kLift * size * std::sin(kPi * b1) * n;
            const Vec2 lift2 = kLift * size * std::sin(kPi * b2) * n;
            const float sigma = walk_sway(b1);
            if (gait.foot_parity) {
                pose.foot_a = lerp(gait.previous_anchor, plus + lift1, b1);
                pose.foot_b = lerp(gait.stride_anchor, minus + lift2, b2);
                pose.sway = f.e * f.w + (1.0f - f.e) * sigma;
            } else {
                pose.foot_a = lerp(gait.previous_anchor, minus + lift1, b1);
                pose.foot_b = lerp(gait.stride_anchor, plus + lift2, b2);
                pose.sway = f.w + (1.0f - f.e) * sigma;
            }
            pose.angle = f.theta;
            break;
        }
    }
    return pose;
}

CharacterPose rest_pose(Vec2 position) {
    CharacterPose pose;
    pose.front = {position, position, -kPi / 4.0f, 0.0f, true};
    pose.rear = {position, position, kPi / 4.0f, 0.0f, true};
    pose.rear_from_history = false;
    return pose;
}

CharacterPose choose_pose(const MovementHistory& history, RunTime elapsed, RunTime step_duration,
                          Vec2 fallback, float size) {
    // The history's own choice of records keeps the rear at least one step behind and never reads past
    // the steps recorded.
    const PoseRecords records = pose_records(history, elapsed, step_duration);
    if (records.due == 0)
        return rest_pose(history.empty() ? fallback : history.at(0).position);

    CharacterPose pose;
    pose.front = movement_pose(*records.front, elapsed, BodyHalf::Front, size);
    pose.rear = movement_pose(*records.rear, records.rear_time, BodyHalf::Rear, size);
    pose.rear_from_history = records.rear_from_history;
    if (!records.rear_from_history) {
        // The walk has not yet lasted 0.35 s: the rear stays on the first step and turns from its rest
        // angle towards that step's heading as the walk goes on.
        const float r = records.rear_blend;
        pose.rear.angle = (1.0f - r) * (kPi / 4.0f) + r * pose.rear.angle;
    }
    return pose;
}

CharacterBones character_pose(const MovementHistory& history, RunTime elapsed, RunTime step_duration,
                              Vec2 fallback, float size) {
    return character_bones(choose_pose(history, elapsed, step_duration, fallback, size), size);
}

}  // namespace gf::character
