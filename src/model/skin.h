// The character's skin: where each of its seven joints rests, read from the character model.
//
// The joints, in skin order (the bone index everywhere): 0 Root, 1 Back Foot Right, 2 Tail,
// 3 Front Foot Right, 4 Head, 5 Front Foot Left, 6 Back Foot Left. For each, the skin keeps the x and y
// translation of its inverse bind matrix (elements 12 and 13, column-major), the negated rest position
// of the joint. `load_skin` reports "No skins in this GLTF!" or "No inverse bind matrices!" (or the
// parser's "Invalid GLTF file!") as its error; `character_skin` loads the embedded character once, on
// first use, and stops the game if that fails.
#pragma once

#include "model/loaders.h"

#include <array>

namespace gf::model {

inline constexpr std::size_t kCharacterJoints = 7;

using JointOffset = std::array<float, 2>;
using CharacterSkin = std::array<JointOffset, kCharacterJoints>;

Result<CharacterSkin, std::string> load_skin(ModelBytes bytes);

// CHARACTER_SKIN: the embedded character's skin, loaded on first use and kept for the program's life.
const CharacterSkin& character_skin();

}  // namespace gf::model
