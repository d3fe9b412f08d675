/*
 * Advances the walker's gait by one step as a pure function of the old state, the step's kind, its
 * time and position. Walking steps open a new stride each time more than one stride has passed
 * since the last; a new stride moves the current anchor to previous, plants the new one and flips
 * the foot. A fall that starts while walking tips for more than two strides before it becomes a
 * fall.
 */
#include "automaton/gait.h"

namespace gf {

namespace {

GaitState new_stride(GaitState state, RunTime t, Vec2 position) {
    state.stride_start = t;
    state.previous_anchor = state.stride_anchor;
    state.stride_anchor = position;
    state.foot_parity = !state.foot_parity;
    return state;
}

}  // namespace

GaitState next_gait_state(const GaitState& old, MoveKind kind, RunTime t, RunTime stride, Vec2 position) {
    using Kind = Gait::Kind;
    GaitState next = old;
    switch (kind) {
        case MoveKind::Walk:
        case MoveKind::Diagonal:
            // Coming from rest or a fall there is no earlier stride, so both anchors sit at the
            // current position and the first foot is parity false.
            if (old.gait.kind == Kind::Standing || old.gait.kind == Kind::Falling) {
                next.gait = Gait::walking();
                next.stride_start = t;
                next.stride_anchor = position;
                next.previous_anchor = position;
                next.foot_parity = false;
                return next;
            }
            // For a 200 ms stride begun at 1.00 s, a step at 1.25 s opens a new stride there,
            // while one at 1.15 s keeps the old one.
            next.gait = Gait::walking();
            // A time earlier than the stride's start (after the resolution changed mid-run) is no new stride.
            if (t > old.stride_start && t - old.stride_start > stride)
                next = new_stride(next, t, position);
            return next;
        case MoveKind::Fall:
            switch (old.gait.kind) {
                case Kind::Standing:
                    next.gait = Gait::falling();
                    // Here stride_start marks when the fall began.
                    next.stride_start = t;
                    return next;
                case Kind::Walking:
                    next.gait = Gait::tipping(t);
                    return next;
                case Kind::Falling:
                    return next;
                case Kind::Tipping:
                    // At a 200 ms stride, tipping since 3.0 s becomes a fall at the first step
                    // after 3.4 s.
                    if (t > old.gait.since && t - old.gait.since > 2 * stride) {
                        next.gait = Gait::falling();
                        // The fall is timed from when tipping began, not from this step.
                        next.stride_start = old.gait.since;
                    }
                    return next;
            }
            return next;
        case MoveKind::Rise:
        case MoveKind::Stay:
            next.gait = Gait::standing();
            return next;
    }
    return next;
}

}  // namespace gf
