// The level select's frame data headless: the connection tubes of the embedded world, the machines'
// records, the strands' camera against the intro's, and the uniform record through a flight into a
// level and back, all on an injected clock.
#include "game/level_select/render/level_select_frame.h"
#include "level_select_world.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

namespace gf::game {
namespace {

using namespace std::chrono_literals;
// A fixed start 5000 s past the clock's zero, so offsets before it, such as the return case's −2
// s, still give a valid instant.
const Instant kT0 = Instant{} + 5000s;

// Builds the state from the embedded test world, passing kT0 both to the open-levels record and as
// the state's creation time.
LevelSelectState embedded_state() {
    return LevelSelectState::create(test_world::embedded_world(), test_world::all_open(false, kT0), kT0);
}

// The world's six connections: the map positions of their ends, the place of the tube among its
// level's tubes (level 4's newest connection, to level 5, leaves first), and the chord length
// |P3 − P0| with P0 = A + (−0.771919, −0.64997) + (0.2331 n, 0) and P3 = B + (−1.097, 0.5198), worked out
// by hand from the map positions; segments are whole tenths of the chord.
struct Connection {
    // The map positions of the level the tube leaves and the level it reaches.
    Vec2 from;
    Vec2 to;
    // The tube's place among its level's tubes; each step moves P0 right by 0.2331.
    float n;
    // The expected chord |P3 − P0|; the expected segment count is its whole tenths, so 1.17049
    // gives 11 and 2.11307 gives 21.
    float length;
    std::uint32_t segments;
};
// Worked first row: from (0, 8) to (−0.5, 6), P0 = (−0.771919, 7.35003) and P3 = (−1.597, 6.5198),
// so the chord is hypot(−0.825081, −0.83023) = 1.17049, or 11 segments. Only the last row has n =
// 1, the second tube leaving level 5 at (0.3, 0).
const Connection kConnections[] = {
    {{0.0f, 8.0f}, {-0.5f, 6.0f}, 0, 1.17049f, 11},  {{-0.5f, 6.0f}, {1.0f, 4.0f}, 0, 1.43865f, 14},
    {{1.0f, 4.0f}, {0.5f, 2.0f}, 0, 1.17049f, 11},   {{0.5f, 2.0f}, {0.3f, 0.0f}, 0, 0.98234f, 9},
    {{0.3f, 0.0f}, {-1.0f, -2.0f}, 0, 1.82488f, 18}, {{0.3f, 0.0f}, {2.5f, -2.5f}, 1, 2.11307f, 21},
};

// Each table row must match exactly one of the state's curves by its two ends, within 1e-4. It
// then checks that curve's segment count and radius, and the table's own chord.
TEST(LevelSelectFrame, EmbeddedConnectionsHaveTheirLengthsAndSegments) {
    const LevelSelectState state = embedded_state();
    ASSERT_EQ(state.connection_curves.size(), std::size(kConnections));
    std::uint32_t total = 0;
    for (const Connection& c : kConnections) {
        const Vec2 p0{c.from.x - 0.771919f + 0.2331f * c.n, c.from.y - 0.64997f};
        const Vec2 p3{c.to.x - 1.097f, c.to.y + 0.5198f};
        SCOPED_TRACE(testing::Message() << "connection to (" << c.to.x << ", " << c.to.y << ")");
        const nodes::LinkCurve* found = nullptr;
        for (const nodes::LinkCurve& curve : state.connection_curves) {
            if (std::abs(curve.p0.x - p0.x) < 1e-4f && std::abs(curve.p0.y - p0.y) < 1e-4f) {
                // The curve keeps its later control points as steps from P0, so its far end is P0
                // plus all three steps.
                const Vec2 end = curve.p0 + curve.c1 + curve.c2 + curve.c3;
                if (std::abs(end.x - p3.x) < 1e-4f && std::abs(end.y - p3.y) < 1e-4f)
                    found = &curve;
            }
        }
        ASSERT_NE(found, nullptr);
        // This checks the hand-worked chord against the ends the curve was matched on, not a
        // length stored in the curve.
        EXPECT_NEAR(std::hypot(p3.x - p0.x, p3.y - p0.y), c.length, 1e-4f);
        // The curve holds its segment count as a float, so the table's integer is converted before
        // the exact comparison.
        EXPECT_EQ(found->segments, static_cast<float>(c.segments));
        EXPECT_FLOAT_EQ(found->radius, 0.05f);
        total += c.segments;
    }
    // Cut curve after curve, in the state's curve order; each tube's first segment starts at its P0 and
    // neighbours within a tube share their ends.
    const auto links = connection_link_instances(state.connection_curves);
    EXPECT_EQ(links.size(), total);
    // 11 + 14 + 11 + 9 + 18 + 21 = 84; any change to the segment rule shows up here as well as per
    // row.
    EXPECT_EQ(total, 84u);
    std::size_t at = 0;
    for (const nodes::LinkCurve& curve : state.connection_curves) {
        const auto count = static_cast<std::size_t>(curve.segments);
        EXPECT_NEAR(links[at].start_position.x, curve.p0.x, 1e-5f);
        EXPECT_NEAR(links[at].start_position.y, curve.p0.y, 1e-5f);
        for (std::size_t i = at + 1; i < at + count; ++i) {
            // Within a tube the shared ends must be bit-equal, not just near. Across tubes nothing
            // is checked, since the loop starts again at each curve's P0.
            EXPECT_EQ(links[i].start_position, links[i - 1].end_position);
        }
        at += count;
    }
}

// Only a Level hover whose entry names one of the seven levels marks that level. A store-page
// hover, no hover, or entry 99 mark none, even when the entry is a valid index.
TEST(LevelSelectFrame, LevelInstancesMarkOnlyTheHoveredLevel) {
    LevelSelectState state = embedded_state();
    struct Case {
        LevelSelectHover hover;
        dag::NodeIndex entry;
        int hovered;  // −1: none
    };
    const Case cases[] = {{LevelSelectHover::Level, 2, 2},
                          {LevelSelectHover::Level, 0, 0},
                          {LevelSelectHover::StorePage, 2, -1},
                          {LevelSelectHover::Nothing, 3, -1},
                          {LevelSelectHover::Level, 99, -1}};
    // The same seven map positions that the connection table's ends use, in node order.
    const Vec2 positions[] = {{0, 8}, {-0.5f, 6}, {1, 4}, {0.5f, 2}, {0.3f, 0}, {-1, -2}, {2.5f, -2.5f}};
    for (const Case& c : cases) {
        const auto levels = level_instances(state.levels, c.hover, c.entry);
        ASSERT_EQ(levels.size(), 7u);
        for (int i = 0; i < 7; ++i) {
            LevelInstance expected;
            expected.position[0] = positions[i].x;
            expected.position[1] = positions[i].y;
            // Every level expects the same lights: channels 0 and 2 at one, the others left as a
            // default LevelInstance has them.
            expected.lights[0] = 1.0f;
            expected.lights[2] = 1.0f;
            expected.hovered = i == c.hovered ? 1.0f : 0.0f;
            EXPECT_EQ(levels[i], expected) << debug_text(levels[i]);
        }
    }
}

// At zoom 5 with no pan, the eye must equal the intro's exactly. Then for three aspect ratios the
// 16 matrix entries must agree within 1e-6.
TEST(LevelSelectFrame, StrandCameraAtZoomFiveAndNoPanIsTheIntros) {
    const auto eye = tube_camera_position({0, 0}, 5.0f);
    EXPECT_EQ(eye, intro::kStrandEye);
    for (float aspect : {16.0f / 9.0f, 1.0f, 0.5f}) {
        const auto ours = tube_camera(eye, aspect);
        const auto intros = intro::strand_camera(aspect);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(ours[i], intros[i], 1e-6f) << "aspect " << aspect << " entry " << i;
    }
    // Panning moves the eye sideways and up: pan (1, 0) at zoom 10 puts it at (−6, −1, −1).
    const auto moved = tube_camera_position({1, 0}, 10.0f);
    EXPECT_FLOAT_EQ(moved[0], -6.0f);
    EXPECT_FLOAT_EQ(moved[1], -1.0f);
    EXPECT_FLOAT_EQ(moved[2], -1.0f);
}

// The scene's 8-bit button index reaches the uniforms as button − 1 in unsigned 32-bit arithmetic,
// so 0 becomes 4294967295 and 1 to 3 become 0 to 2.
TEST(LevelSelectFrame, HoveredButtonWrapsSoThatNoneNamesNoButton) {
    const std::pair<std::uint8_t, std::uint32_t> cases[] = {{0, 4294967295u}, {1, 0u}, {2, 1u}, {3, 2u}};
    for (auto [button, expected] : cases) {
        LevelSelectScene scene;
        scene.hovered_button = button;
        EXPECT_EQ(level_select_frame(scene, 800, 600, kT0).uniforms.hovered_button, expected) << int(button);
    }
}

TEST(LevelSelectFrame, FlightValuesFollowTheTransitionClock) {
    // t: height_adjust = clamp(t, 0, 1); ribbon_extension = 2t − 2; the disc d = max(0, 2t − 5) gives
    // 1/(1 − d) − 1 until it covers the screen at t = 3.
    struct Case {
        // Seconds since transition_time; the other three fields are the expected uniforms at that
        // time.
        float t;
        float height;
        float extension;
        float circle;
    };
    // Worked discs: at t = 2.75, d = 0.5 and 1/0.5 − 1 = 1. At t = 2.9, d = 0.8 and 1/0.2 − 1 = 4.
    // From t = 3 on, where d ≥ 1 would divide by zero or go negative, kShaderFar is expected
    // instead.
    const Case cases[] = {{0.0f, 0.0f, -2.0f, 0.0f},     {0.5f, 0.5f, -1.0f, 0.0f},
                          {2.5f, 1.0f, 3.0f, 0.0f},      {2.75f, 1.0f, 3.5f, 1.0f},
                          {2.9f, 1.0f, 3.8f, 4.0f},      {3.0f, 1.0f, 4.0f, kShaderFar},
                          {4.0f, 1.0f, 6.0f, kShaderFar}};
    LevelSelectState state = embedded_state();
    state.transition_time = kT0;
    state.transition_position = Vec2{1, 4};
    for (const Case& c : cases) {
        // The float seconds are cast to the clock's own duration before adding, so fractional
        // cases like 2.75 s keep their fraction.
        const Instant now =
            kT0 + std::chrono::duration_cast<Instant::duration>(std::chrono::duration<float>(c.t));
        const LevelSelectScene scene = draw_level_select(state, Rect{0, 0, 1280, 720}, now);
        const LevelSelectUniforms u = level_select_frame(scene, 1280, 720, now).uniforms;
        EXPECT_NEAR(u.height_adjust, c.height, 1e-4f) << c.t;
        EXPECT_NEAR(u.ribbon_extension, c.extension, 1e-3f) << c.t;
        // The tolerance is relative plus 1e-3, so it stays meaningful both at zero and at
        // kShaderFar.
        EXPECT_NEAR(u.circle_size, c.circle, c.circle * 1e-3f + 1e-3f) << c.t;
        EXPECT_TRUE(std::isfinite(u.circle_size));
        // During the flight the ribbon sits on the transition position, the level at (1, 4).
        EXPECT_EQ(u.ribbon_position, (Vec2{1, 4}));
    }
}

// On a return the value is 3 minus the seconds since transition_time, held to 0..3. So −2 s gives
// 3, 2.5 s gives 0.5, and 7 s stays at 0.
TEST(LevelSelectFrame, AReturnCountsDownFromThreeAndStaysAtZero) {
    LevelSelectState state = embedded_state();
    state.transition_time = kT0;
    state.returning = true;
    const std::pair<std::chrono::milliseconds, float> cases[] = {
        {0ms, 3.0f}, {1000ms, 2.0f}, {2500ms, 0.5f}, {3000ms, 0.0f}, {7000ms, 0.0f}, {-2000ms, 3.0f}};
    for (auto [since, expected] : cases) {
        EXPECT_NEAR(transition_value(state, kT0 + since), expected, 1e-4f) << since.count();
    }
}

// With nothing hovered the scene has no marker or ribbon positions. The frame sends kShaderFar for
// both and zero visibility, and the character's derived values must stay finite.
TEST(LevelSelectFrame, NothingHoveredPutsTheMarkerFarAwayButFinite) {
    LevelSelectState state = embedded_state();
    state.hovered_button = LevelSelectHover::Nothing;
    const LevelSelectScene scene = draw_level_select(state, Rect{0, 0, 1280, 720}, kT0 + 1s);
    EXPECT_FALSE(scene.begin_position);
    EXPECT_FALSE(scene.ribbon_position);
    const LevelSelectFrame frame = level_select_frame(scene, 1280, 720, kT0 + 1s);
    EXPECT_EQ(frame.uniforms.begin_position, (Vec2{kShaderFar, kShaderFar}));
    EXPECT_EQ(frame.uniforms.ribbon_position, (Vec2{kShaderFar, kShaderFar}));
    EXPECT_EQ(frame.uniforms.begin_visibility, 0.0f);
    for (float v : {frame.character.inspector_uvs_strong.x, frame.character.scene_world_top_right.y}) {
        EXPECT_TRUE(std::isfinite(v));
    }
}

TEST(LevelSelectFrame, HoveredLevelMarkerSlidesInAsTheHoverGrows) {
    LevelSelectState state = embedded_state();
    state.hovered_button = LevelSelectHover::Level;
    state.hovered_entry = 2;  // at (1, 4)
    state.hover_start = kT0;
    // blend = 2 · min(s, 0.5); the marker sits 0.9 · (1 − smoothstep(blend)) left of the level.
    const std::pair<std::chrono::milliseconds, std::array<float, 2>> cases[] = {{0ms, {0.0f, 1.0f - 0.9f}},
                                                                                {250ms, {0.5f, 1.0f - 0.45f}},
                                                                                {500ms, {1.0f, 1.0f}},
                                                                                {900ms, {1.0f, 1.0f}}};
    // Worked: at 250 ms, blend = 0.5, smoothstep(0.5) = 0.5, so the marker sits 0.45 left of x =
    // 1, at 0.55. From 500 ms on, blend holds at 1 and the marker sits on the level.
    for (auto [since, expected] : cases) {
        const LevelSelectScene scene = draw_level_select(state, Rect{0, 0, 1280, 720}, kT0 + since);
        EXPECT_NEAR(scene.hover_blend, expected[0], 1e-4f) << since.count();
        ASSERT_TRUE(scene.begin_position);
        EXPECT_NEAR(scene.begin_position->x, expected[1], 1e-4f) << since.count();
        EXPECT_FLOAT_EQ(scene.begin_position->y, 4.0f);
    }
}

// The square's side P is 896 up to a window height of 1952 and 1792 at 1953. The width is floored
// but the height is not.
TEST(LevelSelectFrame, InSceneSpotUsesTheScreenSquareOfTheWindowHeight) {
    LevelSelectState state = embedded_state();
    state.transition_time = kT0;
    state.transition_start = Vec2{0.25f, 0.5f};
    state.transition_character_size = 0.025f;
    struct Case {
        Rect bounds;
        float side;
    };
    // Spot = (P·q + (⌊W⌋ − P − 80, H − P − 80)) / H, size P · 0.025 / H.
    const Case cases[] = {
        {{0, 0, 1920.5f, 1080}, 896}, {{0, 0, 3000, 1952}, 896}, {{0, 0, 3000, 1953}, 1792}};
    // Worked first case: W = 1920, H = 1080, so x = (224 + 1920 − 896 − 80) / 1080 = 1168 / 1080 ≈
    // 1.0815, and the size is 22.4 / 1080.
    for (const Case& c : cases) {
        const auto scene = draw_level_select(state, c.bounds, kT0 + 1s);
        ASSERT_TRUE(scene.character_position_in_scene);
        const float W = std::floor(c.bounds.width);
        const float H = c.bounds.height;
        EXPECT_NEAR(scene.character_position_in_scene->position.x, (c.side * 0.25f + W - c.side - 80) / H,
                    1e-5f);
        EXPECT_NEAR(scene.character_position_in_scene->position.y, (c.side * 0.5f + H - c.side - 80) / H,
                    1e-5f);
        EXPECT_NEAR(scene.character_position_in_scene->size, c.side * 0.025f / H, 1e-6f);
    }
}

TEST(LevelSelectFrame, CharacterGrowsToItsSceneSizeOverTheFlight) {
    LevelSelectScene scene;
    scene.character_position_in_scene = SceneCharacterSpot{{1.2f, 0.4f}, 0.03f};
    // size = k · 0.03 + (1 − k) · 0.1 with k = smoothstep(t / 3): 0.1 at the start, 0.065 halfway, 0.03 at 3
    // s.
    const std::pair<float, float> cases[] = {{0.0f, 0.1f}, {1.5f, 0.065f}, {3.0f, 0.03f}, {5.0f, 0.03f}};
    for (auto [t, size] : cases) {
        scene.transition_time = t;
        // The extension is set as the flight would set it, 2t − 2, so the expected depth below
        // follows the same clock.
        scene.ribbon_extension = 2 * t - 2;
        const auto frame = level_select_frame(scene, 1600, 900, kT0);
        EXPECT_NEAR(frame.character.character_size, size, 1e-5f) << t;
        // Depth runs from 0.2 at t ≤ 1 to 0.9 from t = 1.5 on, through clamp(2t − 2, 0, 1).
        EXPECT_NEAR(frame.character.character_depth, std::clamp(2 * t - 2, 0.0f, 1.0f) * 0.7f + 0.2f, 1e-6f);
    }
    // At the end of the flight every foot stands on the scene's spot.
    scene.transition_time = 3.0f;
    // With transition_time at 3 s, the flight is complete for this pose.
    const auto pose = level_select_pose(scene, 0.0f);
    for (Vec2 foot : {pose.front.foot_a, pose.front.foot_b, pose.rear.foot_a, pose.rear.foot_b}) {
        EXPECT_NEAR(foot.x, 1.2f, 1e-5f);
        EXPECT_NEAR(foot.y, 0.4f, 1e-5f);
    }
    // The front pair ends at −π/4.
    EXPECT_NEAR(pose.front.angle, -0.78539816f, 1e-5f);
}

}  // namespace
}  // namespace gf::game
