// GPU buffers: an empty buffer of a size, one filled from bytes, and a whole-record queue write.
//
//   auto bones = gf::gpu::create_buffer(device, {.label = "Scene Bone Buffer", .size = 1792,
//                                                .usage = WGPUBufferUsage_Uniform |
//                                                WGPUBufferUsage_CopyDst});
//   gf::gpu::write_buffer(queue, bones, std::as_bytes(std::span(records)));
//
// Buffers are made once and rewritten per frame, never reallocated (see the instance buffers in model/).
#pragma once

#include "platform/gpu/handle.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace gf::gpu {

struct BufferOptions {
    std::string_view label;
    std::uint64_t size = 0;
    WGPUBufferUsage usage = WGPUBufferUsage_Uniform | WGPUBufferUsage_CopyDst;
};

Buffer create_buffer(const Device& device, const BufferOptions& options);

// A buffer whose size is that of `bytes` rounded up to 4, holding them.
Buffer create_buffer_with_data(const Device& device, std::string_view label, WGPUBufferUsage usage,
                               std::span<const std::byte> bytes);

// Writes `bytes` at `offset`; nothing for an empty span.
void write_buffer(const Queue& queue, const Buffer& buffer, std::span<const std::byte> bytes,
                  std::uint64_t offset = 0);

// Writes one plain record whole.
template <typename T>
void write_record(const Queue& queue, const Buffer& buffer, const T& record, std::uint64_t offset = 0) {
    write_buffer(queue, buffer, std::as_bytes(std::span(&record, 1)), offset);
}

}  // namespace gf::gpu
