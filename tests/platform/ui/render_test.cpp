// The GUI layer on the GPU (software adapter): the fixed scene of widgets, canvas paths, gradients,
// dashed strokes and texts in the four faces against its golden image, glyphs rasterised once across
// frames, and a shader widget's primitive whose pipeline is built on its first prepare only.
#include "platform/gpu/readback.h"
#include "platform/gpu/wgsl.h"
#include "platform/ui/renderer.h"
#include "platform/ui/widgets/container.h"
#include "platform/ui/widgets/shader.h"
#include "platform/ui/widgets/stack.h"
#include "support/golden.h"
#include "support/paths.h"
#include "support/ui_render_fixture.h"
#include "test_scene.h"

namespace gf::ui {
namespace {

// The window format shared with the fixture, also passed when a renderer is made here.
constexpr WGPUTextureFormat kFormat = test::kWindowFormat;
constexpr WGPUColor kBackground{0.002, 0.002, 0.004, 1.0};

// The base fixture supplies text, renderer, gpu(), make_target and render_image, which this class
// and its tests use.
class UiRenderTest : public test::UiRenderTest {
  protected:
    // Makes an offscreen target of the given size through the base fixture.
    gpu::OffscreenTarget target(std::uint32_t width, std::uint32_t height) {
        auto made = make_target(width, height, "UI Test Target");
        // Without one (the test has failed already) an empty target of that size: render reads it blank.
        return made ? std::move(*made) : gpu::OffscreenTarget{width, height};
    }

    // Each render clears the target to kBackground before drawing the list.
    gpu::Image render(DrawList& list, const gpu::OffscreenTarget& into) {
        return render_image(list, into, kBackground);
    }

    ManualRuntime runtime;
    ManualClock clock;
};

TEST_F(UiRenderTest, SceneMatchesItsGolden) {
    Runner<test::SceneApp> runner(test::SceneApp{}, runtime, clock, text);
    runner.resize({test::kSceneWidth, test::kSceneHeight}, 1.0f);
    DrawList list;
    // Fills the list from the layout of the current size without waiting on the clock.
    runner.redraw(list);
    auto into =
        target(static_cast<std::uint32_t>(test::kSceneWidth), static_cast<std::uint32_t>(test::kSceneHeight));
    gpu::Image image = render(list, into);

    // Compared with default options against the stored image under the source tree.
    std::string mismatch =
        test::compare_with_golden(image, gf::test::source_path("tests/platform/ui/golden/scene.png"), {});
    EXPECT_TRUE(mismatch.empty()) << mismatch;

    // A few pixels whose colour the scene fixes, whatever the golden says.
    auto at = [&](std::uint32_t x, std::uint32_t y) { return image.at(x, y); };
    // Exact equality, with no tolerance.
    EXPECT_EQ(at(480, 5), (std::array<std::uint8_t, 4>{17, 17, 17, 255}))
        << "the panel's colour reaches the screen as given";
    // The disc's red must be exact; green and blue may differ by one step.
    auto disc = at(120, 140);
    EXPECT_EQ(disc[0], 255);
    EXPECT_NEAR(disc[1], 25, 1);
    EXPECT_NEAR(disc[2], 197, 1);
}

TEST_F(UiRenderTest, GlyphsAreRasterisedOnceAcrossFrames) {
    Runner<test::SceneApp> runner(test::SceneApp{}, runtime, clock, text);
    runner.resize({test::kSceneWidth, test::kSceneHeight}, 1.0f);
    DrawList list;
    auto into =
        target(static_cast<std::uint32_t>(test::kSceneWidth), static_cast<std::uint32_t>(test::kSceneHeight));
    runner.redraw(list);
    render(list, into);
    // The counts after the first frame; more than 20 glyphs shows the scene's texts were drawn.
    std::uint64_t after_first = text.atlas.rasterised_glyphs();
    std::uint64_t shaped_first = text.layouter.shaped_runs();
    EXPECT_GT(after_first, 20u);
    for (int frame = 0; frame < 3; ++frame) {
        runner.redraw(list);
        render(list, into);
    }
    // Three further frames of the same scene add no glyphs to the atlas and shape no new runs.
    EXPECT_EQ(text.atlas.rasterised_glyphs(), after_first);
    EXPECT_EQ(text.layouter.shaped_runs(), shaped_first) << "texts are shaped once while they stay on screen";
}

// A primitive that fills its clip rectangle with one colour through its own pipeline, counting how
// often that pipeline is built.
struct CountingPipeline {
    // Built once and kept in the renderer's storage, shared by every FillPrimitive drawn through
    // that renderer.
    gpu::RenderPipeline pipeline;
    // A 16-byte uniform buffer holding the vec4f colour the fragment shader returns.
    gpu::Buffer colour;
    // Binds the colour buffer at group 0, binding 0, as the shader declares.
    gpu::BindGroup bind_group;
    // Counts every prepare, including the one that built the pipeline.
    int prepares = 0;
};
// Global across tests, so each test that checks it resets it first.
int pipelines_built = 0;

// One triangle with corners (-1,-1), (3,-1) and (-1,3) covers the whole clip-space square, so only
// the scissor rectangle limits what it fills.
constexpr std::string_view kFillShader = R"(
@group(0) @binding(0) var<uniform> colour: vec4f;
@vertex fn vs_main(@builtin(vertex_index) index: u32) -> @builtin(position) vec4f {
    var corners = array(vec2f(-1.0, -1.0), vec2f(3.0, -1.0), vec2f(-1.0, 3.0));
    return vec4f(corners[index], 0.0, 1.0);
}
@fragment fn fs_main() -> @location(0) vec4f { return colour; }
)";

// Each frame makes a new primitive through FillProgram::draw, so anything kept between frames
// lives in storage rather than in the primitive.
struct FillPrimitive final : Primitive {
    // The colour written is (red, 0, 1, 1); with red 0 this is the pure blue the tests read back.
    float red = 0;

