// Walker steps per second on the solutions of the seven levels, sampling the player's graph on the
// processor included, at the default resolution. Each iteration walks one run of 1,000 steps from the
// level's start; `allocs_per_step` counts heap allocations made while walking (it should be 0).
#include "game/active_level/active_level.h"
#include "game/world/documents.h"
#include "support/level_solutions.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> g_allocations{0};
}
void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
// The replaced operator new allocates with malloc, so free is the matching release; GCC cannot see
// through the replacement once it inlines it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

using namespace gf;

// Goals that are never all collected, so every iteration walks its full number of steps.
struct EndlessGoals {
    bool all_collected() const { return false; }
    void mark(Vec2, Vec2, RunTime) {}
};

// The walk does not depend on the display shader's validation; the bench accepts every shader.
struct AcceptingValidator final : gpu::WgslValidator {
    Result<Ok, std::string> validate(std::string_view) override { return Ok{}; }
};

constexpr std::uint32_t kStepsPerRun = 1000;

void BM_WalkerSteps(benchmark::State& state) {
    const auto level_index = static_cast<std::uint32_t>(state.range(0));
    auto world = world::World::from_notation(world::world_document());
    if (!world) {
        state.SkipWithError("the world document does not read");
        return;
    }
    AcceptingValidator validator;
    game::ActiveLevel active = game::ActiveLevel::create(
        level_index, world->levels.node_weight(level_index)->clone(), validator, nodes::Clock::now());
    if (!test::build_solution(level_index, test::Solution::Best, active.editor.graph)) {
        state.SkipWithError("the solution's edits were refused");
        return;
    }
    active.recompile(validator, nodes::Clock::now());
    state.SetLabel(active.level.short_name);

    EndlessGoals goals;
    const float resolution = static_cast<float>(active.scene_resolution);
    long allocations = 0;
    for (auto _ : state) {
        active.reset_walker();
        Automaton automaton;
        const long before = g_allocations.load(std::memory_order_relaxed);
        const std::uint32_t taken = walk(active.walker, automaton, goals, active.compiled,
                                         WalkClock{0, kStepsPerRun, active.step_duration, resolution});
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
        benchmark::DoNotOptimize(taken);
        benchmark::DoNotOptimize(active.walker.cell);
    }
    const auto steps = static_cast<double>(state.iterations()) * kStepsPerRun;
    state.SetItemsProcessed(static_cast<std::int64_t>(steps));
    state.counters["steps_per_second"] = benchmark::Counter(steps, benchmark::Counter::kIsRate);
    state.counters["allocs_per_step"] = static_cast<double>(allocations) / steps;
}
BENCHMARK(BM_WalkerSteps)->DenseRange(0, 6);

}  // namespace

BENCHMARK_MAIN();
