/*
 * Renders offline effects and a plucked string over whole buffers: a ping-pong delay, a
 * Freeverb-style room reverb built from the Comb and AllPass delay lines, and a Karplus-Strong
 * string with fractional tuning. Each call keeps its state in locals and returns a new buffer, so
 * calls are independent, except that pluck draws from the caller's Random.
 */
#include "synth.h"

#include <algorithm>
#include <array>

namespace gf::sounds {
namespace {

// Feedback comb: its output is the sample written one buffer length ago, and the feedback passes
// through a one-pole low-pass (store_), so each round trip loses more treble as damp grows.
class Comb {
  public:
    explicit Comb(std::size_t length) : buffer_(length, 0.0f) {}
    float next(float input, float feedback, float damp) {
        const float out = buffer_[index_];
        store_ = out * (1.0f - damp) + store_ * damp;
        buffer_[index_] = input + store_ * feedback;
        if (++index_ == buffer_.size())
            index_ = 0;
        return out;
    }

  private:
    std::vector<float> buffer_;
    std::size_t index_ = 0;
    float store_ = 0.0f;
};

// Series all-pass with a fixed 0.5 feedback: it smears echoes in time without colouring the comb
// sum.
class AllPass {
  public:
    explicit AllPass(std::size_t length) : buffer_(length, 0.0f) {}
    float next(float input) {
        const float buffered = buffer_[index_];
        const float out = buffered - input;
        buffer_[index_] = input + buffered * 0.5f;
        if (++index_ == buffer_.size())
            index_ = 0;
        return out;
    }

  private:
    std::vector<float> buffer_;
    std::size_t index_ = 0;
};

// Freeverb's tunings are in samples at 44.1 kHz.
std::size_t tuned(int samples_at_44k) {
    // Truncates, so at 48 kHz the 1116-sample comb becomes 1214 samples (1116 × 48000 / 44100 =
    // 1214.69).
    return static_cast<std::size_t>(samples_at_44k * kSampleRate / 44100);
}

}  // namespace

// Returns only the echoes: each output sample is the line's content from length frames ago, and
// nothing of the dry input.
Stereo ping_pong_delay(const Stereo& input, double seconds, double feedback, double damping_hz) {
    const std::size_t frames = input.left.size();
    const auto length = static_cast<std::size_t>(seconds * kSampleRate);
    std::vector<float> line_left(length, 0.0f), line_right(length, 0.0f);
    OnePole tone_left, tone_right;
    Stereo out{std::vector<float>(frames), std::vector<float>(frames)};
    std::size_t index = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        const float echo_left = line_left[index], echo_right = line_right[index];
        out.left[i] = echo_left;
        out.right[i] = echo_right;
        // Each line is fed by the other side's echo, so a left input repeats left, then right,
        // then left, each pass scaled by feedback and darkened by the one-pole at damping_hz.
        line_left[index] =
            static_cast<float>(tone_left.next(input.left[i] + echo_right * feedback, damping_hz));
        line_right[index] =
            static_cast<float>(tone_right.next(input.right[i] + echo_left * feedback, damping_hz));
        if (++index == length)
            index = 0;
    }
    return out;
}

Stereo room_reverb(const Stereo& input, double room_size, double damping) {
    // Eight parallel combs summed, then four all-passes in series; the right side's lines are all
    // 23 samples longer.
    constexpr std::array<int, 8> comb_tunings{1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    constexpr std::array<int, 4> allpass_tunings{556, 441, 341, 225};
    constexpr int stereo_spread = 23;
    const std::size_t frames = input.left.size();
    Stereo out{std::vector<float>(frames), std::vector<float>(frames)};
    for (int side = 0; side < 2; ++side) {
        const int spread = side * stereo_spread;
        std::vector<Comb> combs;
        std::vector<AllPass> allpasses;
        for (int t : comb_tunings)
            combs.emplace_back(tuned(t + spread));
        for (int t : allpass_tunings)
            allpasses.emplace_back(tuned(t + spread));
        std::vector<float>& result = side == 0 ? out.left : out.right;
        // With room_size 0.85 the comb feedback is 0.938, and damping 0.45 gives damp 0.18.
        const auto feedback = static_cast<float>(0.7 + 0.28 * room_size);
        const auto damp = static_cast<float>(0.4 * damping);
        for (std::size_t i = 0; i < frames; ++i) {
            // Both sides hear the sum, as in a room; the spread of the delay lines makes them differ.
            const float mono = (input.left[i] + input.right[i]) * 0.5f * 0.015f;
            float sum = 0.0f;
            for (Comb& c : combs)
                sum += c.next(mono, feedback, damp);
            for (AllPass& a : allpasses)
                sum = a.next(sum);
            result[i] = sum;
        }
    }
    return out;
}

std::vector<float> pluck(double hz, double seconds, double brightness, Random& random) {
    const auto frames = static_cast<std::size_t>(seconds * kSampleRate);
    const double period = kSampleRate / hz;
    // The loop is the delay line, half a sample of averaging and a first-order all-pass that takes up the
    // rest of the period, so that the string is in tune.
    const auto length = std::max<std::size_t>(2, static_cast<std::size_t>(std::floor(period - 0.6)));
    // Averaging adds half a sample and the all-pass adds fraction. Subtracting 0.6 before flooring
    // keeps fraction between 0.1 and 1.1 unless length is clamped to 2, so the all-pass
    // coefficient stays away from 1. At 48 kHz and 440 Hz: period 109.09, length 108, fraction
    // 0.59, tuning 0.258.
    const double fraction = period - 0.5 - static_cast<double>(length);
    const double tuning = (1.0 - fraction) / (1.0 + fraction);
    std::vector<double> line(length);
    OnePole soften;
    for (double& v : line)
        v = soften.next(random.bipolar(), 500.0 + 6000.0 * brightness);
    // Remove the burst's offset so the string does not start with a thump.
    double mean = 0.0;
    for (double v : line)
        mean += v;
    mean /= static_cast<double>(length);
    for (double& v : line)
        v -= mean;

    std::vector<float> out(frames);
    std::size_t index = 0;
    double previous = 0.0, allpass_state = 0.0, allpass_input = 0.0;
    // Loop gain is 2 × loss, from 0.997 at brightness 0 to 0.9994 at 1, so brighter strings also
    // ring longer.
    const double loss = 0.4985 + 0.0012 * brightness;
    for (std::size_t i = 0; i < frames; ++i) {
        const double current = line[index];
        out[i] = static_cast<float>(current);
        const double averaged = loss * (current + previous);
        previous = current;
        // First-order all-pass, y = c·(x − y₋₁) + x₋₁, whose delay at low frequencies is about
        // fraction.
        const double tuned_sample = tuning * (averaged - allpass_state) + allpass_input;
        allpass_input = averaged;
        allpass_state = tuned_sample;
        line[index] = tuned_sample;
        if (++index == length)
            index = 0;
    }
    return out;
}

}  // namespace gf::sounds
