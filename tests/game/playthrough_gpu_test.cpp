// The whole demo through Game::update and the tick alone with every shader the game builds checked by the
// real WGSL compiler: each level's opening display shader, the display and node-preview shaders after
// every edit, and the map's previews of the seven solutions.
#include "playthrough.h"
#include "support/gpu_fixture.h"

namespace gf::test {
namespace {

class PlaythroughGpu : public Playthrough {
  protected:
    void SetUp() override {
        std::string reason;
        context_ = shared_gpu_context(&reason);
        if (context_ == nullptr) {
            if (const char* ci = std::getenv("CI"); ci && std::string_view(ci) == "true")
                FAIL() << reason;
            GTEST_SKIP() << reason;
        }
        device_validator_ = std::make_unique<gpu::DeviceWgslValidator>(*context_);
        Playthrough::SetUp();
    }
    gpu::WgslValidator& game_validator() override { return *device_validator_; }

    gpu::GpuContext* context_ = nullptr;
    std::unique_ptr<gpu::DeviceWgslValidator> device_validator_;
};

TEST_F(PlaythroughGpu, EveryShaderOfTheDemoCompiles) {
    play_all_levels();
    if (HasFatalFailure())
        return;
    EXPECT_NE(game->active_level.editor.error, nodes::EditorError::PreviewCompileFailed);
    ASSERT_EQ(game->level_select.preview_shaders.size(), 7u);
    for (const game::PreviewShaderInstance& preview : game->level_select.preview_shaders) {
        auto valid = device_validator_->validate(*preview.wgsl);
        EXPECT_TRUE(valid) << "the preview at " << preview.position.x << ", " << preview.position.y
                           << " does not compile: " << (valid ? "" : valid.error());
    }
}

}  // namespace
}  // namespace gf::test
