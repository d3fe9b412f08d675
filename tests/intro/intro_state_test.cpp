// The intro's phase clock on a hand-set clock: each timed phase ends strictly after its time, the
// prompt only by the name, an instant before the phase began counts as none, and the 16:9 area of
// the window.
#include "intro/intro_state.h"
#include "intro/intro_view.h"

#include <gtest/gtest.h>

namespace gf::intro {
namespace {

using namespace std::chrono_literals;

const Instant kStart = Instant{} + 1000s;

TEST(IntroPhaseTest, TimedPhasesEndStrictlyAfterTheirTimes) {
    struct Row {
        std::uint8_t phase;
        std::chrono::nanoseconds elapsed;
        std::uint8_t phase_after;
        PhaseStep step;
    };
    const Row rows[] = {
        {1, 0ms, 1, PhaseStep::Unchanged},
        {1, 8500ms, 1, PhaseStep::Unchanged},  // exactly 8.5 s is not more than 8.5 s
        {1, 8500ms + 1ns, 2, PhaseStep::NextPhase},
        {2, 3600s, 2, PhaseStep::Unchanged},  // the prompt waits for the name however long it takes
        {3, 11500ms, 3, PhaseStep::Unchanged},
        {3, 11500ms + 1ns, 4, PhaseStep::NextPhase},
        {4, 1500ms, 4, PhaseStep::Unchanged},
        {4, 1500ms + 1ns, 4, PhaseStep::Finished},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << "phase " << int(row.phase) << " after " << row.elapsed.count() << " ns");
        IntroState intro = IntroState::begin(kStart);
        intro.phase = row.phase;
        const Instant now = kStart + row.elapsed;
        EXPECT_EQ(intro.advance(now), row.step);
        EXPECT_EQ(intro.phase, row.phase_after);
        // A new phase starts its own clock at the frame that began it; the intro's start stays.
        EXPECT_EQ(intro.phase_started_at, row.step == PhaseStep::NextPhase ? now : kStart);
        EXPECT_EQ(intro.started_at, kStart);
    }
}

TEST(IntroPhaseTest, WholeIntroTakesItsPhasesInTurn) {
    IntroState intro = IntroState::begin(kStart);
    EXPECT_EQ(intro.typed_name, "rodedad");
    Instant now = kStart;
    // Frames of 10 ms: phase 1 ends on the first frame past 8.5 s.
    while (intro.phase == 1) {
        now += 10ms;
        intro.advance(now);
    }
    EXPECT_EQ(now, kStart + 8510ms);
    EXPECT_EQ(intro.phase, 2);
    intro.enter_name("brisk", now + 4s);
    EXPECT_EQ(intro.phase, 3);
    EXPECT_EQ(intro.typed_name, "brisk");
    EXPECT_EQ(intro.phase_started_at, now + 4s);
    EXPECT_EQ(intro.advance(now + 4s + 11500ms), PhaseStep::Unchanged);
    EXPECT_EQ(intro.advance(now + 4s + 11510ms), PhaseStep::NextPhase);
    EXPECT_EQ(intro.advance(now + 4s + 11510ms + 1510ms), PhaseStep::Finished);
}

TEST(IntroPhaseTest, NameEnteredBeforeThePromptStillJumpsToTheSecondPassage) {
    IntroState intro = IntroState::begin(kStart);
    intro.enter_name("", kStart + 2s);
    EXPECT_EQ(intro.phase, 3);
    EXPECT_EQ(intro.typed_name, "");
}

TEST(IntroPhaseTest, AnInstantBeforeThePhaseBeganCountsAsNoTime) {
    IntroState intro = IntroState::begin(kStart);
    EXPECT_EQ(intro.in_phase(kStart - 5s), std::chrono::nanoseconds::zero());
    EXPECT_EQ(intro.since_start(kStart - 5s), std::chrono::nanoseconds::zero());
    intro.phase = 4;
    EXPECT_EQ(intro.advance(kStart - 1h), PhaseStep::Unchanged);
}

TEST(LetterboxTest, LargestSixteenByNineAreaOfTheWindow) {
    struct Row {
        float width, height;
        Size area;
    };
    const Row rows[] = {
        {1920, 1080, {1920, 1080}},  // exactly 16:9
        {2560, 1080, {1920, 1080}},  // wider: bars left and right
        {1080, 1920, {1080, 607}},   // taller: 0.5625 × 1080 = 607.5, floored
        {1600, 900, {1600, 900}},   {1000, 1000, {1000, 562}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.width << " x " << row.height);
        EXPECT_EQ(letterbox(row.width, row.height), row.area);
    }
}

}  // namespace
}  // namespace gf::intro
