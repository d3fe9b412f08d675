// The embedded sounds: the ten typing blips are 48 kHz 16-bit stereo WAV files of 0.125 to 0.168 s that
// start and end in silence, and the music is a constant-bit-rate MPEG-1 Layer III stream at 48 kHz,
// joint stereo, about three minutes long.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "assets/media_files.h"
#include "platform/embed/embedded_file.h"
#include "support/temp_dir.h"

namespace {

using Bytes = std::span<const std::byte>;

// Assembles a little-endian 32-bit value from the four bytes starting at `at`, the byte order RIFF
// uses for sizes and fields; the caller must keep `at + 3` inside the span.
std::uint32_t u32_at(Bytes b, std::size_t at) {
    return std::to_integer<std::uint32_t>(b[at]) | std::to_integer<std::uint32_t>(b[at + 1]) << 8 |
           std::to_integer<std::uint32_t>(b[at + 2]) << 16 | std::to_integer<std::uint32_t>(b[at + 3]) << 24;
}
// Little-endian 16-bit value from two bytes; `read_wav` turns it into a signed sample by casting.
std::uint16_t u16_at(Bytes b, std::size_t at) {
    return static_cast<std::uint16_t>(std::to_integer<unsigned>(b[at]) | std::to_integer<unsigned>(b[at + 1])
                                                                             << 8);
}
// Compares four bytes at `at` with a four-character tag and returns false, rather than reading
// past the end, when fewer than four bytes remain.
bool tag_at(Bytes b, std::size_t at, const char* tag) {
    for (int i = 0; i < 4; ++i)
        if (at + i >= b.size() || std::to_integer<char>(b[at + i]) != tag[i])
            return false;
    return true;
}

// Only the `fmt ` fields these tests check, plus every data sample, with channels interleaved, so
// a stereo frame is two entries.
struct Wav {
    std::uint16_t format = 0;
    std::uint16_t channels = 0;
    std::uint32_t rate = 0;
    std::uint16_t bits = 0;
    std::vector<std::int16_t> samples;  // interleaved
};

// Reads a RIFF WAVE file chunk by chunk; a message names the first thing that is wrong.
std::optional<Wav> read_wav(Bytes b, std::string& error) {
    // The 12-byte header must read "RIFF", a size, then "WAVE"; an empty span from `embedded`
    // fails here.
    if (b.size() < 12 || !tag_at(b, 0, "RIFF") || !tag_at(b, 8, "WAVE")) {
        error = "not a RIFF WAVE file";
        return std::nullopt;
    }
    // The RIFF size counts every byte after its own field, so it equals the file size minus 8.
    if (u32_at(b, 4) != b.size() - 8) {
        error = "RIFF size does not match the file";
        return std::nullopt;
    }
    Wav wav;
    bool have_format = false, have_data = false;
    // Walks chunks from just after the header; stopping at `at + 8 <= size` leaves out trailing
    // bytes too short to hold a chunk header.
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::uint32_t size = u32_at(b, at + 4);
        // Checked before any chunk body is read, so no field or sample is read from past the end.
        if (at + 8 + size > b.size()) {
            error = "a chunk runs past the end of the file";
            return std::nullopt;
        }
        // The fmt body starts at `at + 8`: format tag, channels, rate, then byte rate and block
        // align, which are skipped, and bits per sample at body offset 14, which is `at + 22`.
        if (tag_at(b, at, "fmt ") && size >= 16) {
            wav.format = u16_at(b, at + 8);
            wav.channels = u16_at(b, at + 10);
            wav.rate = u32_at(b, at + 12);
            wav.bits = u16_at(b, at + 22);
            have_format = true;
        } else if (tag_at(b, at, "data")) {
            // Reads the data as 16-bit pairs whatever `bits` says; an odd final byte is dropped.
            for (std::size_t i = 0; i + 1 < size; i += 2)
                wav.samples.push_back(static_cast<std::int16_t>(u16_at(b, at + 8 + i)));
            have_data = true;
        }
        // Chunks are padded to even length, so a 17-byte chunk advances `at` by 8 + 17 + 1 = 26.
        at += 8 + size + (size & 1);
    }
    if (!have_format || !have_data) {
        error = "no fmt or no data chunk";
        return std::nullopt;
    }
    return wav;
}

// A missing file records a failure and yields an empty span, which the callers then reject as not
// a WAVE file or as too short.
Bytes embedded(std::string_view name) {
    auto file = gf::embed::find(name);
    EXPECT_TRUE(file.has_value()) << name << " is not embedded";
    return file.value_or(Bytes{});
}

