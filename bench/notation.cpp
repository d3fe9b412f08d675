// Reading the embedded world document and writing and reading a save file: the start-up load and
// the save after every completed level.
#include <benchmark/benchmark.h>

#include "game/progress/progress.h"
#include "game/world/documents.h"
#include "game/world/level.h"

namespace {

// Builds a progress with seven levels. Each level is scored, unlocked and given the same
// three-node graph, which feeds x and y into the step node's sockets 0 and 1, then feeds the step
// into the output.
gf::PlayerProgress sample_progress() {
    gf::PlayerProgress progress = gf::PlayerProgress::create("Rodedad");
    for (std::string level : {"floor", "yinput", "xinput", "add", "boolean_or", "test_1", "multiply"}) {
        progress.level_progress[level] = gf::LevelScores{{12, 250'000'000}, 4};
        gf::nodes::ShaderNodeGraph graph = gf::nodes::ShaderNodeGraph::create();
        auto x = graph.add_node(gf::nodes::ShaderFunction::InputX, -2.5f, 1.0f);
        auto y = graph.add_node(gf::nodes::ShaderFunction::InputY, -2.5f, -1.0f);
        auto step = graph.add_node(gf::nodes::ShaderFunction::Step, 0.0f, 0.0f);
        (void)graph.connect(x, step, 0);
        (void)graph.connect(y, step, 1);
        (void)graph.connect(step, graph.output, 0);
        progress.solutions[level] = std::move(graph);
        progress.unlocked.insert(level);
    }
    return progress;
}

void read_world_document(benchmark::State& state) {
    std::string_view text = gf::world::world_document();
    for (auto _ : state) {
        auto world = gf::world::World::from_notation(text);
        benchmark::DoNotOptimize(world);
    }
    // The processed bytes are the document's length times the iteration count, so the report gives
    // a reading rate that stays comparable if the document grows.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(read_world_document);

void write_progress(benchmark::State& state) {
    gf::PlayerProgress progress = sample_progress();
    for (auto _ : state) {
        // The result is kept as it is, without unwrapping, so only the writing is timed.
        auto text = progress.to_notation();
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(write_progress);

void read_progress(benchmark::State& state) {
    // Written once, before timing starts, so the loop measures the reading alone.
    std::string text = *sample_progress().to_notation();
    for (auto _ : state) {
        auto progress = gf::PlayerProgress::from_notation(text);
        benchmark::DoNotOptimize(progress);
    }
    // Counted as in read_world_document, from the length of the save text.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(read_progress);

}  // namespace

// Provides main, which runs the three registered benchmarks.
BENCHMARK_MAIN();
