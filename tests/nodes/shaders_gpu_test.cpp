// The generated shaders on the GPU: every display, inspector and preview module compiles, and the level
// display shader paints the same function that the compiled graph gives the walker.
#include "nodes/graph.h"
#include "nodes/graph/cube.h"
#include "nodes/shader_texts.h"
#include "platform/gpu/readback.h"
#include "platform/gpu/wgsl.h"
#include "random_graph.h"
#include "shaders/uniforms.h"
#include "support/first_level_graph.h"
#include "support/gpu_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

namespace {

using namespace gf::nodes;
using gf::gpu::compile_wgsl;
using NodeShadersGpu = gf::test::GpuTest;

using gf::test::first_level_graph;

// Same adder as the generation test: X into socket 0 and Y into socket 1 of an Add that feeds the
// output.
ShaderNodeGraph adder_graph() {
    ShaderNodeGraph graph = ShaderNodeGraph::create();
    NodeIndex x = graph.add_node(ShaderFunction::InputX, -2.5f, 1.0f);
    NodeIndex y = graph.add_node(ShaderFunction::InputY, -2.5f, -1.0f);
    NodeIndex add = graph.add_node(ShaderFunction::Add, 0.0f, 0.0f);
    EXPECT_TRUE(graph.connect(x, add, 0));
    EXPECT_TRUE(graph.connect(y, add, 1));
    EXPECT_TRUE(graph.connect(add, graph.output, 0));
    return graph;
}

// Compiles the three modules of a graph; an empty text when all compile, else what failed.
std::string compile_all(const gf::gpu::GpuContext& gpu, const ShaderNodeGraph& graph) {
    // Each failure is appended rather than returned, so one message lists every module that
    // failed.
    std::string failures;
    // The display and inspector bodies are wrapped in their module texts before compiling; the
    // preview text is compiled as it comes.
    auto display = compile_wgsl(gpu, display_module(graph.display_shader().wgsl), "Level Display Test");
    if (!display)
        failures += "display: " + display.error() + "\n";
    auto inspector = compile_wgsl(gpu, inspector_module(graph.inspector_wgsl()), "Inspector Test");
    if (!inspector)
        failures += "inspector: " + inspector.error() + "\n";
    // A graph without a preview only has its display and inspector modules checked.
    if (auto preview_text = graph.level_preview_wgsl()) {
        auto preview = compile_wgsl(gpu, *preview_text, "Level Preview Test");
        if (!preview)
            failures += "preview: " + preview.error() + "\n";
    }
    return failures;
}

TEST_F(NodeShadersGpu, WorkedExamplesCompile) {
    ShaderNodeGraph x_to_output = ShaderNodeGraph::create();
    // The InputX node is created inside the call and linked straight to the output.
    ASSERT_TRUE(
        x_to_output.connect(x_to_output.add_node(ShaderFunction::InputX, 0, 0), x_to_output.output, 0));
    for (const ShaderNodeGraph& graph :
         {ShaderNodeGraph::create(), adder_graph(), first_level_graph(), x_to_output}) {
        EXPECT_EQ(compile_all(gpu(), graph), "") << describe(graph);
    }
}

TEST_F(NodeShadersGpu, RandomGraphsOfEveryKindCompile) {
    // Counts, per function kind, the nodes reached from the output across all seeds, indexed by
    // the kind's value.
    std::array<int, kShaderFunctionCount> emitted{};
    int previews = 0;
    for (std::uint32_t seed = 1; seed <= 500; ++seed) {
        ShaderNodeGraph graph = random_graph(seed);
        // ASSERT stops at the first seed whose modules fail, printing the seed and the graph.
        ASSERT_EQ(compile_all(gpu(), graph), "") << "seed " << seed << "\n" << describe(graph);
        for (NodeIndex n : graph.emission_order(graph.output)) {
            ++emitted[static_cast<std::size_t>(graph.dag.node_weight(n)->function)];
        }
        previews += graph.level_preview_wgsl().has_value();
    }
    for (ShaderFunction kind : all_shader_functions()) {
        // Every kind from all_shader_functions must have been emitted at least 20 times across the
        // 500 graphs.
        EXPECT_GE(emitted[static_cast<std::size_t>(kind)], 20) << function_name(kind);
    }
    // Graphs without a preview are allowed, but at least 200 of the 500 must produce one.
    EXPECT_GE(previews, 200);
}

// More literal slots than the uniform holds: the display shader names an element past the array and the
// compiler refuses it, so the level reports an invalid shader instead of reading past the uniform.
TEST_F(NodeShadersGpu, GraphsPastTheLiteralSlotsDoNotCompile) {
    ShaderNodeGraph graph = ShaderNodeGraph::create();
    for (int i = 0; i < 256; ++i)
        graph.add_node(ShaderFunction::Add, 0, 0);               // slots 1..512
    NodeIndex last = graph.add_node(ShaderFunction::Sin, 0, 0);  // slot 513
    ASSERT_TRUE(graph.connect(last, graph.output, 0));
    // The output holds slot 0 and each Add holds two slots, so the Sin's slot 513 reads
    // literals[128].y, one element past the 128 in the array.
    auto module = compile_wgsl(gpu(), display_module(graph.display_shader().wgsl), "Too Many Literals");
    EXPECT_FALSE(module);
}

// A small render pipeline around a display shader: a full-screen triangle whose `xy` runs 0..1 left to
// right and bottom to top, the uniform record and the literal slots.
class Picture {
  public:
    // Sets up everything that does not depend on the shader: a layout for two uniform buffers, a
    // pipeline layout, the two buffers and a bind group over them.
    explicit Picture(const gf::gpu::GpuContext& gpu) : gpu_(gpu) {
        WGPUBindGroupLayoutEntry entries[2] = {WGPU_BIND_GROUP_LAYOUT_ENTRY_INIT,
                                               WGPU_BIND_GROUP_LAYOUT_ENTRY_INIT};
        for (std::uint32_t i = 0; i < 2; ++i) {
            entries[i].binding = i;
            // Both bindings are visible to the vertex and fragment stages.
            entries[i].visibility = WGPUShaderStage_Vertex | WGPUShaderStage_Fragment;
            entries[i].buffer.type = WGPUBufferBindingType_Uniform;
        }
        WGPUBindGroupLayoutDescriptor layout_descriptor = WGPU_BIND_GROUP_LAYOUT_DESCRIPTOR_INIT;
        layout_descriptor.entryCount = 2;
        layout_descriptor.entries = entries;
        layout_ =
            gf::gpu::BindGroupLayout::acquire(wgpuDeviceCreateBindGroupLayout(device(), &layout_descriptor));
        WGPUBindGroupLayout raw_layout = layout_.get();
        WGPUPipelineLayoutDescriptor pipeline_layout_descriptor = WGPU_PIPELINE_LAYOUT_DESCRIPTOR_INIT;
        pipeline_layout_descriptor.bindGroupLayoutCount = 1;
        pipeline_layout_descriptor.bindGroupLayouts = &raw_layout;
        pipeline_layout_ = gf::gpu::PipelineLayout::acquire(
            wgpuDeviceCreatePipelineLayout(device(), &pipeline_layout_descriptor));
        uniforms_ = buffer("Picture Test Uniforms", gf::shaders::kActiveLevelUniformBufferSize);
        // 128 * 16 bytes is 128 vec4<f32>, matching the literals array declared in the prelude.
        literals_ = buffer("Picture Test Literals", 128 * 16);
        WGPUBindGroupEntry bindings[2] = {WGPU_BIND_GROUP_ENTRY_INIT, WGPU_BIND_GROUP_ENTRY_INIT};
        bindings[0].binding = 0;
        bindings[0].buffer = uniforms_.get();
        bindings[0].size = gf::shaders::kActiveLevelUniformBufferSize;
        bindings[1].binding = 1;
        bindings[1].buffer = literals_.get();
        bindings[1].size = 128 * 16;
        WGPUBindGroupDescriptor group_descriptor = WGPU_BIND_GROUP_DESCRIPTOR_INIT;
        group_descriptor.layout = layout_.get();
        group_descriptor.entryCount = 2;
        group_descriptor.entries = bindings;
        group_ = gf::gpu::BindGroup::acquire(wgpuDeviceCreateBindGroup(device(), &group_descriptor));
    }

