// The node editor's pipelines on the GPU: they build, take the editor's preview module and draw a small
// editor without a single validation error; the buffers refuse lists longer than they hold; and a small
// editor (three nodes, a link, the reveal grid around a scene square) matches its golden image, with the
// stencil keeping the scene square free even where a node lies over it; and, by pixels worked out by
// hand, a preview's cross-hairs over a flat grey and a selected node's lift of its colours.
#include "nodes/pipeline/builders.h"
#include "nodes/pipeline/nodes_pipeline.h"

#include "platform/gpu/bind_group.h"
#include "platform/gpu/buffer.h"
#include "platform/gpu/error_scope.h"
#include "platform/gpu/pipeline.h"
#include "platform/gpu/readback.h"
#include "platform/gpu/texture.h"
#include "platform/gpu/wgsl.h"
#include "shaders/uniforms.h"
#include "support/golden.h"
#include "support/gpu_fixture.h"
#include "support/paths.h"
#include "support/srgb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace gf::nodes {
namespace {

constexpr WGPUTextureFormat kFormat = WGPUTextureFormat_RGBA8Unorm;
constexpr std::uint32_t kWidth = 192;
constexpr std::uint32_t kHeight = 108;
const Instant kT0{std::chrono::seconds(10)};

// The full-widget quad the level screen shares with its surfaces.
constexpr std::string_view kQuad = R"(
struct VertexOutput {
    @builtin(position) clip_position: vec4<f32>,
    @location(0) @interpolate(perspective, sample) xy: vec2<f32>,
}
const QUAD_UVS = array<vec2<f32>, 4>(vec2<f32>(0.0, 0.0), vec2<f32>(1.0, 0.0), vec2<f32>(0.0, 1.0), vec2<f32>(1.0, 1.0));
@vertex
fn vs_main(@builtin(vertex_index) i: u32) -> VertexOutput {
    var out: VertexOutput;
    out.xy = QUAD_UVS[i];
    out.clip_position = vec4<f32>(2.0 * out.xy - 1.0, 0.0, 1.0);
    return out;
}
)";

// The test view: zoom 2 on a 16:9 target shows x from -32/9 to 32/9 and y from -2 to 2 world units.
constexpr float kAspect = 16.0f / 9.0f;
constexpr float kScale = 1.0f / (2.0f * kAspect);
// The scene square spans (1.5, -0.5) to (3.5, 1.5).
constexpr Vec2 kSceneCentre{2.5f, 0.5f};

// The pixel that world point p lands on: clip = p · scale · (1, aspect), pixels y down.
std::array<std::uint32_t, 2> pixel_of(Vec2 p) {
    float cx = p.x * kScale;
    float cy = p.y * kScale * kAspect;
    return {static_cast<std::uint32_t>((cx + 1.0f) / 2.0f * kWidth),
            static_cast<std::uint32_t>((1.0f - cy) / 2.0f * kHeight)};
}

class NodesPipelineGpu : public test::GpuTest {
  protected:
    void SetUp() override {
        test::GpuTest::SetUp();
        if (IsSkipped())
            return;
        const gpu::Device& device = gpu().device;
        uniform_layout = gpu::create_bind_group_layout(
            device, "Uniform Bind Group Layout",
            {gpu::layout::uniform_buffer(0, WGPUShaderStage_Vertex | WGPUShaderStage_Fragment),
             gpu::layout::uniform_buffer(1, WGPUShaderStage_Vertex | WGPUShaderStage_Fragment)});
        blur_layout = gpu::create_bind_group_layout(device, "Blur Bind Group Layout",
                                                    {gpu::layout::texture(0, WGPUShaderStage_Fragment),
                                                     gpu::layout::sampler(1, WGPUShaderStage_Fragment)});
        options.layout =
            gpu::create_pipeline_layout(device, "Node Render Pipeline Layout", {uniform_layout.get()});
        options.translucent_layout = gpu::create_pipeline_layout(
            device, "Node Transparent Render Pipeline Layout", {uniform_layout.get(), blur_layout.get()});
        options.quad_module = gpu::create_shader_module(device, "Quad Vertex Shader", kQuad);
        options.format = kFormat;
    }

