// The typing blips: short voiced chirps, four for the character and six for the player.
//
// The character speaks in bright, slightly rising chirps; the player in rounder, lower drops. Each blip
// lasts 0.125 to 0.168 s and ends in silence, so that blips played on every frame of typing never click.
#pragma once

#include <vector>

#include "wav.h"

namespace gf::sounds {

std::vector<Stereo> character_blips();
std::vector<Stereo> player_blips();

}  // namespace gf::sounds
