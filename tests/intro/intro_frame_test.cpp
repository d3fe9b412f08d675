// The intro scene's records worked out on the processor: the phase table at the starts and ends of
// the phases (the seams between them), the size that must be nothing rather than NaN before 3.5 s,
// the strands' camera and the character's uniform record, and no frame for an area without height.
#include "intro/intro_frame.h"
#include "intro/intro_primitive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace gf::intro {
namespace {

using namespace std::chrono_literals;

constexpr float kA = 16.0f / 9.0f;
constexpr float kHalfPi = std::numbers::pi_v<float> / 2;
const Instant kStart = Instant{} + 1000s;

struct Expected {
    float size, radius, strength;
    Vec2 base;
    float angle, depth, stride, lift;
};

void expect_shape(const PhaseShape& got, const Expected& want) {
    EXPECT_NEAR(got.size, want.size, 1e-5f);
    EXPECT_NEAR(got.sphere_radius, want.radius, 1e-5f);
    EXPECT_NEAR(got.noise_strength, want.strength, 1e-5f);
    EXPECT_NEAR(got.base.x, want.base.x, 1e-5f);
    EXPECT_NEAR(got.base.y, want.base.y, 1e-5f);
    EXPECT_NEAR(got.body_angle, want.angle, 1e-5f);
    EXPECT_NEAR(got.depth, want.depth, 1e-5f);
    EXPECT_NEAR(got.stride, want.stride, 1e-5f);
    EXPECT_NEAR(got.lift, want.lift, 1e-5f);
}

TEST(PhaseTableTest, ValuesAtThePhasesStartsAndEnds) {
    struct Row {
        const char* what;
        std::uint8_t phase;
        float u;
        Expected want;
    };
    // Hand values: phase 1 at 5.5 s has f = 0.8, d = 16/15, so size 0.1·√(16/15) and radius 0.4·16/15;
    // at 6 s f = 1 and d = 1. Phase 3's l and phase 4's m run from 0 to 1 over 2.5 s and 1.5 s.
    const Row rows[] = {
        {"phase 1 at its start", 1, 0.0f, {0, 0, 0, {0.5f * kA, 0.45f}, 0, 0.06f, 0, 0}},
        {"phase 1 overshoot",
         1,
         5.5f,
         {0.1032796f, 0.4266667f, 1.5f * std::tanh(2.75f), {0.5f * kA, 0.45f}, 0, 0.06f, 0.896f, 1.0666667f}},
        {"phase 1 settled",
         1,
         6.0f,
         {0.1f, 0.4f, 1.5f * std::tanh(3.0f), {0.5f * kA, 0.45f}, 0, 0.06f, 1, 1}},
        {"phase 2", 2, 30.0f, {0.1f, 0.4f, 1.5f, {0.5f * kA, 0.45f}, 0, 0.06f, 1, 1}},
        {"phase 3 at its start", 3, 0.0f, {0.1f, 0.4f, 1.5f, {0.5f * kA, 0.45f}, 0, 0.06f, 1, 1}},
        {"phase 3 at its end", 3, 2.5f, {0.25f, 0.0f, 2.1f, {kA, 0.3f}, kHalfPi, 0.2f, 1, 1}},
        {"phase 3 held", 3, 9.0f, {0.25f, 0.0f, 2.1f, {kA, 0.3f}, kHalfPi, 0.2f, 1, 1}},
        {"phase 4 at its start", 4, 0.0f, {0.35f, 0.0f, 2.1f, {kA, 0.3f}, kHalfPi, 0.2f, 1, 1}},
        {"phase 4 at its end", 4, 1.5f, {0.1f, 0.0f, 4.2f, {0.25f, 0.75f}, 0, 0.2f, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        expect_shape(phase_shape(row.phase, row.u, kA), row.want);
    }
}

TEST(PhaseTableTest, BeforeThreeAndAHalfSecondsTheCharacterIsNothingNotNaN) {
    // f = 0 there, and (0 - 0.8)² / 0.64 rounds to a hair above 1 in f32.
    for (float u : {0.0f, 0.5f, 1.0f, 2.0f, 3.0f, 3.4999f, 3.5f}) {
        SCOPED_TRACE(u);
        const PhaseShape shape = phase_shape(1, u, kA);
        EXPECT_EQ(shape.size, 0.0f);
        EXPECT_EQ(shape.sphere_radius, 0.0f);
        EXPECT_EQ(shape.lift, 0.0f);
    }
}

TEST(PhaseTableTest, AtTheEndOfTheFadeAllFourFeetStandOnTheBasePoint) {
    const PhaseShape shape = phase_shape(4, 1.5f, kA);
    for (float t : {0.0f, 3.3f, 17.0f}) {
        SCOPED_TRACE(t);
        const character::CharacterPose pose = intro_pose(shape, t);
        for (Vec2 foot : {pose.front.foot_a, pose.front.foot_b, pose.rear.foot_a, pose.rear.foot_b}) {
            EXPECT_NEAR(foot.x, 0.25f, 1e-6f);
            EXPECT_NEAR(foot.y, 0.75f, 1e-6f);
        }
    }
}

TEST(PhaseTableTest, PromptPoseStandsOnTheBasePointWithFeetApart) {
    // Phase 2, T = 0: φ = 0, ψ = 0, θ = 0; the front feet at p + (s, 0) and p + (0.9 s, 0.2 s·sin 0.02),
    // the rear ones at p + (−s, 0.2 s·cos(−0.01)) and p + (−0.9 s, 0.2 s·cos(−0.02)).
    const PhaseShape shape = phase_shape(2, 0.0f, kA);
    const character::CharacterPose pose = intro_pose(shape, 0.0f);
    const Vec2 p{0.5f * kA, 0.45f};
    EXPECT_NEAR(pose.front.foot_a.x, p.x + 0.1f, 1e-6f);
    EXPECT_NEAR(pose.front.foot_a.y, p.y, 1e-6f);
    EXPECT_NEAR(pose.front.foot_b.x, p.x + 0.09f, 1e-6f);
    EXPECT_NEAR(pose.front.foot_b.y, p.y + 0.02f * std::sin(0.02f), 1e-6f);
    EXPECT_NEAR(pose.rear.foot_a.x, p.x - 0.1f, 1e-6f);
    EXPECT_NEAR(pose.rear.foot_a.y, p.y + 0.02f * std::cos(0.01f), 1e-6f);
    EXPECT_NEAR(pose.rear.foot_b.x, p.x - 0.09f, 1e-6f);
    EXPECT_NEAR(pose.front.angle, 0.0f, 1e-6f);
    EXPECT_NEAR(pose.rear.angle, 0.1f, 1e-6f);  // θ + ψ + 0.1·cos 0
    EXPECT_TRUE(pose.front.facing_right && pose.rear.facing_right);
    EXPECT_FALSE(pose.rear_from_history);
}

// clip = camera · (p, 1), then divided by w.
std::array<float, 4> project(const std::array<float, 16>& m, std::array<float, 3> p) {
    std::array<float, 4> c{};
    for (int row = 0; row < 4; ++row) {
        c[row] = m[0 * 4 + row] * p[0] + m[1 * 4 + row] * p[1] + m[2 * 4 + row] * p[2] + m[3 * 4 + row];
    }
    return c;
}

TEST(StrandCameraTest, LooksAtTheSphereWithReverseDepth) {
    const auto m = strand_camera(kA);
    // The sphere is where the camera looks: the middle of the picture, at distance |(6.6, 4, 1.6)|.
    const float distance = std::sqrt(6.6f * 6.6f + 4.0f * 4.0f + 1.6f * 1.6f);
    const auto centre = project(m, kSpherePosition);
    EXPECT_NEAR(centre[0] / centre[3], 0.0f, 1e-5f);
    EXPECT_NEAR(centre[1] / centre[3], 0.0f, 1e-5f);
    EXPECT_NEAR(centre[3], distance, 1e-4f);
    EXPECT_NEAR(centre[2] / centre[3], 0.5f / distance, 1e-6f);

    // Half a unit along the camera's right, r = normalize(f × up) ∝ (−5.6, 6.6, 6.6): right of the
    // middle by 3.732051 / A · 0.5 / distance, neither up nor down.
    const float n = std::sqrt(5.6f * 5.6f + 2 * 6.6f * 6.6f);
    const std::array<float, 3> right{1.6f - 0.5f * 5.6f / n, 4.0f + 0.5f * 6.6f / n, 1.6f + 0.5f * 6.6f / n};
    const auto side = project(m, right);
    EXPECT_NEAR(side[0] / side[3], kFocalFactor / kA * 0.5f / distance, 1e-5f);
    EXPECT_NEAR(side[1] / side[3], 0.0f, 1e-5f);

    // Straight up in the world (y) lies in the upper half of the picture.
    const auto up = project(m, {1.6f, 5.0f, 1.6f});
    EXPECT_GT(up[1] / up[3], 0.0f);
}

TEST(IntroFrameTest, CharacterRecordSpansTheAreaAndTheStrandsFollowThePhase) {
    IntroState intro = IntroState::begin(kStart);
    intro.phase = 3;
    intro.phase_started_at = kStart + 20s;
    const auto frame = intro_frame(intro, 1600, 900, kStart + 20s + 2500ms);
    ASSERT_TRUE(frame);
    const shaders::ActiveLevelUniforms& u = frame->uniforms;
    EXPECT_NEAR(u.time, 22.5f, 1e-4f);
    EXPECT_NEAR(u.character_size, 0.25f, 1e-6f);
    EXPECT_NEAR(u.character_depth, 0.2f, 1e-6f);
    EXPECT_NEAR(u.aspect_ratio, kA, 1e-6f);
    EXPECT_NEAR(u.scene_aspect_ratio, 1 / kA, 1e-6f);
    EXPECT_EQ(u.character_position, (Vec2{u.aspect_ratio, 0}));
    EXPECT_EQ(u.camera_position, (Vec2{0, 0}));
    EXPECT_TRUE(std::isinf(u.mouse_position.x) && std::isinf(u.inspector_uvs_strong.y));
    EXPECT_EQ(u.quadtree_expansion, 0.48f);
    EXPECT_EQ(u.scale, 0.2f);
    EXPECT_EQ(u.numeral_size, 0.0f);

    const TubeUniforms& t = frame->tube_uniforms;
    EXPECT_NEAR(t.time, 0.225f, 1e-6f);
    EXPECT_NEAR(t.noise_strength, 2.1f, 1e-6f);
    EXPECT_NEAR(t.step_size, 0.04f, 1e-7f) << "capped once the noise strength passes 1";
    EXPECT_EQ(t.sphere_radius, 0.0f);
    EXPECT_EQ(t.sphere_position, kSpherePosition);
    EXPECT_EQ(t.camera_position, kStrandEye);
    EXPECT_EQ(t.tube_thickness, 0.01f);
    EXPECT_EQ(t.grid_spacing, 0.1f);
    EXPECT_EQ(t.noise_scale, 0.5f);

    // Bone 0 is the root, always at the origin.
    EXPECT_EQ(frame->bones[0].position, (Vec2{0, 0}));
    EXPECT_EQ(frame->bones[0].angle, 0.0f);
}

TEST(IntroFrameTest, FirstFrameHasStillShortStrands) {
    // At the very start the noise has no strength yet, so the segments have no length.
    const auto frame = intro_frame(IntroState::begin(kStart), 320, 180, kStart);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->tube_uniforms.noise_strength, 0.0f);
    EXPECT_EQ(frame->tube_uniforms.step_size, 0.0f);
    EXPECT_EQ(frame->uniforms.character_size, 0.0f);
}

TEST(IntroFrameTest, AnAreaWithoutRoomDrawsNothing) {
    const IntroState intro = IntroState::begin(kStart);
    EXPECT_FALSE(intro_frame(intro, 1920, 0, kStart));
    EXPECT_FALSE(intro_frame(intro, 0, 1080, kStart));
    EXPECT_FALSE(intro_frame(intro, -3, 10, kStart));
    EXPECT_TRUE(intro_frame(intro, 1, 1, kStart));
}

TEST(IntroPrimitiveDeathTest, RenderingWithoutAPreparedPipelineStopsTheGame) {
    const auto frame = intro_frame(IntroState::begin(kStart), 320, 180, kStart);
    ASSERT_TRUE(frame);
    IntroPrimitive primitive(*frame);
    const ui::Storage empty;
    EXPECT_DEATH(primitive.render(nullptr, empty, nullptr, {0, 0, 320, 180}), "GPU error rendering intro!");
}

}  // namespace
}  // namespace gf::intro
