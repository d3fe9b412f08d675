/*
 * Creates 2-D textures, views and samplers by filling WebGPU descriptors from option records, maps
 * colour formats to and from their sRGB twins, and turns PNG bytes into a texture. The PNG path
 * runs in three steps. decode_png yields tightly packed RGBA rows, create_texture makes a texture
 * of that size, and write_texture uploads the rows through the queue into level 0. Creation calls
 * return whatever handle the device gives, and only decoding reports an error value.
 */
#include "platform/gpu/texture.h"

#include <algorithm>
#include <utility>

// The decoder is compiled here with internal linkage, so that test programs which carry their own
// copy for screenshots link without clashes.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace gf::gpu {

Texture create_texture(const Device& device, const TextureOptions& options) {
    // The view formats are gathered into a local vector, and the descriptor uses its data pointer
    // while the texture is created.
    std::vector<WGPUTextureFormat> view_formats(options.view_formats);
    WGPUTextureDescriptor descriptor = WGPU_TEXTURE_DESCRIPTOR_INIT;
    descriptor.label = string_view(options.label);
    descriptor.usage = options.usage;
    descriptor.dimension = WGPUTextureDimension_2D;
    descriptor.size = {options.width, options.height, 1};
    descriptor.format = options.format;
    // Zero mip levels or samples are read as one, so samples = 0 gives sampleCount 1 rather than
    // an invalid count.
    descriptor.mipLevelCount = std::max(options.mip_levels, 1u);
    descriptor.sampleCount = std::max(options.samples, 1u);
    descriptor.viewFormatCount = view_formats.size();
    // An empty list passes a null pointer with a count of 0.
    descriptor.viewFormats = view_formats.empty() ? nullptr : view_formats.data();
    return Texture::acquire(wgpuDeviceCreateTexture(device.get(), &descriptor));
}

TextureView create_view(const Texture& texture, const ViewOptions& options) {
    WGPUTextureViewDescriptor descriptor = WGPU_TEXTURE_VIEW_DESCRIPTOR_INIT;
    descriptor.label = string_view(options.label);
    descriptor.format = options.format;
    descriptor.dimension = WGPUTextureViewDimension_2D;
    descriptor.baseMipLevel = options.base_mip_level;
    // Zero becomes WGPU_MIP_LEVEL_COUNT_UNDEFINED, which WebGPU resolves to every level from the
    // base on; with 5 levels and base 1 the view spans levels 1 to 4.
    descriptor.mipLevelCount =
        options.mip_level_count == 0 ? WGPU_MIP_LEVEL_COUNT_UNDEFINED : options.mip_level_count;
    // Views are always single-layer 2-D over every aspect of the texture, whatever the options
    // say.
    descriptor.baseArrayLayer = 0;
    descriptor.arrayLayerCount = 1;
    descriptor.aspect = WGPUTextureAspect_All;
    return TextureView::acquire(wgpuTextureCreateView(texture.get(), &descriptor));
}

namespace {
WGPUFilterMode filter_mode(Filter filter) {
    return filter == Filter::Linear ? WGPUFilterMode_Linear : WGPUFilterMode_Nearest;
}
WGPUMipmapFilterMode mipmap_mode(Filter filter) {
    return filter == Filter::Linear ? WGPUMipmapFilterMode_Linear : WGPUMipmapFilterMode_Nearest;
}
}  // namespace

// One address mode serves all three axes and one filter serves both magnification and
// minification; anisotropy stays at 1.
Sampler create_sampler(const Device& device, const SamplerOptions& options) {
    WGPUSamplerDescriptor descriptor = WGPU_SAMPLER_DESCRIPTOR_INIT;
    descriptor.label = string_view(options.label);
    descriptor.addressModeU = options.address_mode;
    descriptor.addressModeV = options.address_mode;
    descriptor.addressModeW = options.address_mode;
    descriptor.magFilter = filter_mode(options.filter);
    descriptor.minFilter = filter_mode(options.filter);
    descriptor.mipmapFilter = mipmap_mode(options.mipmap_filter);
    descriptor.lodMinClamp = options.lod_min_clamp;
    descriptor.lodMaxClamp = options.lod_max_clamp;
    descriptor.maxAnisotropy = 1;
    return Sampler::acquire(wgpuDeviceCreateSampler(device.get(), &descriptor));
}

