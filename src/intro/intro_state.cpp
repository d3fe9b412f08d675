/*
 * Keeps the intro's phase clock: timed steps from phase 1 to 2 and from 3 to 4, while the naming
 * prompt ends only through enter_name.
 */
#include "intro/intro_state.h"

#include <algorithm>
#include <utility>

namespace gf::intro {

namespace {

// Clamps to zero, so an instant 2 ms before from counts as no time rather than as negative time.
Duration elapsed(Instant from, Instant to) {
    return std::max(std::chrono::duration_cast<Duration>(to - from), Duration::zero());
}

}  // namespace

Duration IntroState::in_phase(Instant now) const {
    return elapsed(phase_started_at, now);
}

Duration IntroState::since_start(Instant now) const {
    return elapsed(started_at, now);
}

// Phase 2 falls to default and waits. Once phase 4 passes 1.5 s, every further call returns
// Finished again without changing the state.
PhaseStep IntroState::advance(Instant now) {
    const Duration e = in_phase(now);
    switch (phase) {
        case 1:
            if (e <= kFirstPassage)
                return PhaseStep::Unchanged;
            phase = 2;
            phase_started_at = now;
            return PhaseStep::NextPhase;
        case 3:
            if (e <= kSecondPassage)
                return PhaseStep::Unchanged;
            phase = 4;
            phase_started_at = now;
            return PhaseStep::NextPhase;
        case 4:
            return e > kFadeToGame ? PhaseStep::Finished : PhaseStep::Unchanged;
        default:
            // The naming prompt waits for the name.
            return PhaseStep::Unchanged;
    }
}

// Resetting phase_started_at makes phase 3's texts time from the Enter press.
void IntroState::enter_name(std::string name, Instant now) {
    typed_name = std::move(name);
    phase_started_at = now;
    phase = 3;
}

float seconds(Duration d) {
    return static_cast<float>(std::chrono::duration<double>(d).count());
}

}  // namespace gf::intro
