// One frame of the level select on the GPU: the map's draw (`draw_level_select`: machines, tubes cut
// from their curves, hover and flight values), the frame records (`level_select_frame`: uniforms, the
// character's bones, the strands' camera), prepare (the buffer writes; the previews are built once, on
// the first frame), and recording the strands' compute, the first pass, the blur, the glass pass and the
// blit, then the submit. The embedded world has all seven levels open with the player's solutions on
// their screens. Waiting for the GPU is excluded from the first benchmarks and included in the second
// (on lavapipe the GPU's work runs on the processor too); `_Flight` draws the start machine and the
// ribbon cable as well. Sizes: 320 by 180 and 1920 by 1080. The frame budget at 144 Hz is 6.94 ms.
#include "game/level_select/render/level_select_frame.h"
#include "base/fault.h"
#include "bench_gpu.h"
#include "game/level_select/render/level_select_pipeline.h"
#include "game/world/documents.h"
#include "nodes/editor/editor_graph.h"
#include "platform/gpu/context.h"
#include "platform/gpu/offscreen.h"
#include "platform/gpu/render_pass.h"
#include "platform/gpu/wgsl.h"
#include "support/level_solutions.h"

#include <benchmark/benchmark.h>

namespace {

using namespace gf;
using namespace std::chrono_literals;

constexpr WGPUTextureFormat kFormat = WGPUTextureFormat_BGRA8UnormSrgb;
const game::Instant kStart = game::Instant{} + 1000s;

// Accepts every text: the solutions are the game's own and known to compile.
class AcceptAll final : public gpu::WgslValidator {
  public:
    Result<Ok, std::string> validate(std::string_view) override { return Ok{}; }
};

game::LevelSelectState solved_world() {
    auto world = world::World::from_notation(world::world_document());
    if (!world)
        fault("the embedded world does not read");
    PlayerProgress progress = PlayerProgress::create("Mo");
    static AcceptAll accept;
    for (dag::NodeIndex i = 0; i < world->levels.node_bound(); ++i) {
        const world::Level& level = *world->levels.node_weight(i);
        progress.unlocked.insert(level.short_name);
        auto editor = nodes::EditorGraph::from_starting_graph(level.starting_graph, level.allowed_nodes,
                                                              accept, kStart);
        if (!test::build_solution(i, test::Solution::Best, editor.graph))
            fault("a solution does not build");
        progress.solutions.insert_or_assign(level.short_name, editor.graph);
    }
    game::LevelSelectState state = game::LevelSelectState::create(*world, progress, kStart);
    if (auto* free = state.view.free_placement())
        *free = nodes::view_mode::Free{Vec2{-0.13333f, -0.489f}, 5.625f};
    return state;
}

struct LevelSelectBench : BenchGpu {
    std::optional<game::LevelSelectPipeline> set;
    game::LevelSelectState state;
};

std::optional<LevelSelectBench> set_up(std::uint32_t width, std::uint32_t height, std::string& failure) {
    LevelSelectBench bench;
    if (!open_bench_gpu(bench, width, height, kFormat, failure))
        return std::nullopt;
    bench.set.emplace(
        game::LevelSelectPipeline::create(bench.context->device, bench.context->queue, kFormat));
    bench.state = solved_world();
    return bench;
}

void frame(LevelSelectBench& bench, game::Instant now) {
    const gpu::GpuContext& gpu = *bench.context;
    const float w = float(bench.target.width), h = float(bench.target.height);
    game::LevelSelectPipeline& set = *bench.set;
    const game::LevelSelectScene scene = game::draw_level_select(bench.state, Rect{0, 0, w, h}, now);
    set.surfaces.resize(gpu.device, bench.target.width, bench.target.height);
    if (!set.update_previews(gpu.device, gpu.queue, scene.creation_time, scene.preview_shaders))
        fault("previews");
    const game::LevelSelectFrame records = game::level_select_frame(scene, w, h, now);
    if (!set.prepare(gpu.queue, records.uniforms, scene.nodes, scene.links, scene.messages, records.character,
                     records.bones, records.tubes, scene.running)) {
        fault("Too many levels!");
    }
    auto encoder = gpu::create_encoder(gpu.device, "Level Select Frame");
    set.render(bench.target.colour_view.get(), encoder.get(), {0, 0, w, h},
               scene.ribbon_position.has_value());
    gpu::submit(gpu.queue, encoder);
}

void run(benchmark::State& state, bool with_gpu_work, bool flight) {
    std::string failure;
    auto bench = set_up(std::uint32_t(state.range(0)), std::uint32_t(state.range(1)), failure);
    if (!bench) {
        state.SkipWithError(failure.c_str());
        return;
    }
    const gpu::GpuContext& gpu = *bench->context;
    game::Instant now = kStart + 5s;
    if (flight) {
        // Late in a flight into level 2: the whole ribbon out and the screen's disc growing.
        bench->state.transition_time = now - 2700ms;
        bench->state.transition_position = Vec2{1, 4};
    }
    frame(*bench, now);  // builds the previews once, as the first frame on the map does
    (void)gpu.finish_queue();
    for (auto _ : state) {
        if (!flight)
            now += 6'944'444ns;
        frame(*bench, now);
        if (!with_gpu_work)
            state.PauseTiming();
        (void)gpu.finish_queue();
        if (!with_gpu_work)
            state.ResumeTiming();
    }
    state.counters["budget_ms"] = 6.94;
}

void BM_LevelSelectFrame(benchmark::State& state) {
    run(state, false, false);
}
void BM_LevelSelectFrameWithGpuWork(benchmark::State& state) {
    run(state, true, false);
}
void BM_LevelSelectFrame_Flight(benchmark::State& state) {
    run(state, false, true);
}
void BM_LevelSelectFrameWithGpuWork_Flight(benchmark::State& state) {
    run(state, true, true);
}

// Fixed counts: every iteration waits for the frame's GPU work (seconds at 1920×1080 on a software
// adapter), timed or not, so letting the library pick the count could run for many minutes.
BENCHMARK(BM_LevelSelectFrame)
    ->Args({320, 180})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20);
BENCHMARK(BM_LevelSelectFrameWithGpuWork)
    ->Args({320, 180})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_LevelSelectFrame_Flight)
    ->Args({320, 180})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20);
BENCHMARK(BM_LevelSelectFrameWithGpuWork_Flight)
    ->Args({320, 180})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