namespace {
// Each pair is (linear, sRGB).
constexpr std::pair<WGPUTextureFormat, WGPUTextureFormat> kSrgbTwins[] = {
    {WGPUTextureFormat_RGBA8Unorm, WGPUTextureFormat_RGBA8UnormSrgb},
    {WGPUTextureFormat_BGRA8Unorm, WGPUTextureFormat_BGRA8UnormSrgb},
    {WGPUTextureFormat_BC1RGBAUnorm, WGPUTextureFormat_BC1RGBAUnormSrgb},
    {WGPUTextureFormat_BC2RGBAUnorm, WGPUTextureFormat_BC2RGBAUnormSrgb},
    {WGPUTextureFormat_BC3RGBAUnorm, WGPUTextureFormat_BC3RGBAUnormSrgb},
    {WGPUTextureFormat_BC7RGBAUnorm, WGPUTextureFormat_BC7RGBAUnormSrgb},
    {WGPUTextureFormat_ETC2RGB8Unorm, WGPUTextureFormat_ETC2RGB8UnormSrgb},
    {WGPUTextureFormat_ETC2RGB8A1Unorm, WGPUTextureFormat_ETC2RGB8A1UnormSrgb},
    {WGPUTextureFormat_ETC2RGBA8Unorm, WGPUTextureFormat_ETC2RGBA8UnormSrgb},
    {WGPUTextureFormat_ASTC4x4Unorm, WGPUTextureFormat_ASTC4x4UnormSrgb},
    {WGPUTextureFormat_ASTC5x4Unorm, WGPUTextureFormat_ASTC5x4UnormSrgb},
    {WGPUTextureFormat_ASTC5x5Unorm, WGPUTextureFormat_ASTC5x5UnormSrgb},
    {WGPUTextureFormat_ASTC6x5Unorm, WGPUTextureFormat_ASTC6x5UnormSrgb},
    {WGPUTextureFormat_ASTC6x6Unorm, WGPUTextureFormat_ASTC6x6UnormSrgb},
    {WGPUTextureFormat_ASTC8x5Unorm, WGPUTextureFormat_ASTC8x5UnormSrgb},
    {WGPUTextureFormat_ASTC8x6Unorm, WGPUTextureFormat_ASTC8x6UnormSrgb},
    {WGPUTextureFormat_ASTC8x8Unorm, WGPUTextureFormat_ASTC8x8UnormSrgb},
    {WGPUTextureFormat_ASTC10x5Unorm, WGPUTextureFormat_ASTC10x5UnormSrgb},
    {WGPUTextureFormat_ASTC10x6Unorm, WGPUTextureFormat_ASTC10x6UnormSrgb},
    {WGPUTextureFormat_ASTC10x8Unorm, WGPUTextureFormat_ASTC10x8UnormSrgb},
    {WGPUTextureFormat_ASTC10x10Unorm, WGPUTextureFormat_ASTC10x10UnormSrgb},
    {WGPUTextureFormat_ASTC12x10Unorm, WGPUTextureFormat_ASTC12x10UnormSrgb},
    {WGPUTextureFormat_ASTC12x12Unorm, WGPUTextureFormat_ASTC12x12UnormSrgb},
};
}  // namespace

// A linear scan of the twin table: an sRGB format returns its linear partner, and any other format
// comes back unchanged, so BGRA8UnormSrgb gives BGRA8Unorm while BGRA8Unorm gives itself.
WGPUTextureFormat linear_form(WGPUTextureFormat format) {
    for (auto [linear, srgb] : kSrgbTwins) {
        if (format == srgb)
            return linear;
    }
    return format;
}

// This mirrors linear_form, so srgb_form followed by linear_form returns any twinned linear format
// unchanged.
WGPUTextureFormat srgb_form(WGPUTextureFormat format) {
    for (auto [linear, srgb] : kSrgbTwins) {
        if (format == linear)
            return srgb;
    }
    return format;
}

std::uint32_t max_texture_dimension_2d(const Device& device) {
    WGPULimits limits = WGPU_LIMITS_INIT;
    if (wgpuDeviceGetLimits(device.get(), &limits) != WGPUStatus_Success) {
        // Every WebGPU device supports at least this much.
        return 8192;
    }
    // On success the device's own limit is returned, which may be larger than the fallback.
    return limits.maxTextureDimension2D;
}

Result<DecodedImage, std::string> decode_png(std::span<const std::byte> bytes) {
    // An empty span is rejected before the decoder sees it.
    if (bytes.empty())
        return Err(std::string("no image bytes"));
    int width = 0;
    int height = 0;
    int channels = 0;
    // The last argument, 4, forces RGBA output whatever the file holds; channels only receives the
    // file's own count.
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                            static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    if (pixels == nullptr)
        return Err(std::string(stbi_failure_reason()));
    DecodedImage image{.width = static_cast<std::uint32_t>(width),
                       .height = static_cast<std::uint32_t>(height),
                       .rgba = std::vector<std::uint8_t>(pixels, pixels + std::size_t(width) * height * 4)};
    stbi_image_free(pixels);
    return image;
}

void write_texture(const Queue& queue, const Texture& texture, const DecodedImage& image) {
    WGPUTexelCopyTextureInfo destination = WGPU_TEXEL_COPY_TEXTURE_INFO_INIT;
    destination.texture = texture.get();
    WGPUTexelCopyBufferLayout layout = WGPU_TEXEL_COPY_BUFFER_LAYOUT_INIT;
    // Rows are tightly packed at 4 bytes per pixel, so a 100-pixel-wide image has 400 bytes per
    // row; the destination keeps its initial mip level 0 and origin.
    layout.bytesPerRow = image.width * 4;
    layout.rowsPerImage = image.height;
    WGPUExtent3D size{image.width, image.height, 1};
    wgpuQueueWriteTexture(queue.get(), &destination, image.rgba.data(), image.rgba.size(), &layout, &size);
}

Result<Texture, std::string> texture_from_png(const Device& device, const Queue& queue,
                                              std::string_view label, std::span<const std::byte> png,
                                              WGPUTextureFormat format) {
    // A decoding error leaves the function here with that error, before any texture is created.
    GF_TRY(image, decode_png(png));
    // The texture keeps the default single mip level and sample, and its usage allows shader
    // binding and being the destination of the upload below.
    Texture texture =
        create_texture(device, {.label = label,
                                .width = image.width,
                                .height = image.height,
                                .format = format,
                                .usage = WGPUTextureUsage_TextureBinding | WGPUTextureUsage_CopyDst});
    write_texture(queue, texture, image);
    return texture;
}

}  // namespace gf::gpu
