/*
 * A gtest fixture for UI rendering, built on GpuTest: SetUp loads the game's fonts into `text` and
 * creates a ui::Renderer for the window format. Tests then make offscreen targets, draw a DrawList
 * into them and read the pixels back as RGBA. Failures are reported through gtest expectations
 * instead of exceptions. render_image returns an image of the target's size even when rendering
 * does not happen.
 */
#include "support/ui_render_fixture.h"

#include "platform/gpu/error_scope.h"
#include "platform/ui/test_fonts.h"
#include "support/golden.h"

namespace gf::test {

void UiRenderTest::SetUp() {
    GpuTest::SetUp();
    // A skipped or failed GPU set-up leaves no device to build the renderer on.
    if (IsSkipped() || HasFatalFailure())
        return;
    set_up_renderer(nullptr);
}

// SetUp passes a null validator. Its ASSERTs return from this method only.
void UiRenderTest::set_up_renderer(gpu::WgslValidator* validator) {
    std::string error = load_game_fonts(text);
    ASSERT_TRUE(error.empty()) << error;
    auto created = ui::Renderer::create(gpu(), kWindowFormat, validator);
    ASSERT_TRUE(created) << created.error();
    renderer = std::move(*created);
}

std::optional<gpu::OffscreenTarget> UiRenderTest::make_target(std::uint32_t width, std::uint32_t height,
                                                              const char* label) {
    auto made = gpu::create_offscreen_target(
        gpu(), {.width = width, .height = height, .format = kWindowFormat, .label = label});
    EXPECT_TRUE(made) << made.error();
    if (!made)
        return std::nullopt;
    return std::move(*made);
}

std::optional<gpu::Image> UiRenderTest::render(ui::DrawList& list, const gpu::OffscreenTarget& target,
                                               WGPUColor background) {
    // The scope covers both the render and the readback, so GPU errors raised by either show up
    // when it is popped.
    gpu::ErrorScope scope(gpu());
    auto rendered = renderer->render(list, text.atlas, target.colour_view.get(), background);
    EXPECT_TRUE(rendered) << rendered.error();
    auto image = gpu::read_texture(gpu(), target.colour, target.width, target.height);
    EXPECT_TRUE(image) << image.error();
    // The scope is popped before any early return, so its errors are reported on every call.
    auto checked = scope.pop();
    EXPECT_TRUE(checked) << checked.error();
    if (!rendered || !image)
        return std::nullopt;
    // The readback bytes are in BGRA order and are swapped into the RGBA layout that gpu::Image
    // holds elsewhere.
    return bgra_to_rgba(std::move(*image));
}

gpu::Image UiRenderTest::render_image(ui::DrawList& list, const gpu::OffscreenTarget& target,
                                      WGPUColor background) {
    // A target without a colour view is never rendered to.
    auto image = target.colour_view ? render(list, target, background) : std::nullopt;
    // The fallback is zero-filled, e.g. a 64×32 target gives 8192 zero bytes.
    if (!image)
        return {target.width, target.height,
                std::vector<std::uint8_t>(std::size_t{target.width} * target.height * 4)};
    return std::move(*image);
}

}  // namespace gf::test
