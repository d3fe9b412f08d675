// One busy frame of the level screen at 1920 by 1080: a 60-node graph in the first level's editor, its
// dialogue boxes and a refusal toast. Measured: the node editor widget's primitive and the overlay built
// on the processor through the GUI layer, the level screen's prepare (uploads, pipelines kept), the
// recording of all its passes and the submit. Waiting for the GPU is excluded; on lavapipe the GPU work
// runs on the processor as well and is reported separately. The frame budget at 144 Hz is 6.94 ms
// (the `budget_ms` counter).
#include "app/editor_overlay_program.h"
#include "app/node_editor_program.h"
#include "bench_gpu.h"
#include "game/game.h"
#include "game/stand_in_validator.h"
#include "game/world/documents.h"
#include "platform/gpu/context.h"
#include "platform/gpu/readback.h"
#include "platform/ui/renderer.h"
#include "platform/ui/runner.h"
#include "platform/ui/runtime.h"
#include "platform/ui/test_fonts.h"
#include "platform/ui/widgets/stack.h"

#include <benchmark/benchmark.h>

namespace {

using namespace gf;
using namespace std::chrono_literals;

constexpr WGPUTextureFormat kFormat = WGPUTextureFormat_BGRA8UnormSrgb;

// The level screen's two own layers over the running game.
struct LevelScreenApp {
    using Message = app::Message;
    const game::Game* game;
    const ui::Clock* clock;
    game::LetterSource* letters;
    ui::Task<Message> update(Message) { return {}; }
    ui::Element<Message> view() const {
        return ui::widget::Stack<Message>()
            .width(ui::Length::fill())
            .height(ui::Length::fill())
            .push(ui::widget::Shader<Message, app::NodeEditorProgram>(app::NodeEditorProgram(*game, *clock)))
            .push(ui::widget::Canvas<Message, app::EditorOverlayProgram>(
                app::EditorOverlayProgram(*game, *clock, *letters)));
    }
    ui::Subscription<Message> subscription() const { return {}; }
};

struct Bench : BenchGpu {
    std::unique_ptr<ui::Renderer> renderer;
    ui::TextSystem text;
    ui::ManualClock clock{ui::Instant{} + 1000s};
    test::StandInValidator validator;
    std::optional<game::Game> game;
    game::LetterSource letters;
};

// Sixty nodes in ten chains of six (an input, then five operations), each chain ending in a literal-fed
// adder, spread over the editor area; then the level recompiled as an edit would.
void busy_graph(game::Game& game, ui::Instant now) {
    nodes::ShaderNodeGraph& graph = game.active_level.editor.graph;
    const nodes::ShaderFunction chain[] = {nodes::ShaderFunction::InputX,   nodes::ShaderFunction::Sin,
                                           nodes::ShaderFunction::Multiply, nodes::ShaderFunction::Add,
                                           nodes::ShaderFunction::Step,     nodes::ShaderFunction::Abs};
    for (int c = 0; c < 10; ++c) {
        nodes::NodeIndex previous = 0;
        for (int i = 0; i < 6; ++i) {
            nodes::NodeIndex n = graph.add_node(chain[i], -6.0f + 1.6f * i, -3.0f + 0.7f * c, now);
            if (i > 0)
                (void)graph.connect(previous, n, 0);
            previous = n;
        }
    }
    game.active_level.recompile(game.services().validator, now);
}

std::unique_ptr<Bench> set_up(std::string& failure) {
    auto bench = std::make_unique<Bench>();
    if (!open_bench_gpu(*bench, 1920, 1080, kFormat, failure))
        return nullptr;
    auto renderer = ui::Renderer::create(*bench->context, kFormat);
    if (!renderer) {
        failure = renderer.error();
        return nullptr;
    }
    bench->renderer = std::move(*renderer);
    if (std::string error = test::load_game_fonts(bench->text); !error.empty()) {
        failure = error;
        return nullptr;
    }
    auto world = world::World::from_notation(world::world_document());
    auto store = world::load_dialogue_store();
    if (!world || !store) {
        failure = "the embedded documents do not read";
        return nullptr;
    }
    const ui::Instant now = bench->clock.now();
    bench->game.emplace(game::Game::create(std::move(*world), std::move(*store), PlayerProgress::create("Mo"),
                                           now, game::kProfile,
                                           {bench->validator, bench->text, bench->clock}));
    game::Game& game = *bench->game;
    (void)game.update(world::game_message::OpenEditor{0});
    (void)game.update(world::game_message::NodeAction{nodes::node_editor_action::Resize{{0, 0, 1920, 1080}}});
    busy_graph(game, now);
    (void)game.update(world::game_message::NodeAction{nodes::node_editor_action::BlockedAction{}});
    for (int i = 0; i < 3; ++i) {
        world::DialogueMessage line{.content = "A busy graph, line " + std::to_string(i),
                                    .author = world::DialogueCharacter::Player};
        (void)game.update(world::game_message::AddDialogueMessage{line});
    }
    return bench;
}

void run(benchmark::State& state, bool wait_for_gpu) {
    std::string failure;
    auto bench = set_up(failure);
    if (!bench) {
        state.SkipWithError(failure.c_str());
        return;
    }
    ui::ManualRuntime runtime;
    ui::Runner<LevelScreenApp> runner(LevelScreenApp{&*bench->game, &bench->clock, &bench->letters}, runtime,
                                      bench->clock, bench->text);
    runner.resize({1920, 1080}, 1.0f);
    ui::DrawList list;
    constexpr WGPUColor kBackground{0.002, 0.002, 0.004, 1.0};
    // The first frame builds the pipelines and rasterises the glyphs.
    runner.draw(list, bench->clock.now());
    if (!bench->renderer->render(list, bench->text.atlas, bench->target.colour_view.get(), kBackground)) {
        state.SkipWithError("the first frame did not render");
        return;
    }
    (void)bench->context->finish_queue();
    for (auto _ : state) {
        bench->clock.advance(6'944'444ns);
        list = ui::DrawList{};
        runner.draw(list, bench->clock.now());
        auto rendered =
            bench->renderer->render(list, bench->text.atlas, bench->target.colour_view.get(), kBackground);
        benchmark::DoNotOptimize(rendered);
        if (!wait_for_gpu)
            state.PauseTiming();
        (void)bench->context->finish_queue();
        if (!wait_for_gpu)
            state.ResumeTiming();
    }
    state.counters["budget_ms"] = 6.94;
    state.counters["nodes"] = static_cast<double>(bench->game->active_level.editor.graph.dag.node_count());
}

void BM_LevelScreenFrame(benchmark::State& state) {
    run(state, false);
}
// A fixed count: each frame waits for lavapipe to draw it (excluded from the time), which takes far
// longer than the frame itself.
BENCHMARK(BM_LevelScreenFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

// The same frame including the wait for the GPU: what lavapipe needs to draw it on the processor.
void BM_LevelScreenFrameWithGpuWork(benchmark::State& state) {
    run(state, true);
}
BENCHMARK(BM_LevelScreenFrameWithGpuWork)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
