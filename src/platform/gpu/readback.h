// Offscreen render targets and reading their pixels back to the processor.
//
// WebGPU copies textures to buffers in rows padded to 256 bytes; `read_texture` removes the padding and
// hands back tightly packed pixels. Used by tests and tools; the game itself never reads pixels back.
#pragma once

#include "platform/gpu/context.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gf::gpu {

// Tightly packed 8-bit pixels, four channels in the texture's own order (RGBA or BGRA).
struct Image {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;

    std::array<std::uint8_t, 4> at(std::uint32_t x, std::uint32_t y) const;
};

inline constexpr std::uint32_t kCopyRowAlignment = 256;
constexpr std::uint32_t padded_row_bytes(std::uint32_t width, std::uint32_t bytes_per_pixel) {
    std::uint32_t row = width * bytes_per_pixel;
    return (row + kCopyRowAlignment - 1) / kCopyRowAlignment * kCopyRowAlignment;
}

// Reads mip level 0 of a 2-D texture with 4 bytes per pixel (it needs CopySrc usage).
Result<Image, std::string> read_texture(const GpuContext& context, const Texture& texture,
                                        std::uint32_t width, std::uint32_t height);

// A render target: single-sample colour texture (readable), an optional multisampled colour texture
// that resolves into it, and an optional Depth24PlusStencil8 depth buffer.
struct OffscreenTargetOptions {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    WGPUTextureFormat format = WGPUTextureFormat_RGBA8Unorm;
    std::uint32_t sample_count = 1;
    bool depth = false;
    std::string_view label = "Offscreen Target";
};

struct OffscreenTarget {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    WGPUTextureFormat format = WGPUTextureFormat_Undefined;
    std::uint32_t sample_count = 1;
    Texture colour;  // single-sample, RenderAttachment | CopySrc | CopyDst | TextureBinding
    TextureView colour_view;
    Texture multisampled;  // present when sample_count > 1
    TextureView multisampled_view;
    Texture depth;  // present when options.depth
    TextureView depth_view;
};

Result<OffscreenTarget, std::string> create_offscreen_target(const GpuContext& context,
                                                             const OffscreenTargetOptions& options);

}  // namespace gf::gpu