    gpu::BindGroupLayout uniform_layout;
    gpu::BindGroupLayout blur_layout;
    NodesPipelineOptions options;
};

// A small editor: an adder feeding the output, and a sine lying right over the scene square.
EditorGraph small_editor(gpu::WgslValidator& validator) {
    ShaderNodeGraph graph = ShaderNodeGraph::create(kT0);
    graph.dag.node_weight(graph.output)->position = {0.5f, -1.0f};
    NodeIndex add = graph.add_node(ShaderFunction::Add, -1.8f, 0.6f, kT0);
    graph.add_node(ShaderFunction::Sin, kSceneCentre.x, kSceneCentre.y, kT0);
    EXPECT_TRUE(graph.connect(add, graph.output, 0).has_value());
    EditorGraph editor = EditorGraph::create(std::move(graph), {}, validator, kT0);
    editor.selection = {add};
    return editor;
}

shaders::ActiveLevelUniforms editor_uniforms() {
    shaders::ActiveLevelUniforms u;
    u.quadtree_origin = {0, 0};
    u.quadtree_expansion = 100.0f;  // the grid fully revealed
    u.mouse_position = {-1.0f, 1.0f};
    u.scene_world_bottom_left = {1.5f, -0.5f};
    u.scene_world_top_right = {3.5f, 1.5f};
    u.pan = {0, 0};
    u.scale = kScale;
    u.aspect_ratio = kAspect;
    return u;
}

TEST_F(NodesPipelineGpu, BuildsAndTakesThePreviewModuleWithoutValidationErrors) {
    gpu::ErrorScope scope(gpu());
    NodesPipeline pipeline = NodesPipeline::create(gpu().device, options);
    for (const auto* p : {&pipeline.preview_pipeline, &pipeline.body_pipeline, &pipeline.symbol_pipeline,
                          &pipeline.outline_pipeline, &pipeline.tray_pipeline, &pipeline.link_pipeline,
                          &pipeline.background_pipeline, &pipeline.socket_pipeline}) {
        EXPECT_TRUE(*p);
    }
    EXPECT_EQ(pipeline.node_buffer.max_length, 4096u);
    EXPECT_EQ(pipeline.link_buffer.max_length, 32768u);
    EXPECT_EQ(pipeline.socket_buffer.max_length, 1024u);
    EXPECT_EQ(pipeline.preview_buffer.max_length, 256u);
    EXPECT_EQ(wgpuBufferGetSize(pipeline.node_buffer.buffer.get()), 180224u);
    EXPECT_EQ(wgpuBufferGetSize(pipeline.link_buffer.buffer.get()), 1572864u);
    EXPECT_EQ(wgpuBufferGetSize(pipeline.socket_buffer.buffer.get()), 24576u);
    for (const auto& symbols : pipeline.symbol_buffers) {
        EXPECT_EQ(wgpuBufferGetSize(symbols.instance_buffer.buffer.get()), 4096u);
        EXPECT_GT(symbols.model_buffers.indices, 0u);
    }
    EXPECT_FALSE(pipeline.preview_version.has_value());

    gpu::DeviceWgslValidator validator(gpu());
    EditorGraph editor = small_editor(validator);
    ASSERT_TRUE(editor.preview_shader->shader);
    pipeline.set_preview_shader(gpu().device, *editor.preview_shader);
    EXPECT_EQ(pipeline.preview_version, editor.preview_shader->version);
    WGPURenderPipeline built = pipeline.preview_pipeline.get();

    // The same version again changes nothing; a shader without a module keeps the pipeline in use.
    pipeline.set_preview_shader(gpu().device, *editor.preview_shader);
    EXPECT_EQ(pipeline.preview_pipeline.get(), built);
    pipeline.set_preview_shader(gpu().device, PreviewShader{ShaderVersion{kT0, 7}, std::nullopt});
    EXPECT_EQ(pipeline.preview_pipeline.get(), built);
    EXPECT_EQ(pipeline.preview_version, editor.preview_shader->version);

    // The editor's next generation rebuilds it (the device may hand back the same pipeline object for
    // the same module text, so the version tells).
    PreviewShader next = *editor.preview_shader;
    next.version.generation += 1;
    pipeline.set_preview_shader(gpu().device, next);
    EXPECT_TRUE(pipeline.preview_pipeline);
    EXPECT_EQ(pipeline.preview_version, next.version);
    auto checked = scope.pop();
    EXPECT_TRUE(checked) << checked.error();
}

