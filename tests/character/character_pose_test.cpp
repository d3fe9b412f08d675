// The character's pose from the walker's steps and the bones built from it. Expected values are worked
// out by hand from the rig's formulas (numbers to 6-7 digits), so a wrong sign, a swapped foot, the wrong
// record or the wrong time shows as a wrong number.
#include "character/character_pose.h"

#include "automaton/walker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace gf::character {
namespace {

using namespace std::chrono_literals;
using shaders::Bone;

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kSize = 0.025f;
constexpr float kTol = 2e-6f;

void expect_near(Vec2 actual, Vec2 expected, const char* what, float tol = kTol) {
    EXPECT_NEAR(actual.x, expected.x, tol) << what << " x";
    EXPECT_NEAR(actual.y, expected.y, tol) << what << " y";
}

void expect_bone(const Bone& bone, Vec2 position, float angle, float mirror, int index) {
    SCOPED_TRACE(testing::Message() << "bone " << index);
    expect_near(bone.position, position, "position");
    EXPECT_NEAR(bone.angle, angle, kTol);
    EXPECT_EQ(bone.mirror, mirror);
}

MovementStep standing(Vec2 position, float angle, bool facing_right = true) {
    MovementStep step;
    step.position = position;
    step.angle = angle;
    step.facing_right = facing_right;
    return step;
}

MovementStep walking(Vec2 position, RunTime stride_start, Vec2 stride_anchor, Vec2 previous_anchor,
                     bool parity, float angle = 0.0f) {
    MovementStep step = standing(position, angle);
    step.gait_state.gait = Gait::walking();
    step.gait_state.stride_start = stride_start;
    step.gait_state.stride_anchor = stride_anchor;
    step.gait_state.previous_anchor = previous_anchor;
    step.gait_state.foot_parity = parity;
    return step;
}

// ---------------------------------------------------------------------------------------------------------
// movement_pose

TEST(MovementPose, StandingPutsBothFeetOnThePosition) {
    const StepPose pose = movement_pose(standing({0.3f, 0.4f}, 0.7f, false), 5s, BodyHalf::Rear, kSize);
    EXPECT_EQ(pose, (StepPose{{0.3f, 0.4f}, {0.3f, 0.4f}, 0.7f, 0.0f, false}));
}

TEST(MovementPose, WalkingSwingsOneFootOverTheStride) {
    // Heading 0, so the lift is straight up: 0.4 · size · sin(π · B) = 0.01 at mid-stride.
    const Vec2 anchor{0.2f, 0.3f};
    const Vec2 previous{0.0f, 0.0f};
    const Vec2 position{0.1f, 0.0f};
    struct Case {
        const char* name;
        RunTime t;
        bool parity;
        Vec2 planted;   // the stride anchor
        Vec2 swinging;  // the other foot
        float sway;
    };
    const Case cases[] = {
        // B = 0: the swinging foot leaves the previous anchor; sway sin(0.1π).
        {"stride start", 0ms, true, anchor, previous, 0.30901699f},
        // B = 0.5: halfway from the previous anchor to the position, raised 0.01; sway sin(0.6π).
        {"mid-stride", 100ms, true, anchor, {0.05f, 0.01f}, 0.95105652f},
        {"mid-stride, other foot", 100ms, false, anchor, {0.05f, 0.01f}, 0.95105652f},
        // B = 1 (and past it): the foot rests on the position; sway sin(1.1π mod π) = sin(0.1π).
        {"stride end", 200ms, true, anchor, position, 0.30901699f},
        {"long after", 3s, false, anchor, position, 0.30901699f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MovementStep step = walking(position, 0ms, anchor, previous, c.parity);
        const StepPose pose = movement_pose(step, c.t, BodyHalf::Front, kSize);
        expect_near(c.parity ? pose.foot_a : pose.foot_b, c.planted, "planted foot");
        expect_near(c.parity ? pose.foot_b : pose.foot_a, c.swinging, "swinging foot");
        EXPECT_NEAR(pose.sway, c.sway, kTol);
        EXPECT_EQ(pose.angle, 0.0f);
        // The rear half walks the same way.
        EXPECT_EQ(movement_pose(step, c.t, BodyHalf::Rear, kSize), pose);
    }
}

TEST(MovementPose, WalkingLiftsAlongTheHeadingsNormal) {
    // Heading π/2: the normal (−sin θ, cos θ) points towards −x.
    const MovementStep step = walking({0.1f, 0.0f}, 0ms, {0.5f, 0.5f}, {0.0f, 0.0f}, true, kPi / 2);
    const StepPose pose = movement_pose(step, 100ms, BodyHalf::Front, kSize);
    expect_near(pose.foot_b, {0.05f - 0.01f, 0.0f}, "swinging foot");
}

TEST(MovementPose, FallingHalvesWobbleInOppositeDirections) {
    // π/10 s into the fall: sin(5E) = 1, e = 1 − exp(−π/10) = 0.26959731.
    const float e = 0.26959731f;
    MovementStep step = standing({0.5f, 0.5f}, 0.0f);
    step.gait_state.gait = Gait::falling();
    step.gait_state.stride_start = 2s;
    const RunTime t = 2s + RunTime{314'159'265};
    const Vec2 p = step.position;
    const auto n = [](float a) { return Vec2{-std::sin(a), std::cos(a)}; };

    // Front (s = +1): w = 1, θ = 0.1 + 0.3e, g = 1; feet at 0.2 · size · (e + g ∓ w) along n(θ).
    const StepPose front = movement_pose(step, t, BodyHalf::Front, kSize);
    const float theta_front = 0.1f + 0.3f * e;
    EXPECT_NEAR(front.angle, theta_front, kTol);
    EXPECT_NEAR(front.sway, 1.0f, kTol);
    expect_near(front.foot_a, p + 0.2f * kSize * e * n(theta_front), "front foot a");
    expect_near(front.foot_b, p + 0.2f * kSize * (e + 2.0f) * n(theta_front), "front foot b");

    // Rear (s = −1): w = −1, θ = 0.1 − 0.3e, g = 0.
    const StepPose rear = movement_pose(step, t, BodyHalf::Rear, kSize);
    const float theta_rear = 0.1f - 0.3f * e;
    EXPECT_NEAR(rear.angle, theta_rear, kTol);
    EXPECT_NEAR(rear.sway, -1.0f, kTol);
    expect_near(rear.foot_a, p + 0.2f * kSize * (e + 1.0f) * n(theta_rear), "rear foot a");
    expect_near(rear.foot_b, p + 0.2f * kSize * (e - 1.0f) * n(theta_rear), "rear foot b");

    // At the moment of the fall nothing wobbles yet: g = 0.5 lifts both feet 0.1 sizes.
    const StepPose start = movement_pose(step, 2s, BodyHalf::Rear, kSize);
    expect_near(start.foot_a, p + Vec2{0.0f, 0.1f * kSize}, "foot a at the start");
    expect_near(start.foot_b, p + Vec2{0.0f, 0.1f * kSize}, "foot b at the start");
    EXPECT_EQ(start.angle, 0.0f);
}

TEST(MovementPose, TippingCarriesTheStrideIntoTheFall) {
    // The stride began 0.2 s before the tip, so B1 = 1 (the first foot has reached its fall place and its
    // lift sin(π) vanishes); the walk sway is then sin(0.1π).
    const float sigma = 0.30901699f;
    MovementStep step = walking({0.5f, 0.5f}, 800ms, {0.4f, 0.3f}, {0.1f, 0.2f}, true);
    step.gait_state.gait = Gait::tipping(1s);
    const Vec2 lifted = step.position + Vec2{0.0f, 0.1f * kSize};

    // At the tip (E = 0): e = w = 0, θ = 0, g = 0.5, P± = position + 0.1 · size · n; B2 = 0 keeps the
    // second foot on the stride anchor.
    for (bool parity : {true, false}) {
        SCOPED_TRACE(parity ? "parity true" : "parity false");
        step.gait_state.foot_parity = parity;
        const StepPose pose = movement_pose(step, 1s, BodyHalf::Front, kSize);
        expect_near(pose.foot_a, lifted, "first foot", 1e-5f);
        expect_near(pose.foot_b, step.gait_state.stride_anchor, "second foot");
        EXPECT_NEAR(pose.sway, sigma, kTol);
        EXPECT_EQ(pose.angle, 0.0f);
    }

    // π/10 s after the tip (w = 1 for the front, e = 0.26959731): the two parities sway differently.
    const float e = 0.26959731f;
    const RunTime t = 1s + RunTime{314'159'265};
    step.gait_state.foot_parity = true;
    EXPECT_NEAR(movement_pose(step, t, BodyHalf::Front, kSize).sway, e + (1 - e) * sigma, kTol);
    step.gait_state.foot_parity = false;
    EXPECT_NEAR(movement_pose(step, t, BodyHalf::Front, kSize).sway, 1 + (1 - e) * sigma, kTol);
    EXPECT_NEAR(movement_pose(step, t, BodyHalf::Front, kSize).angle, 0.1f + 0.3f * e, kTol);
}

// ---------------------------------------------------------------------------------------------------------
// choice of steps

MovementHistory history_of(std::initializer_list<MovementStep> steps) {
    MovementHistory history;
    for (const MovementStep& step : steps)
        history.push(step);
    return history;
}

// Standing records that tell each other apart: record i stands at (i / 1000, 0) with heading i / 100.
MovementHistory numbered_history(int count) {
    MovementHistory history;
    for (int i = 0; i < count; ++i)
        history.push(standing({i / 1000.0f, 0.0f}, i / 100.0f));
    return history;
}

TEST(ChoosePose, EmptyHistoryRestsAtTheFallback) {
    const CharacterPose pose =
        choose_pose(MovementHistory{}, 3s, step_duration_for(896), {0.5f, 0.25f}, kSize);
    const Vec2 p{0.5f, 0.25f};
    EXPECT_EQ(pose.front, (StepPose{p, p, -kPi / 4, 0.0f, true}));
    EXPECT_EQ(pose.rear, (StepPose{p, p, kPi / 4, 0.0f, true}));
    EXPECT_FALSE(pose.rear_from_history);
}

TEST(ChoosePose, BeforeTheFirstStepRestsOnTheFirstRecord) {
    // Half a step in, nothing is due yet: the rest pose at record 0's position, not the fallback.
    const RunTime d = step_duration_for(896);
    const MovementHistory history = history_of({standing({0.7f, 0.1f}, 1.0f), standing({0.8f, 0.1f}, 1.0f)});
    const CharacterPose pose = choose_pose(history, d / 2, d, {0.5f, 0.25f}, kSize);
    EXPECT_EQ(pose.front.foot_a, (Vec2{0.7f, 0.1f}));
    EXPECT_EQ(pose.front.angle, -kPi / 4);
    EXPECT_EQ(pose.rear.angle, kPi / 4);
}

TEST(ChoosePose, RearTrailsFiftyStepsAtFullResolution) {
    // 896 cells: a step of 6,944,444 ns and a look-back of 347,222,208 / 6,944,444 → 50 steps.
    const RunTime d = step_duration_for(896);
    ASSERT_EQ(d, RunTime{6'944'444});
    const MovementHistory history = numbered_history(100);
    struct Case {
        const char* name;
        RunTime elapsed;
        int front;
        int rear;
        bool from_history;
        float rear_angle;
    };
    const Case cases[] = {
        // 80 steps due: front record 79, rear record 30.
        {"80 steps", 80 * d + d / 2, 79, 30, true, 0.30f},
        // Past the recorded steps only the 100 recorded count: front 99, rear 50.
        {"past the history", 500 * d, 99, 50, true, 0.50f},
        // 51 steps: the first step with history enough, rear record 1.
        {"51 steps", 51 * d, 50, 1, true, 0.01f},
        // 50 steps (k = v): still record 0, its heading (0) weighted fully, r = 1.
        {"50 steps", 50 * d, 49, 0, false, 0.0f},
        // 10 steps: r = 10 / 50 = 0.2, angle (1 − 0.2) · π/4 + 0.2 · 0.
        {"10 steps", 10 * d, 9, 0, false, 0.8f * kPi / 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CharacterPose pose = choose_pose(history, c.elapsed, d, {}, kSize);
        EXPECT_EQ(pose.front.foot_a, (Vec2{c.front / 1000.0f, 0.0f}));
        EXPECT_NEAR(pose.front.angle, c.front / 100.0f, kTol);
        EXPECT_EQ(pose.rear.foot_a, (Vec2{c.rear / 1000.0f, 0.0f}));
        EXPECT_EQ(pose.rear_from_history, c.from_history);
        EXPECT_NEAR(pose.rear.angle, c.rear_angle, kTol);
    }
}

TEST(ChoosePose, RearIsPosedAtTheEarlierTime) {
    // 32 cells: a step of 0.194 s, so the look-back is one step and the rear reads the front's own record,
    // 0.347222222 s earlier. The record's stride began 0.1 s before now: the front is at mid-stride
    // (swinging foot halfway, raised), the rear before the stride began (B = 0, foot on the previous anchor).
    const RunTime d = step_duration_for(32);
    const RunTime now = 3 * d;
    const MovementStep last = walking({0.1f, 0.0f}, now - 100ms, {0.3f, 0.3f}, {0.0f, 0.0f}, true);
    const MovementHistory history = history_of({standing({}, 0), standing({}, 0), last});
    const CharacterPose pose = choose_pose(history, now, d, {}, kSize);
    EXPECT_TRUE(pose.rear_from_history);
    expect_near(pose.front.foot_b, {0.05f, 0.01f}, "front swinging foot");
    expect_near(pose.rear.foot_b, {0.0f, 0.0f}, "rear swinging foot");
    expect_near(pose.rear.foot_a, {0.3f, 0.3f}, "rear planted foot");
}

TEST(ChoosePose, BelowEighteenCellsTheRearStillTrailsOneStep) {
    // 16 cells: a step of 0.3889 s is longer than the 0.347 s look-back (347,222,208 / 388,888,889 = 0.89
    // truncates to 0). The rear must still read a due step: two steps due of five recorded gives the
    // front record 1 and the rear record 1 (k − 1), never record 2, which is not due yet.
    const RunTime d = step_duration_for(16);
    const MovementHistory history = numbered_history(5);
    const CharacterPose two = choose_pose(history, 2 * d + d / 2, d, {}, kSize);
    EXPECT_EQ(two.front.foot_a, (Vec2{0.001f, 0.0f}));
    EXPECT_EQ(two.rear.foot_a, (Vec2{0.001f, 0.0f}));
    EXPECT_TRUE(two.rear_from_history);

    // One step due: the look-back of one step is not shorter than the history, so the rear stays on
    // record 0 with its own heading (r = 1 / 1).
    const CharacterPose one = choose_pose(history, d, d, {}, kSize);
    EXPECT_EQ(one.front.foot_a, (Vec2{0.0f, 0.0f}));
    EXPECT_FALSE(one.rear_from_history);
    EXPECT_NEAR(one.rear.angle, 0.0f, kTol);

    // A single record and a run far past it.
    const CharacterPose single = choose_pose(numbered_history(1), 100 * d, d, {}, kSize);
    EXPECT_EQ(single.front.foot_a, (Vec2{}));
    EXPECT_FALSE(single.rear_from_history);
}

TEST(ChoosePose, WalkRecordedByTheWalker) {
    // 100 steps to the right on level ground at 896 cells, recorded by the walker itself, starting at
    // cell (100, 448): step i leaves it at x = (100 + i) / 896. A stride lasts 0.2 s, so new strides begin
    // at steps 1, 30, 59 and 88 (29 steps are 201 ms) and the planted foot alternates.
    const RunTime d = step_duration_for(896);
    Walker walker;
    walker.reset({100.0f / 896, 0.5f}, 896, kSize);
    for (std::uint64_t i = 1; i <= 100; ++i)
        walker.apply({1, 0, MoveKind::Walk, true}, step_time(i, d), 896);
    ASSERT_EQ(walker.movement_steps.size(), 100u);

    const CharacterPose pose = choose_pose(walker.movement_steps, 100 * d, d, {}, kSize);
    // Front: step 100, in the stride of step 88 (anchor x 188, previous anchor x 159, foot parity true),
    // B = 12 steps / 0.2 s = 0.41667: the swinging foot at x (159 + 0.41667 · 41) / 896, lifted
    // 0.01 · sin(0.41667 π).
    EXPECT_TRUE(pose.front.facing_right);
    EXPECT_NEAR(pose.front.angle, 0.0f, kTol);
    expect_near(pose.front.foot_a, {188.0f / 896, 0.5f}, "front planted foot", 1e-5f);
    expect_near(pose.front.foot_b, {0.19652158f, 0.50965926f}, "front swinging foot", 1e-5f);
    // Rear: step 51 (50 steps back) at 100 · d − 0.347222222 s, in the stride of step 30 (anchor x 130,
    // previous anchor x 101, parity true), B = 0.69444.
    EXPECT_TRUE(pose.rear_from_history);
    expect_near(pose.rear.foot_a, {130.0f / 896, 0.5f}, "rear planted foot", 1e-5f);
    expect_near(pose.rear.foot_b, {0.15147569f, 0.50819152f}, "rear swinging foot", 1e-5f);
}

// ---------------------------------------------------------------------------------------------------------
// bones

TEST(CharacterBones, RestPoseAtTheFallback) {
    // Empty history: front −π/4 and rear +π/4 at p = (0.5, 0.25), mirrors +1, the tail heading the rear's.
    // Feet and tail sit at p + size · Rot(heading) · (the joint's inverse bind offset): back feet and tail
    // at p + 0.025 · Rot(π/4) · (2, 0), front feet on p (their offset is 0), and the head at
    // p + size · Rot(−π/4) · (R(−0.1) · h − h) with h its rest offset (0.522637, 1.40851).
    const CharacterBones bones =
        character_pose(MovementHistory{}, 0s, step_duration_for(896), {0.5f, 0.25f}, kSize);
    const Vec2 back{0.53535534f, 0.28535534f};
    const Vec2 p{0.5f, 0.25f};
    expect_bone(bones[0], {0, 0}, 0, 1, 0);
    expect_bone(bones[1], back, kPi / 4, 1, 1);
    expect_bone(bones[2], back, kPi / 4, 1, 2);
    expect_bone(bones[3], p, -kPi / 4, 1, 3);
    expect_bone(bones[4], {0.50139286f, 0.24651363f}, -kPi / 4, 1, 4);
    expect_bone(bones[5], p, -kPi / 4, 1, 5);
    expect_bone(bones[6], back, kPi / 4, 1, 6);
}

TEST(CharacterBones, LevelStandingAtTheOriginIsSizeTimesTheSkin) {
    // Both halves standing at the origin, heading 0, no sway: each foot and the tail sit at size times the
    // joint's inverse bind offset, (2, 0) for the back feet and tail, (0, 0) for the front feet.
    CharacterPose pose;
    pose.front = pose.rear = StepPose{{}, {}, 0.0f, 0.0f, true};
    pose.rear_from_history = true;
    const CharacterBones bones = character_bones(pose, kSize);
    expect_bone(bones[1], {0.05f, 0.0f}, 0, 1, 1);
    expect_bone(bones[2], {0.05f, 0.0f}, 0, 1, 2);
    expect_bone(bones[3], {0.0f, 0.0f}, 0, 1, 3);
    // The head: size · (R(−0.1) · h − h) = (0.00345013, −0.00148033), tipped back 0.1 rad at rest.
    expect_bone(bones[4], {0.00345013f, -0.00148033f}, 0, 1, 4);
    expect_bone(bones[5], {0.0f, 0.0f}, 0, 1, 5);
    expect_bone(bones[6], {0.05f, 0.0f}, 0, 1, 6);
}

TEST(CharacterBones, FacingLeftFlipsTheModelsX) {
    CharacterPose pose;
    pose.front = StepPose{{0.5f, 0.5f}, {0.5f, 0.5f}, 0.0f, 0.0f, true};
    pose.rear = StepPose{{0.5f, 0.5f}, {0.5f, 0.5f}, 0.0f, 0.0f, false};
    const CharacterBones bones = character_bones(pose, kSize);
    // The rear mirrors: its feet and tail offsets (2, 0) land at −x; the front stays as it was.
    expect_bone(bones[1], {0.45f, 0.5f}, 0, -1, 1);
    expect_bone(bones[2], {0.45f, 0.5f}, 0, -1, 2);
    expect_bone(bones[6], {0.45f, 0.5f}, 0, -1, 6);
    expect_bone(bones[3], {0.5f, 0.5f}, 0, 1, 3);
    expect_bone(bones[4], {0.50345013f, 0.49851967f}, 0, 1, 4);
    expect_bone(bones[0], {0, 0}, 0, 1, 0);
}

TEST(CharacterBones, TailLeansIntoTheFrontsHeadingAndTheHeadSways) {
    CharacterPose pose;
    pose.front = StepPose{{0.2f, 0.0f}, {0.4f, 0.0f}, 1.0f, 1.0f, true};
    pose.rear = StepPose{{0.0f, 0.0f}, {0.0f, 0.0f}, 0.5f, 0.3f, true};
    pose.rear_from_history = true;
    CharacterBones bones = character_bones(pose, kSize);
    // τ = 0.2 · 0.5 + 0.8 · 1.0 = 0.9 for the back feet; the tail keeps ρ + 0.1 · σr = 0.53.
    EXPECT_NEAR(bones[1].angle, 0.9f, kTol);
    EXPECT_NEAR(bones[6].angle, 0.9f, kTol);
    EXPECT_NEAR(bones[2].angle, 0.53f, kTol);
    // Sway 1 turns the head back by exactly the rest tilt: R(0), so the head's offset and its inverse
    // bind offset cancel and the head bone sits midway between the front feet; its angle S − 0.1.
    expect_bone(bones[4], {0.3f, 0.0f}, 0.9f, 1, 4);
    // Back foot right: size · Rot(0.9) · (2, 0) from the rear's foot b.
    expect_near(bones[1].position, Vec2{std::cos(0.9f), std::sin(0.9f)} * 0.05f, "back foot right");

    // A rear still on record 0 keeps its own heading for the feet.
    pose.rear_from_history = false;
    bones = character_bones(pose, kSize);
    EXPECT_NEAR(bones[1].angle, 0.5f, kTol);
    EXPECT_NEAR(bones[6].angle, 0.5f, kTol);
}

TEST(CharacterBones, SkinnedJointsLandOnTheFeet) {
    // Skinning a joint's rest point (the negated inverse bind offset, in model units) through its bone
    // lands it on the foot point the pose asks for, whatever the heading, mirror and size.
    const model::CharacterSkin& skin = model::character_skin();
    CharacterPose pose;
    pose.front = StepPose{{0.31f, 0.62f}, {0.35f, 0.6f}, 0.4f, 0.2f, false};
    pose.rear = StepPose{{0.22f, 0.58f}, {0.27f, 0.61f}, -0.3f, -0.5f, true};
    pose.rear_from_history = true;
    const float size = 0.04f;
    const CharacterBones bones = character_bones(pose, size);
    const auto skinned = [&](std::size_t joint) {
        const Bone& b = bones[joint];
        const Vec2 p{-skin[joint][0] * size, -skin[joint][1] * size};
        const Vec2 x{b.mirror * std::cos(b.angle), b.mirror * std::sin(b.angle)};
        const Vec2 y{-std::sin(b.angle), std::cos(b.angle)};
        return b.position + x * p.x + y * p.y;
    };
    expect_near(skinned(1), pose.rear.foot_b, "back foot right");
    expect_near(skinned(3), pose.front.foot_a, "front foot right");
    expect_near(skinned(5), pose.front.foot_b, "front foot left");
    expect_near(skinned(6), pose.rear.foot_a, "back foot left");
}

}  // namespace
}  // namespace gf::character
