// The game's sound rules on a recording output: the music starts once per run, a failed start is
// tried again, blips are picked uniformly from the speaker's own set, and an empty set is an error.
#include "audio/audio.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace gf::audio {
namespace {

using world::DialogueCharacter;

struct Recording {
    int music_starts = 0;
    std::vector<std::pair<DialogueCharacter, std::size_t>> blips;
    bool music_fails = false;
    std::size_t character_blips = 4;
    std::size_t player_blips = 6;
};

class RecordingOutput final : public SoundOutput {
  public:
    explicit RecordingOutput(Recording& record) : record_(record) {}
    Result<Ok, std::string> start_music() override {
        if (record_.music_fails)
            return Err(std::string("device busy"));
        ++record_.music_starts;
        return Ok{};
    }
    std::size_t blip_count(DialogueCharacter speaker) const override {
        return speaker == DialogueCharacter::Rodedad ? record_.character_blips : record_.player_blips;
    }
    Result<Ok, std::string> play_blip(DialogueCharacter speaker, std::size_t index) override {
        record_.blips.emplace_back(speaker, index);
        return Ok{};
    }

  private:
    Recording& record_;
};

TEST(AudioTest, MusicStartsOncePerRunAndSaysSoOnce) {
    Recording record;
    Audio audio(std::make_unique<RecordingOutput>(record), 1);
    CapturedConsole console;
    for (int press = 0; press < 3; ++press)
        EXPECT_TRUE(audio.play_music(console.sink()));
    EXPECT_EQ(record.music_starts, 1);
    EXPECT_EQ(console.lines, std::vector<std::string>{"Playin' some tunes!"});
    EXPECT_TRUE(audio.music_playing());
}

TEST(AudioTest, AMusicStartThatFailsIsTriedAgainLater) {
    Recording record;
    record.music_fails = true;
    Audio audio(std::make_unique<RecordingOutput>(record), 1);
    CapturedConsole console;
    auto failed = audio.play_music(console.sink());
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "device busy");
    EXPECT_FALSE(audio.music_playing());
    record.music_fails = false;
    EXPECT_TRUE(audio.play_music(console.sink()));
    EXPECT_EQ(record.music_starts, 1);
    // Each attempt announces itself: the line comes before the engine is asked.
    EXPECT_EQ(console.lines.size(), 2u);
}

TEST(AudioTest, BlipsComeFromTheSpeakersOwnSetAndCoverItUniformly) {
    Recording record;
    Audio audio(std::make_unique<RecordingOutput>(record), 12345);
    constexpr int kDraws = 6000;
    for (int i = 0; i < kDraws; ++i)
        ASSERT_TRUE(audio.play_blip(DialogueCharacter::Player));
    for (int i = 0; i < kDraws; ++i)
        ASSERT_TRUE(audio.play_blip(DialogueCharacter::Rodedad));
    std::map<std::pair<DialogueCharacter, std::size_t>, int> counts;
    for (const auto& blip : record.blips)
        ++counts[blip];
    // Six player blips and four character blips, each drawn about equally often: with 6000 draws a
    // count is binomial with a standard deviation under 40, so ±200 is far outside chance.
    ASSERT_EQ(counts.size(), 10u);
    for (const auto& [blip, count] : counts) {
        double expected = blip.first == DialogueCharacter::Player ? kDraws / 6.0 : kDraws / 4.0;
        EXPECT_NEAR(count, expected, 200) << "blip " << blip.second;
        EXPECT_LT(blip.second, blip.first == DialogueCharacter::Player ? 6u : 4u);
    }
    // Picked afresh every time, so the same blip does repeat now and then.
    int repeats = 0;
    for (std::size_t i = 1; i < record.blips.size(); ++i)
        repeats += record.blips[i] == record.blips[i - 1];
    EXPECT_GT(repeats, 0);
}

TEST(AudioTest, AnEmptySetIsNoBlips) {
    Recording record;
    record.character_blips = 0;
    Audio audio(std::make_unique<RecordingOutput>(record), 1);
    auto played = audio.play_blip(DialogueCharacter::Rodedad);
    ASSERT_FALSE(played);
    EXPECT_EQ(played.error(), "No blips!");
    EXPECT_TRUE(record.blips.empty());
}

}  // namespace
}  // namespace gf::audio
