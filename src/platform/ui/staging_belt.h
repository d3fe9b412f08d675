// The staging belt: uploads of the frame's geometry through buffers that stay mapped for writing.
// Each frame takes a mapped staging buffer (or makes one), copies the data in, records copies into the
// destination buffers, and after submission asks the buffer to map again; once the GPU is done with
// it, it comes back ready for a later frame. So the frame's upload is one memcpy, and no new memory is
// allocated once enough buffers exist (usually two or three).
#pragma once

#include "platform/gpu/context.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace gf::ui {

class StagingBelt {
  public:
    explicit StagingBelt(const gpu::GpuContext& context) : context_(context) {}
    ~StagingBelt();
    StagingBelt(const StagingBelt&) = delete;
    StagingBelt& operator=(const StagingBelt&) = delete;

    struct Upload {
        WGPUBuffer destination = nullptr;
        const void* data = nullptr;
        std::uint64_t size = 0;  // a multiple of 4
    };

    // Records the copies into `encoder`. Call `recall` once the encoder is submitted.
    void upload(WGPUCommandEncoder encoder, std::span<const Upload> uploads);
    void recall();
    std::size_t buffer_count() const { return chunks_.size(); }

  private:
    struct Chunk {
        gpu::Buffer buffer;
        std::uint64_t size = 0;
        bool mapped = false;   // ready to write
        bool pending = false;  // a map request is on its way
        bool used = false;     // written this frame
    };
    static void mapped(WGPUMapAsyncStatus status, WGPUStringView message, void* chunk, void* unused);

    const gpu::GpuContext& context_;
    std::vector<std::unique_ptr<Chunk>> chunks_;
};

}  // namespace gf::ui
