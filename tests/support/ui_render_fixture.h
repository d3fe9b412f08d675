// GPU tests that draw through the GUI renderer offscreen: the game's fonts loaded, a renderer for the
// window's surface format, offscreen targets, and a frame rendered and read back in RGBA order with
// every WebGPU error of the render and the read-back failing the test.
#pragma once

#include "platform/gpu/readback.h"
#include "platform/gpu/wgsl.h"
#include "platform/ui/painter.h"
#include "platform/ui/renderer.h"
#include "platform/ui/text_system.h"
#include "platform/ui/widgets/canvas.h"
#include "support/gpu_fixture.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace gf::test {

// The window's surface format on lavapipe, so that a screenshot compares with the same golden.
constexpr WGPUTextureFormat kWindowFormat = WGPUTextureFormat_BGRA8UnormSrgb;

class UiRenderTest : public GpuTest {
  protected:
    // The GPU, the fonts and a renderer without a validator of its own.
    void SetUp() override;
    // The fonts and the renderer, for a fixture whose SetUp makes a validator first (after
    // GpuTest::SetUp); the caller checks HasFatalFailure().
    void set_up_renderer(gpu::WgslValidator* validator);

    // A colour target of the window's format; nullopt (and a failed test) when it cannot be made.
    std::optional<gpu::OffscreenTarget> make_target(std::uint32_t width, std::uint32_t height,
                                                    const char* label);

    // `list` made to hold what `draw` (called with a `ui::Frame&`) paints on a `width` by `height` frame.
    template <typename Draw>
    void paint(ui::DrawList& list, std::uint32_t width, std::uint32_t height, Draw draw) {
        list.reset(ui::Viewport{width, height, 1.0f});
        ui::Painter painter(list, text);
        ui::Frame frame(painter, {static_cast<float>(width), static_cast<float>(height)});
        draw(frame);
    }

    // `list` rendered onto `target` cleared to `background`, read back in RGBA order. A failed render or
    // read-back, or a WebGPU error meanwhile, fails the test; nullopt when there is no picture.
    std::optional<gpu::Image> render(ui::DrawList& list, const gpu::OffscreenTarget& target,
                                     WGPUColor background);
    // As `render`, but where there is no picture (the test has failed already) a blank one of the
    // target's size, for the checks that follow.
    gpu::Image render_image(ui::DrawList& list, const gpu::OffscreenTarget& target, WGPUColor background);

    ui::TextSystem text;
    std::unique_ptr<ui::Renderer> renderer;
};

}  // namespace gf::test
