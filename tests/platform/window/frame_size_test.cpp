// The frame's size rules without a window: one scale fits the whole layout into the frame, whichever
// side is the tighter, and a drawable larger than the GPU's largest texture is cut to it side by side.
#include "platform/window/window.h"

#include <gtest/gtest.h>

namespace gf::window {
namespace {

TEST(FrameSizeTest, TheScaleIsTheTighterSidesRatio) {
    struct Case {
        const char* what;
        PixelSize logical;
        PixelSize frame;
        float scale;
    };
    const Case cases[] = {
        {"the same size", {1920, 1080}, {1920, 1080}, 1.0f},
        {"a display of two pixels per point", {960, 540}, {1920, 1080}, 2.0f},
        // Widths alone would give 1.92, and the layout's 1000 rows would need 1920 of the frame's 1080.
        {"a square layout in a wide frame", {1000, 1000}, {1920, 1080}, 1.08f},
        {"a tall layout in a wide frame", {50, 3000}, {1920, 1080}, 1080.0f / 3000.0f},
        {"rows cut to the largest texture", {1, 8193}, {1, 8192}, 8192.0f / 8193.0f},
        {"columns cut to the largest texture", {8193, 1}, {8192, 1}, 8192.0f / 8193.0f},
        {"an empty layout", {0, 1080}, {1920, 1080}, 1.0f},
        {"an empty frame (minimised)", {1920, 1080}, {0, 0}, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float scale = fit_scale(c.logical, c.frame);
        EXPECT_FLOAT_EQ(scale, c.scale);
        if (c.logical.width > 0 && c.frame.width > 0) {
            EXPECT_LE(c.logical.width * scale, c.frame.width + 0.01f);
            EXPECT_LE(c.logical.height * scale, c.frame.height + 0.01f);
        }
    }
}

TEST(FrameSizeTest, EachSideIsCutToTheLargestTextureAndAnEmptySideStaysEmpty) {
    struct Case {
        PixelSize drawable;
        PixelSize frame;
    };
    const Case cases[] = {
        {{1920, 1080}, {1920, 1080}}, {{1, 8193}, {1, 8192}},        {{8193, 1}, {8192, 1}},
        {{8192, 8192}, {8192, 8192}}, {{20000, 9000}, {8192, 8192}}, {{0, 0}, {0, 0}},
        {{0, 9000}, {0, 8192}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.drawable.width) + "x" + std::to_string(c.drawable.height));
        EXPECT_EQ(clamp_to_texture_limit(c.drawable, 8192), c.frame);
    }
}

}  // namespace
}  // namespace gf::window
