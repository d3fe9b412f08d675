// Vertex records of the game's meshes, byte for byte as the shaders read them.
//
// Every mesh the game draws comes from an embedded binary glTF file and is turned into a list of one of
// these six records (see loaders.h). Each record's WGSL twin declares the same fields at locations
// 0, 1, 2, ... in this order; `vertex_attributes<V>()` gives those attributes for a pipeline's vertex
// buffer layout.
#pragma once

#include <webgpu/webgpu.h>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace gf::model {

// A flat mesh lying in the glTF xz-plane: (x, -z) are its drawing coordinates.
struct PlanarVertex {
    std::array<float, 2> position;
};

struct NormalVertex {
    std::array<float, 3> position;
    std::array<float, 3> normal;
};

struct ColourVertex {
    std::array<float, 3> position;
    std::array<float, 3> normal;
    std::array<float, 4> colour;  // RGBA in 0..1
};

struct ColourUvVertex {
    std::array<float, 3> position;
    std::array<float, 3> normal;
    std::array<float, 2> uv;
    std::array<float, 4> colour;
};

struct SkinnedVertex {
    std::array<float, 3> position;
    std::array<float, 3> normal;
    std::array<float, 3> colour;  // RGB; the file's alpha is dropped
    std::array<std::uint8_t, 4> joints;
    std::array<float, 4> weights;
};

// The first morph target's displacements ride along with the base vertex.
struct MorphVertex {
    std::array<float, 3> position;
    std::array<float, 3> normal;
    std::array<float, 3> colour;
    std::array<float, 3> morph_position;
    std::array<float, 3> morph_normal;
};

static_assert(sizeof(PlanarVertex) == 8);
static_assert(sizeof(NormalVertex) == 24);
static_assert(sizeof(ColourVertex) == 40);
static_assert(sizeof(ColourUvVertex) == 48);
static_assert(sizeof(SkinnedVertex) == 56);
static_assert(sizeof(MorphVertex) == 60);

// What a loader hands back: the vertices of mesh 0, primitive 0, and its indices widened to u32.
template <typename V>
struct LoadedMesh {
    std::vector<V> vertices;
    std::vector<std::uint32_t> indices;
};

// The vertex attributes of each record, at shader locations 0, 1, 2, ... in field order.
template <typename V>
std::span<const WGPUVertexAttribute> vertex_attributes();

template <>
inline std::span<const WGPUVertexAttribute> vertex_attributes<PlanarVertex>() {
    static constexpr WGPUVertexAttribute attributes[] = {
        {nullptr, WGPUVertexFormat_Float32x2, 0, 0},
    };
    return attributes;
}
template <>
inline std::span<const WGPUVertexAttribute> vertex_attributes<NormalVertex>() {
    static constexpr WGPUVertexAttribute attributes[] = {
        {nullptr, WGPUVertexFormat_Float32x3, 0, 0},
        {nullptr, WGPUVertexFormat_Float32x3, 12, 1},
    };
    return attributes;
}
template <>
inline std::span<const WGPUVertexAttribute> vertex_attributes<ColourVertex>() {
    static constexpr WGPUVertexAttribute attributes[] = {
        {nullptr, WGPUVertexFormat_Float32x3, 0, 0},
        {nullptr, WGPUVertexFormat_Float32x3, 12, 1},
        {nullptr, WGPUVertexFormat_Float32x4, 24, 2},
    };
    return attributes;
}
template <>
inline std::span<const WGPUVertexAttribute> vertex_attributes<ColourUvVertex>() {
    static constexpr WGPUVertexAttribute attributes[] = {
        {nullptr, WGPUVertexFormat_Float32x3, 0, 0},
        {nullptr, WGPUVertexFormat_Float32x3, 12, 1},
        {nullptr, WGPUVertexFormat_Float32x2, 24, 2},
        {nullptr, WGPUVertexFormat_Float32x4, 32, 3},
    };
    return attributes;
}
template <>
inline std::span<const WGPUVertexAttribute> vertex_attributes<SkinnedVertex>() {
    static constexpr WGPUVertexAttribute attributes[] = {
        {nullptr, WGPUVertexFormat_Float32x3, 0, 0},  {nullptr, WGPUVertexFormat_Float32x3, 12, 1},
        {nullptr, WGPUVertexFormat_Float32x3, 24, 2}, {nullptr, WGPUVertexFormat_Uint8x4, 36, 3},
        {nullptr, WGPUVertexFormat_Float32x4, 40, 4},
    };
    return attributes;
}
template <>
inline std::span<const WGPUVertexAttribute> vertex_attributes<MorphVertex>() {
    static constexpr WGPUVertexAttribute attributes[] = {
        {nullptr, WGPUVertexFormat_Float32x3, 0, 0},  {nullptr, WGPUVertexFormat_Float32x3, 12, 1},
        {nullptr, WGPUVertexFormat_Float32x3, 24, 2}, {nullptr, WGPUVertexFormat_Float32x3, 36, 3},
        {nullptr, WGPUVertexFormat_Float32x3, 48, 4},
    };
    return attributes;
}

// The per-vertex buffer layout of a record (slot 0 of every model draw).
template <typename V>
WGPUVertexBufferLayout vertex_buffer_layout() {
    auto attributes = vertex_attributes<V>();
    WGPUVertexBufferLayout layout = WGPU_VERTEX_BUFFER_LAYOUT_INIT;
    layout.stepMode = WGPUVertexStepMode_Vertex;
    layout.arrayStride = sizeof(V);
    layout.attributeCount = attributes.size();
    layout.attributes = attributes.data();
    return layout;
}

}  // namespace gf::model
