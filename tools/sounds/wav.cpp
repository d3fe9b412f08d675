/*
 * Turns a Stereo sound into a 16-bit, two-channel PCM WAV image in memory, then writes it to disk
 * in one call. The helpers append little-endian fields and four-byte tags. write_wav emits the
 * 44-byte header, then each frame as the left sample followed by the right, each one clipped and
 * rounded by to_pcm.
 */
#include "wav.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace gf::sounds {
namespace {

void put_u32(std::vector<char>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void put_u16(std::vector<char>& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}
void put_tag(std::vector<char>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

std::int16_t to_pcm(float sample) {
    const float clipped = std::clamp(sample, -1.0f, 1.0f);
    // Scaling by 32767 maps -1 and 1 to -32767 and 32767, and 0.5 to 16384 after rounding half
    // away from zero.
    return static_cast<std::int16_t>(std::lround(clipped * 32767.0f));
}

}  // namespace

bool write_wav(const std::string& path, const Stereo& sound) {
    // Any extra samples in the longer channel are dropped.
    const std::size_t frames = std::min(sound.left.size(), sound.right.size());
    const std::uint32_t data_bytes = static_cast<std::uint32_t>(frames * 4);
    std::vector<char> out;
    out.reserve(44 + data_bytes);
    put_tag(out, "RIFF");
    // The RIFF size counts everything after this field: the 36 remaining header bytes plus the
    // data.
    put_u32(out, 36 + data_bytes);
    put_tag(out, "WAVE");
    put_tag(out, "fmt ");
    put_u32(out, 16);
    put_u16(out, 1);  // PCM
    put_u16(out, 2);  // channels
    put_u32(out, kSampleRate);
    put_u32(out, kSampleRate * 4);  // bytes per second
    put_u16(out, 4);                // bytes per frame
    put_u16(out, 16);               // bits per sample
    put_tag(out, "data");
    put_u32(out, data_bytes);
    for (std::size_t i = 0; i < frames; ++i) {
        put_u16(out, static_cast<std::uint16_t>(to_pcm(sound.left[i])));
        put_u16(out, static_cast<std::uint16_t>(to_pcm(sound.right[i])));
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(file);
}

}  // namespace gf::sounds
