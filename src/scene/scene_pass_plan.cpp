/*
 * Turns a SceneFrameState into the frame plan as plain data: two passes in fixed order, then the
 * composite draw list. Each optional draw is appended only when the state shows it has something
 * to draw, while both passes are pushed in every case. Both `ScenePipeline::render` and
 * `ScenePipeline::composite` walk this result, so the order of pushes here is the order of
 * recording.
 */
#include "scene/scene_pass_plan.h"

namespace gf::scene {

SceneFramePlan plan_scene_frame(const SceneFrameState& state) {
    SceneFramePlan plan;
    ScenePassStep scene_pass{
        .label = "Scene render pass", .writes = SceneImage::SceneFramebuffer, .draws = {}};
    if (state.has_player_pipeline) {
        scene_pass.draws.push_back({SceneDrawKind::PlayerShader, SceneImage::None, kQuadVertices, 1});
    }
    // Pushed even with an empty draw list, so `render` still begins the pass and clears the scene
    // framebuffer to transparent.
    plan.passes.push_back(std::move(scene_pass));

    ScenePassStep layer_pass{
        .label = "Character & Goal render pass", .writes = SceneImage::CharacterLayer, .draws = {}};
    if (state.goals > 0) {
        layer_pass.draws.push_back(
            {SceneDrawKind::GoalRings, SceneImage::None, kGoalRingVertices, state.goals});
    }
    // The vertex count stays 0 because the character mesh is drawn indexed; the instance count
    // carries how many characters are drawn.
    if (state.visible_characters > 0) {
        layer_pass.draws.push_back(
            {SceneDrawKind::Characters, SceneImage::None, 0, state.visible_characters});
    }
    plan.passes.push_back(std::move(layer_pass));

    // The scene blit goes first and the character blit last, so goals and characters land over
    // both the player's image and the digits.
    plan.composite.push_back({SceneDrawKind::BlitSceneLayer, SceneImage::SceneFramebuffer, kQuadVertices, 1});
    if (state.numerals_enabled) {
        // The digit stage reads the player's layer (still bound at group 0) and the two digit images.
        plan.composite.push_back({SceneDrawKind::Numerals, SceneImage::SceneFramebuffer, kQuadVertices, 1});
    }
    plan.composite.push_back(
        {SceneDrawKind::BlitCharacterLayer, SceneImage::CharacterLayer, kQuadVertices, 1});
    return plan;
}

}  // namespace gf::scene
