// Names of the embedded textures and sounds (look them up with gf::embed::find).
//
// All are made at build time by the project's own generators (tools/textures, tools/sounds); see
// assets/textures/files.cmake and assets/sounds/files.cmake. The images decode with stb_image, the
// sounds with the audio engine's decoders.
#pragma once

#include <array>
#include <string_view>

namespace gf {

// 32 by 32 RGB multi-channel distance fields of the digits 0 and 1: the median of the three channels is
// 0.5 on the outline, above it inside; one unit of the median is four texels of distance.
inline constexpr std::string_view SDF_ZERO_PNG = "textures/sdf_zero.png";
inline constexpr std::string_view SDF_ONE_PNG = "textures/sdf_one.png";
// 256 by 256 RGBA grey label paper of the start machine's tape, with the words of its controls.
inline constexpr std::string_view TAPE_LABEL_PNG = "textures/tape_label.png";

// The background music: MPEG-1 Layer III, 48 kHz, joint stereo, about three minutes.
inline constexpr std::string_view MUSIC_MP3 = "sounds/music.mp3";
// Typing blips, 48 kHz 16-bit stereo WAV: four for the character, six for the player.
inline constexpr std::array<std::string_view, 4> CHARACTER_BLIP_WAVS{
    "sounds/character_blip_1.wav",
    "sounds/character_blip_2.wav",
    "sounds/character_blip_3.wav",
    "sounds/character_blip_4.wav",
};
inline constexpr std::array<std::string_view, 6> PLAYER_BLIP_WAVS{
    "sounds/player_blip_1.wav", "sounds/player_blip_2.wav", "sounds/player_blip_3.wav",
    "sounds/player_blip_4.wav", "sounds/player_blip_5.wav", "sounds/player_blip_6.wav",
};

}  // namespace gf