    void prepare(const PrepareContext& prepare, Storage& storage, const Rect&, const Viewport&) override {
        // Storage is keyed by type, so the first FillPrimitive prepared builds the pipeline and
        // later ones reuse it.
        if (!storage.has<CountingPipeline>()) {
            // Shaders are checked through the renderer's validator before a pipeline is built of them.
            if (auto valid = prepare.validator.validate(kFillShader); !valid) {
                // Returns before storing anything, so a later prepare will validate and try again.
                ADD_FAILURE() << valid.error();
                return;
            }
            // Counted only after the shader has passed validation.
            ++pipelines_built;
            CountingPipeline made;
            auto module = gpu::compile_wgsl(prepare.gpu, kFillShader, "Test Fill Shader");
            WGPUColorTargetState target = WGPU_COLOR_TARGET_STATE_INIT;
            // The colour target takes the format handed to prepare, so the pipeline matches the
            // texture it draws into.
            target.format = prepare.format;
            WGPUFragmentState fragment = WGPU_FRAGMENT_STATE_INIT;
            fragment.module = module->get();
            fragment.entryPoint = gpu::string_view("fs_main");
            fragment.targetCount = 1;
            fragment.targets = &target;
            // No vertex buffers are given; vs_main makes its corners from the vertex index.
            WGPURenderPipelineDescriptor descriptor = WGPU_RENDER_PIPELINE_DESCRIPTOR_INIT;
            descriptor.label = gpu::string_view("Test Fill Pipeline");
            descriptor.vertex.module = module->get();
            descriptor.vertex.entryPoint = gpu::string_view("vs_main");
            descriptor.fragment = &fragment;
            made.pipeline = gpu::RenderPipeline::acquire(
                wgpuDeviceCreateRenderPipeline(prepare.device.get(), &descriptor));
            WGPUBufferDescriptor buffer = WGPU_BUFFER_DESCRIPTOR_INIT;
            // Four 32-bit floats for a vec4f. CopyDst lets wgpuQueueWriteBuffer fill it on each
            // prepare.
            buffer.size = 16;
            buffer.usage = WGPUBufferUsage_Uniform | WGPUBufferUsage_CopyDst;
            made.colour = gpu::Buffer::acquire(wgpuDeviceCreateBuffer(prepare.device.get(), &buffer));
            WGPUBindGroupEntry entry = WGPU_BIND_GROUP_ENTRY_INIT;
            entry.binding = 0;
            entry.buffer = made.colour.get();
            entry.size = 16;
            // The descriptor sets no layout, so the bind group layout is taken from the pipeline
            // itself.
            auto layout =
                gpu::BindGroupLayout::acquire(wgpuRenderPipelineGetBindGroupLayout(made.pipeline.get(), 0));
            WGPUBindGroupDescriptor group = WGPU_BIND_GROUP_DESCRIPTOR_INIT;
            group.layout = layout.get();
            group.entryCount = 1;
            group.entries = &entry;
            made.bind_group =
                gpu::BindGroup::acquire(wgpuDeviceCreateBindGroup(prepare.device.get(), &group));
            // From here on, prepare and render find the same CountingPipeline in this storage.
            storage.store(std::move(made));
        }
        CountingPipeline& pipeline = *storage.find<CountingPipeline>();
        ++pipeline.prepares;
        // Rewritten on every prepare, so a change of red shows on the next frame without
        // rebuilding.
        float colour[4] = {red, 0, 1, 1};
        wgpuQueueWriteBuffer(prepare.queue.get(), pipeline.colour.get(), 0, colour, sizeof(colour));
    }

