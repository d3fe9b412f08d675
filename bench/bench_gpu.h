// The GPU for a benchmark program: the context on the machine's adapter (lavapipe where there is no
// GPU), with a runtime folder of the benchmarks' own when the environment has none, and the frame
// target the whole-frame benchmarks draw into. A benchmark's set-up derives from `BenchGpu`.
#pragma once

#include "platform/gpu/context.h"
#include "platform/gpu/readback.h"

#include <cstdint>
#include <memory>
#include <string>

namespace gf {

struct BenchGpu {
    std::unique_ptr<gpu::GpuContext> context;
    gpu::OffscreenTarget target;
};

// The context alone; false with `failure` set when there is none.
bool open_bench_gpu(BenchGpu& bench, std::string& failure);
// The context and a `width` by `height` colour target of `format` labelled "Bench Frame Target".
bool open_bench_gpu(BenchGpu& bench, std::uint32_t width, std::uint32_t height, WGPUTextureFormat format,
                    std::string& failure);

}  // namespace gf
