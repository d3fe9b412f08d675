// The game's SoundOutput on SDL2_mixer: the embedded music, four character blips and six player blips.
//
// The music is handed to the mixer as a stream: its MP3 header is checked when the output opens, and
// the mixer decodes it bit by bit on its own audio thread while it plays, so opening takes a few
// milliseconds and the title screen never waits for three minutes of music to decode. Blips are short
// and decoded whole at opening. The blip track is a group of kBlipChannels mixer channels
// (mix_levels.h); the music plays on the mixer's music track.
//
// If the audio device goes away while the game runs, SDL keeps accepting the mixer's commands and
// the game plays on silently.
#pragma once

#include "audio/audio.h"

#include <memory>
#include <string>

namespace gf::audio {

// Starts the audio engine and decodes the embedded sounds, in the order music, character blips,
// player blips; the first failure is the error.
Result<std::unique_ptr<SoundOutput>, std::string> open_mixer_output();

}  // namespace gf::audio