    // Opens its own pass that loads the target, so the UI already drawn stays under the fill.
    void render(WGPUCommandEncoder encoder, const Storage& storage, WGPUTextureView target,
                const ClipBounds& clip) override {
        const CountingPipeline* pipeline = storage.find<CountingPipeline>();
        WGPURenderPassColorAttachment attachment = WGPU_RENDER_PASS_COLOR_ATTACHMENT_INIT;
        attachment.view = target;
        attachment.loadOp = WGPULoadOp_Load;
        attachment.storeOp = WGPUStoreOp_Store;
        WGPURenderPassDescriptor descriptor = WGPU_RENDER_PASS_DESCRIPTOR_INIT;
        descriptor.colorAttachmentCount = 1;
        descriptor.colorAttachments = &attachment;
        auto pass = gpu::RenderPassEncoder::acquire(wgpuCommandEncoderBeginRenderPass(encoder, &descriptor));
        // The scissor set to the clip bounds confines the full-screen triangle to the widget's
        // rectangle.
        wgpuRenderPassEncoderSetScissorRect(pass.get(), clip.x, clip.y, clip.width, clip.height);
        wgpuRenderPassEncoderSetPipeline(pass.get(), pipeline->pipeline.get());
        wgpuRenderPassEncoderSetBindGroup(pass.get(), 0, pipeline->bind_group.get(), 0, nullptr);
        // Three vertices and one instance: the single covering triangle.
        wgpuRenderPassEncoderDraw(pass.get(), 3, 1, 0, 0);
        wgpuRenderPassEncoderEnd(pass.get());
    }
};

struct Nothing {};
using Message = std::variant<Nothing>;

// Returns a fresh primitive on each draw; the pipeline count stays at one only because it is kept
// in storage.
struct FillProgram : ShaderProgram<Message> {
    std::unique_ptr<Primitive> draw(const State&, Cursor, const Rect&) const override {
        return std::make_unique<FillPrimitive>();
    }
};

// The right half of the window is the shader widget, inside a green container.
struct ShaderApp {
    using Message = ui::Message;
    Task<Message> update(Message) { return {}; }
    // Padding{0, 0, 0, 32} puts 32 on the left, so in a 64×32 window x 0 to 31 shows the green
    // container and x 32 to 63 shows the shader.
    Element<Message> view() const {
        FillProgram program;
        return widget::Container<Message>(widget::Shader<Message, FillProgram>(program)
                                              .width(Length::fixed(32))
                                              .height(Length::fixed(32)))
            .padding(Padding{0, 0, 0, 32})
            .style({.background = Colour{0, 1, 0, 1}});
    }
    Subscription<Message> subscription() const { return {}; }
};

TEST_F(UiRenderTest, ShaderWidgetPipelineIsBuiltOnItsFirstPrepareAndKept) {
    // Reset because earlier tests may have built pipelines.
    pipelines_built = 0;
    ShaderApp app;
    Runner<ShaderApp> runner(app, runtime, clock, text);
    runner.resize({64, 32}, 1.0f);
    auto into = target(64, 32);
    DrawList list;
    gpu::Image image;
    for (int frame = 0; frame < 3; ++frame) {
        runner.redraw(list);
        image = render(list, into);
    }
    EXPECT_EQ(pipelines_built, 1);
    ASSERT_NE(renderer->storage().find<CountingPipeline>(), nullptr);
    // One prepare for each of the three frames, with the pipeline built on the first.
    EXPECT_EQ(renderer->storage().find<CountingPipeline>()->prepares, 3);
    // Green UI left of the widget, the primitive's blue inside its bounds only.
    EXPECT_EQ(image.at(10, 10), (std::array<std::uint8_t, 4>{0, 255, 0, 255}));
    // At (40, 10) the pixel lies inside the shader's bounds, so it shows the primitive's blue.
    EXPECT_EQ(image.at(40, 10), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));
}

