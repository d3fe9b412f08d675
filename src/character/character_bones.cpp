#include "character/character_pose.h"

#include <cmath>

namespace gf::character {
namespace {

// Where the tail rests relative to the back foot, and the head relative to the front foot: the offsets
// the model's joint hierarchy holds.
constexpr Vec2 kTailFromBackFoot{-0.83849f, 1.01327f};
constexpr Vec2 kHeadFromFrontFoot{0.522637f, 1.40851f};

// The rig's scaled rotation: size · rotation(θ) · (flip x when m is −1), the processor twin of the
// skinning stage's `bone_rotation` times the character size.
struct Mat {
    Vec2 column_x;
    Vec2 column_y;
    Vec2 operator*(Vec2 v) const { return column_x * v.x + column_y * v.y; }
};
Mat scaled_rotation(float theta, float mirror, float size) {
    return {Vec2{std::cos(theta), std::sin(theta)} * (size * mirror),
            Vec2{-std::sin(theta), std::cos(theta)} * size};
}
Vec2 rotate(Vec2 v, float beta) {
    return {std::cos(beta) * v.x - std::sin(beta) * v.y, std::sin(beta) * v.x + std::cos(beta) * v.y};
}
float mirror_of(const StepPose& pose) {
    return pose.facing_right ? 1.0f : -1.0f;
}
Vec2 offset(const model::JointOffset& joint) {
    return {joint[0], joint[1]};
}

}  // namespace

CharacterBones character_bones(const CharacterPose& pose, float size) {
    return character_bones(pose, size, model::character_skin());
}

CharacterBones character_bones(const CharacterPose& pose, float size, const model::CharacterSkin& skin) {
    const StepPose& front = pose.front;
    const StepPose& rear = pose.rear;
    const float mf = mirror_of(front);
    const float mr = mirror_of(rear);
    // A rear taken from the history leans its feet towards the front's heading, so the body bends along
    // the path instead of snapping between the two headings.
    const float tail = pose.rear_from_history ? 0.2f * rear.angle + 0.8f * front.angle : rear.angle;
    const Mat f = scaled_rotation(front.angle, mf, size);
    const Mat g = scaled_rotation(rear.angle, mr, size);
    const Mat k = scaled_rotation(tail, mr, size);

    CharacterBones bones;
    bones[0] = {{0.0f, 0.0f}, 0.0f, 1.0f};
    bones[1] = {rear.foot_b + k * offset(skin[1]), tail, mr};
    bones[2] = {(rear.foot_a + rear.foot_b) * 0.5f + g * (kTailFromBackFoot + offset(skin[2])),
                rear.angle + 0.1f * rear.sway, mr};
    bones[3] = {front.foot_a + f * offset(skin[3]), front.angle, mf};
    bones[4] = {(front.foot_a + front.foot_b) * 0.5f +
                    f * rotate(kHeadFromFrontFoot, 0.1f * front.sway - 0.1f) + f * offset(skin[4]),
                front.angle - 0.1f * front.sway, mf};
    bones[5] = {front.foot_b + f * offset(skin[5]), front.angle, mf};
    bones[6] = {rear.foot_a + k * offset(skin[6]), tail, mr};
    return bones;
}

}  // namespace gf::character