    // Compiles a new module on each call from the display body plus its own vertex stage. It then
    // draws one triangle into a size by size RGBA8 target and reads the pixels back.
    gf::Result<gf::gpu::Image, std::string> render(const std::string& body, std::span<const float> literals,
                                                   float time, std::uint32_t size) {
        // Vertex i gives p = ((i << 1) & 2, i & 2), that is (0,0), (2,0) and (0,2). In clip space
        // these are (-1,-1), (3,-1) and (-1,3), a triangle covering the square, across which xy =
        // p runs 0..1.
        static constexpr std::string_view kVertexStage = R"(
@vertex
fn vs_main(@builtin(vertex_index) i: u32) -> VertexOutput {
    let p = vec2<f32>(f32((i << 1u) & 2u), f32(i & 2u));
    var out: VertexOutput;
    out.clip_position = vec4<f32>(2.0 * p - 1.0, 0.0, 1.0);
    out.xy = p;
    return out;
}
)";
        GF_TRY(module,
               compile_wgsl(gpu_, display_module(body) + std::string(kVertexStage), "Picture Test Shader"));
        WGPUColorTargetState colour = WGPU_COLOR_TARGET_STATE_INIT;
        colour.format = WGPUTextureFormat_RGBA8Unorm;
        WGPUFragmentState fragment = WGPU_FRAGMENT_STATE_INIT;
        fragment.module = module.get();
        fragment.entryPoint = gf::gpu::string_view("fs_main");
        fragment.targetCount = 1;
        fragment.targets = &colour;
        WGPURenderPipelineDescriptor descriptor = WGPU_RENDER_PIPELINE_DESCRIPTOR_INIT;
        descriptor.label = gf::gpu::string_view("Picture Test Pipeline");
        descriptor.layout = pipeline_layout_.get();
        descriptor.vertex.module = module.get();
        descriptor.vertex.entryPoint = gf::gpu::string_view("vs_main");
        descriptor.fragment = &fragment;
        auto pipeline =
            gf::gpu::RenderPipeline::acquire(wgpuDeviceCreateRenderPipeline(device(), &descriptor));
        // A pipeline that could not be created is returned as an error instead of drawing.
        if (!pipeline)
            return gf::Err(std::string("no pipeline"));

