// CPU time to build and upload one frame of the GUI: a canvas with 2,000 short texts (literal numbers
// as the node editor shows them) and 10,000 path segments (1,000 stroked polylines of ten), then the
// view's layout and drawing, and the renderer's upload of vertices, indices and atlas rows. Glyphs
// must be rasterised once, on the first frame only; the counters show it.
#include "platform/ui/widgets/canvas.h"
#include "platform/ui/renderer.h"
#include "platform/ui/runner.h"

#include <benchmark/benchmark.h>

#include "assets/fonts.h"
#include "platform/embed/embedded_file.h"

#include <cstdio>

namespace {

using namespace gf;
using namespace gf::ui;

struct Nothing {};
using Message = std::variant<Nothing>;

constexpr int kTexts = 2000;
constexpr int kPaths = 1000;
constexpr int kSegmentsPerPath = 10;

struct BusyCanvas : CanvasProgram<Message> {
    void draw(const State&, Frame& frame, const Rect&, Cursor) const override {
        Text text{.colour = Colour::white(),
                  .size = 16,
                  .font = {"Inconsolata", text::Weight::Light},
                  .horizontal_alignment = HorizontalAlignment::Right,
                  .vertical_alignment = VerticalAlignment::Centre};
        char buffer[16];
        for (int i = 0; i < kTexts; ++i) {
            std::snprintf(buffer, sizeof(buffer), "%.2f", static_cast<double>(i % 997) * 0.37 - 20.0);
            text.content.assign(buffer);
            text.position = {static_cast<float>(40 + (i % 40) * 46), static_cast<float>(20 + (i / 40) * 21)};
            frame.fill_text(text);
        }
        Path path;
        for (int p = 0; p < kPaths; ++p) {
            path = Path();
            float x = static_cast<float>((p % 50) * 38), y = static_cast<float>((p / 50) * 54);
            path.move_to({x, y});
            for (int s = 1; s <= kSegmentsPerPath; ++s) {
                path.line_to({x + static_cast<float>(s) * 3.5f, y + static_cast<float>((s % 2) * 12)});
            }
            frame.stroke(path, {.paint = Colour{0.4f, 0.8f, 1.0f, 1.0f},
                                .width = 2,
                                .cap = LineCap::Round,
                                .join = LineJoin::Round});
        }
    }
};

struct BusyApp {
    using Message = ::Message;
    Task<Message> update(Message) { return {}; }
    Element<Message> view() const { return widget::Canvas<Message, BusyCanvas>(BusyCanvas{}); }
    Subscription<Message> subscription() const { return {}; }
};

void BM_BuildAndUploadFrame(benchmark::State& state) {
    auto context = gpu::create_context({});
    if (!context) {
        state.SkipWithError(("no GPU: " + context.error()).c_str());
        return;
    }
    auto renderer = Renderer::create(**context, WGPUTextureFormat_BGRA8UnormSrgb);
    if (!renderer) {
        state.SkipWithError(renderer.error().c_str());
        return;
    }
    TextSystem text;
    auto bytes = embed::find(DEFAULT_FONT.file);
    if (!bytes || !text.fonts.load(*bytes, "Inconsolata", text::Weight::Light)) {
        state.SkipWithError("no font");
        return;
    }
    ManualRuntime runtime;
    SteadyClock clock;
    Runner<BusyApp> runner(BusyApp{}, runtime, clock, text);
    runner.resize({1920, 1080}, 1);
    DrawList list;
    // The first frame rasterises the glyphs and grows the buffers.
    runner.draw(list, clock.now());
    if (!(*renderer)->prepare(list, text.atlas))
        state.SkipWithError("prepare failed");
    std::uint64_t rasterised = text.atlas.rasterised_glyphs();

    // As in the game, each frame ends with a submission, which lets the GPU's upload space be reused.
    auto submit = [&] {
        auto encoder =
            gpu::CommandEncoder::acquire(wgpuDeviceCreateCommandEncoder((*context)->device.get(), nullptr));
        auto commands = gpu::CommandBuffer::acquire(wgpuCommandEncoderFinish(encoder.get(), nullptr));
        WGPUCommandBuffer raw = commands.get();
        wgpuQueueSubmit((*context)->queue.get(), 1, &raw);
        wgpuInstanceProcessEvents((*context)->instance.get());
    };
    submit();
    for (auto _ : state) {
        runner.draw(list, clock.now());
        auto prepared = (*renderer)->prepare(list, text.atlas);
        benchmark::DoNotOptimize(prepared);
        submit();
    }
    state.counters["vertices"] = static_cast<double>(list.vertices().size());
    state.counters["glyphs_rasterised_first_frame"] = static_cast<double>(rasterised);
    state.counters["glyphs_rasterised_later"] =
        static_cast<double>(text.atlas.rasterised_glyphs() - rasterised);
    static_cast<void>((*context)->finish_queue());
}
BENCHMARK(BM_BuildAndUploadFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same frame built without the GPU: layout, text layout, tessellation and the draw list.
void BM_BuildFrame(benchmark::State& state) {
    TextSystem text;
    auto bytes = embed::find(DEFAULT_FONT.file);
    if (!bytes || !text.fonts.load(*bytes, "Inconsolata", text::Weight::Light)) {
        state.SkipWithError("no font");
        return;
    }
    ManualRuntime runtime;
    SteadyClock clock;
    Runner<BusyApp> runner(BusyApp{}, runtime, clock, text);
    runner.resize({1920, 1080}, 1);
    DrawList list;
    runner.draw(list, clock.now());
    for (auto _ : state) {
        runner.draw(list, clock.now());
        benchmark::DoNotOptimize(list.vertices().data());
    }
    state.counters["vertices"] = static_cast<double>(list.vertices().size());
}
BENCHMARK(BM_BuildFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