TEST_F(NodesPipelineGpu, ListsLongerThanTheirBuffersFailInWriteOrder) {
    gpu::ErrorScope scope(gpu());
    NodesPipeline pipeline = NodesPipeline::create(gpu().device, options);
    GraphPrimitive primitive;
    primitive.symbol_variants[3].resize(256);
    primitive.links.resize(32768);
    primitive.sockets.resize(1024);
    primitive.previews.resize(256);
    primitive.nodes.resize(4096);
    ASSERT_TRUE(pipeline.write_instances(gpu().queue, primitive));
    EXPECT_EQ(pipeline.symbol_buffers[3].instance_buffer.length, 256u);
    EXPECT_EQ(pipeline.node_buffer.length, 4096u);

    // One socket too many: symbols and links are written first and keep their new lengths; previews
    // and nodes after it keep the last frame's.
    GraphPrimitive next;
    next.symbol_variants[3].resize(2);
    next.links.resize(5);
    next.sockets.resize(1025);
    next.previews.resize(1);
    next.nodes.resize(1);
    EXPECT_FALSE(pipeline.write_instances(gpu().queue, next));
    EXPECT_EQ(pipeline.symbol_buffers[3].instance_buffer.length, 2u);
    EXPECT_EQ(pipeline.link_buffer.length, 5u);
    EXPECT_EQ(pipeline.socket_buffer.length, 1024u);
    EXPECT_EQ(pipeline.preview_buffer.length, 256u);
    EXPECT_EQ(pipeline.node_buffer.length, 4096u);

    for (auto resize : {+[](GraphPrimitive& p) { p.symbol_variants[15].resize(257); },
                        +[](GraphPrimitive& p) { p.links.resize(32769); },
                        +[](GraphPrimitive& p) { p.previews.resize(257); },
                        +[](GraphPrimitive& p) { p.nodes.resize(4097); }}) {
        GraphPrimitive over;
        resize(over);
        EXPECT_FALSE(pipeline.write_instances(gpu().queue, over));
    }
    auto checked = scope.pop();
    EXPECT_TRUE(checked) << checked.error();
}

// What the editor is drawn into: the target's size and format (the pipeline's), and the frame's uniforms.
struct EditorView {
    std::uint32_t width = kWidth;
    std::uint32_t height = kHeight;
    WGPUTextureFormat format = kFormat;
    shaders::ActiveLevelUniforms uniforms = editor_uniforms();
};

