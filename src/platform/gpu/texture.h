// Textures, views and samplers with the game's defaults, and textures filled from PNG bytes.
//
//   auto texture = gf::gpu::create_texture(device, {.label = "Node Resolve Texture", .width = w, .height = h,
//                                                   .format = format, .usage = kRenderAndSample});
//   auto view = gf::gpu::create_view(texture, {.base_mip_level = 1, .mip_level_count = 1});
//   auto sampler = gf::gpu::create_sampler(device, {.label = "Blit Sampler", .filter = Filter::Linear});
//   auto digit = gf::gpu::texture_from_png(device, queue, "Scene Zero SDF Texture", png_bytes);
//
// Zero in an option means its default: one mip level, one sample, 2-D, clamp to edge, nearest filtering,
// level-of-detail clamp 0 to 32. Creation itself reports misuse through the GPU's validation; only the
// PNG decoder returns an error, since image bytes are data.
#pragma once

#include "base/result.h"
#include "platform/gpu/handle.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gf::gpu {

inline constexpr WGPUTextureUsage kRenderAndSample =
    WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_TextureBinding;

struct TextureOptions {
    std::string_view label;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    WGPUTextureFormat format = WGPUTextureFormat_RGBA8Unorm;
    WGPUTextureUsage usage = kRenderAndSample;
    std::uint32_t mip_levels = 1;
    std::uint32_t samples = 1;
    // Other formats that views of this texture may take (its sRGB or linear twin).
    std::initializer_list<WGPUTextureFormat> view_formats = {};
};

Texture create_texture(const Device& device, const TextureOptions& options);

struct ViewOptions {
    std::string_view label;
    // Undefined: the texture's own format.
    WGPUTextureFormat format = WGPUTextureFormat_Undefined;
    std::uint32_t base_mip_level = 0;
    // 0: every level from the base on.
    std::uint32_t mip_level_count = 0;
};

TextureView create_view(const Texture& texture, const ViewOptions& options = {});

enum class Filter { Nearest, Linear };

struct SamplerOptions {
    std::string_view label;
    // Magnification and minification.
    Filter filter = Filter::Nearest;
    // Between mip levels.
    Filter mipmap_filter = Filter::Nearest;
    WGPUAddressMode address_mode = WGPUAddressMode_ClampToEdge;
    float lod_min_clamp = 0.0f;
    float lod_max_clamp = 32.0f;
};

Sampler create_sampler(const Device& device, const SamplerOptions& options);

// sRGB twins: Bgra8UnormSrgb <-> Bgra8Unorm, Rgba8UnormSrgb <-> Rgba8Unorm and the block-compressed
// formats likewise. A format without a twin maps to itself.
WGPUTextureFormat linear_form(WGPUTextureFormat format);
WGPUTextureFormat srgb_form(WGPUTextureFormat format);

// The device's largest 2-D texture side.
std::uint32_t max_texture_dimension_2d(const Device& device);

// 8-bit RGBA pixels, rows top to bottom.
struct DecodedImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
};

// Any PNG the decoder reads (grey, RGB, palette, with or without alpha) as RGBA; alpha 255 where the
// file has none.
Result<DecodedImage, std::string> decode_png(std::span<const std::byte> bytes);

// Writes tightly packed 4-byte pixels into mip level 0 of `texture`.
void write_texture(const Queue& queue, const Texture& texture, const DecodedImage& image);

// A 2-D texture of the image's size (one level, TextureBinding | CopyDst) filled with the decoded PNG.
Result<Texture, std::string> texture_from_png(const Device& device, const Queue& queue,
                                              std::string_view label, std::span<const std::byte> png,
                                              WGPUTextureFormat format = WGPUTextureFormat_RGBA8Unorm);

}  // namespace gf::gpu
