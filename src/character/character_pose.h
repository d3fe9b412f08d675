// The character's pose: a flat creature of seven joints with no keyframed animation. Every frame its pose
// is worked out afresh from the walker's step history and the run time, so the drawn body always agrees
// with the walk. The front half (front feet and head) is posed from the latest step due, the rear half
// (back feet and tail) from the step about 0.35 s earlier, so the body follows the path the walker took.
//
//   auto bones = gf::character::character_pose(walker.movement_steps, elapsed, step_duration,
//                                               level.start, size);   // seven bones, joint order
//
// The level calls `character_pose` every frame; the intro and the level select build their own
// `CharacterPose` and call `character_bones`. Nothing here fails or keeps state between calls, apart
// from the skin table the bones read (loaded once from the embedded character model).
#pragma once

#include "automaton/history.h"
#include "model/skin.h"
#include "shaders/uniforms.h"

#include <array>

namespace gf::character {

// The seven bones of one character, in joint order: 0 Root, 1 Back Foot Right, 2 Tail,
// 3 Front Foot Right, 4 Head, 5 Front Foot Left, 6 Back Foot Left.
using CharacterBones = std::array<shaders::Bone, shaders::kBonesPerCharacter>;

// The pose of one half of the body.
struct StepPose {
    // Two foot points, scene units.
    Vec2 foot_a;
    Vec2 foot_b;
    // Body heading, radians.
    float angle = 0.0f;
    // A small oscillation that swings the head and tail.
    float sway = 0.0f;
    bool facing_right = true;
    friend bool operator==(const StepPose&, const StepPose&) = default;
};

struct CharacterPose {
    StepPose front;
    StepPose rear;
    // The rear was posed from an earlier step of the history (the tail then leans into the front's heading).
    bool rear_from_history = false;
    friend bool operator==(const CharacterPose&, const CharacterPose&) = default;
};

// Which half of the body a step is posed for: a fall wobbles the two halves in opposite directions.
enum class BodyHalf { Front, Rear };

// The pose of `half` at run time `t` for one step of the history; `size` is the character size.
StepPose movement_pose(const MovementStep& step, RunTime t, BodyHalf half, float size);

// The standing pose before any step is due: both halves at `position`, the front angled −π/4 and the rear
// +π/4, no sway, facing right.
CharacterPose rest_pose(Vec2 position);

// The pose at `elapsed` run time for a character of `size`: the rest pose at record 0's position (or
// `fallback` for an empty history) while no step is due, else the front from the latest due step and the rear
// from the one 0.35 s earlier (record 0 at time zero, turning from the rest angle, while the history is
// shorter than that). The rear trails by at least one step, also when a step lasts longer than 0.35 s (scenes
// of fewer than 18 cells). A step duration of zero or less counts every recorded step as due.
CharacterPose choose_pose(const MovementHistory& history, RunTime elapsed, RunTime step_duration,
                          Vec2 fallback, float size);

// The bones of the pose at `elapsed`: `character_bones` of `choose_pose`.
CharacterBones character_pose(const MovementHistory& history, RunTime elapsed, RunTime step_duration,
                              Vec2 fallback, float size);

// The bones of `pose` for a character of `size`, over the embedded character's skin.
CharacterBones character_bones(const CharacterPose& pose, float size);
// The same over a given skin table.
CharacterBones character_bones(const CharacterPose& pose, float size, const model::CharacterSkin& skin);

}  // namespace gf::character
