/*
 * Uploads meshes into GPU vertex and index buffers, makes empty instance buffers and records
 * indexed draws with WebGPU. Buffer sizes are rounded up to a multiple of 4 at creation, while
 * queue writes are rounded down. draw takes its instance count and its second vertex slot from an
 * InstanceSource.
 */
#include "model/model_buffers.h"

#include <cstring>

namespace gf::model {
namespace detail {

// Example: 10 bytes give a 12-byte buffer. The whole mapped range is zeroed first, so the two
// padding bytes are 0, then the data is copied and the buffer is unmapped. An empty input makes a
// zero-size buffer that is never mapped.
gpu::Buffer create_buffer_with_data(const gpu::Device& device, std::string_view label, WGPUBufferUsage usage,
                                    std::span<const std::byte> bytes) {
    // A buffer mapped at creation needs a size that is a multiple of 4.
    std::uint64_t size = (bytes.size() + 3) / 4 * 4;
    WGPUBufferDescriptor descriptor = WGPU_BUFFER_DESCRIPTOR_INIT;
    descriptor.label = gpu::string_view(label);
    descriptor.usage = usage;
    descriptor.size = size;
    descriptor.mappedAtCreation = size > 0;
    auto buffer = gpu::Buffer::acquire(wgpuDeviceCreateBuffer(device.get(), &descriptor));
    if (size > 0) {
        void* mapped = wgpuBufferGetMappedRange(buffer.get(), 0, size);
        if (mapped != nullptr) {
            std::memset(mapped, 0, size);
            std::memcpy(mapped, bytes.data(), bytes.size());
        }
        wgpuBufferUnmap(buffer.get());
    }
    return buffer;
}

// No data is written here; the size in bytes rounds up to a multiple of 4, so 3 bytes give 4.
gpu::Buffer create_empty_buffer(const gpu::Device& device, std::string_view label, WGPUBufferUsage usage,
                                std::uint64_t size) {
    WGPUBufferDescriptor descriptor = WGPU_BUFFER_DESCRIPTOR_INIT;
    descriptor.label = gpu::string_view(label);
    descriptor.usage = usage;
    descriptor.size = (size + 3) / 4 * 4;
    return gpu::Buffer::acquire(wgpuDeviceCreateBuffer(device.get(), &descriptor));
}

void write_buffer(const gpu::Queue& queue, const gpu::Buffer& buffer, std::span<const std::byte> bytes) {
    // Queue writes go in multiples of 4 bytes; every record type is made of 4-byte fields.
    wgpuQueueWriteBuffer(queue.get(), buffer.get(), 0, bytes.data(), bytes.size() / 4 * 4);
}

}  // namespace detail

// The index count is stored as u32, and draw passes it as the index count for each instance.
ModelBuffers ModelBuffers::create_from_bytes(const gpu::Device& device, std::string_view label,
                                             std::span<const std::byte> vertices,
                                             std::span<const std::uint32_t> indices) {
    std::string name(label);
    ModelBuffers model;
    model.vertex_buffer =
        detail::create_buffer_with_data(device, name + " Vertex Buffer", WGPUBufferUsage_Vertex, vertices);
    model.index_buffer = detail::create_buffer_with_data(device, name + " Index Buffer",
                                                         WGPUBufferUsage_Index, std::as_bytes(indices));
    model.indices = static_cast<std::uint32_t>(indices.size());
    return model;
}

// A Buffer source binds its instance records at slot 1, with their byte length as the size. Count
// draws that many instances with slot 0 only, and Once draws a single instance. Buffer and Count
// record nothing when their count is 0, while Once always draws.
void ModelBuffers::draw(WGPURenderPassEncoder pass, const ModelBuffers& model, const InstanceSource& source) {
    std::uint32_t count = 1;
    switch (source.kind) {
        case InstanceSource::Kind::Buffer:
            if (source.count == 0)
                return;
            wgpuRenderPassEncoderSetVertexBuffer(pass, 0, model.vertex_buffer.get(), 0, WGPU_WHOLE_SIZE);
            wgpuRenderPassEncoderSetVertexBuffer(pass, 1, source.buffer, 0, source.buffer_size);
            count = source.count;
            break;
        case InstanceSource::Kind::Count:
            if (source.count == 0)
                return;
            wgpuRenderPassEncoderSetVertexBuffer(pass, 0, model.vertex_buffer.get(), 0, WGPU_WHOLE_SIZE);
            count = source.count;
            break;
        case InstanceSource::Kind::Once:
            wgpuRenderPassEncoderSetVertexBuffer(pass, 0, model.vertex_buffer.get(), 0, WGPU_WHOLE_SIZE);
            break;
    }
    wgpuRenderPassEncoderSetIndexBuffer(pass, model.index_buffer.get(), WGPUIndexFormat_Uint32, 0,
                                        WGPU_WHOLE_SIZE);
    wgpuRenderPassEncoderDrawIndexed(pass, model.indices, count, 0, 0, 0);
}

// Prints only the index count; the buffer handles show as the word Buffer.
std::string debug_text(const ModelBuffers& model) {
    return "ModelBuffers { vertex_buffer: Buffer, index_buffer: Buffer, indices: " +
           std::to_string(model.indices) + " }";
}

std::string debug_text(TooManyInstancesError) {
    return "TooManyInstancesError";
}

}  // namespace gf::model
