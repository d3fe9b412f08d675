/*
 * Turns a `LevelSelectState` into one frame's `LevelSelectScene`, and that scene into the GPU
 * records of a `LevelSelectFrame`. `draw_level_select` reads the state once: the view at `now`,
 * the hover blend, the flight clock, the instance lists and the character's landing spot.
 * `level_select_frame` then works only from that scene plus the window size and `now`, deriving
 * the character pose and bones, the strand camera and the uniform record. Every time-driven value
 * comes from `transition_value`. That clock rises from 0 when a level is entered and counts down
 * from 3 to 0 on a return.
 */
#include "game/level_select/render/level_select_frame.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

namespace gf::game {

namespace {

using V3 = std::array<float, 3>;

float seconds_since(Instant start, Instant now) {
    // An instant in the future counts as no time at all.
    return std::max(0.0f, std::chrono::duration<float>(now - start).count());
}

V3 sub(const V3& a, const V3& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
float dot3(const V3& a, const V3& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
V3 cross3(const V3& a, const V3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
V3 normalise3(const V3& v) {
    const float length = std::sqrt(dot3(v, v));
    return {v[0] / length, v[1] / length, v[2] / length};
}

// A linear blend: weight 1 gives `target`, weight 0 gives `rest`, and 0.5 gives the midpoint.
Vec2 towards(Vec2 target, float weight, Vec2 rest) {
    return target * weight + rest * (1.0f - weight);
}

}  // namespace

// `std::to_string` prints each float with six decimals, so an active flag of 0 reads "0.000000".
std::string debug_text(const LevelInstance& level) {
    auto f = [](float v) { return std::to_string(v); };
    return "LevelInstance { position: [" + f(level.position[0]) + ", " + f(level.position[1]) +
           "], active: " + f(level.active) + ", lights: [" + f(level.lights[0]) + ", " + f(level.lights[1]) +
           ", " + f(level.lights[2]) + "], hovered: " + f(level.hovered) + " }";
}

// Walks every index below `node_bound` and skips empty slots. The output is therefore dense while
// the hover test uses the graph index `i`. Graph slots 0, 2 and 3 with slot 2 hovered give three
// instances, and the second one is marked.
std::vector<LevelInstance> level_instances(const nodes::LevelSelectGraph& levels, LevelSelectHover hovered,
                                           dag::NodeIndex hovered_entry) {
    std::vector<LevelInstance> out;
    out.reserve(levels.node_bound());
    for (dag::NodeIndex i = 0; i < levels.node_bound(); ++i) {
        const nodes::LevelSelectNode* level = levels.node_weight(i);
        if (level == nullptr)
            continue;
        LevelInstance instance;
        instance.position[0] = level->position.x;
        instance.position[1] = level->position.y;
        // Only the outer two lights are lit; `lights[1]` and `active` keep their zero defaults.
        instance.lights[0] = 1.0f;
        instance.lights[2] = 1.0f;
        instance.hovered = hovered == LevelSelectHover::Level && hovered_entry == i ? 1.0f : 0.0f;
        out.push_back(instance);
    }
    return out;
}

// Every curve appends its own segments to one shared list, so segment counts vary per curve and no
// reservation is made up front.
std::vector<nodes::LinkInstance> connection_link_instances(const std::vector<nodes::LinkCurve>& curves) {
    std::vector<nodes::LinkInstance> out;
    for (const nodes::LinkCurve& curve : curves)
        nodes::append_link_segments(curve, out);
    return out;
}

// Truncates before comparing, so a height of 1952.9 counts as 1952 and gives 896. Heights of 1080
// and 2160 give 896 and 1792.
float scene_square_side(float height) {
    return static_cast<std::int64_t>(height) < 1953 ? 896.0f : 1792.0f;
}

float transition_value(const LevelSelectState& state, Instant now) {
    if (!state.transition_time)
        return 0.0f;
    const float e = seconds_since(*state.transition_time, now);
    // On a return, one second in gives 2 and anything past three seconds gives 0. On entry the
    // value is not capped and keeps growing past 3 until the transition is cleared.
    return state.returning ? std::max(3.0f - e, 0.0f) : e;
}

LevelSelectScene draw_level_select(const LevelSelectState& state, const Rect& bounds, Instant now) {
    const float W = bounds.width;
    const float H = bounds.height;
    LevelSelectScene scene;
    // The shaders' form of the view: a world point lands at (x / zoom + pan.x, y · a / zoom + pan.y).
    const nodes::ViewTransform view = state.view.current(now);
    scene.pan = view.pan;
    scene.zoom = view.scale;
    scene.world_mouse_position = state.world_mouse_position;

    if (state.hovered_button != LevelSelectHover::Nothing) {
        // The hover grows from 0 to 1 over half a second; 0.25 s after the hover started gives
        // 0.5.
        scene.hover_blend = std::min(seconds_since(state.hover_start, now), 0.5f) * 2.0f;
    }
    const float t = transition_value(state, now);
    scene.transition_time = t;
    // The ribbon extension is −2 at the start, 0 at one second and 1 at 1.5 s.
    scene.ribbon_extension = 2.0f * t - 2.0f;

    scene.nodes = level_instances(state.levels, state.hovered_button, state.hovered_entry);
    scene.links = connection_link_instances(state.connection_curves);
    if (state.messages) {
        // The boxes fade out while the camera leaves the map, between 0.92 s and 1.32 s.
        const float fade = smoothstep(std::clamp(3.3f - 2.5f * t, 0.0f, 1.0f));
        scene.messages = message_boxes(*state.messages, Vec2{W, H}, std::nullopt, fade, now);
    }
    scene.preview_shaders = state.preview_shaders;
    scene.creation_time = state.creation_time;
    scene.game_start_time = state.game_start_time;

    if (state.hovered_button == LevelSelectHover::Level) {
        if (const nodes::LevelSelectNode* level = state.levels.node_weight(state.hovered_entry)) {
            // The marker slides in from 0.9 to the right as the hover grows.
            scene.begin_position =
                Vec2{level->position.x - 0.9f * (1.0f - smoothstep(scene.hover_blend)), level->position.y};
        }
    }
    // The scene square sits 80 px in from the right and bottom edges, and the start spot is scaled
    // into it. At 1920 by 1080 the side is 896 and the corner is (944, 104). A start of (0.5, 0.5)
    // lands at (1392, 552) / 1080 ≈ (1.289, 0.511). With the default size of 0.025, the size
    // becomes 22.4 / 1080 ≈ 0.0207.
    if (state.transition_time) {
        scene.ribbon_position = state.transition_position;
        const float side = scene_square_side(H);
        const Vec2 corner{std::trunc(W) - side - 80.0f, H - side - 80.0f};
        scene.character_position_in_scene = SceneCharacterSpot{(state.transition_start * side + corner) / H,
                                                               side * state.transition_character_size / H};
    }
    scene.hovered_button = static_cast<std::uint8_t>(state.editor_hovered_button);
    scene.running = state.run_button_on;
    return scene;
}

// With zoom 5 and no pan the eye is at (−5, 0, 0). Panning moves the eye in the other two axes,
// and the move grows with the zoom.
std::array<float, 3> tube_camera_position(Vec2 pan, float zoom) {
    return {-4.0f - zoom / 5.0f, -(pan.x + pan.y) * zoom / 10.0f, (pan.y - pan.x) * zoom / 10.0f};
}

// Builds a look-at camera toward the sphere. Each group of four holds what one input coordinate
// (x, y, z, then the constant 1) adds to clip x, y, z and w. Clip w is the distance along the view
// axis and clip z is the constant near plane, so the final depth is `kNearPlane` divided by that
// distance and nearer points get larger values.
std::array<float, 16> tube_camera(const std::array<float, 3>& eye, float aspect) {
    const V3 f = normalise3(sub(intro::kSpherePosition, eye));
    const V3 r = normalise3(cross3(f, intro::kStrandUp));
    const V3 w = cross3(r, f);
    const float k = intro::kFocalFactor;
    return {r[0] * k / aspect,
            w[0] * k,
            0.0f,
            f[0],
            r[1] * k / aspect,
            w[1] * k,
            0.0f,
            f[1],
            r[2] * k / aspect,
            w[2] * k,
            0.0f,
            f[2],
            -dot3(r, eye) * k / aspect,
            -dot3(w, eye) * k,
            intro::kNearPlane,
            -dot3(f, eye)};
}

// `u` is the flight as a fraction, 0 to 1 over three seconds. On a return it runs backwards, so
// the feet walk back to the rest spot.
character::CharacterPose level_select_pose(const LevelSelectScene& scene, float seconds_since_start) {
    const float u = scene.transition_time / 3.0f;
    const Vec2 rest{0.25f, 0.75f};
    character::CharacterPose pose;
    pose.front.foot_a = pose.front.foot_b = pose.rear.foot_a = pose.rear.foot_b = rest;
    if (scene.character_position_in_scene) {
        // Each foot walks to the scene's spot on its own schedule, the front ones slightly ahead.
        const Vec2 q = scene.character_position_in_scene->position;
        // The larger factors reach the target sooner: `1.04 · u` hits 1 at about 2.88 s, while the
        // last rear foot needs the full 3 s.
        pose.front.foot_a = towards(q, smoothstep(std::clamp(1.04f * u, 0.0f, 1.0f)), rest);
        pose.front.foot_b = towards(q, smoothstep(std::clamp(1.03f * u, 0.0f, 1.0f)), rest);
        pose.rear.foot_a = towards(q, smoothstep(std::clamp(1.01f * u, 0.0f, 1.0f)), rest);
        pose.rear.foot_b = towards(q, smoothstep(std::clamp(u, 0.0f, 1.0f)), rest);
    }
    const float v = smoothstep(std::clamp(u, 0.0f, 1.0f));
    // One sway cycle every ten seconds while the character idles on the map.
    const float phi = seconds_since_start * 0.62831855f;
    constexpr float quarter = std::numbers::pi_v<float> / 4.0f;
    // The idle sway fades out as `v` rises. At the end of the flight the front angle is −π/4 and
    // the rear angle is π/4.
    pose.front.angle = -quarter * v - 0.1f * std::cos(phi) * (1.0f - v);
    pose.rear.angle = -quarter * v - 0.1f * std::sin(phi) * (1.0f - v) + std::numbers::pi_v<float> / 2.0f;
    pose.front.sway = pose.rear.sway = 0.0f;
    pose.front.facing_right = pose.rear.facing_right = true;
    pose.rear_from_history = false;
    return pose;
}

LevelSelectFrame level_select_frame(const LevelSelectScene& scene, float width, float height, Instant now) {
    const float t = scene.transition_time;
    const float u = t / 3.0f;
    const float a = width / height;
    LevelSelectFrame frame;

    // The size blends from 0.1 on the map to the landing spot's size as the flight eases in, and
    // stays 0.1 when no spot is set.
    float size = 0.1f;
    if (scene.character_position_in_scene) {
        const float k = smoothstep(std::clamp(u, 0.0f, 1.0f));
        size = k * scene.character_position_in_scene->size + (1.0f - k) * 0.1f;
    }
    const float since_start = seconds_since(scene.game_start_time, now);
    frame.bones = character::character_bones(level_select_pose(scene, since_start), size);

    intro::TubeUniforms& tubes = frame.tubes;
    const auto eye = tube_camera_position(scene.pan, scene.zoom);
    tubes.camera = tube_camera(eye, a);
    tubes.light_direction = {-0.44022545f, -0.17609018f, 0.8804509f};
    tubes.time = since_start * 0.01f;
    tubes.ambient = {0.01f, 0.01f, 0.02f};
    tubes.step_size = 0.04f;
    tubes.sphere_position = intro::kSpherePosition;
    tubes.sphere_radius = 0.0f;
    tubes.noise_scale = 0.5f;
    tubes.noise_strength = 4.2f;
    tubes.tube_thickness = 0.01f;
    tubes.grid_spacing = 0.1f;
    tubes.camera_position = eye;
    tubes.roughness = 0.3f;

    const Vec2 far{kShaderFar, kShaderFar};
    shaders::ActiveLevelUniforms& c = frame.character;
    c.time = 0.0f;
    c.character_size = size;
    c.camera_position = Vec2{0.0f, 0.0f};
    c.character_position = Vec2{a, 0.0f};
    c.inspector_uvs_strong = far;
    c.inspector_uvs_soft = far;
    c.quadtree_origin = Vec2{5.0f, 0.0f};
    c.quadtree_expansion = 0.0f;
    // The depth stays 0.2 until the ribbon extension passes 0 at one second, then climbs to 0.9 at
    // 1.5 s.
    c.character_depth = std::clamp(scene.ribbon_extension, 0.0f, 1.0f) * 0.7f + 0.2f;
    c.mouse_position = scene.world_mouse_position;
    c.scene_world_top_right = far;
    c.scene_world_bottom_left = far;
    c.pan = Vec2{0.0f, 0.0f};
    c.scale = 0.2f;
    c.aspect_ratio = a;
    c.scene_aspect_ratio = 1.0f / a;
    c.numeral_size = 0.0f;

    LevelSelectUniforms& un = frame.uniforms;
    // The shaders take the reciprocal of the scene's zoom.
    un.scale = 1.0f / scene.zoom;
    un.aspect_ratio = a;
    un.pan = scene.pan;
    un.mouse_position = scene.world_mouse_position;
    un.begin_position = scene.begin_position.value_or(far);
    un.ribbon_position = scene.ribbon_position.value_or(far);
    un.begin_visibility = scene.hover_blend;
    un.ribbon_extension = scene.ribbon_extension;
    un.height_adjust = std::clamp(t, 0.0f, 1.0f);
    // 0 (nothing hovered) wraps to the largest value, which names no button.
    un.hovered_button = static_cast<std::uint32_t>(scene.hovered_button) - 1u;
    // The black disc over the noisy screen grows from 2.5 s and covers it at 3 s.
    const float d = std::max(0.0f, 2.0f * t - 5.0f);
    // At 2.5 s d is 0, which gives size 0. At 2.75 s d is 0.5, which gives 1 / 0.5 − 1 = 1. From 3
    // s on d reaches 1, and the far value replaces the formula before it would divide by zero.
    un.circle_size = d >= 1.0f ? kShaderFar : 1.0f / (1.0f - d) - 1.0f;
    return frame;
}

}  // namespace gf::game
