// Draw buffers: meshes uploaded to the GPU, fixed-capacity instance buffers and the draws that use them.
//
//   auto body = gf::model::ModelBuffers::create(device, "Node Body", mesh);       // "Node Body Vertex
//   Buffer", ... auto nodes = gf::model::InstanceBuffer<NodeInstance>::create(device, "Node body instance
//   buffer", 4096); if (!nodes.write(queue, records)) ...                                          //
//   TooManyInstancesError gf::model::ModelBuffers::draw_instanced(pass, body, nodes);
//
// Model buffers are made once per pipeline and live as long as the renderer; instance buffers keep
// their capacity for life and are rewritten with one queue write per frame. A write beyond capacity is
// the only failure here: it leaves the buffer and its length as they were. The draw helpers expect the
// caller to have set the pipeline (except `draw_procedural_instances`) and the bind groups, and record
// nothing when there is nothing to draw.
#pragma once

#include "base/result.h"
#include "model/vertex.h"
#include "platform/gpu/handle.h"

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace gf::model {

// A write of more records than an instance buffer holds.
struct TooManyInstancesError {
    friend bool operator==(TooManyInstancesError, TooManyInstancesError) = default;
};

namespace detail {
gpu::Buffer create_buffer_with_data(const gpu::Device& device, std::string_view label, WGPUBufferUsage usage,
                                    std::span<const std::byte> bytes);
gpu::Buffer create_empty_buffer(const gpu::Device& device, std::string_view label, WGPUBufferUsage usage,
                                std::uint64_t size);
void write_buffer(const gpu::Queue& queue, const gpu::Buffer& buffer, std::span<const std::byte> bytes);
}  // namespace detail

// Per-frame instance records of type T in a buffer of fixed capacity.
template <typename T>
struct InstanceBuffer {
    static_assert(std::is_trivially_copyable_v<T>, "instance records are written as raw bytes");

    gpu::Buffer buffer;
    std::uint64_t length = 0;      // records written by the last write
    std::uint64_t max_length = 0;  // capacity in records

    static InstanceBuffer create(const gpu::Device& device, std::string_view label,
                                 std::uint64_t max_length) {
        InstanceBuffer result;
        result.buffer = detail::create_empty_buffer(
            device, label, WGPUBufferUsage_Vertex | WGPUBufferUsage_CopyDst, max_length * sizeof(T));
        result.max_length = max_length;
        return result;
    }

    Result<Ok, TooManyInstancesError> write(const gpu::Queue& queue, std::span<const T> records) {
        if (records.size() > max_length)
            return Err(TooManyInstancesError{});
        length = records.size();
        if (!records.empty())
            detail::write_buffer(queue, buffer, std::as_bytes(records));
        return Ok{};
    }
};

// Where a model draw takes its instances from.
struct InstanceSource {
    enum class Kind { Buffer, Count, Once };
    Kind kind = Kind::Once;
    WGPUBuffer buffer = nullptr;  // lent for the draw; Buffer only
    std::uint64_t buffer_size = 0;
    std::uint32_t count = 1;

    template <typename T>
    static InstanceSource from_buffer(const InstanceBuffer<T>& instances) {
        return {Kind::Buffer, instances.buffer.get(), instances.length * sizeof(T),
                static_cast<std::uint32_t>(instances.length)};
    }
    static InstanceSource of_count(std::uint32_t n) { return {Kind::Count, nullptr, 0, n}; }
    static InstanceSource once() { return {Kind::Once, nullptr, 0, 1}; }
};

// A mesh on the GPU: vertex and u32 index buffers and the index count.
struct ModelBuffers {
    gpu::Buffer vertex_buffer;
    gpu::Buffer index_buffer;
    std::uint32_t indices = 0;

    // Buffers labelled "<label> Vertex Buffer" and "<label> Index Buffer".
    template <typename V>
    static ModelBuffers create(const gpu::Device& device, std::string_view label, const LoadedMesh<V>& mesh) {
        return create_from_bytes(device, label, std::as_bytes(std::span(mesh.vertices)), mesh.indices);
    }
    static ModelBuffers create_from_bytes(const gpu::Device& device, std::string_view label,
                                          std::span<const std::byte> vertices,
                                          std::span<const std::uint32_t> indices);

    template <typename T>
    static void draw_instanced(WGPURenderPassEncoder pass, const ModelBuffers& model,
                               const InstanceBuffer<T>& instances) {
        draw(pass, model, InstanceSource::from_buffer(instances));
    }
    static void draw(WGPURenderPassEncoder pass, const ModelBuffers& model, const InstanceSource& source);
};

// One instanced model with its instances.
template <typename T>
struct DrawBuffers {
    InstanceBuffer<T> instance_buffer;
    ModelBuffers model_buffers;
};

// Draws `vertex_count` vertices made by the vertex stage alone (quads, tubes, rings): once per record of
// `instances` (bound at slot 0), or once when there is no instance buffer.
template <typename T>
void draw_procedural_instances(WGPURenderPassEncoder pass, WGPURenderPipeline pipeline,
                               const InstanceBuffer<T>* instances, std::uint32_t vertex_count) {
    if (instances != nullptr && instances->length == 0)
        return;
    wgpuRenderPassEncoderSetPipeline(pass, pipeline);
    if (instances == nullptr) {
        wgpuRenderPassEncoderDraw(pass, vertex_count, 1, 0, 0);
        return;
    }
    wgpuRenderPassEncoderSetVertexBuffer(pass, 0, instances->buffer.get(), 0, instances->length * sizeof(T));
    wgpuRenderPassEncoderDraw(pass, vertex_count, static_cast<std::uint32_t>(instances->length), 0, 0);
}

// Debug text: the type's name and its fields.
std::string debug_text(const ModelBuffers& model);
std::string debug_text(TooManyInstancesError);
template <typename T>
std::string debug_text(const InstanceBuffer<T>& instances) {
    return "InstanceBuffer { buffer: Buffer, length: " + std::to_string(instances.length) +
           ", max_length: " + std::to_string(instances.max_length) + ", ty: PhantomData }";
}
template <typename T>
std::string debug_text(const DrawBuffers<T>& draw) {
    return "DrawBuffers { instance_buffer: " + debug_text(draw.instance_buffer) +
           ", model_buffers: " + debug_text(draw.model_buffers) + " }";
}
inline std::ostream& operator<<(std::ostream& out, TooManyInstancesError error) {
    return out << debug_text(error);
}
inline std::ostream& operator<<(std::ostream& out, const ModelBuffers& model) {
    return out << debug_text(model);
}

}  // namespace gf::model