// Character blips first, then player blips; this order names the parameterized cases.
std::vector<std::string_view> all_blips() {
    std::vector<std::string_view> names(gf::CHARACTER_BLIP_WAVS.begin(), gf::CHARACTER_BLIP_WAVS.end());
    names.insert(names.end(), gf::PLAYER_BLIP_WAVS.begin(), gf::PLAYER_BLIP_WAVS.end());
    return names;
}

// Compares every pair of the ten files byte for byte: 45 pairs.
TEST(Blips, FourForTheCharacterAndSixForThePlayerAllDifferent) {
    const auto names = all_blips();
    EXPECT_EQ(gf::CHARACTER_BLIP_WAVS.size(), 4u);
    EXPECT_EQ(gf::PLAYER_BLIP_WAVS.size(), 6u);
    // A blip picked at random sounds different from the others.
    for (std::size_t i = 0; i < names.size(); ++i)
        for (std::size_t j = i + 1; j < names.size(); ++j)
            EXPECT_FALSE(std::ranges::equal(embedded(names[i]), embedded(names[j])))
                << names[i] << " and " << names[j];
}

class BlipFile : public testing::TestWithParam<std::string_view> {};

TEST_P(BlipFile, IsShortStereoPcmAt48kHz) {
    std::string error;
    const auto wav = read_wav(embedded(GetParam()), error);
    ASSERT_TRUE(wav) << error;
    EXPECT_EQ(wav->format, 1) << "PCM";
    EXPECT_EQ(wav->channels, 2);
    EXPECT_EQ(wav->rate, 48000u);
    EXPECT_EQ(wav->bits, 16);
    // Samples are interleaved stereo, so dividing by 2 gives frames; 0.125 s at 48 kHz is 6000
    // frames, or 12000 samples.
    const double seconds = static_cast<double>(wav->samples.size()) / 2.0 / 48000.0;
    EXPECT_GE(seconds, 0.125);
    EXPECT_LE(seconds, 0.168);
}

TEST_P(BlipFile, IsAudibleUnclippedAndStartsAndEndsInSilence) {
    std::string error;
    const auto wav = read_wav(embedded(GetParam()), error);
    ASSERT_TRUE(wav) << error;
    ASSERT_GE(wav->samples.size(), 8u);
    int peak = 0;
    for (std::int16_t s : wav->samples)
        peak = std::max(peak, std::abs(int(s)));
    // 32767 / 10 is 3276, and 32767 * 9 / 10 is 29490.
    EXPECT_GT(peak, 32767 / 10) << "quieter than -20 dBFS";
    EXPECT_LT(peak, 32767 * 9 / 10) << "within a dB of clipping";
    // A blip is played on every frame while a line types: a jump at either end would click.
    const std::size_t n = wav->samples.size();
    // Four samples at each end must stay under 328, about one percent of full scale (32767 / 100 ≈
    // 327.7).
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_LT(std::abs(int(wav->samples[i])), 328) << "start, sample " << i;
        EXPECT_LT(std::abs(int(wav->samples[n - 1 - i])), 328) << "end, sample " << n - 1 - i;
    }
}

// Names each case from the text after the first '/' (the whole string when there is none) up to
// the first '.', so "dir/name.wav" becomes "name".
INSTANTIATE_TEST_SUITE_P(All, BlipFile, testing::ValuesIn(all_blips()), [](const auto& info) {
    std::string name(info.param.substr(info.param.find('/') + 1));
    name.resize(name.find('.'));
    return name;
});

// One MPEG audio frame header.
struct FrameHeader {
    int version_bits;  // 3: MPEG-1
    int layer_bits;    // 1: Layer III
    int bitrate_kbps;
    int rate;
    int channel_mode;  // 1: joint stereo
    std::size_t length;
};

// Parses the four-byte header at `at`. It returns nothing when no sync or an unusable bitrate or
// rate index is found, and a partly filled header when the version or layer differ, so the caller
// can say which.
std::optional<FrameHeader> frame_at(Bytes b, std::size_t at) {
    if (at + 4 > b.size())
        return std::nullopt;
    const auto byte = [&](std::size_t i) { return std::to_integer<unsigned>(b[at + i]); };
    // Sync is byte 0 all ones and the top three bits of byte 1 set.
    if (byte(0) != 0xff || (byte(1) & 0xe0) != 0xe0)
        return std::nullopt;
    FrameHeader h{};
    h.version_bits = (byte(1) >> 3) & 3;
    h.layer_bits = (byte(1) >> 1) & 3;
    if (h.version_bits != 3 || h.layer_bits != 1)
        return h;  // not MPEG-1 Layer III: reported by the caller
    static constexpr int kBitrates[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                          112, 128, 160, 192, 224, 256, 320, -1};
    static constexpr int kRates[4] = {44100, 48000, 32000, -1};
    // Bitrate index is the top four bits of byte 2, sample-rate index the next two bits, channel
    // mode the top two bits of byte 3.
    h.bitrate_kbps = kBitrates[byte(2) >> 4];
    h.rate = kRates[(byte(2) >> 2) & 3];
    h.channel_mode = byte(3) >> 6;
    if (h.bitrate_kbps <= 0 || h.rate <= 0)
        return std::nullopt;
    // The padding bit adds one byte. At 320 kbps and 48 kHz the length is 144 * 320000 / 48000 =
    // 960 bytes, or 961 bytes when padded.
    const std::size_t padding = (byte(2) >> 1) & 1;
    h.length =
        144 * static_cast<std::size_t>(h.bitrate_kbps) * 1000 / static_cast<std::size_t>(h.rate) + padding;
    return h;
}

