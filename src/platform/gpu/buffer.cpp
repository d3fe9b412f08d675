/*
 * Creates GPU buffers, either empty or filled at creation through a mapped range, and queues byte
 * writes into existing ones.
 */
#include "platform/gpu/buffer.h"

#include <cstring>

namespace gf::gpu {

Buffer create_buffer(const Device& device, const BufferOptions& options) {
    WGPUBufferDescriptor descriptor = WGPU_BUFFER_DESCRIPTOR_INIT;
    descriptor.label = string_view(options.label);
    descriptor.usage = options.usage;
    descriptor.size = options.size;
    return Buffer::acquire(wgpuDeviceCreateBuffer(device.get(), &descriptor));
}

Buffer create_buffer_with_data(const Device& device, std::string_view label, WGPUBufferUsage usage,
                               std::span<const std::byte> bytes) {
    // Mapped at creation, a buffer's size must be a multiple of 4.
    const std::uint64_t size = (bytes.size() + 3) / 4 * 4;
    WGPUBufferDescriptor descriptor = WGPU_BUFFER_DESCRIPTOR_INIT;
    descriptor.label = string_view(label);
    descriptor.usage = usage;
    descriptor.size = size;
    // Zero bytes give a zero-size buffer that is never mapped, so there is no range to copy into
    // or unmap.
    descriptor.mappedAtCreation = size > 0 ? 1 : 0;
    auto buffer = Buffer::acquire(wgpuDeviceCreateBuffer(device.get(), &descriptor));
    if (buffer && size > 0) {
        void* mapped = wgpuBufferGetMappedRange(buffer.get(), 0, size);
        if (mapped != nullptr) {
            // The padding is zeroed first: 10 bytes give size (10 + 3) / 4 * 4 = 12, so bytes 10
            // and 11 hold zero.
            std::memset(mapped, 0, size);
            std::memcpy(mapped, bytes.data(), bytes.size());
        }
        // Unmap runs even when the mapped range came back null, so the buffer is not left mapped.
        wgpuBufferUnmap(buffer.get());
    }
    return buffer;
}

void write_buffer(const Queue& queue, const Buffer& buffer, std::span<const std::byte> bytes,
                  std::uint64_t offset) {
    if (bytes.empty())
        return;
    wgpuQueueWriteBuffer(queue.get(), buffer.get(), offset, bytes.data(), bytes.size());
}

}  // namespace gf::gpu
