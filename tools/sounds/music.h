// The background music: a calm piece in D major at 80 beats a minute, 64 bars of 4/4 (192 s).
//
// Soft detuned pads carry an eight-bar progression; a plucked-string arpeggio and a round bass join after
// the intro, a bell-like melody sings over the middle, a brush of shaker and a soft kick keep time in the
// fuller sections, and everything breathes in a stereo echo and a room reverb.
#pragma once

#include "wav.h"

namespace gf::sounds {

inline constexpr double kMusicSeconds = 192.0;

Stereo render_music();

}  // namespace gf::sounds
