// Uploading models and drawing them with instances on the software adapter, asserting on pixels.
#include "model/model_buffers.h"
#include "glb_fixture.h"
#include "model/embedded_models.h"
#include "model/loaders.h"
#include "platform/gpu/readback.h"
#include "platform/gpu/wgsl.h"
#include "support/gpu_fixture.h"

namespace gf::model {
namespace {

// One per-instance record, read by the instance layout as a Float32x2 at shader location 1 with a
// stride of sizeof(Offset).
struct Offset {
    float x, y;
};

// A flat square of half-size 0.2 around the origin, drawn at each instance's offset (or at the origin
// with no instance buffer), in white on a black target.
constexpr std::string_view kSquares = R"(
struct Out { @builtin(position) position: vec4f }
@vertex fn vs_instanced(@location(0) p: vec2f, @location(1) offset: vec2f) -> Out {
    return Out(vec4f(p + offset, 0.5, 1.0));
}
@vertex fn vs_single(@location(0) p: vec2f) -> Out {
    return Out(vec4f(p, 0.5, 1.0));
}
@fragment fn fs_main() -> @location(0) vec4f { return vec4f(1.0); }
)";

// Width and height of the offscreen target in pixels, so one clip-space unit spans 10 pixels.
constexpr std::uint32_t kSize = 20;

// Builds a GLB with one mesh whose four corners lie at glTF (±0.2, 0, ±0.2), so the drawn square
// spans -0.2 to 0.2 on both clip axes.
std::vector<std::byte> square_file() {
    test::GlbFixture f;
    // glTF (x, y, z) is drawn at (x, -z).
    int positions = f.floats({-0.2f, 0, -0.2f, 0.2f, 0, -0.2f, 0.2f, 0, 0.2f, -0.2f, 0, 0.2f}, "VEC3", 3);
    // Six 16-bit indices make the two triangles 0-1-2 and 0-2-3, which share the 0-2 diagonal and
    // together cover the square.
    int indices = f.accessor(std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3}, 5123, "SCALAR", 6);
    // One mesh with a single primitive that carries only POSITION and indices, which is the input
    // load_mesh_positions takes below.
    f.document["meshes"] = {
        {{"primitives", {{{"attributes", {{"POSITION", positions}}}, {"indices", indices}}}}}};
    return f.bytes();
}

class ModelBuffersTest : public test::GpuTest {
  protected:
    // With `instanced`, the pipeline uses both buffer layouts and vs_instanced, which adds the
    // per-instance Offset to each vertex. Without it, bufferCount is 1, so only the mesh layout is
    // used and vs_single draws every instance at the origin.
    gpu::RenderPipeline pipeline(bool instanced) {
        auto module = gpu::compile_wgsl(gpu(), kSquares, "Test Squares Shader");
        EXPECT_TRUE(module) << module.error();
        // Offset 0 within the Offset record, fed to shader location 1, which is vs_instanced's
        // `offset` parameter.
        WGPUVertexAttribute offset_attribute{nullptr, WGPUVertexFormat_Float32x2, 0, 1};
        WGPUVertexBufferLayout layouts[2] = {vertex_buffer_layout<PlanarVertex>(),
                                             WGPU_VERTEX_BUFFER_LAYOUT_INIT};
        // Instance step mode advances this buffer once per instance rather than once per vertex,
        // so every vertex of one square gets the same offset.
        layouts[1].stepMode = WGPUVertexStepMode_Instance;
        layouts[1].arrayStride = sizeof(Offset);
        layouts[1].attributeCount = 1;
        layouts[1].attributes = &offset_attribute;
        WGPUColorTargetState target = WGPU_COLOR_TARGET_STATE_INIT;
        // lit() and lit_count() read channel 0 as a byte and expect 255 where fs_main wrote 1.0,
        // which this 8-bit unorm format gives.
        target.format = WGPUTextureFormat_RGBA8Unorm;
        WGPUFragmentState fragment = WGPU_FRAGMENT_STATE_INIT;
        fragment.module = module->get();
        fragment.entryPoint = gpu::string_view("fs_main");
        fragment.targetCount = 1;
        fragment.targets = &target;
        WGPURenderPipelineDescriptor descriptor = WGPU_RENDER_PIPELINE_DESCRIPTOR_INIT;
        descriptor.label = gpu::string_view("Test Squares Pipeline");
        descriptor.vertex.module = module->get();
        descriptor.vertex.entryPoint = gpu::string_view(instanced ? "vs_instanced" : "vs_single");
        // The count must agree with the entry point: vs_single declares only location 0, so the
        // second layout is left out for it.
        descriptor.vertex.bufferCount = instanced ? 2 : 1;
        descriptor.vertex.buffers = layouts;
        descriptor.primitive.topology = WGPUPrimitiveTopology_TriangleList;
        descriptor.fragment = &fragment;
        return gpu::RenderPipeline::acquire(wgpuDeviceCreateRenderPipeline(gpu().device.get(), &descriptor));
    }

