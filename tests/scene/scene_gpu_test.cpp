// The level scene compiled through the real WGSL compiler: a level's own display shader opens the scene,
// a broken edit is refused with the compiler's diagnostic and leaves the version alone, a good one moves it.
#include "scene/scene.h"

#include "nodes/graph.h"
#include "nodes/shader_texts.h"
#include "platform/gpu/validated_gpu_test.h"

#include <gtest/gtest.h>

namespace gf::scene {
namespace {

using namespace std::chrono_literals;

const Instant kOpened{std::chrono::seconds(77)};

// Every test runs inside an error scope: a shader the compiler refuses must come back as the scene's error
// text, never as a validation error on the device.
class LevelSceneGpu : public test::ValidatedGpuTest {};

TEST_F(LevelSceneGpu, DisplayShaderCompilesAndBrokenEditsAreRefused) {
    gpu::DeviceWgslValidator validator(gpu());
    nodes::ShaderNodeGraph graph = nodes::ShaderNodeGraph::create(kOpened);
    const std::string wgsl = graph.display_shader().wgsl;
    auto scene = Scene::create(validator, wgsl, {}, 896, 896, std::vector<shaders::Bone>(7), kOpened);
    ASSERT_TRUE(scene) << scene.error();
    EXPECT_EQ(scene->frag_shader.version, (ShaderVersion{kOpened, 0}));

    // A display shader that calls what the prelude does not declare.
    auto refused = scene->recompile(validator, wgsl + "\nfn extra() -> f32 { return no_such_value; }\n");
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("no_such_value"), std::string::npos) << refused.error();
    // "line:column: message"
    EXPECT_NE(refused.error().find(':'), std::string::npos);
    EXPECT_EQ(scene->frag_shader.version.generation, 0u);
    EXPECT_EQ(scene->frag_shader.module.source(), std::string(nodes::shader_prelude()) + wgsl);

    ASSERT_TRUE(scene->recompile(validator, wgsl + "\nfn extra() -> f32 { return 1.0; }\n"));
    EXPECT_EQ(scene->frag_shader.version, (ShaderVersion{kOpened, 1}));
}

TEST_F(LevelSceneGpu, DisplayShaderWithoutThePreludeWouldNotCompile) {
    // The prelude really is put in front: the display code alone names `literals` and the prelude's
    // helpers, which only the prelude declares.
    gpu::DeviceWgslValidator validator(gpu());
    const std::string wgsl = nodes::ShaderNodeGraph::create(kOpened).display_shader().wgsl;
    EXPECT_FALSE(validator.validate(wgsl));
    EXPECT_TRUE(Scene::create(validator, wgsl, {}, 896, 896, {}, kOpened));
}

}  // namespace
}  // namespace gf::scene
