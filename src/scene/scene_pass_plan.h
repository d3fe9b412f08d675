// The level scene's frame as data: which passes run, what each draw reads and writes, in order.
//
// Two passes of the scene's own, then three draws inside the caller's pass:
//   "Scene render pass"              player's shader            -> scene framebuffer (scene resolution)
//   "Character & Goal render pass"   goal rings, characters     -> character layer (4 samples, resolved)
//   composite                        scene framebuffer blit, digits over it (reading the same layer),
//                                    character layer blit       -> the caller's pass
// A draw with nothing to draw is left out: no player's pipeline yet (the pass only clears), no goals,
// no visible characters, the digit overlay off. `ScenePipeline` records exactly this plan; nothing here
// touches the GPU.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace gf::scene {

enum class SceneImage { None, SceneFramebuffer, CharacterLayer, DigitTextures, CallerPass };

enum class SceneDrawKind {
    PlayerShader,
    GoalRings,
    Characters,
    BlitSceneLayer,
    Numerals,
    BlitCharacterLayer
};

struct SceneDrawStep {
    SceneDrawKind kind = SceneDrawKind::PlayerShader;
    // The image sampled (None for draws that read only uniforms and vertex buffers).
    SceneImage reads = SceneImage::None;
    std::uint32_t vertices = 0;  // per instance; 0 for the indexed character mesh (all its indices)
    std::uint32_t instances = 1;
    friend bool operator==(const SceneDrawStep&, const SceneDrawStep&) = default;
};

struct ScenePassStep {
    std::string_view label;
    SceneImage writes = SceneImage::None;
    std::vector<SceneDrawStep> draws;
    friend bool operator==(const ScenePassStep&, const ScenePassStep&) = default;
};

struct SceneFramePlan {
    std::vector<ScenePassStep> passes;
    // Draws recorded into the caller's pass, in order.
    std::vector<SceneDrawStep> composite;
    friend bool operator==(const SceneFramePlan&, const SceneFramePlan&) = default;
};

// What decides the plan: the state of the pipeline set after `prepare`.
struct SceneFrameState {
    bool has_player_pipeline = false;
    std::uint32_t goals = 0;
    std::uint32_t visible_characters = 1;
    bool numerals_enabled = false;
};

inline constexpr std::uint32_t kQuadVertices = 4;
inline constexpr std::uint32_t kGoalRingVertices = 252;

SceneFramePlan plan_scene_frame(const SceneFrameState& state);

}  // namespace gf::scene
