#include "music.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "synth.h"

namespace gf::sounds {
namespace {

constexpr double kBeat = 0.75;  // 80 beats a minute
constexpr double kBar = 4 * kBeat;
constexpr int kBars = 64;

// The eight-bar progression: Dmaj7, Bm7, Gmaj7, Aadd9, Em7, F#m7, Gmaj9, A7sus4, voiced close around D4
// so that one chord glides into the next.
struct Chord {
    std::vector<int> pad;  // MIDI notes
    int bass;
};
const std::array<Chord, 8> kProgression{{
    {{50, 57, 61, 66}, 38},
    {{50, 57, 59, 66}, 35},
    {{50, 55, 59, 66}, 43},
    {{49, 57, 59, 64}, 45},
    {{50, 55, 59, 64}, 40},
    {{52, 57, 61, 66}, 42},
    {{50, 55, 57, 59, 66}, 43},
    {{50, 55, 57, 64}, 45},
}};
const Chord kFinalChord{{50, 57, 61, 64, 66}, 38};  // Dmaj9

struct Note {
    double beat;    // from the start of the phrase
    double length;  // beats
    int midi;
};

// Two eight-bar melodies over the progression, mostly on the D major pentatonic scale.
const std::vector<Note> kMelodyA{
    {0, 1.5, 78}, {1.5, 0.5, 76}, {2, 2, 74},                    // Dmaj7
    {4, 1, 71},   {5, 1, 74},     {6, 2, 78},                    // Bm7
    {8, 1.5, 83}, {9.5, 0.5, 81}, {10, 2, 78},                   // Gmaj7
    {12, 3, 76},                                                 // Aadd9
    {16, 1, 79},  {17, 1, 78},    {18, 2, 76},                   // Em7
    {20, 1, 73},  {21, 1, 76},    {22, 2, 81},                   // F#m7
    {24, 1, 83},  {25, 0.5, 81},  {25.5, 0.5, 78}, {26, 2, 78},  // Gmaj9
    {28, 1, 76},  {29, 3, 74},                                   // A7sus4
};
const std::vector<Note> kMelodyB{
    {0, 1, 81},  {1, 0.5, 83},  {1.5, 0.5, 81},  {2, 2, 78},  {4, 1.5, 74}, {5.5, 0.5, 76},
    {6, 1, 78},  {7, 1, 81},    {8, 2, 86},      {10, 1, 83}, {11, 1, 81},  {12, 1, 81},
    {13, 3, 76}, {16, 1.5, 79}, {17.5, 0.5, 81}, {18, 2, 83}, {20, 1, 81},  {21, 1, 78},
    {22, 2, 76}, {24, 1, 74},   {25, 1, 76},     {26, 1, 78}, {27, 1, 83},  {28, 4, 81},
};

// Which instruments play in each bar.
struct Section {
    int first_bar;
    int bars;
    bool arpeggio;
    bool bass;
    bool drums;
    const std::vector<Note>* melody;  // starts at the section's first bar, or none
    double pad_brightness;
};
const Section kSections[] = {
    {0, 4, false, false, false, nullptr, 0.5},   // intro: the pads alone
    {4, 4, true, false, false, nullptr, 0.6},    // the strings come in
    {8, 16, true, true, false, nullptr, 0.8},    // first theme without melody
    {24, 8, true, true, true, &kMelodyA, 1.0},   // melody A
    {32, 8, true, true, true, &kMelodyB, 1.0},   // melody B
    {40, 8, true, false, false, nullptr, 0.45},  // a breath: darker pads, strings only
    {48, 8, true, true, true, &kMelodyB, 1.0},   // melody B again
    {56, 4, true, true, true, &kMelodyA, 0.9},   // the first half of melody A
};
constexpr int kOutroBar = 60;  // four bars of the final chord

std::size_t frame_at(double seconds) {
    return static_cast<std::size_t>(std::llround(seconds * kSampleRate));
}

const Section* section_of(int bar) {
    for (const Section& s : kSections)
        if (bar >= s.first_bar && bar < s.first_bar + s.bars)
            return &s;
    return nullptr;
}

// A pad note: three detuned saws under a slowly breathing low-pass filter.
void pad_note(Mix& mix, double start, double hold, int midi, double gain, double pan, double brightness,
              Random& random) {
    const double hz = midi_to_hz(midi);
    const Envelope envelope{.attack = 1.4, .decay = 2.0, .sustain = 0.8, .release = 0.9, .release_at = hold};
    const double detune[3] = {-0.07, 0.0, 0.07};  // semitones
    Saw saws[3] = {Saw(0.5 + 0.5 * random.bipolar()), Saw(0.5 + 0.5 * random.bipolar()),
                   Saw(0.5 + 0.5 * random.bipolar())};
    double steps[3];
    for (int k = 0; k < 3; ++k)
        steps[k] = hz * std::pow(2.0, detune[k] / 12.0) / kSampleRate;
    LowPass filter;
    const std::size_t begin = frame_at(start);
    const std::size_t frames = frame_at(envelope.length());
    EnvelopePlayer player(envelope);
    const double lfo_phase = random.bipolar() * 3.0;
    double cutoff = 0.0;
    const Pan place(pan);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // The filter breathes slowly: its cutoff is updated every 32 samples.
        if (i % 32 == 0)
            cutoff =
                (500.0 + 900.0 * brightness) * (1.0 + 0.35 * std::sin(kTau * 0.07 * (start + t) + lfo_phase));
        const double s = saws[0].next(steps[0]) + saws[1].next(steps[1]) + saws[2].next(steps[2]);
        const double v = filter.next(s / 3.0, cutoff, 0.2) * player.next() * gain;
        mix.add(begin + i, v, place, 0.0, 0.9);
    }
}

// A bass note: a round sine with a touch of its octave, gently saturated.
void bass_note(Mix& mix, double start, double hold, int midi, double gain) {
    const double hz = midi_to_hz(midi);
    const Envelope envelope{
        .attack = 0.02, .decay = 0.6, .sustain = 0.55, .release = 0.12, .release_at = hold};
    const std::size_t begin = frame_at(start);
    const std::size_t frames = frame_at(envelope.length());
    EnvelopePlayer player(envelope);
    const Pan centre(0.0);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double s = std::sin(kTau * hz * t) + 0.25 * std::sin(2 * kTau * hz * t);
        mix.add(begin + i, std::tanh(1.3 * s) * player.next() * gain, centre, 0.0, 0.1);
    }
}