// The validator a renderer is made with is the one its primitives' prepare reaches.
struct RecordingValidator final : gpu::WgslValidator {
    std::vector<std::string> sources;
    // Records each source and accepts every one.
    Result<Ok, std::string> validate(std::string_view source) override {
        sources.emplace_back(source);
        return Ok{};
    }
};

TEST_F(UiRenderTest, PrimitivesValidateThroughTheRenderersValidator) {
    pipelines_built = 0;
    RecordingValidator validator;
    // Replaces the fixture's renderer with one made around the recording validator.
    auto created = Renderer::create(gpu(), kFormat, &validator);
    ASSERT_TRUE(created) << created.error();
    renderer = std::move(*created);
    // validator() gives back the very object passed to create.
    EXPECT_EQ(&renderer->validator(), &validator);
    Runner<ShaderApp> runner(ShaderApp{}, runtime, clock, text);
    runner.resize({64, 32}, 1.0f);
    auto into = target(64, 32);
    DrawList list;
    for (int frame = 0; frame < 2; ++frame) {
        runner.redraw(list);
        render(list, into);
    }
    // Checked once, on the prepare that built the pipeline.
    EXPECT_EQ(validator.sources, std::vector<std::string>{std::string(kFillShader)});
    EXPECT_EQ(pipelines_built, 1);
}

// A UI layer drawn after a primitive lies over it.
struct OverlayApp {
    using Message = ui::Message;
    Task<Message> update(Message) { return {}; }
    // The stack draws the 64×32 shader first, then a 16×16 half-transparent red container over its
    // top-left corner.
    Element<Message> view() const {
        FillProgram program;
        return widget::Stack<Message>()
            .push(widget::Shader<Message, FillProgram>(program)
                      .width(Length::fixed(64))
                      .height(Length::fixed(32)))
            .push(widget::Container<Message>(widget::Space<Message>(Length::fixed(16), Length::fixed(16)))
                      .style({.background = Colour{1, 0, 0, 0.5f}}));
    }
    Subscription<Message> subscription() const { return {}; }
};

TEST_F(UiRenderTest, UiLayersAfterAPrimitiveBlendOverIt) {
    OverlayApp app;
    Runner<OverlayApp> runner(app, runtime, clock, text);
    runner.resize({64, 32}, 1.0f);
    auto into = target(64, 32);
    DrawList list;
    runner.redraw(list);
    gpu::Image image = render(list, into);
    // (8, 8) is under the red overlay; (40, 8) shows the shader alone.
    auto over = image.at(8, 8);
    auto beside = image.at(40, 8);
    EXPECT_EQ(beside, (std::array<std::uint8_t, 4>{0, 0, 255, 255}));
    // Half red over blue, mixed in linear light on the sRGB target.
    EXPECT_NEAR(over[0], 188, 2);
    EXPECT_NEAR(over[2], 188, 2);
    EXPECT_EQ(over[1], 0);
}

}  // namespace
}  // namespace gf::ui
