// The level select's frame data: what the map hands the renderer each frame, and the GPU records worked
// out from it on the processor.
//
//   auto primitive = gf::game::draw_level_select(select, bounds, now);    // the widget's draw
//   auto frame = gf::game::level_select_frame(*primitive, width, height, now);  // in its prepare
//
// The connection tubes are cut from the curves the state built once; each frame only converts them. The
// shader records use one large finite value where "nowhere" is meant (a marker not shown, a screen
// gone black), since shader compilers may assume no infinities. Everything here is a pure function of
// its arguments.
#pragma once

#include "character/character_pose.h"
#include "game/dialogue/message_boxes.h"
#include "game/level_select/connection_curves.h"
#include "game/level_select/level_select_state.h"
#include "intro/intro_frame.h"
#include "nodes/editor/geometry.h"
#include "shaders/uniforms.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gf::game {

// "Nowhere" and "everything" in shader data: far beyond any map, finite however it is scaled.
inline constexpr float kShaderFar = 1.0e30f;

// One level machine: 28 bytes, stepped per instance.
struct LevelInstance {
    float position[2] = {0, 0};
    float active = 0;  // the shaders call it `enabled`; not read
    float lights[3] = {0, 0, 0};
    float hovered = 0;
    friend bool operator==(const LevelInstance&, const LevelInstance&) = default;
};
static_assert(sizeof(LevelInstance) == 28);
std::string debug_text(const LevelInstance& level);

// The level-select shaders' uniform record: 60 bytes, in a 64-byte buffer.
struct LevelSelectUniforms {
    float scale = 1;
    float aspect_ratio = 1;
    Vec2 pan;
    Vec2 mouse_position;
    Vec2 begin_position;
    Vec2 ribbon_position;
    float begin_visibility = 0;
    float ribbon_extension = 0;
    float height_adjust = 0;
    std::uint32_t hovered_button = 0;
    float circle_size = 0;
};
inline constexpr std::size_t kLevelSelectUniformsBytes = 60;
static_assert(sizeof(LevelSelectUniforms) == kLevelSelectUniformsBytes);
static_assert(offsetof(LevelSelectUniforms, begin_visibility) == 40);
static_assert(offsetof(LevelSelectUniforms, hovered_button) == 52);

// Where the level scene's character will stand once the camera has flown in, in units of the window
// height from the lower left, and its size.
struct SceneCharacterSpot {
    Vec2 position;
    float size = 0;
    friend bool operator==(const SceneCharacterSpot&, const SceneCharacterSpot&) = default;
};

// What the map draws this frame.
struct LevelSelectScene {
    std::vector<LevelInstance> nodes;
    std::vector<nodes::LinkInstance> links;
    std::vector<MessageBoxInstance> messages;
    // The view as the shaders take it (`PanZoomView::current`): pan (p.x / a, p.y), zoom z · a.
    Vec2 pan;
    float zoom = 1;
    Vec2 world_mouse_position;
    Instant creation_time{};
    Instant game_start_time{};
    std::vector<PreviewShaderInstance> preview_shaders;
    std::optional<Vec2> begin_position;
    // Present exactly while the camera flies into or out of a level.
    std::optional<Vec2> ribbon_position;
    float hover_blend = 0;
    float ribbon_extension = 0;
    float transition_time = 0;
    std::uint8_t hovered_button = 0;  // 0 none, 1 start or stop, 2 reset, 3 back to the map
    bool running = false;
    std::optional<SceneCharacterSpot> character_position_in_scene;
};

// 3x² − 2x³.
constexpr float smoothstep(float x) {
    return x * x * (3.0f - 2.0f * x);
}

// One machine per level in the state's order; the hovered one marked.
std::vector<LevelInstance> level_instances(const nodes::LevelSelectGraph& levels, LevelSelectHover hovered,
                                           dag::NodeIndex hovered_entry);

// The tube segments of every connection, curve after curve.
std::vector<nodes::LinkInstance> connection_link_instances(const std::vector<nodes::LinkCurve>& curves);

// The scene square's side in pixels for a window `height` pixels high.
float scene_square_side(float height);

// The flight's clock: seconds into it, counting back down on a return; 0 without one.
float transition_value(const LevelSelectState& state, Instant now);

// LevelSelectState::draw for widget bounds in logical pixels.
LevelSelectScene draw_level_select(const LevelSelectState& state, const Rect& bounds, Instant now);

// The GPU records of one frame of a `width` by `height` area.
struct LevelSelectFrame {
    LevelSelectUniforms uniforms;
    shaders::ActiveLevelUniforms character;
    character::CharacterBones bones{};
    intro::TubeUniforms tubes;
};

// The background strands' camera for the map's pan and zoom; at zoom 5 and no pan it is the intro's.
std::array<float, 3> tube_camera_position(Vec2 pan, float zoom);
std::array<float, 16> tube_camera(const std::array<float, 3>& eye, float aspect);

character::CharacterPose level_select_pose(const LevelSelectScene& scene, float seconds_since_start);

LevelSelectFrame level_select_frame(const LevelSelectScene& scene, float width, float height, Instant now);

}  // namespace gf::game