// A string of the arpeggio.
void pluck_note(Mix& mix, double start, int midi, double gain, double pan, double brightness,
                Random& random) {
    const double seconds = 2.6;
    const std::vector<float> string = pluck(midi_to_hz(midi), seconds, brightness, random);
    const std::size_t begin = frame_at(start);
    OnePole warmth;
    const Pan place(pan);
    for (std::size_t i = 0; i < string.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double fade = t > seconds - 0.3 ? (seconds - t) / 0.3 : 1.0;
        mix.add(begin + i, warmth.next(string[i], 3200.0) * gain * fade, place, 0.35, 0.45);
    }
}

// A bell of the melody: two-operator FM whose brightness fades as the note rings, with a slow tremolo.
void bell_note(Mix& mix, double start, double hold, int midi, double gain) {
    const double hz = midi_to_hz(midi);
    const Envelope envelope{
        .attack = 0.008, .decay = 0.9, .sustain = 0.25, .release = 0.35, .release_at = hold};
    const std::size_t begin = frame_at(start);
    const std::size_t frames = frame_at(envelope.length());
    EnvelopePlayer player(envelope);
    const Pan place(0.1);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double index = 0.25 + 1.4 * std::exp(-t / 0.25);
        const double modulator = std::sin(kTau * hz * 2.0 * t) * index;
        const double carrier = std::sin(kTau * hz * t + modulator) + 0.12 * std::sin(kTau * hz * 3.0 * t);
        const double tremolo = 1.0 - 0.12 * (0.5 + 0.5 * std::sin(kTau * 4.5 * t));
        mix.add(begin + i, carrier * player.next() * tremolo * gain, place, 0.45, 0.55);
    }
}

void kick(Mix& mix, double start, double gain) {
    const std::size_t begin = frame_at(start);
    double phase = 0.0;
    const Pan centre(0.0);
    for (std::size_t i = 0; i < frame_at(0.6); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        phase += (48.0 + 70.0 * std::exp(-t / 0.035)) / kSampleRate;
        const double s = std::sin(kTau * phase) * std::exp(-t / 0.18) * std::min(1.0, t / 0.002);
        mix.add(begin + i, s * gain, centre, 0.0, 0.05);
    }
}

void shaker(Mix& mix, double start, double gain, double pan, Random& random) {
    const std::size_t begin = frame_at(start);
    OnePole low;
    double previous = 0.0;
    const Pan place(pan);
    for (std::size_t i = 0; i < frame_at(0.12); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double noise = random.bipolar();
        const double high = noise - previous;  // keep the hiss, lose the rumble
        previous = noise;
        const double s = low.next(high, 9000.0) * std::exp(-t / 0.025) * std::min(1.0, t / 0.004);
        mix.add(begin + i, s * gain, place, 0.1, 0.3);
    }
}