// Renders the editor's two passes: the first into a 4-sample target resolved into the layer that the
// second pass reads as the blurred picture, the second over it into the readable target.
Result<gpu::Image, std::string> render_primitive(gpu::GpuContext& gpu, NodesPipeline& pipeline,
                                                 const gpu::BindGroupLayout& uniform_layout,
                                                 const gpu::BindGroupLayout& blur_layout,
                                                 const GraphPrimitive& primitive,
                                                 std::span<const float> literal_values,
                                                 const EditorView& view) {
    const gpu::Device& device = gpu.device;
    GF_CHECK(pipeline.write_instances(gpu.queue, primitive).map_error([](auto) {
        return std::string("too many instances");
    }));
    if (primitive.preview_shader)
        pipeline.set_preview_shader(device, *primitive.preview_shader);

    auto uniform_buffer = gpu::create_buffer(
        device, {.label = "Uniform Buffer", .size = shaders::kActiveLevelUniformBufferSize});
    gpu::write_record(gpu.queue, uniform_buffer, view.uniforms);
    std::vector<float> literals(512, 0.0f);
    std::copy(literal_values.begin(), literal_values.end(), literals.begin());
    auto literal_buffer = gpu::create_buffer(device, {.label = "Literal Buffer", .size = 512 * 4});
    gpu::write_buffer(gpu.queue, literal_buffer, std::as_bytes(std::span(literals)));
    auto uniform_group =
        gpu::create_bind_group(device, "Uniform Bind Group", uniform_layout,
                               {gpu::bind::buffer(0, uniform_buffer), gpu::bind::buffer(1, literal_buffer)});

    auto make = [&](std::string_view label, WGPUTextureFormat format, std::uint32_t samples,
                    WGPUTextureUsage usage) {
        return gpu::create_texture(device, {.label = label,
                                            .width = view.width,
                                            .height = view.height,
                                            .format = format,
                                            .usage = usage,
                                            .samples = samples});
    };
    auto multisampled = make("Node Multisampled Texture", view.format, 4, WGPUTextureUsage_RenderAttachment);
    auto depth = make("Node Depth Texture", WGPUTextureFormat_Depth24PlusStencil8, 4,
                      WGPUTextureUsage_RenderAttachment);
    auto layer = make("Node Blurred Texture", view.format, 1, gpu::kRenderAndSample);
    auto result = make("Node Result Texture", view.format, 1,
                       WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_CopySrc);
    auto multisampled_view = gpu::create_view(multisampled);
    auto depth_view = gpu::create_view(depth);
    auto layer_view = gpu::create_view(layer);
    auto result_view = gpu::create_view(result);
    auto sampler = gpu::create_sampler(device, {.label = "Linear Sampler", .filter = gpu::Filter::Linear});
    auto blurred_group =
        gpu::create_bind_group(device, "Blurred Bind Group", blur_layout,
                               {gpu::bind::texture(0, layer_view), gpu::bind::sampler(1, sampler)});

    auto encoder = gpu::CommandEncoder::acquire(wgpuDeviceCreateCommandEncoder(device.get(), nullptr));
    for (int pass_number = 0; pass_number < 2; ++pass_number) {
        const bool first = pass_number == 0;
        WGPURenderPassColorAttachment colour = WGPU_RENDER_PASS_COLOR_ATTACHMENT_INIT;
        colour.view = multisampled_view.get();
        colour.resolveTarget = first ? layer_view.get() : result_view.get();
        colour.loadOp = first ? WGPULoadOp_Clear : WGPULoadOp_Load;
        colour.storeOp = WGPUStoreOp_Store;
        colour.clearValue = {0, 0, 0, 0};
        WGPURenderPassDepthStencilAttachment depth_attachment =
            WGPU_RENDER_PASS_DEPTH_STENCIL_ATTACHMENT_INIT;
        depth_attachment.view = depth_view.get();
        depth_attachment.depthLoadOp = first ? WGPULoadOp_Clear : WGPULoadOp_Load;
        depth_attachment.depthStoreOp = WGPUStoreOp_Store;
        depth_attachment.depthClearValue = 0.0f;
        depth_attachment.stencilLoadOp = first ? WGPULoadOp_Clear : WGPULoadOp_Load;
        depth_attachment.stencilStoreOp = WGPUStoreOp_Store;
        depth_attachment.stencilClearValue = 0;
        WGPURenderPassDescriptor descriptor = WGPU_RENDER_PASS_DESCRIPTOR_INIT;
        descriptor.colorAttachmentCount = 1;
        descriptor.colorAttachments = &colour;
        descriptor.depthStencilAttachment = &depth_attachment;
        auto pass =
            gpu::RenderPassEncoder::acquire(wgpuCommandEncoderBeginRenderPass(encoder.get(), &descriptor));
        if (first) {
            pipeline.draw_symbols(pass.get(), uniform_group.get());
        } else {
            pipeline.draw_nodes(pass.get(), uniform_group.get(), blurred_group.get());
        }
        wgpuRenderPassEncoderEnd(pass.get());
    }
    auto commands = gpu::CommandBuffer::acquire(wgpuCommandEncoderFinish(encoder.get(), nullptr));
    WGPUCommandBuffer raw = commands.get();
    wgpuQueueSubmit(gpu.queue.get(), 1, &raw);
    return gpu::read_texture(gpu, result, view.width, view.height);
}

Result<gpu::Image, std::string> render_editor(gpu::GpuContext& gpu, NodesPipeline& pipeline,
                                              const gpu::BindGroupLayout& uniform_layout,
                                              const gpu::BindGroupLayout& blur_layout,
                                              const EditorGraph& editor, Instant now,
                                              const EditorView& view = {}) {
    return render_primitive(gpu, pipeline, uniform_layout, blur_layout, graph_primitive(editor, now),
                            editor.graph.literal_values(), view);
}

