// Writes 16-bit PCM WAV files (a 44-byte header, then the interleaved samples).
#pragma once

#include <string>
#include <vector>

namespace gf::sounds {

// A stereo recording as two equally long channels of samples in -1..1 (values beyond are clipped).
struct Stereo {
    std::vector<float> left;
    std::vector<float> right;
};

inline constexpr int kSampleRate = 48000;

// False when the file cannot be written.
bool write_wav(const std::string& path, const Stereo& sound);

}  // namespace gf::sounds
