// The mix: how loud the music and the blips play, and how many blips may sound at once.
//
// The music's loudest sample sits at -1 dBFS and a blip peaks near -10 dBFS. The mixer adds its tracks
// sample by sample, so the loudest the sum can get is the music's peak times its gain plus, for every
// blip that can sound at once, a blip's peak times the blip gain. Dialogue types 20 bytes a second and
// blips on each frame on which its line grew, so blips start at least about 50 ms apart and the longest
// (0.168 s) overlaps three others: four blip channels suffice. With these gains that worst case stays
// below full scale (0.89 × 0.75 + 4 × 0.33 × 0.25 ≈ 0.99), so nothing ever clips.
#pragma once

namespace gf::audio {

// SDL2_mixer's volumes run from 0 to 128.
inline constexpr int kFullVolume = 128;
inline constexpr int kMusicVolume = 96;  // 0.75
inline constexpr int kBlipVolume = 32;   // 0.25
// Blips beyond these channels replace the one that has played longest.
inline constexpr int kBlipChannels = 4;
// The mixer's output: the sounds' own format, so nothing is resampled.
inline constexpr int kSampleRate = 48000;
inline constexpr int kOutputChannels = 2;

}  // namespace gf::audio
