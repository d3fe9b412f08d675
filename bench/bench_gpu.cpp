/*
 * Opens a GPU context for a benchmark, first giving the process a runtime folder under the
 * temporary directory when XDG_RUNTIME_DIR is unset. The sized overload calls the plain one and
 * then adds an offscreen colour target. Both return false with the error text in failure; when
 * only the target fails, the context stays set in bench.
 */
#include "bench_gpu.h"

#include <cstdlib>
#include <filesystem>

namespace gf {

bool open_bench_gpu(BenchGpu& bench, std::string& failure) {
    // lavapipe complains on every start when this is unset.
    if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
        auto dir = std::filesystem::temp_directory_path() / "glimmerfen-bench-runtime";
        std::filesystem::create_directories(dir);
        // The last argument 0 keeps any value that was set after the check above.
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 0);
    }
    auto context = gpu::create_context({});
    if (!context) {
        failure = context.error();
        return false;
    }
    bench.context = std::move(*context);
    return true;
}

bool open_bench_gpu(BenchGpu& bench, std::uint32_t width, std::uint32_t height, WGPUTextureFormat format,
                    std::string& failure) {
    // The context comes first because the target is created on it.
    if (!open_bench_gpu(bench, failure))
        return false;
    auto target = gpu::create_offscreen_target(
        *bench.context, {.width = width, .height = height, .format = format, .label = "Bench Frame Target"});
    if (!target) {
        failure = target.error();
        return false;
    }
    bench.target = std::move(*target);
    return true;
}

}  // namespace gf