TEST(Music, IsAboutThreeMinutesOfConstantBitRateLayerThreeAt48kHzJointStereo) {
    const Bytes b = embedded(gf::MUSIC_MP3);
    ASSERT_GT(b.size(), 4u);
    std::size_t at = 0;
    // An ID3v2 tag may stand in front; its size is four 7-bit bytes.
    if (b.size() > 10 && std::to_integer<char>(b[0]) == 'I' && std::to_integer<char>(b[1]) == 'D' &&
        std::to_integer<char>(b[2]) == '3') {
        const auto s = [&](int i) { return std::to_integer<std::size_t>(b[6 + i]) & 0x7f; };
        // The ID3v2 size is four bytes of seven bits each, from offset 6, and does not count the
        // 10-byte header: bytes 0, 0, 2, 1 give 2 << 7 | 1 = 257, so frames start at byte 267.
        at = 10 + (s(0) << 21 | s(1) << 14 | s(2) << 7 | s(3));
    }
    std::size_t frames = 0;
    bool first = true;
    std::size_t info_frames = 0;
    while (at < b.size()) {
        // An ID3v1 tag may close the file.
        if (b.size() - at == 128 && std::to_integer<char>(b[at]) == 'T')
            break;
        const auto h = frame_at(b, at);
        ASSERT_TRUE(h) << "no frame header at byte " << at;
        ASSERT_EQ(h->version_bits, 3) << "MPEG-1, frame " << frames;
        ASSERT_EQ(h->layer_bits, 1) << "Layer III, frame " << frames;
        ASSERT_EQ(h->bitrate_kbps, 320) << "frame " << frames;
        ASSERT_EQ(h->rate, 48000) << "frame " << frames;
        ASSERT_EQ(h->channel_mode, 1) << "joint stereo, frame " << frames;
        // Each frame must fit wholly in the file; the walk then moves frame to frame with no gaps,
        // so any stray byte fails the header check.
        ASSERT_LE(at + h->length, b.size()) << "the last frame is cut short";
        // The encoder's first frame may be a silent information frame ("Info" or "Xing").
        if (first) {
            // Searches the first frame's body, after its header, for either tag; a frame that has
            // one counts no audio.
            for (std::size_t i = at + 4; i + 4 <= at + h->length; ++i)
                if (tag_at(b, i, "Info") || tag_at(b, i, "Xing")) {
                    info_frames = 1;
                    break;
                }
        }
        first = false;
        at += h->length;
        ++frames;
    }
    // Each Layer III frame holds 1152 samples per channel, so 170 s needs about 7084 audio frames
    // at 48 kHz.
    const double seconds = static_cast<double>(frames - info_frames) * 1152.0 / 48000.0;
    EXPECT_GT(seconds, 170.0);
    EXPECT_LT(seconds, 200.0);
}

// Returns the command's standard output, prefixed by "failed: " when it exits nonzero, so the
// exact-match checks fail; when the pipe cannot open the result is empty.
std::string run(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        if (pclose(pipe) != 0)
            out = "failed: " + out;
    }
    return out;
}

// The same, seen by an independent decoder.
TEST(Music, SoxSeesStereoAt48kHzForAboutThreeMinutes) {
    // `command -v` exits nonzero when soxi is not on the path, so the test is skipped rather than
    // failed.
    if (std::system("command -v soxi >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "soxi is not installed";
    gf::test::TempDir dir;
    const auto path = (dir.path() / "music.mp3").string();
    const Bytes b = embedded(gf::MUSIC_MP3);
    // soxi reads a path, so the embedded bytes are written to a file in the temporary directory
    // first.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    EXPECT_EQ(run("soxi -r '" + path + "'"), "48000\n");
    EXPECT_EQ(run("soxi -c '" + path + "'"), "2\n");
    const std::string duration = run("soxi -D '" + path + "'");
    const double seconds = std::atof(duration.c_str());
    EXPECT_GT(seconds, 170.0) << duration;
    EXPECT_LT(seconds, 200.0) << duration;
}

}  // namespace
