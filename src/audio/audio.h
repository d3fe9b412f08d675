// Audio (module gf_audio): the game's background music and the typing blips of its dialogue.
//
//   auto audio = gf::audio::Audio::create();          // the mixer; an error text when it cannot start
//   if (!audio) console("Sound error: " + audio.error());
//   audio->play_music(console);                       // once per run, whatever calls it later
//   audio->play_blip(world::DialogueCharacter::Player);
//
// `Audio` holds what the game decides about sound: the music starts only once per run, and a blip is
// picked uniformly from the speaker's set. What actually makes the sound is a `SoundOutput`: the
// SDL2_mixer one in the game (mixer_output.h), a recording one in tests, so the whole application
// runs headless. All calls come from the main thread; the mixer mixes on its own audio thread.
// Failures are error texts; none of them stops the game.
#pragma once

#include "base/console.h"
#include "base/result.h"
#include "game/world/dialogue.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <string>

namespace gf::audio {

// What plays the decoded sounds.
class SoundOutput {
  public:
    virtual ~SoundOutput() = default;
    // Starts the music on the main track; it plays once to its end.
    virtual Result<Ok, std::string> start_music() = 0;
    // How many blips the speaker's set holds.
    virtual std::size_t blip_count(world::DialogueCharacter speaker) const = 0;
    // Plays blip `index` of the speaker's set on the blip track and lets it play out.
    virtual Result<Ok, std::string> play_blip(world::DialogueCharacter speaker, std::size_t index) = 0;
};

class Audio {
  public:
    // The game's mixer with the embedded music and blips: the engine's or a decoder's error when
    // any of it cannot start.
    static Result<Audio, std::string> create();

    explicit Audio(std::unique_ptr<SoundOutput> output, std::uint64_t seed = std::random_device{}());

    // Starts the music unless it already plays: prints "Playin' some tunes!" first. A failure leaves
    // the music off, so that a later call tries again.
    Result<Ok, std::string> play_music(const ConsoleSink& console);
    // One blip of the speaker's set, picked afresh each time; "No blips!" for an empty set.
    Result<Ok, std::string> play_blip(world::DialogueCharacter speaker);

    bool music_playing() const { return music_playing_; }
    SoundOutput& output() { return *output_; }

  private:
    std::unique_ptr<SoundOutput> output_;
    std::mt19937_64 rng_;
    bool music_playing_ = false;
};

}  // namespace gf::audio
