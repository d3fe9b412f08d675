// The level scene's state: the square beside the node editor where the player's shader is drawn live,
// with the walking character and the goal rings over it and, when switched on, the digit overlay.
//
//   auto scene = gf::scene::Scene::create(validator, display_wgsl, goals, 896, 896, bones, now);
//   if (!scene) gf::fault("Default shader is invalid!");
//   scene->recompile(validator, edited_wgsl);          // keeps the last good shader on failure
//   scene->update(goal_instances(level.goals, elapsed), bones, numerals_since, 1);   // every frame
//   draw(scene->primitive(now));                       // an owned copy for the renderer
//
// The scene keeps the compiled player's shader with its version, the bones of the visible characters,
// one goal record per goal, the dialogue shown inside the level, the numerals switch, the scene
// resolution and how many characters are drawn. Compiling goes through the project's WGSL validator,
// taken as a parameter. A shader that does not compile is an error text, never a changed scene. The GPU
// half (`ScenePipeline`) draws a `ScenePrimitive` and never touches the scene itself.
//
// The active level calls `create` once when a level opens, `recompile` after every structural edit of the
// graph and `update` every frame; the node editor's draw takes `primitive` every frame. The scene's
// `shown_dialogue` is the place the dialogue runtime's `add_message` writes into.
#pragma once

#include "game/dialogue/dialogue_state.h"
#include "game/world/level.h"
#include "platform/gpu/wgsl.h"
#include "scene/scene_primitive.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gf::scene {

using RunTime = std::chrono::nanoseconds;

class Scene {
  public:
    // Seven per character; at least as many as the visible characters need.
    std::vector<shaders::Bone> bones;
    VersionedShader frag_shader;
    // One per goal of the level.
    std::vector<GoalInstance> goal_instances;
    // The dialogue lines shown inside the level: empty at creation, filled by the dialogue runtime's
    // `add_message` and drawn by the editor overlay; nothing in the scene reads it.
    std::optional<game::ShownDialogue> shown_dialogue;
    // When the digit overlay was switched on; empty while it is off.
    std::optional<Instant> numerals_since;
    std::array<std::uint32_t, 2> resolution{};
    std::uint32_t visible_characters = 1;

    // The scene of a level as it opens: the shader prelude and `display_wgsl` validated as one text,
    // version (now, 0), no dialogue, the overlay off, one visible character. The validator's diagnostic
    // when the shader does not compile.
    static Result<Scene, std::string> create(gpu::WgslValidator& validator, std::string_view display_wgsl,
                                             std::vector<GoalInstance> goals, std::uint32_t resolution_x,
                                             std::uint32_t resolution_y, std::vector<shaders::Bone> bones,
                                             Instant now);

    // After a structural edit: on success the new shader replaces the old and the generation moves on by
    // one (the id stays); on failure the diagnostic, and the scene is left exactly as it was, so the last
    // good shader stays on screen.
    Result<Ok, std::string> recompile(gpu::WgslValidator& validator, std::string_view display_wgsl);

    // Once per frame: the goal records replace the old ones; `character_bones` (seven per character, in
    // character order) are written over the first entries of `bones`, which grows to hold all of them;
    // the numerals instant and the visible character count are stored.
    void update(std::span<const GoalInstance> goals, std::span<const shaders::Bone> character_bones,
                std::optional<Instant> numerals_on, std::uint32_t characters);

    // The renderer's copy of the scene at `now`.
    ScenePrimitive primitive(Instant now) const;
};

// Seconds from `since` to `now` (whole seconds plus nanoseconds / 10^9); 0 when `since` is empty or later
// than `now`.
float numeral_size(std::optional<Instant> since, Instant now);

// One record per goal at `elapsed` run time: centre and radius as they are, red while pending; once
// collected the colour fades smoothly from red to green over 0.2 s (s = 5 · seconds since collection,
// clamped to 0..1, g = (3 − 2s) · s², colour (1 − g, g, 0)).
std::vector<GoalInstance> goal_instances(std::span<const world::Goal> goals, RunTime elapsed);

}  // namespace gf::scene