        // The record is zeroed apart from time and quadtree_expansion.
        gf::shaders::ActiveLevelUniforms record{};
        record.time = time;
        record.quadtree_expansion = 10.0f;  // the circle covers the whole square
        wgpuQueueWriteBuffer(gpu_.queue.get(), uniforms_.get(), 0, &record, sizeof record);
        // The literal buffer is always written whole: the given literals first, then zeros.
        std::array<float, 512> slots{};
        std::copy(literals.begin(), literals.end(), slots.begin());
        wgpuQueueWriteBuffer(gpu_.queue.get(), literals_.get(), 0, slots.data(), sizeof slots);

        GF_TRY(target,
               gf::gpu::create_offscreen_target(gpu_, {.width = size, .height = size, .label = "Picture"}));
        auto encoder = gf::gpu::CommandEncoder::acquire(wgpuDeviceCreateCommandEncoder(device(), nullptr));
        WGPURenderPassColorAttachment attachment = WGPU_RENDER_PASS_COLOR_ATTACHMENT_INIT;
        attachment.view = target.colour_view.get();
        attachment.loadOp = WGPULoadOp_Clear;
        attachment.storeOp = WGPUStoreOp_Store;
        // The clear colour is magenta, so a pixel the triangle missed would fail the test's
        // equal-channel checks.
        attachment.clearValue = {1.0, 0.0, 1.0, 1.0};
        WGPURenderPassDescriptor pass_descriptor = WGPU_RENDER_PASS_DESCRIPTOR_INIT;
        pass_descriptor.colorAttachmentCount = 1;
        pass_descriptor.colorAttachments = &attachment;
        auto pass = gf::gpu::RenderPassEncoder::acquire(
            wgpuCommandEncoderBeginRenderPass(encoder.get(), &pass_descriptor));
        wgpuRenderPassEncoderSetPipeline(pass.get(), pipeline.get());
        wgpuRenderPassEncoderSetBindGroup(pass.get(), 0, group_.get(), 0, nullptr);
        // Three vertices and one instance draw the single full-screen triangle.
        wgpuRenderPassEncoderDraw(pass.get(), 3, 1, 0, 0);
        wgpuRenderPassEncoderEnd(pass.get());
        auto commands = gf::gpu::CommandBuffer::acquire(wgpuCommandEncoderFinish(encoder.get(), nullptr));
        WGPUCommandBuffer raw = commands.get();
        wgpuQueueSubmit(gpu_.queue.get(), 1, &raw);
        return gf::gpu::read_texture(gpu_, target.colour, size, size);
    }

  private:
    WGPUDevice device() const { return gpu_.device.get(); }
    gf::gpu::Buffer buffer(std::string_view label, std::uint64_t size) {
        WGPUBufferDescriptor descriptor = WGPU_BUFFER_DESCRIPTOR_INIT;
        descriptor.label = gf::gpu::string_view(label);
        descriptor.usage = WGPUBufferUsage_Uniform | WGPUBufferUsage_CopyDst;
        descriptor.size = size;
        return gf::gpu::Buffer::acquire(wgpuDeviceCreateBuffer(device(), &descriptor));
    }