void play_bar(Mix& mix, int bar, const Chord& chord, const Section& section, Random& random) {
    const double start = bar * kBar;
    // Pads: every voice sounds for the bar and fades under the next chord.
    for (std::size_t v = 0; v < chord.pad.size(); ++v) {
        const double pan =
            -0.6 + 1.2 * static_cast<double>(v) / std::max<std::size_t>(1, chord.pad.size() - 1);
        pad_note(mix, start, kBar, chord.pad[v], 0.10, pan, section.pad_brightness, random);
    }
    if (section.arpeggio) {
        // Eight plucks a bar over the chord an octave up, rising and falling.
        static constexpr int kPattern[8] = {0, 2, 1, 3, 2, 1, 3, 2};
        const bool thin = section.first_bar == 4 || !section.bass;
        for (int e = 0; e < 8; ++e) {
            if (thin && e % 2 == 1)
                continue;
            const int note = chord.pad[static_cast<std::size_t>(kPattern[e]) % chord.pad.size()] + 12;
            const double accent = e % 2 == 0 ? 1.0 : 0.7;
            pluck_note(mix, start + e * kBeat / 2, note, 0.16 * accent, e % 2 == 0 ? -0.35 : 0.35,
                       0.35 + 0.2 * section.pad_brightness, random);
        }
    }
    if (section.bass) {
        bass_note(mix, start, 1.6 * kBeat, chord.bass, 0.22);
        bass_note(mix, start + 2 * kBeat, 1.6 * kBeat, chord.bass + (bar % 2 == 0 ? 7 : 12), 0.18);
    }
    if (section.drums) {
        kick(mix, start, 0.32);
        kick(mix, start + 2.5 * kBeat, 0.18);
        for (int e = 0; e < 8; ++e)
            shaker(mix, start + e * kBeat / 2, e % 2 == 1 ? 0.05 : 0.025, 0.4, random);
    }
}

}  // namespace

Stereo render_music() {
    const std::size_t frames = frame_at(kMusicSeconds);
    Mix mix(frames);
    Random random(0x61696d6d65726665ull);

    for (int bar = 0; bar < kOutroBar; ++bar) {
        const Section* section = section_of(bar);
        play_bar(mix, bar, kProgression[static_cast<std::size_t>(bar % 8)], *section, random);
        if (section->melody && bar == section->first_bar) {
            for (const Note& n : *section->melody) {
                if (n.beat >= section->bars * 4)
                    break;
                bell_note(mix, section->first_bar * kBar + n.beat * kBeat, n.length * kBeat * 0.9, n.midi,
                          0.11);
            }
        }
    }
    // The ending: the home chord held for four bars, a last low string and a high bell on D.
    const double outro = kOutroBar * kBar;
    for (std::size_t v = 0; v < kFinalChord.pad.size(); ++v) {
        const double pan = -0.6 + 1.2 * static_cast<double>(v) / (kFinalChord.pad.size() - 1);
        pad_note(mix, outro, 2.5 * kBar, kFinalChord.pad[v], 0.10, pan, 0.6, random);
    }
    bass_note(mix, outro, 3 * kBeat, kFinalChord.bass, 0.2);
    pluck_note(mix, outro, 62, 0.16, -0.2, 0.5, random);
    pluck_note(mix, outro + kBeat, 69, 0.12, 0.2, 0.5, random);
    bell_note(mix, outro + 2 * kBeat, 4 * kBeat, 86, 0.09);

    const Stereo echo = ping_pong_delay(mix.delay, 0.75 * kBeat, 0.38, 2500.0);
    Stereo echo_into_room = echo;
    for (std::size_t i = 0; i < frames; ++i) {
        echo_into_room.left[i] = mix.reverb.left[i] + 0.5f * echo.left[i];
        echo_into_room.right[i] = mix.reverb.right[i] + 0.5f * echo.right[i];
    }
    const Stereo room = room_reverb(echo_into_room, 0.85, 0.45);

    Stereo out{std::vector<float>(frames), std::vector<float>(frames)};
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // Fade in over the first two seconds and out over the last eight.
        const double fade = std::min({1.0, t / 2.0, (kMusicSeconds - t) / 8.0});
        const double l = mix.dry.left[i] + 0.55 * echo.left[i] + 1.0 * room.left[i];
        const double r = mix.dry.right[i] + 0.55 * echo.right[i] + 1.0 * room.right[i];
        out.left[i] = static_cast<float>(l * fade);
        out.right[i] = static_cast<float>(r * fade);
    }
    // Master: soft saturation of the rare peaks, then the loudest sample at -1 dBFS.
    float peak = 0.0f;
    for (std::size_t i = 0; i < frames; ++i) {
        out.left[i] = std::tanh(out.left[i]);
        out.right[i] = std::tanh(out.right[i]);
        peak = std::max({peak, std::abs(out.left[i]), std::abs(out.right[i])});
    }
    const float gain = peak > 0 ? 0.89f / peak : 1.0f;
    for (std::size_t i = 0; i < frames; ++i) {
        out.left[i] *= gain;
        out.right[i] *= gain;
    }
    return out;
}

}  // namespace gf::sounds
