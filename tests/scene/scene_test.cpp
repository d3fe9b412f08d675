// The level scene's state on a hand-set clock: shader versions across good and failed compiles, the
// per-frame update of goals, bones and the numerals switch, the renderer's copy, and the goal records'
// fade from pending red to collected green.
#include "scene/scene.h"

#include "nodes/shader_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gf::scene {
namespace {

using namespace std::chrono_literals;

const Instant kOpened{std::chrono::seconds(1000)};

// A validator that refuses any text holding "broken" and remembers every text it was shown.
class RecordingValidator final : public gpu::WgslValidator {
  public:
    std::vector<std::string> seen;
    Result<Ok, std::string> validate(std::string_view source) override {
        seen.emplace_back(source);
        if (source.find("broken") != std::string_view::npos)
            return Err(std::string("7:3: unresolved value 'broken'"));
        return Ok{};
    }
};

std::vector<shaders::Bone> bones_at(float x, std::size_t count) {
    std::vector<shaders::Bone> bones(count);
    for (std::size_t i = 0; i < count; ++i)
        bones[i] = {{x, static_cast<float>(i)}, 0.1f * i, 1.0f};
    return bones;
}

const std::vector<GoalInstance> kTwoGoals = {{0.2f, 0.3f, 0.05f, {1, 0, 0}}, {0.7f, 0.8f, 0.04f, {1, 0, 0}}};

Scene open_scene(RecordingValidator& validator, std::string_view wgsl = "fn level_a() {}") {
    auto scene = Scene::create(validator, wgsl, kTwoGoals, 896, 896, bones_at(0.5f, 7), kOpened);
    if (!scene)
        ADD_FAILURE() << scene.error();
    return std::move(*scene);
}

TEST(LevelScene, OpensWithThePreludeInFrontOfTheDisplayShader) {
    RecordingValidator validator;
    Scene scene = open_scene(validator);
    const std::string expected = std::string(nodes::shader_prelude()) + "fn level_a() {}";
    ASSERT_EQ(validator.seen.size(), 1u);
    EXPECT_EQ(validator.seen[0], expected);
    EXPECT_EQ(scene.frag_shader.module.source(), expected);
    EXPECT_EQ(scene.frag_shader.version, (ShaderVersion{kOpened, 0}));
    EXPECT_EQ(scene.goal_instances, kTwoGoals);
    EXPECT_EQ(scene.bones.size(), 7u);
    EXPECT_EQ(scene.resolution, (std::array<std::uint32_t, 2>{896, 896}));
    EXPECT_EQ(scene.visible_characters, 1u);
    EXPECT_FALSE(scene.numerals_since);
    EXPECT_FALSE(scene.shown_dialogue);
}

TEST(LevelScene, ShaderThatDoesNotCompileOpensNoScene) {
    RecordingValidator validator;
    auto scene = Scene::create(validator, "fn broken( {", kTwoGoals, 896, 896, bones_at(0, 7), kOpened);
    ASSERT_FALSE(scene);
    EXPECT_EQ(scene.error(), "7:3: unresolved value 'broken'");
}

TEST(LevelScene, GenerationMovesOnlyOnSuccessfulRecompiles) {
    RecordingValidator validator;
    Scene scene = open_scene(validator);
    struct Step {
        const char* wgsl;
        bool compiles;
        std::uint32_t generation;
        const char* shown;  // the display code the scene's module ends with afterwards
    };
    const Step steps[] = {
        {"fn level_b() {}", true, 1, "fn level_b() {}"},
        // A failed compile keeps the last good shader and its version.
        {"fn broken() {}", false, 1, "fn level_b() {}"},
        {"fn broken_again() {}", false, 1, "fn level_b() {}"},
        {"fn level_c() {}", true, 2, "fn level_c() {}"},
        // Recompiling the same text still counts as a new compile.
        {"fn level_c() {}", true, 3, "fn level_c() {}"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.wgsl);
        const ScenePrimitive before = scene.primitive(kOpened);
        auto result = scene.recompile(validator, step.wgsl);
        EXPECT_EQ(result.has_value(), step.compiles);
        if (!step.compiles) {
            EXPECT_EQ(result.error(), "7:3: unresolved value 'broken'");
            EXPECT_EQ(scene.frag_shader.module, before.frag_shader.module);
            EXPECT_EQ(scene.frag_shader.version, before.frag_shader.version);
        }
        EXPECT_EQ(scene.frag_shader.version.id, kOpened) << "the id never changes";
        EXPECT_EQ(scene.frag_shader.version.generation, step.generation);
        EXPECT_EQ(scene.frag_shader.module.source(), std::string(nodes::shader_prelude()) + step.shown);
    }
}

TEST(LevelScene, VersionsOfTwoScenesDiffer) {
    // A level opened again later starts again at generation 0 but is still a different version, so the
    // renderer rebuilds for it.
    RecordingValidator validator;
    Scene first = open_scene(validator);
    auto second = Scene::create(validator, "fn level_a() {}", {}, 896, 896, bones_at(0, 7), kOpened + 5s);
    ASSERT_TRUE(second);
    EXPECT_NE(first.frag_shader.version, second->frag_shader.version);
    EXPECT_EQ(second->frag_shader.version.generation, 0u);
}

TEST(LevelScene, UpdateSizesTheBonesForEveryCharacter) {
    RecordingValidator validator;
    Scene scene = open_scene(validator);

    // Three characters' bones into a scene created with one character's seven: all 21 land.
    const std::vector<shaders::Bone> three = bones_at(0.25f, 21);
    scene.update(kTwoGoals, three, std::nullopt, 3);
    ASSERT_EQ(scene.bones.size(), 21u);
    for (std::size_t i = 0; i < 21; ++i) {
        EXPECT_EQ(scene.bones[i].position, three[i].position) << "bone " << i;
    }
    EXPECT_EQ(scene.visible_characters, 3u);

    // Back to one character: the first seven are replaced, the list keeps its room.
    const std::vector<shaders::Bone> one = bones_at(0.75f, 7);
    scene.update(kTwoGoals, one, std::nullopt, 1);
    ASSERT_EQ(scene.bones.size(), 21u);
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_EQ(scene.bones[i].position, one[i].position) << "bone " << i;
    EXPECT_EQ(scene.bones[7].position, three[7].position);
    EXPECT_EQ(scene.visible_characters, 1u);
    EXPECT_EQ(scene.primitive(kOpened).bones.size(), 21u);
}

TEST(LevelScene, UpdateReplacesTheGoalRecords) {
    RecordingValidator validator;
    Scene scene = open_scene(validator);
    const std::vector<GoalInstance> one = {{0.5f, 0.5f, 0.1f, {0, 1, 0}}};
    scene.update(one, bones_at(0, 7), std::nullopt, 1);
    EXPECT_EQ(scene.goal_instances, one);
    const std::vector<GoalInstance> three = {kTwoGoals[0], kTwoGoals[1], one[0]};
    scene.update(three, bones_at(0, 7), std::nullopt, 1);
    EXPECT_EQ(scene.goal_instances, three);
    scene.update({}, bones_at(0, 7), std::nullopt, 1);
    EXPECT_TRUE(scene.goal_instances.empty());
}

TEST(LevelScene, PrimitiveCopiesTheStateAndTimesTheNumerals) {
    RecordingValidator validator;
    Scene scene = open_scene(validator);
    struct Case {
        const char* name;
        std::optional<Instant> since;
        Instant now;
        float numeral_size;
    };
    const Case cases[] = {
        {"overlay off", std::nullopt, kOpened + 10s, 0.0f},
        {"switched on now", kOpened, kOpened, 0.0f},
        {"1.5 s on", kOpened, kOpened + 1500ms, 1.5f},
        {"a minute and 250 ms on", kOpened, kOpened + 60s + 250ms, 60.25f},
        // An instant later than now shows nothing rather than a negative size.
        {"switched on later than now", kOpened + 2s, kOpened + 1s, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene.update(kTwoGoals, bones_at(0.5f, 7), c.since, 1);
        const ScenePrimitive primitive = scene.primitive(c.now);
        EXPECT_FLOAT_EQ(primitive.numeral_size, c.numeral_size);
        EXPECT_EQ(primitive.goal_instances, kTwoGoals);
        EXPECT_EQ(primitive.frag_shader.version, scene.frag_shader.version);
        EXPECT_EQ(primitive.frag_shader.module, scene.frag_shader.module);
        EXPECT_EQ(primitive.bones.size(), 7u);
        EXPECT_EQ(primitive.visible_characters, 1u);
        EXPECT_EQ(scene.numerals_since, c.since);
    }
}

TEST(GoalInstances, PendingRedCollectedFadingToGreen) {
    // Collected at 1 s: s = 5 · (elapsed − 1 s), clamped to 0..1; g = (3 − 2s) · s²; colour (1 − g, g, 0).
    struct Case {
        const char* name;
        RunTime elapsed;
        std::array<float, 3> colour;
    };
    const Case cases[] = {
        {"at collection", 1s, {1, 0, 0}},
        {"50 ms after (s = 0.25, g = 0.15625)", 1050ms, {0.84375f, 0.15625f, 0}},
        {"100 ms after (s = 0.5, g = 0.5)", 1100ms, {0.5f, 0.5f, 0}},
        {"200 ms after", 1200ms, {0, 1, 0}},
        {"long after", 30s, {0, 1, 0}},
        // A clock behind the collection (the run just restarted) counts as no time since.
        {"before collection", 500ms, {1, 0, 0}},
    };
    world::Goal pending{{0.1f, 0.9f}, 0.05f, std::nullopt};
    world::Goal collected{{0.6f, 0.4f}, 0.03f, Duration{1, 0}};
    const std::vector<world::Goal> goals = {pending, collected};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<GoalInstance> instances = goal_instances(goals, c.elapsed);
        ASSERT_EQ(instances.size(), 2u);
        EXPECT_EQ(instances[0], (GoalInstance{0.1f, 0.9f, 0.05f, {1, 0, 0}})) << "a pending goal stays red";
        EXPECT_EQ(instances[1].position_x, 0.6f);
        EXPECT_EQ(instances[1].position_y, 0.4f);
        EXPECT_EQ(instances[1].size, 0.03f);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(instances[1].colour[i], c.colour[i], 1e-6f) << "channel " << i;
    }
    EXPECT_TRUE(goal_instances({}, 1s).empty());
}

TEST(GoalInstances, RecordIsSixPackedFloats) {
    // The ring pipeline's vertex layout reads centre at byte 0, radius at 8 and colour at 12.
    EXPECT_EQ(offsetof(GoalInstance, position_x), 0u);
    EXPECT_EQ(offsetof(GoalInstance, size), 8u);
    EXPECT_EQ(offsetof(GoalInstance, colour), 12u);
    EXPECT_EQ(debug_text(GoalInstance{0.5f, 0.25f, 0.125f, {1, 0, 0}}),
              "GoalInstance { position_x: 0.5, position_y: 0.25, size: 0.125, colour: [1, 0, 0] }");
}

}  // namespace
}  // namespace gf::scene