int brightness(const gpu::Image& image, Vec2 world) {
    auto [x, y] = pixel_of(world);
    auto p = image.at(x, y);
    return p[0] + p[1] + p[2];
}

TEST_F(NodesPipelineGpu, SmallEditorMatchesItsGoldenAndLeavesTheSceneSquareFree) {
    gpu::ErrorScope scope(gpu());
    gpu::DeviceWgslValidator validator(gpu());
    NodesPipeline pipeline = NodesPipeline::create(gpu().device, options);
    EditorGraph editor = small_editor(validator);
    auto image =
        render_editor(gpu(), pipeline, uniform_layout, blur_layout, editor, kT0 + std::chrono::seconds(1));
    auto checked = scope.pop();
    ASSERT_TRUE(checked) << checked.error();
    ASSERT_TRUE(image) << image.error();

    // Nothing is drawn over the scene square, not even the sine lying on it: the background leaves the
    // square out of the stencil.
    auto [left, top] = pixel_of({1.5f, 1.5f});
    auto [right, bottom] = pixel_of({3.5f, -0.5f});
    int drawn = 0;
    for (std::uint32_t y = top + 1; y + 1 < bottom; ++y) {
        for (std::uint32_t x = left + 1; x + 1 < right; ++x)
            drawn += image->at(x, y)[3] != 0;
    }
    EXPECT_EQ(drawn, 0) << "pixels drawn over the scene square";
    // Nor over the start button's disc beside it, h (1, in this view) times (-1.30786, -0.873542) away.
    auto [sx, sy] = pixel_of(kSceneCentre + Vec2{-1.30786f, -0.873542f});
    EXPECT_EQ(image->at(sx, sy)[3], 0);
    // Away from it the grid is drawn and opaque.
    auto [gx, gy] = pixel_of({-3.0f, -1.7f});
    EXPECT_EQ(image->at(gx, gy)[3], 255);
    // The adder's open second socket is a white bar, far brighter than the dark tiles around.
    Vec2 add_position{-1.8f, 0.6f};
    Vec2 socket = add_position + input_socket_anchor(ShaderFunction::Add, 1) + Vec2{-0.35f, 0};
    EXPECT_GT(brightness(*image, socket), brightness(*image, {-3.0f, -1.7f}) + 150);

    std::string mismatch = test::compare_with_golden(
        *image, gf::test::source_path("tests/nodes/pipeline/golden/small_editor.png"),
        {.max_difference = 40, .mean_difference = 1.0});
    EXPECT_EQ(mismatch, "");
}

// ---------------------------------------------------------------------------------------------------------
// The previews' cross-hairs and the selected node's lift, in the frame's own sRGB format.

constexpr WGPUTextureFormat kFrameFormat = WGPUTextureFormat_RGBA8UnormSrgb;

using test::srgb_byte;
using test::srgb_decode;

// A close view of one preview: zoom 0.8 (no perspective at the preview's height) on a square target of
// 250 pixels. The output node at (0, 0.87) with its preview settled (visibility 1) has its quad from
// (-0.55, -0.55) to (0.55, 0.55), which is 0.44 of the half-width either side of the middle: pixel
// columns and rows 70 to 179, 110 pixels. At a pixel's centre the quad coordinate is
// uv = ((column + 0.5 - 70) / 110, (180 - row - 0.5) / 110), y counted upwards.
constexpr std::uint32_t kPreviewSide = 250;
constexpr float kPreviewScale = 0.8f;
constexpr Vec2 kPreviewNode{0.0f, 0.87f};

Vec2 preview_uv(std::uint32_t column, std::uint32_t row) {
    return {(static_cast<float>(column) + 0.5f - 70.0f) / 110.0f,
            (180.0f - static_cast<float>(row) - 0.5f) / 110.0f};
}

EditorView preview_view() {
    EditorView view{.width = kPreviewSide, .height = kPreviewSide, .format = kFrameFormat};
    view.uniforms.scale = kPreviewScale;
    view.uniforms.aspect_ratio = 1.0f;
    // The scene square and its buttons far away, so the background (and the stencil) covers the view.
    view.uniforms.scene_world_bottom_left = {40.0f, 40.0f};
    view.uniforms.scene_world_top_right = {42.0f, 42.0f};
    return view;
}

