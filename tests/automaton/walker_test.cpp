// The walker's fixed-step advance: the step clock, the gait, the velocity and heading, the bounded step
// history with the pose's choice of records, and whole walks over small pictures.
#include "automaton/walker.h"
#include "support/allocation_counter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

namespace gf {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// At 896 cells a step is 6,944,444 ns; the cases below show a step shrinking as the resolution
// grows, 32 · 194,444,444 and 896 · 6,944,444 both coming to about 6.222e9 ns.
constexpr RunTime kStep896{6'944'444};
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(StepClock, StepDurationFollowsTheResolution) {
    EXPECT_EQ(step_duration_for(896), kStep896);
    EXPECT_EQ(step_duration_for(1792), RunTime{3'472'222});
    EXPECT_EQ(step_duration_for(32), RunTime{194'444'444});
    // A resolution of zero gives the same step as a resolution of one.
    EXPECT_EQ(step_duration_for(0), step_duration_for(1));
}

// The due count is whole steps in the elapsed time minus the steps already done, floored at zero:
// one second at kStep896 holds 144 whole steps (144 · 6,944,444 = 999,999,936 ns), so 100 done
// leaves 44 and 200 done leaves none.
TEST(StepClock, StepsDueFromTheTimeSinceTheLastStep) {
    struct Case {
        RunTime elapsed;
        std::uint32_t steps_done;
        RunTime step;
        std::uint32_t due;
    };
    // The last case overflows steps_done · step (about 4.29e9 · 6e9 ns > 9.2e18) yet must still
    // report nothing due, since ten seconds hold only one six-second step.
    constexpr std::uint32_t kMaxSteps = std::numeric_limits<std::uint32_t>::max();
    const Case cases[] = {
        {seconds(1), 0, kStep896, 144},  // a frame one second late catches up in one tick
        {seconds(1), 100, kStep896, 44},
        {kStep896 - RunTime{1}, 0, kStep896, 0},
        {kStep896, 0, kStep896, 1},
        {seconds(1), 200, kStep896, 0},  // ahead of the clock: nothing is due
        {-seconds(5), 0, kStep896, 0},   // the run starts after this tick's instant
        {seconds(1), 0, RunTime{0}, 0},  // a step of no length never comes due
        {seconds(1), 0, RunTime{-3}, 0},
        {RunTime{4'294'967'040}, 0, RunTime{1}, 4'294'967'040u},
        {RunTime::max(), 0, RunTime{1}, kMaxSteps},  // saturates instead of wrapping
        // steps_done · step passes 64-bit nanoseconds on very long steps.
        {seconds(10), kMaxSteps, seconds(6), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(steps_due(c.elapsed, c.steps_done, c.step), c.due)
            << c.elapsed.count() << " " << c.steps_done << " " << c.step.count();
    }
}

// step_time multiplies the step index by the step length and saturates at RunTime::max; 2^40 steps
// of ten seconds would pass 64-bit nanoseconds.
TEST(StepClock, StepTimeAndSeconds) {
    EXPECT_EQ(step_time(1, kStep896), kStep896);
    EXPECT_EQ(step_time(144, kStep896), RunTime{999'999'936});
    EXPECT_EQ(step_time(std::uint64_t{1} << 40, seconds(10)), RunTime::max());
    EXPECT_EQ(seconds_f32(milliseconds(1500)), 1.5f);
    EXPECT_EQ(seconds_f32(RunTime{0}), 0.0f);
    // 3,000,000,001 ns has no float of its own and rounds to 3.0f.
    EXPECT_FLOAT_EQ(seconds_f32(RunTime{3'000'000'001}), 3.0f);
}

// The head sits 1.8 · size from the foot: straight up when the velocity is zero, otherwise along
// the velocity's left normal, so velocity (0, 2) puts it at (−0.045, 0) for size 0.025.
TEST(HeadPoint, StraightUpWithoutVelocityElseAlongTheNormal) {
    const Vec2 still = head_offset(Vec2{0.0f, 0.0f}, 0.025f);
    EXPECT_EQ(still.x, 0.0f);
    EXPECT_FLOAT_EQ(still.y, 0.045f);
    const Vec2 up = head_offset(Vec2{0.0f, 2.0f}, 0.025f);
    EXPECT_FLOAT_EQ(up.x, -0.045f);
    EXPECT_NEAR(up.y, 0.0f, 1e-9f);
    const Vec2 right = head_offset(Vec2{0.5f, 0.0f}, 0.025f);
    EXPECT_FLOAT_EQ(right.y, 0.045f);
}

// Only a distance strictly below the radius counts, at either the foot or the head; a point
// exactly on the circle does not collect.
TEST(GoalTouch, StrictlyInsideAtFootOrHead) {
    const Vec2 centre{0.5f, 0.5f};
    EXPECT_FALSE(touches_goal(centre, 0.25f, Vec2{0.75f, 0.5f}, Vec2{0.0f, 0.0f}));  // on the circle
    EXPECT_TRUE(touches_goal(centre, 0.25f, Vec2{0.74f, 0.5f}, Vec2{0.0f, 0.0f}));
    EXPECT_TRUE(touches_goal(centre, 0.25f, Vec2{0.0f, 0.0f}, Vec2{0.5f, 0.26f}));
    EXPECT_FALSE(touches_goal(centre, 0.25f, Vec2{0.0f, 0.0f}, Vec2{0.5f, 0.25f}));
}

// Each case starts from the same old state (stride start 100 ms, anchors a and b, parity true), so
// only the gait, move kind and time vary.
struct GaitCase {
    const char* what;
    Gait old_gait;
    MoveKind kind;
    RunTime t;
    GaitState expected;
};

TEST(GaitTransitions, Table) {
    const Vec2 a{0.1f, 0.1f};  // old stride anchor
    const Vec2 b{0.0f, 0.2f};  // old previous anchor
    const Vec2 p{0.5f, 0.5f};  // position after the step
    const RunTime start = milliseconds(100);
    const RunTime stride = milliseconds(200);
    // Builds a GaitState in field order: gait, stride start, stride anchor, previous anchor, foot
    // parity.
    const auto state = [&](Gait gait, RunTime stride_start, Vec2 anchor, Vec2 previous, bool parity) {
        return GaitState{gait, stride_start, anchor, previous, parity};
    };
    // The stride lasts 200 ms from its 100 ms start, so 250 ms falls inside it and 301 ms falls
    // past it.
    const RunTime soon = milliseconds(250);   // 150 ms into the stride
    const RunTime later = milliseconds(301);  // 201 ms into the stride
    // Taken together the rows fix the rules: entering a walk from standing or falling starts a
    // fresh stride at t with both anchors on p and parity false; a stride past its length shifts
    // the old anchor to previous and flips the parity; a fall while walking tips at t, and tipping
    // turns into falling once more than two strides have passed since the tip, taking the tip time
    // as the stride start; Rise and Stay stand but keep the rest.
    const GaitCase cases[] = {
        {"walk from standing", Gait::standing(), MoveKind::Walk, soon,
         state(Gait::walking(), soon, p, p, false)},
        {"diagonal from falling", Gait::falling(), MoveKind::Diagonal, soon,
         state(Gait::walking(), soon, p, p, false)},
        {"walk within the stride", Gait::walking(), MoveKind::Walk, soon,
         state(Gait::walking(), start, a, b, true)},
        {"walk past the stride", Gait::walking(), MoveKind::Walk, later,
         state(Gait::walking(), later, p, a, false)},
        {"walk before the stride began", Gait::walking(), MoveKind::Walk, milliseconds(50),
         state(Gait::walking(), start, a, b, true)},
        {"walk out of tipping", Gait::tipping(milliseconds(200)), MoveKind::Walk, later,
         state(Gait::walking(), later, p, a, false)},
        {"fall from standing", Gait::standing(), MoveKind::Fall, soon,
         state(Gait::falling(), soon, a, b, true)},
        {"fall while walking tips", Gait::walking(), MoveKind::Fall, soon,
         state(Gait::tipping(soon), start, a, b, true)},
        {"falling goes on", Gait::falling(), MoveKind::Fall, later,
         state(Gait::falling(), start, a, b, true)},
        {"tipping within two strides", Gait::tipping(milliseconds(200)), MoveKind::Fall, milliseconds(600),
         state(Gait::tipping(milliseconds(200)), start, a, b, true)},
        {"tipping becomes falling", Gait::tipping(milliseconds(200)), MoveKind::Fall, milliseconds(601),
         state(Gait::falling(), milliseconds(200), a, b, true)},
        {"rise stands", Gait::walking(), MoveKind::Rise, soon, state(Gait::standing(), start, a, b, true)},
        {"stay stands", Gait::tipping(milliseconds(200)), MoveKind::Stay, soon,
         state(Gait::standing(), start, a, b, true)},
    };
    for (const GaitCase& c : cases) {
        const GaitState old = state(c.old_gait, start, a, b, true);
        EXPECT_EQ(next_gait_state(old, c.kind, c.t, stride, p), c.expected) << c.what;
    }
}

// One Stay step on a fresh walker still gives a positive x velocity; the record's facing comes
// from the move's flag, which is false here, not from that velocity.
TEST(WalkerMove, ZeroMovePullsTowardsPlusXWhateverTheFacing) {
    Walker walker;
    walker.apply(AutomatonMove{0, 0, MoveKind::Stay, false}, kStep896, 896.0f);
    EXPECT_FLOAT_EQ(walker.velocity.x, 0.030927777f * 0.97f);
    EXPECT_EQ(walker.velocity.y, 0.0f);
    EXPECT_EQ(walker.movement_steps.size(), 1u);
    EXPECT_FALSE(walker.movement_steps.back().facing_right);
}

// Each Walk step shifts the cell by dx, so 2000 steps take x from 500 to −1500, and the record's
// position is the cell divided by the resolution.
TEST(WalkerMove, VelocityTendsToTheMoveAndHeadingFoldsWhenFacingLeft) {
    Walker walker;
    walker.cell = Cell{500, 10};
    for (int i = 0; i < 2000; ++i)
        walker.apply(AutomatonMove{-1, 0, MoveKind::Walk, false}, kStep896 * i, 896.0f);
    EXPECT_NEAR(walker.velocity.x, -1.0f, 1e-4f);
    EXPECT_EQ(walker.cell, (Cell{-1500, 10}));
    const MovementStep& last = walker.movement_steps.back();
    // Heading −x, folded: the mirrored body is drawn level.
    EXPECT_NEAR(last.angle, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(last.position.x, -1500.0f / 896.0f);

    // Climbing up and to the left: the unfolded heading is about 3π/4, folded −π/4.
    for (int i = 0; i < 2000; ++i)
        walker.apply(AutomatonMove{-1, 1, MoveKind::Diagonal, false}, kStep896, 896.0f);
    EXPECT_NEAR(walker.movement_steps.back().angle, -std::numbers::pi_v<float> / 4.0f, 1e-4f);
    // Facing right leaves the heading of the same velocity unfolded, about 3π/4.
    walker.apply(AutomatonMove{-1, 1, MoveKind::Diagonal, true}, kStep896, 896.0f);
    EXPECT_NEAR(walker.movement_steps.back().angle, 3.0f * std::numbers::pi_v<float> / 4.0f, 1e-4f);
}

// Stepping past either end of the 32-bit range holds the cell at that end rather than wrapping.
TEST(WalkerMove, CellsSaturateAtTheRangeEnd) {
    Walker walker;
    walker.cell = Cell{std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()};
    walker.apply(AutomatonMove{1, -1, MoveKind::Diagonal, true}, kStep896, 896.0f);
    EXPECT_EQ(walker.cell.x, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(walker.cell.y, std::numeric_limits<std::int32_t>::min());
}

TEST(WalkerReset, StartCellFromTheResolution) {
    Walker walker;
    walker.velocity = Vec2{1.0f, 1.0f};
    walker.gait_state.gait = Gait::falling();
    // An apply before the reset gives the history a record, so the reset is seen to clear it.
    walker.apply(AutomatonMove{}, kStep896, 896.0f);
    // The start cell is the position times the resolution, truncated: 0.2 · 896 = 179.2 gives 179
    // and 0.9 · 896 = 806.4 gives 806.
    walker.reset(Vec2{0.2f, 0.9f}, 896.0f, 0.03f);
    EXPECT_EQ(walker.cell, (Cell{179, 806}));
    EXPECT_EQ(walker.velocity, Vec2{});
    EXPECT_EQ(walker.gait_state.gait, Gait::standing());
    EXPECT_TRUE(walker.movement_steps.empty());
    EXPECT_EQ(walker.character_size, 0.03f);
    // NaN converts to cell 0 and 1e30 · 896 saturates to the largest cell.
    walker.reset(Vec2{kNaN, 1e30f}, 896.0f, 0.03f);
    EXPECT_EQ(walker.cell, (Cell{0, std::numeric_limits<std::int32_t>::max()}));
}

// Tags record i by its x position so a lookup shows which record came back.
MovementStep numbered(std::uint64_t i) {
    MovementStep step;
    step.position = Vec2{static_cast<float>(i), 0.0f};
    return step;
}

TEST(MovementHistory, KeepsTheFirstAndTheLatestStepsOnly) {
    MovementHistory history;
    // Three full rings plus seven pushes wrap the ring several times and leave its write point off
    // a boundary.
    const std::uint64_t total = 3 * MovementHistory::kRecent + 7;
    for (std::uint64_t i = 0; i < total; ++i)
        history.push(numbered(i));
    EXPECT_EQ(history.size(), total);
    // Record 0 is still returned even though the ring has long overwritten it, so the first record
    // is kept apart from the ring.
    EXPECT_EQ(history.at(0).position.x, 0.0f);
    EXPECT_EQ(history.back().position.x, static_cast<float>(total - 1));
    const std::uint64_t oldest = total - MovementHistory::kRecent;
    EXPECT_EQ(history.at(oldest).position.x, static_cast<float>(oldest));
    EXPECT_EQ(history.at(total - 50).position.x, static_cast<float>(total - 50));
    // Older than the ring holds: the oldest record still held; past the end: the latest.
    EXPECT_EQ(history.at(5).position.x, static_cast<float>(oldest));
    EXPECT_EQ(history.at(total + 10).position.x, static_cast<float>(total - 1));

    // After a clear the next push becomes both the first record and the latest.
    history.clear();
    EXPECT_TRUE(history.empty());
    history.push(numbered(42));
    EXPECT_EQ(history.at(0).position.x, 42.0f);
    EXPECT_EQ(history.back().position.x, 42.0f);
}

// With no record, or with less than one whole step elapsed, nothing is due and there is no front
// record.
TEST(PoseRecords, RestPoseBeforeAnyStepIsDue) {
    MovementHistory history;
    EXPECT_EQ(pose_records(history, seconds(3), kStep896).due, 0u);
    history.push(numbered(0));
    const PoseRecords pose = pose_records(history, kStep896 - RunTime{1}, kStep896);
    EXPECT_EQ(pose.due, 0u);
    EXPECT_EQ(pose.front, nullptr);
}

TEST(PoseRecords, RearTrailsFiftyStepsAt896) {
    MovementHistory history;
    for (std::uint64_t i = 0; i < 200; ++i)
        history.push(numbered(i));
    // With 120 steps due, the front is record 119 (due − 1), the rear is record 70 (due − lag),
    // and the rear is posed kRearDelay before now.
    const PoseRecords pose = pose_records(history, kStep896 * 120, kStep896);
    EXPECT_EQ(pose.lag, 50u);
    EXPECT_EQ(pose.due, 120u);
    EXPECT_EQ(pose.front->position.x, 119.0f);
    ASSERT_TRUE(pose.rear_from_history);
    EXPECT_EQ(pose.rear->position.x, 70.0f);
    EXPECT_EQ(pose.rear_time, kStep896 * 120 - kRearDelay);

    // While the history is shorter than the lag, the rear holds record 0 and blends its angle in.
    const PoseRecords early = pose_records(history, kStep896 * 25, kStep896);
    EXPECT_FALSE(early.rear_from_history);
    EXPECT_EQ(early.rear->position.x, 0.0f);
    EXPECT_EQ(early.rear_time, RunTime{0});
    EXPECT_FLOAT_EQ(early.rear_blend, 0.5f);

    // Time past the history reads the latest step.
    EXPECT_EQ(pose_records(history, seconds(100), kStep896).front->position.x, 199.0f);
}

TEST(PoseRecords, LowResolutionsTrailByAtLeastOneStep) {
    // At 32 cells a step is 0.194 s and the rear trails by one; at 16 cells a step (0.389 s) is longer
    // than the rear's delay, and the rear must still read a record inside the history.
    for (std::uint32_t resolution : {32u, 16u, 1u}) {
        // kRearDelay divided by the step truncates to 1 at 32 cells and to 0 at 16 and 1 cells;
        // the lag is still 1, so with five steps due the rear reads record 4 like the front.
        const RunTime step = step_duration_for(resolution);
        MovementHistory history;
        for (std::uint64_t i = 0; i < 5; ++i)
            history.push(numbered(i));
        const PoseRecords pose = pose_records(history, step * 5, step);
        SCOPED_TRACE(resolution);
        EXPECT_EQ(pose.lag, 1u);
        EXPECT_EQ(pose.due, 5u);
        ASSERT_TRUE(pose.rear_from_history);
        EXPECT_EQ(pose.rear->position.x, 4.0f);
        EXPECT_EQ(pose.front->position.x, 4.0f);
    }
}

struct TestGoal {
    Vec2 position;
    float radius = 0.04f;
    std::optional<RunTime> collected_at;
};

struct TestGoals {
    std::vector<TestGoal> goals;
    // True for an empty list, which is why a walk with no goals takes no step.
    bool all_collected() const {
        for (const TestGoal& g : goals) {
            if (!g.collected_at)
                return false;
        }
        return true;
    }
    // Keeps the first time a goal is touched; later touches leave collected_at unchanged.
    void mark(Vec2 foot, Vec2 head, RunTime t) {
        for (TestGoal& g : goals) {
            if (!g.collected_at && touches_goal(g.position, g.radius, foot, head))
                g.collected_at = t;
        }
    }
};

// Solid ground below y = 0.25, open space above.
float floor_picture(float, float y, float) {
    // Brightness 1 becomes byte 255, which the default automaton treats as solid, and 0 is free;
    // at resolution 10 the rows sampled at y 0, 0.1 and 0.2 are solid, so the walker lands on row
    // 3.
    return y < 0.25f ? 1.0f : 0.0f;
}

struct WalkRun {
    Walker walker;
    Automaton automaton;
    TestGoals goals;
    // Carried across advance calls so each walk resumes the step count, and with it the step
    // times, where the last one stopped.
    std::uint32_t steps_done = 0;

    std::uint32_t advance(std::uint32_t steps, float (*picture)(float, float, float), float resolution,
                          RunTime step) {
        const std::uint32_t taken =
            walk(walker, automaton, goals, picture, WalkClock{steps_done, steps, step, resolution});
        steps_done += taken;
        return taken;
    }
};

TEST(Walk, FallsLandsWalksAndCollectsAtTheStepOfTouching) {
    const RunTime step = step_duration_for(10);
    WalkRun run;
    run.walker.cell = Cell{2, 8};
    run.goals.goals = {TestGoal{Vec2{0.5f, 0.3f}, 0.05f, {}}};
    // Five falls (8 → 3), then walking on the floor: the foot is at (5, 3) before step 9.
    EXPECT_EQ(run.advance(100, floor_picture, 10.0f, step), 9u);
    EXPECT_EQ(run.goals.goals[0].collected_at, step_time(9, step));
    EXPECT_EQ(run.walker.cell, (Cell{6, 3}));
    EXPECT_EQ(run.walker.movement_steps.size(), 9u);
    EXPECT_EQ(run.walker.movement_steps.at(0).gait_state.gait, Gait::falling());
    EXPECT_EQ(run.walker.movement_steps.at(5).gait_state.gait, Gait::walking());
    // With every goal collected, a further advance takes no step.
    EXPECT_EQ(run.advance(100, floor_picture, 10.0f, step), 0u);
}

TEST(Walk, SameWalkAndScoreWhateverTheFrameRate) {
    const RunTime step = step_duration_for(10);
    std::optional<WalkRun> reference;
    // The first run, one step per tick, is the reference that every coarser split of the same
    // steps must match exactly.
    for (std::uint32_t per_tick : {1u, 2u, 3u, 7u, 1000u}) {
        WalkRun run;
        run.walker.cell = Cell{1, 8};
        run.goals.goals = {TestGoal{Vec2{0.4f, 0.3f}, 0.05f, {}}, TestGoal{Vec2{0.8f, 0.3f}, 0.05f, {}}};
        while (!run.goals.all_collected()) {
            // Bounds the loop should the goals never be collected.
            ASSERT_LT(run.steps_done, 1000u);
            run.advance(per_tick, floor_picture, 10.0f, step);
        }
        SCOPED_TRACE(per_tick);
        if (!reference) {
            reference = std::move(run);
            continue;
        }
        EXPECT_EQ(run.steps_done, reference->steps_done);
        EXPECT_EQ(run.walker.cell, reference->walker.cell);
        EXPECT_EQ(run.walker.velocity, reference->walker.velocity);
        EXPECT_EQ(run.walker.movement_steps.back(), reference->walker.movement_steps.back());
        EXPECT_EQ(run.goals.goals[0].collected_at, reference->goals.goals[0].collected_at);
        EXPECT_EQ(run.goals.goals[1].collected_at, reference->goals.goals[1].collected_at);
    }
    // The walk ends at the step that collects the last goal, so its time is the final step's time.
    EXPECT_EQ(reference->goals.goals[1].collected_at, step_time(reference->steps_done, step));
}

TEST(Walk, NoGoalsMeansNoStep) {
    WalkRun run;
    // No goals counts as all collected, so no step is taken and nothing is recorded.
    EXPECT_EQ(run.advance(50, floor_picture, 10.0f, kStep896), 0u);
    EXPECT_TRUE(run.walker.movement_steps.empty());
}

// brightness_byte reads NaN as 0, so every cell inside the scene is open.
float nan_picture(float, float, float) {
    return std::numeric_limits<float>::quiet_NaN();
}

TEST(Walk, NaNEverywhereIsOpenSpaceDownToTheBottomEdge) {
    WalkRun run;
    run.walker.cell = Cell{5, 8};
    run.goals.goals = {TestGoal{Vec2{5.0f, 5.0f}, 0.01f, {}}};  // never reached
    // Eight falls take the walker from row 8 to row 0, where the row below lies outside the scene
    // and holds it like a floor.
    run.advance(8, nan_picture, 10.0f, kStep896);
    EXPECT_EQ(run.walker.cell, (Cell{5, 0}));
    // On the bottom row it walks to the right edge, turns at the outside and walks back.
    run.advance(4, nan_picture, 10.0f, kStep896);
    EXPECT_EQ(run.walker.cell, (Cell{9, 0}));
    // At x 9 the next column is outside the 10-cell scene, so this step only turns the walker
    // round.
    run.advance(1, nan_picture, 10.0f, kStep896);
    EXPECT_EQ(run.automaton.direction, 1);
    run.advance(3, nan_picture, 10.0f, kStep896);
    EXPECT_EQ(run.walker.cell, (Cell{6, 0}));
}

TEST(Walk, StepTimeIsTheSampleTime) {
    std::vector<float> times;
    Walker walker;
    walker.cell = Cell{3, 3};
    Automaton automaton;
    TestGoals goals{{TestGoal{Vec2{9.0f, 9.0f}, 0.01f, {}}}};
    const auto picture = [&](float, float, float t) {
        times.push_back(t);
        return 0.0f;
    };
    // Two steps after ten done, at 500 ms each: steps 11 and 12 sample at 5.5 s and 6.0 s, and all
    // nine cells around (3, 3) lie inside the scene, giving 9 samples per step and 18 in all.
    walk(walker, automaton, goals, picture, WalkClock{10, 2, milliseconds(500), 10.0f});
    ASSERT_EQ(times.size(), 18u);
    EXPECT_EQ(times.front(), 5.5f);
    EXPECT_EQ(times.back(), 6.0f);
}

TEST(Walk, NoAllocationPerStep) {
    WalkRun run;
    run.walker.cell = Cell{100, 800};
    run.goals.goals = {TestGoal{Vec2{5.0f, 5.0f}, 0.01f, {}}};
    // Ten warm-up steps come before the counter starts, so only later steps are measured; the 5 ·
    // kRecent that follow wrap the ring five times without allocating.
    run.advance(10, floor_picture, 896.0f, kStep896);
    gf::test::AllocationCounter counter;
    run.advance(5 * MovementHistory::kRecent, floor_picture, 896.0f, kStep896);
    EXPECT_EQ(counter.allocations(), 0);
    EXPECT_EQ(run.walker.movement_steps.size(), 10u + 5 * MovementHistory::kRecent);
}

}  // namespace
}  // namespace gf
