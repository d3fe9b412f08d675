// One busy frame of the level screen at 1920 by 1080: a 60-node graph in the first level's editor, its
// dialogue boxes and a refusal toast, over the map beneath it as the game draws it (the camera landed
// after the flight into the level). Measured: the map's and the node editor's primitives and the
// overlays built on the processor through the GUI layer, their prepares (uploads, pipelines kept), the
// recording of all their passes and the submit. The argument picks what is drawn, side by side in one
// run: 0 the editor's layers alone, 1 over the map as the game draws it, the whole map every frame with
// its strands flowing. Waiting for the GPU is excluded; on lavapipe the GPU work runs on the processor as
// well and is reported separately. The frame budget at 144 Hz is 6.94 ms (the `budget_ms` counter).
#include "app/editor_overlay_program.h"
#include "app/level_select_program.h"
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

// What a run draws: the level screen's own layers alone, or over the map.
enum class Drawn { EditorAlone = 0, OverMap = 1 };

// The level screen's two own layers over the running game, and the map beneath them unless alone.
struct LevelScreenApp {
    using Message = app::Message;
    const game::Game* game;
    const ui::Clock* clock;
    game::LetterSource* letters;
    Drawn drawn = Drawn::OverMap;
    ui::Task<Message> update(Message) { return {}; }
    ui::Element<Message> view() const {
        std::vector<ui::Element<Message>> layers;
        if (drawn != Drawn::EditorAlone)
            layers.push_back(app::level_select_layers(*game, *clock));
        layers.push_back(
            ui::widget::Shader<Message, app::NodeEditorProgram>(app::NodeEditorProgram(*game, *clock)));
        layers.push_back(ui::widget::Canvas<Message, app::EditorOverlayProgram>(
            app::EditorOverlayProgram(*game, *clock, *letters)));
        return ui::widget::Stack<Message>(std::move(layers))
            .width(ui::Length::fill())
            .height(ui::Length::fill());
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
    // The flight into the first level from the map, landed: the map's camera rests on the scene square.
    namespace select = world::level_select_action;
    (void)game.update(world::game_message::LevelSelectInput{select::Redraw{{0, 0, 1920, 1080}}});
    if (const nodes::LevelSelectNode* first = game.level_select.levels.node_weight(0)) {
        (void)game.update(world::game_message::LevelSelectInput{
            select::EnterLevel{first->world_index, first->position, first->start, first->character_size}});
    }
    bench->clock.advance(4s);
    (void)game.update(world::game_message::OpenEditor{0});
    (void)game.update(world::game_message::NodeAction{nodes::node_editor_action::Resize{{0, 0, 1920, 1080}}});
    busy_graph(game, bench->clock.now());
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
    const auto drawn = static_cast<Drawn>(state.range(0));
    ui::Runner<LevelScreenApp> runner(LevelScreenApp{&*bench->game, &bench->clock, &bench->letters, drawn},
                                      runtime, bench->clock, bench->text);
    runner.resize({1920, 1080}, 1.0f);
    ui::DrawList list;
    constexpr WGPUColor kBackground{0.002, 0.002, 0.004, 1.0};
    // The first frame builds the pipelines and rasterises the glyphs.
    auto first_frame = [&] {
        list = ui::DrawList{};
        runner.draw(list, bench->clock.now());
        return bench->renderer->render(list, bench->text.atlas, bench->target.colour_view.get(), kBackground);
    };
    if (!first_frame()) {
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
BENCHMARK(BM_LevelScreenFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

// The same frame including the wait for the GPU: what lavapipe needs to draw it on the processor.
void BM_LevelScreenFrameWithGpuWork(benchmark::State& state) {
    run(state, true);
}
BENCHMARK(BM_LevelScreenFrameWithGpuWork)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
