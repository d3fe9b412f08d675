// One frame of the intro scene on the GPU: the phase table and the character's bones on the processor
// (`intro_frame`), prepare (uniform and bone uploads), and recording the strands' compute pass, the
// scene pass with its resolve and the blit onto the frame, then the submit. Waiting for the GPU is
// excluded from the first benchmark and included in the second: on lavapipe the GPU work itself (the
// 65,536 segments' compute and 2.2 million ring vertices) runs on the processor too. Sizes: 320 by 180
// and the full 1920 by 1080. The frame budget at 144 Hz is 6.94 ms (the `budget_ms` counter).
#include "intro/intro_frame.h"
#include "bench_gpu.h"
#include "intro/intro_scene_pipeline.h"
#include "platform/gpu/context.h"
#include "platform/gpu/offscreen.h"
#include "platform/gpu/render_pass.h"

#include <benchmark/benchmark.h>

namespace {

using namespace gf;
using namespace std::chrono_literals;

constexpr WGPUTextureFormat kFormat = WGPUTextureFormat_BGRA8UnormSrgb;

struct IntroBench : BenchGpu {
    std::optional<intro::IntroScenePipeline> scene;
    intro::IntroState intro;
};

std::optional<IntroBench> set_up(std::uint32_t width, std::uint32_t height, std::string& failure) {
    IntroBench bench;
    if (!open_bench_gpu(bench, width, height, kFormat, failure))
        return std::nullopt;
    bench.scene.emplace(intro::IntroScenePipeline::create(bench.context->device, kFormat));
    // The naming prompt: full-length strands and the character at its full size.
    bench.intro = intro::IntroState::begin(intro::Instant{} + 1000s);
    bench.intro.phase = 2;
    return bench;
}

void frame(IntroBench& bench, intro::Instant now) {
    const gpu::GpuContext& gpu = *bench.context;
    const float w = float(bench.target.width), h = float(bench.target.height);
    const auto records = intro::intro_frame(bench.intro, w, h, now);
    intro::IntroScenePipeline& scene = *bench.scene;
    scene.scene.write_tube_uniforms(gpu.queue, records->tube_uniforms);
    scene.prepare(gpu.device, gpu.queue, {0, 0, w, h}, records->uniforms, records->bones);
    auto encoder = gpu::create_encoder(gpu.device, "Intro Frame");
    scene.render(encoder.get(), bench.target.colour_view.get(), {0, 0, w, h});
    gpu::submit(gpu.queue, encoder);
}

void run(benchmark::State& state, bool with_gpu_work) {
    std::string failure;
    auto bench = set_up(std::uint32_t(state.range(0)), std::uint32_t(state.range(1)), failure);
    if (!bench) {
        state.SkipWithError(failure.c_str());
        return;
    }
    const gpu::GpuContext& gpu = *bench->context;
    intro::Instant now = bench->intro.started_at + 9s;
    for (auto _ : state) {
        now += 6'944'444ns;
        frame(*bench, now);
        if (!with_gpu_work)
            state.PauseTiming();
        (void)gpu.finish_queue();
        if (!with_gpu_work)
            state.ResumeTiming();
    }
    state.counters["budget_ms"] = 6.94;
    state.counters["framebuffer_builds"] = bench->scene->target_builds;
}

void BM_IntroFrame(benchmark::State& state) {
    run(state, false);
}
void BM_IntroFrameWithGpuWork(benchmark::State& state) {
    run(state, true);
}

BENCHMARK(BM_IntroFrame)->Args({320, 180})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IntroFrameWithGpuWork)
    ->Args({320, 180})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The strands' compute pass alone, waited for: how much of the GPU work it is.
void BM_IntroStrandComputeWithGpuWork(benchmark::State& state) {
    std::string failure;
    auto bench = set_up(320, 180, failure);
    if (!bench) {
        state.SkipWithError(failure.c_str());
        return;
    }
    const gpu::GpuContext& gpu = *bench->context;
    const auto records = intro::intro_frame(bench->intro, 320, 180, bench->intro.started_at + 9s);
    bench->scene->scene.write_tube_uniforms(gpu.queue, records->tube_uniforms);
    for (auto _ : state) {
        auto encoder = gpu::create_encoder(gpu.device, "Intro Strands");
        bench->scene->scene.dispatch_noodles(encoder.get());
        gpu::submit(gpu.queue, encoder);
        (void)gpu.finish_queue();
    }
    state.counters["budget_ms"] = 6.94;
}
BENCHMARK(BM_IntroStrandComputeWithGpuWork)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