void save_failure_image(const gpu::Image& image, const std::string& name) {
    ADD_FAILURE() << "the rendered image is " << test::keep_image(image, name + "-actual").string();
}

// The graph is the output node alone, holding a flat grey, so every preview pixel's own value is known
// and the cross-hair weight w alone moves it: mix(grey, blue, w) is (grey (1 - w), grey (1 - w),
// grey + (1 - grey) w), written in sRGB. Each marker's band reaches 0.05 scale = 0.04 in uv, 4.4
// pixels, either side of the marker: with the marker at a pixel's centre the four pixels on each side
// are in its band and the fifth is not. The strong marker is at the centre of pixel (125, 124), so its
// bands are columns 121 to 129 and rows 120 to 128; the soft one at (95, 94), columns 91 to 99 and rows
// 90 to 98. A band weighs 0.3 (strong) or 0.1 (soft), a marker's own crossing 0 (its two bands cancel),
// and where a strong band crosses a soft one the weights add up to 0.4.
TEST_F(NodesPipelineGpu, PreviewCrossHairsBlendTheGreyTowardsBlueInBandsAroundTheMarkers) {
    gpu::ErrorScope scope(gpu());
    gpu::DeviceWgslValidator validator(gpu());
    options.format = kFrameFormat;
    NodesPipeline pipeline = NodesPipeline::create(gpu().device, options);
    const double grey = srgb_decode(150);
    ShaderNodeGraph graph = ShaderNodeGraph::create(kT0);
    graph.dag.node_weight(graph.output)->position = kPreviewNode;
    graph.set_literal(graph.output, 0, static_cast<float>(grey));
    EditorGraph editor = EditorGraph::create(std::move(graph), {}, validator, kT0);
    ASSERT_TRUE(editor.preview_shader->shader);
    EditorView view = preview_view();
    view.uniforms.inspector_uvs_strong = preview_uv(125, 124);
    view.uniforms.inspector_uvs_soft = preview_uv(95, 94);
    auto image = render_editor(gpu(), pipeline, uniform_layout, blur_layout, editor,
                               kT0 + std::chrono::seconds(1), view);
    auto checked = scope.pop();
    ASSERT_TRUE(checked) << checked.error();
    ASSERT_TRUE(image) << image.error();

    struct Probe {
        const char* where;
        std::uint32_t column, row;
        double weight;
    };
    const Probe probes[] = {
        {"away from every band", 160, 160, 0.0},
        {"strong vertical band", 123, 160, 0.3},
        {"strong vertical band's last column", 129, 160, 0.3},
        {"right of the strong vertical band", 130, 160, 0.0},
        {"left of the strong vertical band", 120, 160, 0.0},
        {"strong horizontal band", 160, 126, 0.3},
        {"strong horizontal band's first row", 160, 120, 0.3},
        {"above the strong horizontal band", 160, 119, 0.0},
        {"below the strong horizontal band", 160, 129, 0.0},
        {"strong marker", 125, 124, 0.0},
        {"strong bands' crossing", 127, 122, 0.0},
        {"soft vertical band", 97, 160, 0.1},
        {"soft vertical band's last column", 99, 160, 0.1},
        {"right of the soft vertical band", 100, 160, 0.0},
        {"left of the soft vertical band", 90, 160, 0.0},
        {"soft horizontal band", 160, 92, 0.1},
        {"below the soft horizontal band", 160, 99, 0.0},
        {"soft marker", 95, 94, 0.0},
        {"strong vertical over soft horizontal", 125, 94, 0.4},
        {"soft vertical over strong horizontal", 95, 124, 0.4},
    };
    for (const Probe& p : probes) {
        const double keep = grey * (1.0 - p.weight);
        const int want[4] = {srgb_byte(keep), srgb_byte(keep), srgb_byte(grey + (1.0 - grey) * p.weight),
                             255};
        const auto got = image->at(p.column, p.row);
        for (int channel = 0; channel < 4; ++channel) {
            EXPECT_NEAR(got[channel], want[channel], 1)
                << p.where << " at (" << p.column << ", " << p.row << "), channel " << channel;
        }
    }
    if (HasFailure())
        save_failure_image(*image, "preview_cross_hairs");
}