    // Held by reference, so a Picture must not outlive the GpuContext it was built from.
    const gf::gpu::GpuContext& gpu_;
    gf::gpu::BindGroupLayout layout_;
    gf::gpu::PipelineLayout pipeline_layout_;
    gf::gpu::Buffer uniforms_, literals_;
    gf::gpu::BindGroup group_;
};

// One picture to check: its graph, the time given to both the shader and the compiled graph, and
// whether the expected value comes from the screen cube.
struct Scenario {
    const char* name;
    ShaderNodeGraph graph;
    float time = 0.0f;
    bool cube = false;
};

// Adds a node of the given kind, links each (source, socket) pair into it, then sets each (socket,
// literal) pair. A failed connect is recorded but does not stop the helper.
NodeIndex link(ShaderNodeGraph& g, ShaderFunction kind, std::vector<std::pair<NodeIndex, std::uint64_t>> from,
               std::vector<std::pair<std::size_t, float>> literals = {}) {
    NodeIndex n = g.add_node(kind, 0, 0);
    for (auto [source, socket] : from)
        EXPECT_TRUE(g.connect(source, n, socket));
    for (auto [socket, value] : literals)
        g.set_literal(n, socket, value);
    return n;
}

std::vector<Scenario> scenarios() {
    std::vector<Scenario> out;
    {
        // Steps across the square: bright above a threshold in y, times a sawtooth band in x.
        ShaderNodeGraph g = ShaderNodeGraph::create();
        NodeIndex x = g.add_node(ShaderFunction::InputX, 0, 0), y = g.add_node(ShaderFunction::InputY, 0, 0);
        NodeIndex step = link(g, ShaderFunction::Step, {{y, 0}}, {{1, 0.4123f}});
        NodeIndex saw = link(g, ShaderFunction::Modulo, {{x, 0}}, {{1, 0.2371f}});
        NodeIndex mul = link(g, ShaderFunction::Multiply, {{step, 0}, {saw, 1}});
        EXPECT_TRUE(g.connect(mul, g.output, 0));
        out.push_back({"steps", std::move(g)});
    }
    {
        // A line: bright above y = -1.3 x + 0.9013, plus a subtraction and an absolute value.
        ShaderNodeGraph g = ShaderNodeGraph::create();
        NodeIndex x = g.add_node(ShaderFunction::InputX, 0, 0), y = g.add_node(ShaderFunction::InputY, 0, 0);
        // With y on socket 0, x on socket 1 and the literals -1.3 and 0.9013 in sockets 2 and 3,
        // the LineStep is step(x * -1.3 + 0.9013, y).
        NodeIndex line = link(g, ShaderFunction::LineStep, {{y, 0}, {x, 1}}, {{2, -1.3f}, {3, 0.9013f}});
        NodeIndex sub = link(g, ShaderFunction::Subtract, {{line, 0}, {x, 1}});
        NodeIndex abs = link(g, ShaderFunction::Abs, {{sub, 0}});
        EXPECT_TRUE(g.connect(abs, g.output, 0));
        out.push_back({"lines", std::move(g)});
    }
    {
        // Sines and an arctangent, kept in 0..1.
        ShaderNodeGraph g = ShaderNodeGraph::create();
        NodeIndex x = g.add_node(ShaderFunction::InputX, 0, 0), y = g.add_node(ShaderFunction::InputY, 0, 0);
        NodeIndex t = g.add_node(ShaderFunction::InputT, 0, 0);
        NodeIndex scaled = link(g, ShaderFunction::Multiply, {{x, 0}}, {{1, 9.0f}});
        NodeIndex shifted = link(g, ShaderFunction::Add, {{scaled, 0}, {t, 1}});
        NodeIndex wave = link(g, ShaderFunction::Sin, {{shifted, 0}});
        // Socket 0 keeps the literal 0.5 and y fills socket 1.
        NodeIndex angle = link(g, ShaderFunction::Atan2, {{y, 1}}, {{0, 0.5f}});
        NodeIndex root = link(g, ShaderFunction::Sqrt, {{angle, 0}});
        NodeIndex sum = link(g, ShaderFunction::Add, {{wave, 0}, {root, 1}});
        // Divides the sum of the wave and the root by 2.5.
        NodeIndex half = link(g, ShaderFunction::Divide, {{sum, 0}}, {{1, 2.5f}});
        EXPECT_TRUE(g.connect(half, g.output, 0));
        out.push_back({"sines", std::move(g), 1.25f});
    }
    {
        // The cube at t = 0 over the whole square, centred: x, y in -1..1.
        ShaderNodeGraph g = ShaderNodeGraph::create();
        NodeIndex x = g.add_node(ShaderFunction::InputX, 0, 0), y = g.add_node(ShaderFunction::InputY, 0, 0);
        // Maps x and y from 0..1 to -1..1 by doubling and subtracting 1, the same mapping
        // screen_value uses.
        NodeIndex cx = link(g, ShaderFunction::Multiply, {{x, 0}}, {{1, 2.0f}});
        NodeIndex cy = link(g, ShaderFunction::Multiply, {{y, 0}}, {{1, 2.0f}});
        NodeIndex sx = link(g, ShaderFunction::Subtract, {{cx, 0}}, {{1, 1.0f}});
        NodeIndex sy = link(g, ShaderFunction::Subtract, {{cy, 0}}, {{1, 1.0f}});
        NodeIndex cube = link(g, ShaderFunction::Cube, {{sx, 0}, {sy, 1}});
        EXPECT_TRUE(g.connect(cube, g.output, 0));
        out.push_back({"cube", std::move(g), 0.0f, true});
    }
    return out;
}