    // Records one pass with `draw`, and reads back which pixels were painted.
    gpu::Image render(const gpu::RenderPipeline& pipeline,
                      const std::function<void(WGPURenderPassEncoder)>& draw) {
        // Each render call gets a fresh kSize by kSize target, so no earlier render can leave
        // pixels behind.
        auto target =
            gpu::create_offscreen_target(gpu(), {.width = kSize, .height = kSize, .label = "Test Target"});
        EXPECT_TRUE(target) << target.error();
        auto encoder =
            gpu::CommandEncoder::acquire(wgpuDeviceCreateCommandEncoder(gpu().device.get(), nullptr));
        WGPURenderPassColorAttachment colour = WGPU_RENDER_PASS_COLOR_ATTACHMENT_INIT;
        colour.view = target->colour_view.get();
        // Clearing to opaque black makes every pixel that no square covers read 0 in channel 0.
        colour.loadOp = WGPULoadOp_Clear;
        colour.storeOp = WGPUStoreOp_Store;
        colour.clearValue = {0, 0, 0, 1};
        WGPURenderPassDescriptor pass_descriptor = WGPU_RENDER_PASS_DESCRIPTOR_INIT;
        pass_descriptor.colorAttachmentCount = 1;
        pass_descriptor.colorAttachments = &colour;
        auto pass = gpu::RenderPassEncoder::acquire(
            wgpuCommandEncoderBeginRenderPass(encoder.get(), &pass_descriptor));
        // The pipeline is bound before `draw` runs, so the callback only has to bind buffers and
        // issue draws.
        wgpuRenderPassEncoderSetPipeline(pass.get(), pipeline.get());
        draw(pass.get());
        // The pass has to end before the encoder is finished, or the command buffer cannot be
        // built.
        wgpuRenderPassEncoderEnd(pass.get());
        auto commands = gpu::CommandBuffer::acquire(wgpuCommandEncoderFinish(encoder.get(), nullptr));
        WGPUCommandBuffer raw = commands.get();
        // Submitting before read_texture lets the readback see this pass's output.
        wgpuQueueSubmit(gpu().queue.get(), 1, &raw);
        auto image = gpu::read_texture(gpu(), target->colour, kSize, kSize);
        EXPECT_TRUE(image) << image.error();
        return image ? *image : gpu::Image{};
    }

    // Whether the pixel at clip-space point (x, y) was painted white.
    static bool lit(const gpu::Image& image, float x, float y) {
        // Maps clip x from -1..1 to columns 0..20 and flips y, because clip y points up while
        // image rows go down. For example, (-0.5, 0.5) gives (0.5 / 2 × 20, 0.5 / 2 × 20), which
        // is pixel (5, 5), and (0, 0) gives pixel (10, 10).
        auto px = static_cast<std::uint32_t>((x + 1) / 2 * kSize);
        auto py = static_cast<std::uint32_t>((1 - y) / 2 * kSize);
        return image.at(px, py)[0] == 255;
    }
    // Counts every pixel of the target whose channel 0 is 255, out of 400 in total.
    static int lit_count(const gpu::Image& image) {
        int count = 0;
        for (std::uint32_t y = 0; y < kSize; ++y) {
            for (std::uint32_t x = 0; x < kSize; ++x)
                count += image.at(x, y)[0] == 255;
        }
        return count;
    }
};

