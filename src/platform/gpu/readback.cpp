/*
 * Creates offscreen render textures and copies a texture's mip level 0 back to processor memory.
 * `create_offscreen_target` builds a single-sample colour texture, an optional multisampled colour
 * texture and an optional depth texture, each with a view. `read_texture` copies a texture into a
 * map-readable buffer whose rows are padded to 256 bytes, then submits and waits for the map. It
 * strips the padding into an Image, whose `at` returns one pixel's four bytes.
 */
#include "platform/gpu/readback.h"

#include <cstring>

namespace gf::gpu {

std::array<std::uint8_t, 4> Image::at(std::uint32_t x, std::uint32_t y) const {
    // Rows are packed at width×4 bytes. Example: width 10, pixel (3,2) starts at (2×10+3)×4 = 92.
    std::size_t offset = (std::size_t{y} * width + x) * 4;
    return {pixels[offset], pixels[offset + 1], pixels[offset + 2], pixels[offset + 3]};
}

Result<Image, std::string> read_texture(const GpuContext& context, const Texture& texture,
                                        std::uint32_t width, std::uint32_t height) {
    constexpr std::uint32_t kBytesPerPixel = 4;
    // Example: width 10 gives 40 bytes, padded to 256; width 65 gives 260, padded to 512.
    const std::uint32_t row_bytes = padded_row_bytes(width, kBytesPerPixel);
    // Multiplied in 64 bits, so a large row-by-height product does not wrap at 32 bits.
    const std::uint64_t buffer_size = std::uint64_t{row_bytes} * height;

    WGPUBufferDescriptor buffer_descriptor = WGPU_BUFFER_DESCRIPTOR_INIT;
    buffer_descriptor.label = string_view("Readback Buffer");
    buffer_descriptor.usage = WGPUBufferUsage_CopyDst | WGPUBufferUsage_MapRead;
    buffer_descriptor.size = buffer_size;
    auto buffer = Buffer::acquire(wgpuDeviceCreateBuffer(context.device.get(), &buffer_descriptor));
    // Returns before recording any copy when creation gave a null handle.
    if (!buffer)
        return Err(std::string("could not create the readback buffer"));

    auto encoder = CommandEncoder::acquire(wgpuDeviceCreateCommandEncoder(context.device.get(), nullptr));
    WGPUTexelCopyTextureInfo source{
        .texture = texture.get(), .mipLevel = 0, .origin = {0, 0, 0}, .aspect = WGPUTextureAspect_All};
    WGPUTexelCopyBufferInfo destination{
        .layout = {.offset = 0, .bytesPerRow = row_bytes, .rowsPerImage = height}, .buffer = buffer.get()};
    WGPUExtent3D size{width, height, 1};
    wgpuCommandEncoderCopyTextureToBuffer(encoder.get(), &source, &destination, &size);
    auto commands = CommandBuffer::acquire(wgpuCommandEncoderFinish(encoder.get(), nullptr));
    WGPUCommandBuffer raw_commands = commands.get();
    // The copy is submitted before mapping is requested, so the map completes only after the
    // copy's work is done.
    wgpuQueueSubmit(context.queue.get(), 1, &raw_commands);

    struct MapReply {
        WGPUMapAsyncStatus status = WGPUMapAsyncStatus_Error;
        std::string message;
    } reply;
    // `reply` is on this stack frame; WaitAnyOnly runs the callback only during the wait below,
    // while `reply` is still alive.
    WGPUFuture future = wgpuBufferMapAsync(
        buffer.get(), WGPUMapMode_Read, 0, buffer_size,
        WGPUBufferMapCallbackInfo{
            .nextInChain = nullptr,
            .mode = WGPUCallbackMode_WaitAnyOnly,
            .callback =
                [](WGPUMapAsyncStatus status, WGPUStringView message, void* userdata, void*) {
                    auto& r = *static_cast<MapReply*>(userdata);
                    r.status = status;
                    r.message = to_string_view(message);
                },
            .userdata1 = &reply,
            .userdata2 = nullptr});
    GF_CHECK(context.wait(future));
    // Any status other than Success becomes an error carrying the callback's message.
    if (reply.status != WGPUMapAsyncStatus_Success)
        return Err("reading the texture back failed: " + reply.message);

    const auto* mapped =
        static_cast<const std::uint8_t*>(wgpuBufferGetConstMappedRange(buffer.get(), 0, buffer_size));
    if (mapped == nullptr)
        return Err(std::string("the readback buffer could not be mapped"));
    Image image{.width = width,
                .height = height,
                .pixels = std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
    // Each row copies width×4 bytes from padded offset y×row_bytes to tight offset y×width×4.
    // Example: with width 10, row 1 is read from byte 256 and written at byte 40.
    for (std::uint32_t y = 0; y < height; ++y) {
        std::memcpy(image.pixels.data() + std::size_t{y} * width * kBytesPerPixel,
                    mapped + std::size_t{y} * row_bytes, std::size_t{width} * kBytesPerPixel);
    }
    // Unmapped only after every row is copied out, since the mapped range stops being readable
    // once unmapped.
    wgpuBufferUnmap(buffer.get());
    return image;
}

namespace {

Texture create_texture(const GpuContext& context, std::string_view label, std::uint32_t width,
                       std::uint32_t height, WGPUTextureFormat format, std::uint32_t samples,
                       WGPUTextureUsage usage) {
    WGPUTextureDescriptor descriptor = WGPU_TEXTURE_DESCRIPTOR_INIT;
    descriptor.label = string_view(label);
    descriptor.usage = usage;
    descriptor.dimension = WGPUTextureDimension_2D;
    descriptor.size = {width, height, 1};
    descriptor.format = format;
    descriptor.mipLevelCount = 1;
    descriptor.sampleCount = samples;
    return Texture::acquire(wgpuDeviceCreateTexture(context.device.get(), &descriptor));
}

TextureView create_view(const Texture& texture) {
    return TextureView::acquire(wgpuTextureCreateView(texture.get(), nullptr));
}

}  // namespace

Result<OffscreenTarget, std::string> create_offscreen_target(const GpuContext& context,
                                                             const OffscreenTargetOptions& options) {
    // A zero width or height is rejected before any texture is created.
    if (options.width == 0 || options.height == 0)
        return Err(std::string("an offscreen target needs a size"));
    OffscreenTarget target{.width = options.width,
                           .height = options.height,
                           .format = options.format,
                           .sample_count = options.sample_count};
    const std::string label(options.label);
    // Only this single-sample texture has CopySrc usage, so it is the texture `read_texture` can
    // read.
    target.colour =
        create_texture(context, label + " Colour", options.width, options.height, options.format, 1,
                       WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_CopySrc |
                           WGPUTextureUsage_CopyDst | WGPUTextureUsage_TextureBinding);
    // On any early error return, the textures already built are released by their handles when
    // `target` is destroyed.
    if (!target.colour)
        return Err("could not create " + label);
    target.colour_view = create_view(target.colour);
    // The multisampled texture exists only for sample counts above 1. It is a render attachment
    // only and resolves into `colour`.
    if (options.sample_count > 1) {
        target.multisampled =
            create_texture(context, label + " Multisampled Colour", options.width, options.height,
                           options.format, options.sample_count, WGPUTextureUsage_RenderAttachment);
        if (!target.multisampled)
            return Err("could not create " + label + " (multisampled)");
        target.multisampled_view = create_view(target.multisampled);
    }
    if (options.depth) {
        // Depth takes the colour attachment's sample count, since a render pass needs matching
        // sample counts across its attachments.
        target.depth = create_texture(context, label + " Depth", options.width, options.height,
                                      WGPUTextureFormat_Depth24PlusStencil8, options.sample_count,
                                      WGPUTextureUsage_RenderAttachment);
        if (!target.depth)
            return Err("could not create " + label + " (depth)");
        target.depth_view = create_view(target.depth);
    }
    return target;
}

}  // namespace gf::gpu
