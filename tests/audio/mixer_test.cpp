// The real mixer on SDL's dummy audio driver: it opens with the embedded sounds, plays them, and
// refuses cleanly when the driver cannot open. The mix levels are checked by mixing the decoded music
// and blips offline, the way the mixer adds them, and looking for a sample beyond full scale.
#include "assets/media_files.h"
#include "audio/audio.h"
#include "audio/mix_levels.h"
#include "audio/mixer_output.h"
#include "platform/embed/embedded_file.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace gf::audio {
namespace {

class MixerTest : public ::testing::Test {
  protected:
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
};

TEST_F(MixerTest, OpensOnTheDummyDriverAndPlaysMusicAndBothBlipSets) {
    auto audio = Audio::create();
    ASSERT_TRUE(audio) << audio.error();
    EXPECT_EQ(audio->output().blip_count(world::DialogueCharacter::Rodedad), 4u);
    EXPECT_EQ(audio->output().blip_count(world::DialogueCharacter::Player), 6u);
    CapturedConsole console;
    EXPECT_TRUE(audio->play_music(console.sink()));
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    // More blips than the track has channels: the oldest gives way, none is refused.
    for (int i = 0; i < 3 * kBlipChannels; ++i) {
        auto played = audio->play_blip(i % 2 == 0 ? world::DialogueCharacter::Player
                                                  : world::DialogueCharacter::Rodedad);
        EXPECT_TRUE(played) << played.error();
    }
    EXPECT_LE(Mix_Playing(-1), kBlipChannels);
}

TEST_F(MixerTest, OpeningDoesNotWaitForTheMusicToDecode) {
    // Decoding the three minutes of music whole, as a short sound would be, against opening the
    // output: the music is decoded while it plays, on the mixer's thread, so opening takes a small
    // part of the whole decode, however busy the machine is.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(kSampleRate, AUDIO_S16SYS, kOutputChannels, 1024), 0) << Mix_GetError();
    auto bytes = embed::find(MUSIC_MP3);
    ASSERT_TRUE(bytes);
    auto decode_start = std::chrono::steady_clock::now();
    Mix_Chunk* whole = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1);
    auto decode_time = std::chrono::steady_clock::now() - decode_start;
    ASSERT_NE(whole, nullptr) << Mix_GetError();
    Mix_FreeChunk(whole);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);

    auto open_start = std::chrono::steady_clock::now();
    auto audio = Audio::create();
    auto open_time = std::chrono::steady_clock::now() - open_start;
    ASSERT_TRUE(audio) << audio.error();
    EXPECT_LT(open_time * 4, decode_time);
}

TEST_F(MixerTest, OpensAgainAfterClosing) {
    { ASSERT_TRUE(Audio::create()); }
    auto again = Audio::create();
    ASSERT_TRUE(again) << again.error();
}

TEST_F(MixerTest, ADriverThatCannotOpenIsAnErrorText) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    auto audio = Audio::create();
    ASSERT_FALSE(audio);
    EXPECT_FALSE(audio.error().empty());
    // Nothing of the failed attempt is left behind: the next one opens.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_TRUE(Audio::create());
}

// Decoded 16-bit stereo samples of an embedded sound in the mixer's format.
std::vector<Sint16> decode(std::string_view file) {
    auto bytes = embed::find(file);
    EXPECT_TRUE(bytes) << file;
    if (!bytes)
        return {};
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1);
    EXPECT_NE(chunk, nullptr) << Mix_GetError();
    if (chunk == nullptr)
        return {};
    const auto* samples = reinterpret_cast<const Sint16*>(chunk->abuf);
    std::vector<Sint16> out(samples, samples + chunk->alen / 2);
    Mix_FreeChunk(chunk);
    return out;
}

int peak(const std::vector<Sint16>& samples) {
    int largest = 0;
    for (Sint16 s : samples)
        largest = std::max(largest, std::abs(static_cast<int>(s)));
    return largest;
}

// SDL's mixer scales a track by volume / 128 before adding it.
int scaled(int sample, int volume) {
    return sample * volume / kFullVolume;
}

TEST_F(MixerTest, BlipsOverTheLoudestMusicNeverClip) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(kSampleRate, AUDIO_S16SYS, kOutputChannels, 1024), 0) << Mix_GetError();
    std::vector<Sint16> music = decode(MUSIC_MP3);
    std::vector<std::vector<Sint16>> blips;
    for (auto file : CHARACTER_BLIP_WAVS)
        blips.push_back(decode(file));
    for (auto file : PLAYER_BLIP_WAVS)
        blips.push_back(decode(file));
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    ASSERT_FALSE(music.empty());

    // The music itself is mastered loud: its peak is near -1 dBFS (0.89 of full scale).
    int music_peak = peak(music);
    EXPECT_GT(music_peak, 28000);

    // The worst case the mixer can produce: every blip channel at the loudest blip's peak, in phase,
    // on top of the music's peak.
    int blip_peak = 0;
    for (const auto& blip : blips)
        blip_peak = std::max(blip_peak, peak(blip));
    EXPECT_LE(scaled(music_peak, kMusicVolume) + kBlipChannels * scaled(blip_peak, kBlipVolume), 32767);

    // And the real thing: a second of the music around its loudest sample with the loudest blip
    // started every 50 ms, as fast as dialogue types, mixed sample by sample.
    auto loudest = std::max_element(music.begin(), music.end(),
                                    [](Sint16 a, Sint16 b) { return std::abs(int(a)) < std::abs(int(b)); });
    std::size_t centre = static_cast<std::size_t>(loudest - music.begin());
    const std::vector<Sint16>& blip = *std::max_element(
        blips.begin(), blips.end(), [](const auto& a, const auto& b) { return peak(a) < peak(b); });
    constexpr std::size_t kSecond = kSampleRate * kOutputChannels;
    constexpr std::size_t kStride = kSecond / 20;
    std::size_t begin = centre > kSecond / 2 ? (centre - kSecond / 2) & ~std::size_t{1} : 0;
    std::size_t end = std::min(music.size(), begin + kSecond);
    int largest = 0;
    for (std::size_t i = begin; i < end; ++i) {
        int sum = scaled(music[i], kMusicVolume);
        for (std::size_t start = begin; start <= i; start += kStride) {
            if (i - start < blip.size())
                sum += scaled(blip[i - start], kBlipVolume);
        }
        largest = std::max(largest, std::abs(sum));
    }
    EXPECT_LE(largest, 32767);
    EXPECT_GT(largest, scaled(music_peak, kMusicVolume)) << "the blips were mixed in";
}

}  // namespace
}  // namespace gf::audio