// Loads one embedded model with the given loader and uploads it. It then checks that the index
// count is kept, that the vertex buffer holds exactly one V per vertex, and that the index buffer
// holds 4 bytes per index.
template <typename V>
void expect_uploads(gpu::GpuContext& gpu, std::string_view name,
                    Result<LoadedMesh<V>, std::string> (*load)(ModelBytes)) {
    // ASSERT_TRUE inside this helper returns only from the helper, so a model that fails to load
    // does not stop the remaining models from being checked.
    auto mesh = load(embedded_model(name));
    ASSERT_TRUE(mesh) << name << ": " << mesh.error();
    auto model = ModelBuffers::create(gpu.device, name, *mesh);
    EXPECT_EQ(model.indices, mesh->indices.size()) << name;
    EXPECT_EQ(wgpuBufferGetSize(model.vertex_buffer.get()), mesh->vertices.size() * sizeof(V)) << name;
    // The index buffer is sized at 4 bytes per index whatever the loader produced, so uploads
    // always store 32-bit indices.
    EXPECT_EQ(wgpuBufferGetSize(model.index_buffer.get()), mesh->indices.size() * 4) << name;
}

// Every upload runs inside one validation error scope, so any validation error raised while
// creating or filling the buffers shows up in `error` at the end.
TEST_F(ModelBuffersTest, EveryEmbeddedModelUploads) {
    // The scope is pushed before the first upload and popped after the last one, so it covers all
    // of them.
    wgpuDevicePushErrorScope(gpu().device.get(), WGPUErrorFilter_Validation);
    expect_uploads(gpu(), kRodedad, load_mesh_skinned);
    expect_uploads(gpu(), kNodePreviewTray, load_mesh_morph);
    expect_uploads(gpu(), kNodeBase, load_mesh_colour);
    for (auto symbol : kSymbols)
        expect_uploads(gpu(), symbol, load_mesh_colour);
    for (auto name : {kMessageBox, kShell, kInnerBitz, kWiresSmall, kBlinkenlighten, kScreen}) {
        expect_uploads(gpu(), name, load_mesh_normals);
    }
    expect_uploads(gpu(), kBegin, load_mesh_positions);
    for (auto name : {kScreenBoard, kStartButton, kStopButton, kResetButton}) {
        expect_uploads(gpu(), name, load_mesh_colour);
    }
    for (auto name : {kTape, kTapeStart, kTapeStop})
        expect_uploads(gpu(), name, load_mesh_uv_colour);
    std::string error;
    WGPUPopErrorScopeCallbackInfo info = WGPU_POP_ERROR_SCOPE_CALLBACK_INFO_INIT;
    // WaitAnyOnly delivers the callback only while the returned future is being waited on, so
    // `error` has been written by the time gpu().wait returns.
    info.mode = WGPUCallbackMode_WaitAnyOnly;
    info.callback = [](WGPUPopErrorScopeStatus, WGPUErrorType type, WGPUStringView message, void* out,
                       void*) {
        if (type != WGPUErrorType_NoError)
            *static_cast<std::string*>(out) = std::string(gpu::to_string_view(message));
    };
    // userdata1 arrives in the callback as `out`.
    info.userdata1 = &error;
    ASSERT_TRUE(gpu().wait(wgpuDevicePopErrorScope(gpu().device.get(), info)));
    // `error` stays empty unless the scope caught an error.
    EXPECT_EQ(error, "");
}