// A selected node's base colour is mix(body, main, r) + 0.1 (r the vertex's red mask) on the body and on
// its tray, and mix(body + 0.1, main + 0.1, r) is that same colour: so the adder selected must show, over
// its glass, exactly what the adder unselected shows with 0.1 added to both its colours, while the
// adder unselected with its own colours must look different. Everything else is the same in the three
// pictures (the symbols keep their selected flag) except the white outline, which is left out: it shows
// around the body and on the symbol where the symbol rises through the glass of the disc on the body's
// upper right. The pixels compared are those of the body's bar left of that disc (-0.9 to 0 across,
// -0.25 to 0.2 up from the node) kept 0.1 inside its edges, twice the outline's 0.05.
TEST_F(NodesPipelineGpu, ASelectedNodeShowsAsItsColoursRaisedByATenth) {
    gpu::ErrorScope scope(gpu());
    gpu::DeviceWgslValidator validator(gpu());
    options.format = kFrameFormat;
    NodesPipeline pipeline = NodesPipeline::create(gpu().device, options);
    EditorGraph editor = small_editor(validator);
    const Vec2 add_position{-1.8f, 0.6f};
    const GraphPrimitive selected = graph_primitive(editor, kT0 + std::chrono::seconds(1));
    auto adder = std::find_if(selected.nodes.begin(), selected.nodes.end(), [&](const NodeInstance& n) {
        return n.position.x == add_position.x && n.position.y == add_position.y;
    });
    ASSERT_NE(adder, selected.nodes.end());
    ASSERT_EQ(adder->selected, 1.0f);
    const auto index = static_cast<std::size_t>(adder - selected.nodes.begin());
    GraphPrimitive plain = selected;
    plain.nodes[index].selected = 0.0f;
    GraphPrimitive lifted = plain;
    for (int channel = 0; channel < 3; ++channel) {
        lifted.nodes[index].colour_main[channel] += 0.1f;
        lifted.nodes[index].colour_body[channel] += 0.1f;
    }
    const EditorView view{.format = kFrameFormat};
    const auto literals = editor.graph.literal_values();
    auto render = [&](const GraphPrimitive& primitive) {
        return render_primitive(gpu(), pipeline, uniform_layout, blur_layout, primitive, literals, view);
    };
    auto selected_image = render(selected);
    auto lifted_image = render(lifted);
    auto plain_image = render(plain);
    auto checked = scope.pop();
    ASSERT_TRUE(checked) << checked.error();
    ASSERT_TRUE(selected_image) << selected_image.error();
    ASSERT_TRUE(lifted_image) << lifted_image.error();
    ASSERT_TRUE(plain_image) << plain_image.error();

    auto [left, top] = pixel_of(add_position + Vec2{-0.8f, 0.1f});
    auto [right, bottom] = pixel_of(add_position + Vec2{-0.1f, -0.15f});
    int compared = 0, unlike_lifted = 0, unlike_plain = 0;
    for (std::uint32_t y = top; y <= bottom; ++y) {
        for (std::uint32_t x = left; x <= right; ++x) {
            const auto s = selected_image->at(x, y), l = lifted_image->at(x, y), p = plain_image->at(x, y);
            int from_lifted = 0, from_plain = 0;
            for (int channel = 0; channel < 3; ++channel) {
                from_lifted = std::max(from_lifted, std::abs(s[channel] - l[channel]));
                from_plain = std::max(from_plain, std::abs(s[channel] - p[channel]));
            }
            ++compared;
            unlike_lifted += from_lifted > 1;
            unlike_plain += from_plain > 1;
        }
    }
    EXPECT_GT(compared, 100);
    EXPECT_EQ(unlike_lifted, 0) << "of " << compared << " body pixels, " << unlike_lifted
                                << " differ from the unselected adder with its colours raised by 0.1";
    EXPECT_EQ(unlike_plain, compared)
        << "of " << compared << " body pixels, only " << unlike_plain << " differ from the unselected adder";
    if (HasFailure()) {
        save_failure_image(*selected_image, "selected_adder");
        save_failure_image(*lifted_image, "lifted_adder");
        save_failure_image(*plain_image, "plain_adder");
    }
}

}  // namespace
}  // namespace gf::nodes
