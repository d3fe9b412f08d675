/*
 * Audio over a SoundOutput: create wraps the opened mixer output, and play_blip asks the output
 * for the speaker's set size and draws an index from rng_.
 */
#include "audio/audio.h"

#include "audio/mixer_output.h"

namespace gf::audio {

Result<Audio, std::string> Audio::create() {
    GF_TRY(output, open_mixer_output());
    return Audio(std::move(output));
}

Audio::Audio(std::unique_ptr<SoundOutput> output, std::uint64_t seed)
    : output_(std::move(output)), rng_(seed) {}

Result<Ok, std::string> Audio::play_music(const ConsoleSink& console) {
    if (music_playing_)
        return Ok{};
    console("Playin' some tunes!");
    GF_CHECK(output_->start_music());
    music_playing_ = true;
    return Ok{};
}

Result<Ok, std::string> Audio::play_blip(world::DialogueCharacter speaker) {
    std::size_t count = output_->blip_count(speaker);
    if (count == 0)
        return Err(std::string("No blips!"));
    // count is at least 1 here, so count - 1 never wraps; three blips give 0, 1 or 2.
    std::uniform_int_distribution<std::size_t> pick(0, count - 1);
    return output_->play_blip(speaker, pick(rng_));
}

}  // namespace gf::audio
