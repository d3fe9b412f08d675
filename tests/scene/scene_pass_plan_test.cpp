// The level scene's frame plan: which passes and draws a frame records, and what each reads and writes.
#include "scene/scene_pass_plan.h"

#include <gtest/gtest.h>

namespace gf::scene {
namespace {

using enum SceneDrawKind;
using enum SceneImage;

TEST(ScenePassPlan, FullFrameReadsEachLayerAfterItIsWritten) {
    const SceneFramePlan plan = plan_scene_frame(
        {.has_player_pipeline = true, .goals = 3, .visible_characters = 1, .numerals_enabled = true});
    const SceneFramePlan expected{
        .passes = {{.label = "Scene render pass",
                    .writes = SceneFramebuffer,
                    .draws = {{PlayerShader, None, 4, 1}}},
                   {.label = "Character & Goal render pass",
                    .writes = CharacterLayer,
                    // Goals first, so the character walks over the rings.
                    .draws = {{GoalRings, None, 252, 3}, {Characters, None, 0, 1}}}},
        // The digits lie between the player's layer and the character layer, reading the player's layer.
        .composite = {{BlitSceneLayer, SceneFramebuffer, 4, 1},
                      {Numerals, SceneFramebuffer, 4, 1},
                      {BlitCharacterLayer, CharacterLayer, 4, 1}},
    };
    EXPECT_EQ(plan, expected);
}

TEST(ScenePassPlan, NothingToDrawRecordsNoDraw) {
    struct Case {
        const char* why;
        SceneFrameState state;
        std::size_t scene_draws, layer_draws, composite_draws;
    };
    const Case cases[] = {
        // Before the first build the scene pass still runs, clearing the layer to transparent.
        {"no player's pipeline yet", {.has_player_pipeline = false}, 0, 1, 2},
        {"a level without goals", {.has_player_pipeline = true, .goals = 0}, 1, 1, 2},
        {"no visible character", {.has_player_pipeline = true, .goals = 2, .visible_characters = 0}, 1, 1, 2},
        {"nothing at all", {.has_player_pipeline = false, .goals = 0, .visible_characters = 0}, 0, 0, 2},
        {"digits off", {.has_player_pipeline = true, .goals = 1, .numerals_enabled = false}, 1, 2, 2},
        {"thirty-two goals and three characters",
         {.has_player_pipeline = true, .goals = 32, .visible_characters = 3},
         1,
         2,
         2},
    };
    for (const Case& c : cases) {
        const SceneFramePlan plan = plan_scene_frame(c.state);
        ASSERT_EQ(plan.passes.size(), 2u) << c.why;
        EXPECT_EQ(plan.passes[0].draws.size(), c.scene_draws) << c.why;
        EXPECT_EQ(plan.passes[1].draws.size(), c.layer_draws) << c.why;
        EXPECT_EQ(plan.composite.size(), c.composite_draws) << c.why;
        for (const SceneDrawStep& draw : plan.passes[1].draws) {
            EXPECT_GT(draw.instances, 0u) << c.why;
            if (draw.kind == GoalRings) {
                EXPECT_EQ(draw.instances, c.state.goals) << c.why;
            }
            if (draw.kind == Characters) {
                EXPECT_EQ(draw.instances, c.state.visible_characters) << c.why;
            }
        }
    }
}

}  // namespace
}  // namespace gf::scene
