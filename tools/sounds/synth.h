// The small synthesiser the game's sounds are made with: oscillators, envelopes, filters, a plucked
// string, a stereo delay and a room reverb. Everything is plain arithmetic on a fixed random sequence,
// so a sound renders to the same samples every time.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "wav.h"

namespace gf::sounds {

inline constexpr double kTau = 2.0 * std::numbers::pi;

inline double midi_to_hz(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// A fixed pseudo-random sequence (PCG32).
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed * 6364136223846793005ull + 1442695040888963407ull) {}
    std::uint32_t next() {
        const std::uint64_t old = state_;
        state_ = old * 6364136223846793005ull + 1442695040888963407ull;
        const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
        const auto rot = static_cast<std::uint32_t>(old >> 59u);
        return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
    }
    // Uniform in -1..1.
    double bipolar() { return next() / 2147483647.5 - 1.0; }

  private:
    std::uint64_t state_;
};

// Band-limited sawtooth (PolyBLEP) at a phase increment of `step` cycles per sample.
class Saw {
  public:
    explicit Saw(double phase = 0.0) : phase_(phase) {}
    double next(double step) {
        double value = 2.0 * phase_ - 1.0;
        value -= blep(phase_, step);
        phase_ += step;
        if (phase_ >= 1.0)
            phase_ -= 1.0;
        return value;
    }

  private:
    static double blep(double t, double dt) {
        if (t < dt) {
            t /= dt;
            return t + t - t * t - 1.0;
        }
        if (t > 1.0 - dt) {
            t = (t - 1.0) / dt;
            return t * t + t + t + 1.0;
        }
        return 0.0;
    }
    double phase_;
};

// Two-pole state-variable filter (Chamberlin, with the stable trapezoidal form).
class LowPass {
  public:
    double next(double input, double cutoff_hz, double resonance = 0.5) {
        if (cutoff_hz != cutoff_ || resonance != resonance_) {
            cutoff_ = cutoff_hz;
            resonance_ = resonance;
            const double g =
                std::tan(std::numbers::pi * std::min(cutoff_hz, 0.45 * kSampleRate) / kSampleRate);
            const double k = 2.0 - 2.0 * resonance;
            a1_ = 1.0 / (1.0 + g * (g + k));
            a2_ = g * a1_;
            a3_ = g * a2_;
        }
        const double a1 = a1_, a2 = a2_, a3 = a3_;
        const double v3 = input - ic2_;
        const double v1 = a1 * ic1_ + a2 * v3;
        const double v2 = ic2_ + a2 * ic1_ + a3 * v3;
        ic1_ = 2.0 * v1 - ic1_;
        ic2_ = 2.0 * v2 - ic2_;
        return v2;
    }

  private:
    double ic1_ = 0.0;
    double ic2_ = 0.0;
    double cutoff_ = -1.0;
    double resonance_ = -1.0;
    double a1_ = 0.0, a2_ = 0.0, a3_ = 0.0;
};

// One-pole smoothing filter.
class OnePole {
  public:
    double next(double input, double cutoff_hz) {
        if (cutoff_hz != cutoff_) {
            cutoff_ = cutoff_hz;
            a_ = 1.0 - std::exp(-kTau * cutoff_hz / kSampleRate);
        }
        state_ += a_ * (input - state_);
        return state_;
    }

  private:
    double state_ = 0.0;
    double cutoff_ = -1.0;
    double a_ = 0.0;
};

// Attack, exponential decay towards a sustain level, and a release that starts at `release_at` seconds.
struct Envelope {
    double attack = 0.01;
    double decay = 0.3;  // time constant
    double sustain = 1.0;
    double release = 0.2;  // time constant
    double release_at = 1.0;

    double at(double t) const {
        if (t < 0.0)
            return 0.0;
        auto held = [&](double s) {
            if (s < attack)
                return s / attack;
            return sustain + (1.0 - sustain) * std::exp(-(s - attack) / decay);
        };
        if (t < release_at)
            return held(t);
        return held(release_at) * std::exp(-(t - release_at) / release);
    }
    // Long enough for the release to fall below -60 dB.
    double length() const { return release_at + 6.9 * release; }
};

// Plays an envelope sample by sample (the same values as Envelope::at, without an exponential per sample).
class EnvelopePlayer {
  public:
    explicit EnvelopePlayer(const Envelope& e)
        : e_(e),
          decay_step_(std::exp(-1.0 / (e.decay * kSampleRate))),
          release_step_(std::exp(-1.0 / (e.release * kSampleRate))) {}
    double next() {
        const double t = static_cast<double>(frame_++) / kSampleRate;
        if (t < e_.release_at) {
            if (t < e_.attack)
                return last_ = t / e_.attack;
            const double v = e_.sustain + (1.0 - e_.sustain) * decay_;
            decay_ *= decay_step_;
            return last_ = v;
        }
        if (!releasing_) {
            releasing_ = true;
            held_ = last_;
        }
        const double v = held_ * release_;
        release_ *= release_step_;
        return v;
    }

  private:
    Envelope e_;
    double decay_step_;
    double release_step_;
    std::size_t frame_ = 0;
    double decay_ = 1.0;
    double release_ = 1.0;
    double last_ = 0.0;
    double held_ = 0.0;
    bool releasing_ = false;
};

// Equal-power gains of a place in the stereo field, from -1 (left) to 1 (right).
struct Pan {
    explicit Pan(double place)
        : left(std::cos((place + 1.0) * std::numbers::pi / 4.0)),
          right(std::sin((place + 1.0) * std::numbers::pi / 4.0)) {}
    double left;
    double right;
};

// A stereo mix: the dry signal and the sends to the delay and the reverb.
struct Mix {
    explicit Mix(std::size_t frames) {
        for (std::vector<float>* bus :
             {&dry.left, &dry.right, &delay.left, &delay.right, &reverb.left, &reverb.right})
            bus->assign(frames, 0.0f);
    }
    std::size_t frames() const { return dry.left.size(); }
    // Adds one sample at `frame`, placed by `pan`.
    void add(std::size_t frame, double sample, const Pan& pan, double delay_send, double reverb_send) {
        if (frame >= frames())
            return;
        const double l = sample * pan.left, r = sample * pan.right;
        dry.left[frame] += static_cast<float>(l);
        dry.right[frame] += static_cast<float>(r);
        delay.left[frame] += static_cast<float>(l * delay_send);
        delay.right[frame] += static_cast<float>(r * delay_send);
        reverb.left[frame] += static_cast<float>(l * reverb_send);
        reverb.right[frame] += static_cast<float>(r * reverb_send);
    }
    Stereo dry;
    Stereo delay;
    Stereo reverb;
};

// A ping-pong echo: each channel's echo returns on the other side, darker each time round.
Stereo ping_pong_delay(const Stereo& input, double seconds, double feedback, double damping_hz);

// A room reverb after Jezar's freeverb: eight damped comb filters and four all-pass filters per side.
Stereo room_reverb(const Stereo& input, double room_size, double damping);

// A plucked string (Karplus-Strong): `seconds` of samples of a string at `hz`, excited by a soft burst of
// noise from `random`.
std::vector<float> pluck(double hz, double seconds, double brightness, Random& random);

}  // namespace gf::sounds
