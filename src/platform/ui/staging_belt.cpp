/*
 * Moves CPU bytes into GPU buffers through staging chunks kept mapped for writing between uses.
 * `upload` packs one call's uploads back to back into the first free mapped chunk that fits, or
 * into a new one. It then unmaps that chunk, records one copy per upload into the encoder and
 * marks it used. `recall` asks for every used chunk to be mapped again. `mapped`, run from
 * `wgpuInstanceProcessEvents`, marks a chunk ready, which `upload` picks up by processing events
 * first.
 */
#include "platform/ui/staging_belt.h"

#include <cstring>

namespace gf::ui {

StagingBelt::~StagingBelt() {
    // Map requests still on their way are answered (cancelled) before their chunks go.
    for (auto& chunk : chunks_) {
        // Destroying a buffer whose map is pending makes its callback run with a failure status,
        // which clears `pending`.
        if (chunk->pending)
            wgpuBufferDestroy(chunk->buffer.get());
    }
    // The callback's userdata points at the chunk, so events are processed until none is pending,
    // giving up after 100 rounds.
    for (int round = 0; round < 100; ++round) {
        bool waiting = false;
        for (auto& chunk : chunks_)
            waiting = waiting || chunk->pending;
        if (!waiting)
            break;
        wgpuInstanceProcessEvents(context_.instance.get());
    }
}

void StagingBelt::mapped(WGPUMapAsyncStatus status, WGPUStringView, void* chunk, void*) {
    auto* c = static_cast<Chunk*>(chunk);
    c->pending = false;
    c->mapped = status == WGPUMapAsyncStatus_Success;
}

void StagingBelt::upload(WGPUCommandEncoder encoder, std::span<const Upload> uploads) {
    std::uint64_t total = 0;
    for (const Upload& u : uploads)
        total += u.size;
    if (total == 0)
        return;
    wgpuInstanceProcessEvents(context_.instance.get());

    Chunk* chosen = nullptr;
    for (auto& chunk : chunks_) {
        if (chunk->mapped && !chunk->used && chunk->size >= total) {
            chosen = chunk.get();
            break;
        }
    }
    if (chosen == nullptr) {
        // Smallest power of two from 1 MiB up that holds the total: 3 MiB of uploads gets a 4 MiB
        // chunk.
        std::uint64_t size = 1 << 20;
        while (size < total)
            size *= 2;
        WGPUBufferDescriptor descriptor = WGPU_BUFFER_DESCRIPTOR_INIT;
        descriptor.label = gpu::string_view("UI Staging Buffer");
        descriptor.size = size;
        descriptor.usage = WGPUBufferUsage_MapWrite | WGPUBufferUsage_CopySrc;
        // Created mapped, a new chunk is writable at once without waiting for a callback.
        descriptor.mappedAtCreation = true;
        auto chunk = std::make_unique<Chunk>();
        chunk->buffer = gpu::Buffer::acquire(wgpuDeviceCreateBuffer(context_.device.get(), &descriptor));
        chunk->size = size;
        chunk->mapped = true;
        chosen = chunk.get();
        chunks_.push_back(std::move(chunk));
    }

    auto* bytes = static_cast<std::uint8_t*>(wgpuBufferGetMappedRange(chosen->buffer.get(), 0, chosen->size));
    std::uint64_t offset = 0;
    if (bytes != nullptr) {
        for (const Upload& u : uploads) {
            if (u.size > 0)
                std::memcpy(bytes + offset, u.data, u.size);
            offset += u.size;
        }
    }
    // Even when the range could not be had, the chunk is unmapped and marked used, so `recall`
    // maps it again. No copies are recorded for this call.
    wgpuBufferUnmap(chosen->buffer.get());
    chosen->mapped = false;
    chosen->used = true;
    if (bytes == nullptr)
        return;
    offset = 0;
    for (const Upload& u : uploads) {
        if (u.size > 0)
            wgpuCommandEncoderCopyBufferToBuffer(encoder, chosen->buffer.get(), offset, u.destination, 0,
                                                 u.size);
        offset += u.size;
    }
}

void StagingBelt::recall() {
    for (auto& chunk : chunks_) {
        if (!chunk->used)
            continue;
        chunk->used = false;
        chunk->pending = true;
        WGPUBufferMapCallbackInfo callback = WGPU_BUFFER_MAP_CALLBACK_INFO_INIT;
        callback.mode = WGPUCallbackMode_AllowProcessEvents;
        callback.callback = &StagingBelt::mapped;
        callback.userdata1 = chunk.get();
        wgpuBufferMapAsync(chunk->buffer.get(), WGPUMapMode_Write, 0, chunk->size, callback);
    }
}

}  // namespace gf::ui