// The instance buffer holds at most 2 records, so a write of 3 tests the overfull path.
TEST_F(ModelBuffersTest, InstancesDrawWhereTheyAreAndAnOverfullWriteKeepsTheLastOnes) {
    auto mesh = load_mesh_positions(square_file());
    ASSERT_TRUE(mesh) << mesh.error();
    auto model = ModelBuffers::create(gpu().device, "Test Square", *mesh);
    auto instances = InstanceBuffer<Offset>::create(gpu().device, "Test Instance Buffer", 2);
    auto squares = pipeline(true);
    // The lambda captures by reference, so every render draws with whatever the instance buffer
    // holds at that moment.
    auto draw = [&](WGPURenderPassEncoder pass) { ModelBuffers::draw_instanced(pass, model, instances); };

    const std::vector<Offset> two = {{-0.5f, 0.5f}, {0.5f, -0.5f}};
    ASSERT_TRUE(instances.write(gpu().queue, std::span(two)));
    auto image = render(squares, draw);
    // The two offsets place squares around pixels (5, 5) and (15, 15). No instance sits at the
    // origin, so pixel (10, 10) stays dark.
    EXPECT_TRUE(lit(image, -0.5f, 0.5f));
    EXPECT_TRUE(lit(image, 0.5f, -0.5f));
    EXPECT_FALSE(lit(image, 0, 0));

    const std::vector<Offset> three = {{0, 0}, {0, 0}, {0, 0}};
    // Three records do not fit a buffer of capacity 2, so the write is refused with
    // TooManyInstancesError, length stays 2 and the earlier records remain in place.
    auto overfull = instances.write(gpu().queue, std::span(three));
    ASSERT_FALSE(overfull);
    EXPECT_EQ(overfull.error(), TooManyInstancesError{});
    EXPECT_EQ(instances.length, 2u);
    image = render(squares, draw);
    EXPECT_TRUE(lit(image, -0.5f, 0.5f));
    // All three refused records are (0, 0), so if any of them had been written the centre pixel
    // would be lit.
    EXPECT_FALSE(lit(image, 0, 0)) << "the refused records reached the buffer";

    // An empty write succeeds and leaves zero instances, so both draw_instanced and draw with
    // from_buffer paint nothing.
    ASSERT_TRUE(instances.write(gpu().queue, std::span<const Offset>()));
    EXPECT_EQ(lit_count(render(squares, draw)), 0);
    EXPECT_EQ(lit_count(render(squares,
                               [&](WGPURenderPassEncoder pass) {
                                   ModelBuffers::draw(pass, model, InstanceSource::from_buffer(instances));
                               })),
              0);
}

TEST_F(ModelBuffersTest, CountAndOnceDrawWithoutAnInstanceBuffer) {
    auto mesh = load_mesh_positions(square_file());
    ASSERT_TRUE(mesh) << mesh.error();
    auto model = ModelBuffers::create(gpu().device, "Test Square", *mesh);
    auto single = pipeline(false);
    auto once = render(
        single, [&](WGPURenderPassEncoder pass) { ModelBuffers::draw(pass, model, InstanceSource::once()); });
    // The origin square covers pixel (10, 10). Clip point (0.5, 0.5) maps to pixel (15, 5), which
    // lies outside it.
    EXPECT_TRUE(lit(once, 0, 0));
    EXPECT_FALSE(lit(once, 0.5f, 0.5f));
    // A square of 0.4 clip units on a 20-pixel target covers 4 by 4 pixels.
    EXPECT_EQ(lit_count(once), 16);
    auto none = render(single, [&](WGPURenderPassEncoder pass) {
        // A count of zero issues no instances, so nothing is painted.
        ModelBuffers::draw(pass, model, InstanceSource::of_count(0));
    });
    EXPECT_EQ(lit_count(none), 0);
    auto two = render(single, [&](WGPURenderPassEncoder pass) {
        // vs_single ignores the instance index, so both instances land on the same 16 pixels and
        // the count stays 16.
        ModelBuffers::draw(pass, model, InstanceSource::of_count(2));
    });
    EXPECT_EQ(lit_count(two), 16);
}

// Buffers print only as their type name, while indices prints its numeric value.
TEST(ModelBuffersText, DebugTextNamesTheFields) {
    EXPECT_EQ(debug_text(TooManyInstancesError{}), "TooManyInstancesError");
    ModelBuffers model;
    model.indices = 81;
    EXPECT_EQ(debug_text(model), "ModelBuffers { vertex_buffer: Buffer, index_buffer: Buffer, indices: 81 }");
}

}  // namespace
}  // namespace gf::model
