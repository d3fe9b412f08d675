// One frame of the level scene on the GPU at 896 by 896: the primitive's copy, the shader rule, prepare,
// recording both layer passes and the composite into a main pass like the active level's, and the submit.
// Waiting for the GPU is excluded; on lavapipe the GPU work itself runs on the processor as well, and is
// reported separately. The frame budget at 144 Hz is 6.94 ms (the `budget_ms` counter).
#include "bench_gpu.h"
#include "character/character_pose.h"
#include "game/stand_in_validator.h"
#include "game/world/documents.h"
#include "game/world/level.h"
#include "nodes/editor/editor_graph.h"
#include "platform/gpu/buffer.h"
#include "platform/gpu/context.h"
#include "platform/gpu/offscreen.h"
#include "platform/gpu/wgsl.h"
#include "scene/scene.h"
#include "scene/scene_pipeline.h"
#include "support/level_solutions.h"

#include <benchmark/benchmark.h>

namespace {

using namespace gf;
using namespace std::chrono_literals;

constexpr std::uint32_t kSide = 896;
constexpr WGPUTextureFormat kFormat = WGPUTextureFormat_BGRA8UnormSrgb;

// `target` is the main pass's: four samples and depth.
struct SceneBench : BenchGpu {
    gpu::Buffer uniforms;
    gpu::Buffer literals;
    scene::ScenePipeline pipeline;
    std::optional<scene::Scene> scene;
};

// Level 3 solved, its three goals pending, the character mid-level, the digits on.
std::optional<SceneBench> set_up(std::string& failure) {
    SceneBench bench;
    if (!open_bench_gpu(bench, failure))
        return std::nullopt;
    const gpu::GpuContext& gpu = *bench.context;
    bench.uniforms = gpu::create_buffer(gpu.device, {.label = "Active Level Uniform Buffer", .size = 112});
    bench.literals =
        gpu::create_buffer(gpu.device, {.label = "Literals Buffer", .size = scene::kLiteralsBufferBytes});
    bench.pipeline = scene::ScenePipeline::create({.device = gpu.device,
                                                   .queue = gpu.queue,
                                                   .uniform_buffer = bench.uniforms,
                                                   .literals_buffer = bench.literals,
                                                   .width = kSide,
                                                   .height = kSide,
                                                   .format = kFormat});

    auto world = world::World::from_notation(world::world_document());
    if (!world) {
        failure = "the embedded world does not read";
        return std::nullopt;
    }
    const world::Level& level = *world->levels.node_weight(3);
    test::StandInValidator stand_in;
    const scene::Instant opened{std::chrono::seconds(1)};
    auto editor =
        nodes::EditorGraph::from_starting_graph(level.starting_graph, level.allowed_nodes, stand_in, opened);
    test::build_solution(3, test::Solution::Best, editor.graph);
    auto display = editor.graph.display_shader();
    std::vector<float> values = editor.graph.literal_values();
    values.resize(scene::kLiteralsBufferBytes / 4, 0.0f);
    gpu::write_buffer(gpu.queue, bench.literals, std::as_bytes(std::span(values)));

    shaders::ActiveLevelUniforms u;
    u.character_size = 0.025f;
    u.character_depth = 0.1f;
    u.numeral_size = 5.0f;
    u.quadtree_expansion = 10.0f;
    u.scene_aspect_ratio = 1.0f;
    u.inspector_uvs_strong = {0.5f, 0.5f};
    u.inspector_uvs_soft = {0.25f, 0.25f};
    gpu::write_record(gpu.queue, bench.uniforms, u);

    gpu::DeviceWgslValidator validator(gpu);
    std::vector<scene::GoalInstance> goals;
    for (const world::Goal& goal : level.goals) {
        goals.push_back({.position_x = goal.position.x,
                         .position_y = goal.position.y,
                         .size = goal.radius,
                         .colour = {1, 0, 0}});
    }
    const auto bones =
        character::character_pose(MovementHistory{}, 0ms, RunTime{6'944'444}, level.start, 0.025f);
    auto scene = scene::Scene::create(validator, display.wgsl, goals, kSide, kSide,
                                      std::vector<shaders::Bone>(bones.begin(), bones.end()), opened);
    if (!scene) {
        failure = scene.error();
        return std::nullopt;
    }
    scene->update(goals, bones, opened - 5s, 1);
    bench.scene = std::move(*scene);

    auto target = gpu::create_offscreen_target(gpu, {.width = kSide,
                                                     .height = kSide,
                                                     .format = kFormat,
                                                     .sample_count = 4,
                                                     .depth = true,
                                                     .label = "Bench Main Pass Target"});
    if (!target) {
        failure = target.error();
        return std::nullopt;
    }
    bench.target = std::move(*target);
    return bench;
}

// What the active level does for the scene each frame: the primitive's copy, the shader rule, prepare,
// the two layer passes, the composite inside its main pass, the submit.
void frame(SceneBench& bench, scene::Instant now) {
    const gpu::GpuContext& gpu = *bench.context;
    const scene::ScenePrimitive primitive = bench.scene->primitive(now);
    bench.pipeline.update_fragment_shader(gpu.device, primitive.frag_shader, kFormat, "Scene ");
    bench.pipeline.prepare(gpu.queue, primitive.bones, primitive.goal_instances, primitive.numeral_size,
                           primitive.visible_characters);
    auto encoder = gpu::create_encoder(gpu.device, "Scene Frame");
    bench.pipeline.render(encoder.get());
    {
        auto pass = gpu::RenderPass::begin(
            encoder.get(), {.label = "Active Level Main Pass",
                            .colour = {.view = bench.target.multisampled_view.get(),
                                       .resolve_target = bench.target.colour_view.get(),
                                       .clear = WGPUColor{0.002, 0.002, 0.004, 1.0}},
                            .depth = gpu::DepthAttachment{.view = bench.target.depth_view.get()}});
        bench.pipeline.composite(pass.get(), {.x = 0, .y = 0, .width = float(kSide), .height = float(kSide)});
    }
    gpu::submit(gpu.queue, encoder);
}

void BM_SceneFrame(benchmark::State& state) {
    std::string failure;
    auto bench = set_up(failure);
    if (!bench) {
        state.SkipWithError(failure.c_str());
        return;
    }
    const gpu::GpuContext& gpu = *bench->context;
    scene::Instant now{std::chrono::seconds(1)};
    for (auto _ : state) {
        now += 6'944'444ns;
        frame(*bench, now);
        state.PauseTiming();
        (void)gpu.finish_queue();
        state.ResumeTiming();
    }
    state.counters["budget_ms"] = 6.94;
    state.counters["fragment_pipeline_builds"] = bench->pipeline.fragment_pipeline_builds;
}
BENCHMARK(BM_SceneFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same frame including the wait for the GPU: what lavapipe needs to draw it on the processor.
void BM_SceneFrameWithGpuWork(benchmark::State& state) {
    std::string failure;
    auto bench = set_up(failure);
    if (!bench) {
        state.SkipWithError(failure.c_str());
        return;
    }
    const gpu::GpuContext& gpu = *bench->context;
    scene::Instant now{std::chrono::seconds(1)};
    for (auto _ : state) {
        now += 6'944'444ns;
        frame(*bench, now);
        (void)gpu.finish_queue();
    }
    state.counters["budget_ms"] = 6.94;
}
BENCHMARK(BM_SceneFrameWithGpuWork)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