// The brightness the picture should show for a terrain value: saturated and stored as 8 bits.
float stored(float value) {
    // Only the clamp happens here; the 8-bit rounding is done where the test computes want.
    return std::clamp(value, 0.0f, 1.0f);
}

// The cube's picture is compared with the cube as the screen computes it (first light 0.5, `sign`), and
// that cube differs from the terrain's only by those two rules.
float screen_value(const Scenario& s, const std::vector<float>& literals, float x, float y,
                   CompiledGraph& compiled) {
    // For a non-cube scenario the screen value and the terrain come from the same compiled graph.
    if (!s.cube)
        return compiled.run(literals, x, y, s.time);
    // The cube is evaluated over the same -1..1 square with the kScreenCube variant.
    return raytrace_cube(2.0f * x - 1.0f, 2.0f * y - 1.0f, s.time, kScreenCube);
}

TEST_F(NodeShadersGpu, ThePictureIsTheTerrain) {
    constexpr std::uint32_t kSize = 48;
    Picture picture(gpu());
    for (Scenario& s : scenarios()) {
        DisplayShader shader = s.graph.display_shader();
        std::vector<float> literals = s.graph.literal_values();
        auto image = picture.render(shader.wgsl, literals, s.time, kSize);
        ASSERT_TRUE(image) << s.name << ": " << image.error();
        int worst = 0;
        int mismatches = 0;
        std::string first_mismatch;
        for (std::uint32_t row = 0; row < kSize; ++row) {
            for (std::uint32_t column = 0; column < kSize; ++column) {
                // Pixels are sampled at their centres: column 0 of 48 gives x = 0.5/48 ≈ 0.0104.
                // Row 0 is the top of the image, so y is flipped to 1 - 0.0104 ≈ 0.9896.
                float x = (static_cast<float>(column) + 0.5f) / kSize;
                float y = 1.0f - (static_cast<float>(row) + 0.5f) / kSize;
                float terrain = shader.compiled.run(literals, x, y, s.time);
                float expected = stored(screen_value(s, literals, x, y, shader.compiled));
                if (s.cube) {
                    // The terrain's cube is the screen's cube with its own light weight and sign rule.
                    float face_terrain = raytrace_cube(2.0f * x - 1.0f, 2.0f * y - 1.0f, s.time);
                    // This is exact equality, with no tolerance: the compiled graph's cube must
                    // match raytrace_cube called without kScreenCube.
                    EXPECT_EQ(terrain, face_terrain);
                }
                auto pixel = image->at(column, row);
                // An expected 0.5 becomes 128, since 127.5 rounds away from zero. A pixel more
                // than 3 levels from want counts as a mismatch.
                int want = static_cast<int>(std::lround(expected * 255.0f));
                int diff = std::abs(static_cast<int>(pixel[0]) - want);
                worst = std::max(worst, diff);
                if (diff > 3) {
                    // Only the first mismatch is described; the rest are counted.
                    if (mismatches++ == 0) {
                        first_mismatch = "at (" + std::to_string(x) + ", " + std::to_string(y) +
                                         "): picture " + std::to_string(pixel[0]) + ", terrain " +
                                         std::to_string(want);
                    }
                }
                // The picture must be grey, with all three colour channels equal and alpha fully
                // opaque.
                EXPECT_EQ(pixel[0], pixel[1]);
                EXPECT_EQ(pixel[0], pixel[2]);
                EXPECT_EQ(pixel[3], 255);
            }
        }
        EXPECT_EQ(mismatches, 0) << s.name << ": worst difference " << worst << ", first " << first_mismatch;
    }
}

}  // namespace
