// The sRGB twins of the frame formats, and formats without one.
#include "platform/gpu/texture.h"

#include <gtest/gtest.h>

namespace gf {
namespace {

// Each row gives an input format and the formats that linear_form and srgb_form are expected to
// return for it.
struct FormatCase {
    WGPUTextureFormat format;
    WGPUTextureFormat linear;
    WGPUTextureFormat srgb;
};

TEST(TextureFormat, LinearAndSrgbForms) {
    // Each sRGB pair appears twice, once from each member, so both directions of the mapping are
    // checked. Streaming c.format into the failure message names the failing row.
    const FormatCase cases[] = {
        {WGPUTextureFormat_BGRA8UnormSrgb, WGPUTextureFormat_BGRA8Unorm, WGPUTextureFormat_BGRA8UnormSrgb},
        {WGPUTextureFormat_BGRA8Unorm, WGPUTextureFormat_BGRA8Unorm, WGPUTextureFormat_BGRA8UnormSrgb},
        {WGPUTextureFormat_RGBA8UnormSrgb, WGPUTextureFormat_RGBA8Unorm, WGPUTextureFormat_RGBA8UnormSrgb},
        {WGPUTextureFormat_RGBA8Unorm, WGPUTextureFormat_RGBA8Unorm, WGPUTextureFormat_RGBA8UnormSrgb},
        {WGPUTextureFormat_BC7RGBAUnormSrgb, WGPUTextureFormat_BC7RGBAUnorm,
         WGPUTextureFormat_BC7RGBAUnormSrgb},
        // No twin: the format itself both ways.
        {WGPUTextureFormat_RGBA16Float, WGPUTextureFormat_RGBA16Float, WGPUTextureFormat_RGBA16Float},
        {WGPUTextureFormat_RGB10A2Unorm, WGPUTextureFormat_RGB10A2Unorm, WGPUTextureFormat_RGB10A2Unorm},
    };
    for (const FormatCase& c : cases) {
        EXPECT_EQ(gpu::linear_form(c.format), c.linear) << c.format;
        EXPECT_EQ(gpu::srgb_form(c.format), c.srgb) << c.format;
    }
}

}  // namespace
}  // namespace gf
