#include "blips.h"

#include <algorithm>
#include <cmath>

#include "synth.h"

namespace gf::sounds {
namespace {

struct BlipVoice {
    std::size_t frames;
    double hz;        // starting pitch
    double glide;     // pitch change over the blip, in semitones
    double overtone;  // weight of the square-ish odd harmonics (0: a pure sine)
    double decay;     // time constant of the fall, seconds
    double gain;
};

Stereo render_blip(const BlipVoice& v) {
    Stereo out{std::vector<float>(v.frames), std::vector<float>(v.frames)};
    const double seconds = static_cast<double>(v.frames) / kSampleRate;
    double phase = 0.0;
    LowPass tone;
    for (std::size_t i = 0; i < v.frames; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double u = t / seconds;
        // The glide settles quickly, the way a syllable's pitch does.
        const double hz = v.hz * std::pow(2.0, v.glide * (1.0 - std::exp(-u * 5.0)) / 12.0);
        phase += hz / kSampleRate;
        phase -= std::floor(phase);
        const double a = kTau * phase;
        const double wave = std::sin(a) + v.overtone * (std::sin(3 * a) / 3.0 + std::sin(5 * a) / 8.0);
        const double attack = std::min(1.0, t / 0.004);
        const double fall = std::exp(-t / v.decay);
        // The last 15 ms go smoothly to zero.
        const double tail = std::clamp((seconds - t) / 0.015, 0.0, 1.0);
        const double shaped = tone.next(wave, 5000.0, 0.1) * attack * fall * tail * tail * v.gain;
        out.left[i] = out.right[i] = static_cast<float>(shaped);
    }
    return out;
}

}  // namespace

std::vector<Stereo> character_blips() {
    // 0.125 s each (6,000 frames), around A5 to C#6.
    const BlipVoice voices[] = {
        {6000, 880.0, 2.0, 0.35, 0.045, 0.30},
        {6000, 784.0, 3.0, 0.35, 0.040, 0.30},
        {6000, 988.0, -1.0, 0.30, 0.045, 0.28},
        {6000, 1109.0, 1.0, 0.30, 0.040, 0.27},
    };
    std::vector<Stereo> blips;
    for (const BlipVoice& v : voices)
        blips.push_back(render_blip(v));
    return blips;
}

std::vector<Stereo> player_blips() {
    // 0.154, 0.125, 0.125, 0.141, 0.141 and 0.168 s, on a pentatonic scale around A4.
    const BlipVoice voices[] = {
        {7376, 440.0, -2.0, 0.10, 0.060, 0.34}, {6000, 494.0, -1.5, 0.10, 0.050, 0.34},
        {6000, 554.0, -2.0, 0.08, 0.050, 0.32}, {6750, 370.0, -1.0, 0.12, 0.055, 0.36},
        {6750, 659.0, -2.5, 0.08, 0.055, 0.30}, {8063, 330.0, -1.5, 0.12, 0.065, 0.36},
    };
    std::vector<Stereo> blips;
    for (const BlipVoice& v : voices)
        blips.push_back(render_blip(v));
    return blips;
}

}  // namespace gf::sounds
