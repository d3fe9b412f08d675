/*
 * Turns the bytes of an embedded binary glTF file into vertex and index lists for each vertex type
 * the renderer uses. Each loader opens mesh 0, primitive 0 through open_primitive, reads its named
 * attributes as float lists of a fixed width with floats, and reads the index list with indices.
 * It then zips the lists into vertex records, and the loaders with several attributes cut the
 * vertex count to the shortest list. The order of the GF_TRY steps decides which message a file
 * lacking several pieces gets, and accessor errors from gltf_file get the "Invalid GLTF file!"
 * prefix.
 */
#include "model/loaders.h"

#include "model/gltf_file.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <optional>

namespace gf::model {
namespace {

using detail::GltfFile;

// Adds the prefix that parse_glb uses to the plain texts of accessor errors, so both kinds read
// the same way.
std::string invalid(std::string text) {
    return "Invalid GLTF file!: " + std::move(text);
}

// The primitive every loader reads, with the file it belongs to.
struct Primitive {
    GltfFile file;
    const tinygltf::Primitive* primitive;
};

// A parse error keeps the parser's text; a file without a mesh, or whose first mesh has no
// primitive, gets a fixed message.
Result<Primitive, std::string> open_primitive(ModelBytes bytes) {
    GF_TRY(file, detail::parse_glb(bytes));
    const tinygltf::Model& model = file.model();
    if (model.meshes.empty())
        return Err(std::string("No mesh in GLTF file!"));
    if (model.meshes[0].primitives.empty())
        return Err(std::string("Mesh does not have any primitives!"));
    // This pointer is taken before the file moves into the result; the model lives behind
    // GltfFile's unique_ptr, so moving the file leaves it valid.
    const tinygltf::Primitive* primitive = &model.meshes[0].primitives[0];
    return Primitive{std::move(file), primitive};
}

// The accessor index stored under name, or nothing when the map has no such attribute.
std::optional<int> attribute(const std::map<std::string, int>& attributes, const char* name) {
    auto found = attributes.find(name);
    if (found == attributes.end())
        return std::nullopt;
    return found->second;
}

// Reads one attribute as floats, or gives `missing` when the primitive has no such attribute.
Result<std::vector<float>, std::string> floats(const Primitive& p,
                                               const std::map<std::string, int>& attributes, const char* name,
                                               int width, const char* missing) {
    auto accessor = attribute(attributes, name);
    if (!accessor)
        return Err(std::string(missing));
    return detail::read_floats(p.file, *accessor, width).map_error(invalid);
}

// A negative index means the primitive has no index list; indices are read one per element,
// whether they are stored as u8, u16 or u32.
Result<std::vector<std::uint32_t>, std::string> indices(const Primitive& p) {
    if (p.primitive->indices < 0)
        return Err(std::string("No vertex indices on mesh!"));
    return detail::read_unsigned(p.file, p.primitive->indices, 1).map_error(invalid);
}

// The number of vertices every list can give: element i exists in all of them.
std::size_t common_count(std::initializer_list<std::pair<const std::vector<float>*, int>> lists) {
    std::size_t count = std::numeric_limits<std::size_t>::max();
    for (auto [list, width] : lists)
        count = std::min(count, list->size() / static_cast<std::size_t>(width));
    return count;
}

// Copies N floats starting at i × N; callers keep i below a count taken from the list sizes, so
// the copy stays inside the list.
template <std::size_t N>
std::array<float, N> element(const std::vector<float>& list, std::size_t i) {
    std::array<float, N> out;
    std::copy_n(list.begin() + static_cast<std::ptrdiff_t>(i * N), N, out.begin());
    return out;
}

// The fixed messages for a missing attribute that several loaders share.
constexpr const char* kNoPositions = "No position field on mesh!";
constexpr const char* kNoNormals = "No normal field on mesh!";
constexpr const char* kNoColours = "No vertex colour field on mesh!";

}  // namespace

// Keeps x and the negated z of each position as a planar vertex and drops y, so a position (2, 5,
// 3) gives (2, -3).
Result<LoadedMesh<PlanarVertex>, std::string> load_mesh_positions(ModelBytes bytes) {
    GF_TRY(p, open_primitive(bytes));
    const auto& attributes = p.primitive->attributes;
    GF_TRY(positions, floats(p, attributes, "POSITION", 3, kNoPositions));
    GF_TRY(list, indices(p));
    LoadedMesh<PlanarVertex> mesh;
    std::size_t count = positions.size() / 3;
    mesh.vertices.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        mesh.vertices.push_back({{positions[3 * i], -positions[3 * i + 2]}});
    }
    mesh.indices = std::move(list);
    return mesh;
}

Result<LoadedMesh<NormalVertex>, std::string> load_mesh_normals(ModelBytes bytes) {
    GF_TRY(p, open_primitive(bytes));
    const auto& attributes = p.primitive->attributes;
    GF_TRY(positions, floats(p, attributes, "POSITION", 3, kNoPositions));
    GF_TRY(normals, floats(p, attributes, "NORMAL", 3, kNoNormals));
    GF_TRY(list, indices(p));
    LoadedMesh<NormalVertex> mesh;
    // Vertices are cut to the shorter of the position and normal lists.
    std::size_t count = common_count({{&positions, 3}, {&normals, 3}});
    mesh.vertices.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        mesh.vertices.push_back({element<3>(positions, i), element<3>(normals, i)});
    mesh.indices = std::move(list);
    return mesh;
}

Result<LoadedMesh<ColourVertex>, std::string> load_mesh_colour(ModelBytes bytes) {
    GF_TRY(p, open_primitive(bytes));
    const auto& attributes = p.primitive->attributes;
    GF_TRY(positions, floats(p, attributes, "POSITION", 3, kNoPositions));
    GF_TRY(normals, floats(p, attributes, "NORMAL", 3, kNoNormals));
    // Colours are read four wide, so an RGB colour attribute gets 0 as its fourth value.
    GF_TRY(colours, floats(p, attributes, "COLOR_0", 4, kNoColours));
    GF_TRY(list, indices(p));
    LoadedMesh<ColourVertex> mesh;
    std::size_t count = common_count({{&positions, 3}, {&normals, 3}, {&colours, 4}});
    mesh.vertices.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        mesh.vertices.push_back({element<3>(positions, i), element<3>(normals, i), element<4>(colours, i)});
    }
    mesh.indices = std::move(list);
    return mesh;
}

Result<LoadedMesh<ColourUvVertex>, std::string> load_mesh_uv_colour(ModelBytes bytes) {
    GF_TRY(p, open_primitive(bytes));
    const auto& attributes = p.primitive->attributes;
    GF_TRY(positions, floats(p, attributes, "POSITION", 3, kNoPositions));
    GF_TRY(normals, floats(p, attributes, "NORMAL", 3, kNoNormals));
    GF_TRY(colours, floats(p, attributes, "COLOR_0", 4, kNoColours));
    GF_TRY(uvs, floats(p, attributes, "TEXCOORD_0", 2, "No UV coordinates on mesh!"));
    GF_TRY(list, indices(p));
    LoadedMesh<ColourUvVertex> mesh;
    std::size_t count = common_count({{&positions, 3}, {&normals, 3}, {&colours, 4}, {&uvs, 2}});
    mesh.vertices.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // The record takes the UVs before the colours, although they are read in the opposite
        // order.
        mesh.vertices.push_back(
            {element<3>(positions, i), element<3>(normals, i), element<2>(uvs, i), element<4>(colours, i)});
    }
    mesh.indices = std::move(list);
    return mesh;
}

Result<LoadedMesh<SkinnedVertex>, std::string> load_mesh_skinned(ModelBytes bytes) {
    GF_TRY(p, open_primitive(bytes));
    const auto& attributes = p.primitive->attributes;
    GF_TRY(positions, floats(p, attributes, "POSITION", 3, kNoPositions));
    GF_TRY(normals, floats(p, attributes, "NORMAL", 3, kNoNormals));
    // The skinned vertex keeps three colour values, so a stored fourth component is dropped.
    GF_TRY(colours, floats(p, attributes, "COLOR_0", 3, kNoColours));
    auto joints_accessor = attribute(attributes, "JOINTS_0");
    if (!joints_accessor)
        return Err(std::string("No joints on mesh!"));
    // Only the format is read first, so the joint type is checked before any joint values are
    // read.
    GF_TRY(joints_format, detail::accessor_format(p.file, *joints_accessor).map_error(invalid));
    // The vertex record has room for 8-bit joint indices only.
    if (joints_format.component_type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE) {
        return Err(std::string("not yet implemented"));
    }
    GF_TRY(joints, detail::read_unsigned(p.file, *joints_accessor, 4).map_error(invalid));
    GF_TRY(weights, floats(p, attributes, "WEIGHTS_0", 4, "No weights on mesh!"));
    GF_TRY(list, indices(p));
    LoadedMesh<SkinnedVertex> mesh;
    // Joints come as u32 values rather than floats, so their list joins the count through its own
    // min, at four per vertex.
    std::size_t count = std::min(common_count({{&positions, 3}, {&normals, 3}, {&colours, 3}, {&weights, 4}}),
                                 joints.size() / 4);
    mesh.vertices.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::array<std::uint8_t, 4> joint{};
        for (std::size_t c = 0; c < 4; ++c)
            joint[c] = static_cast<std::uint8_t>(joints[4 * i + c]);
        mesh.vertices.push_back({element<3>(positions, i), element<3>(normals, i), element<3>(colours, i),
                                 joint, element<4>(weights, i)});
    }
    mesh.indices = std::move(list);
    return mesh;
}

Result<LoadedMesh<MorphVertex>, std::string> load_mesh_morph(ModelBytes bytes) {
    GF_TRY(p, open_primitive(bytes));
    const auto& attributes = p.primitive->attributes;
    GF_TRY(positions, floats(p, attributes, "POSITION", 3, kNoPositions));
    GF_TRY(normals, floats(p, attributes, "NORMAL", 3, kNoNormals));
    GF_TRY(colours, floats(p, attributes, "COLOR_0", 3, kNoColours));
    // Only the first morph target is read, and its POSITION and NORMAL are looked up in the
    // target's own attribute map, not in the primitive's.
    if (p.primitive->targets.empty())
        return Err(std::string("No morph target on mesh!"));
    const auto& target = p.primitive->targets[0];
    GF_TRY(morph_positions, floats(p, target, "POSITION", 3, "No positions on morph target!"));
    GF_TRY(morph_normals, floats(p, target, "NORMAL", 3, "No normals on morph target!"));
    GF_TRY(list, indices(p));
    LoadedMesh<MorphVertex> mesh;
    std::size_t count = common_count(
        {{&positions, 3}, {&normals, 3}, {&colours, 3}, {&morph_positions, 3}, {&morph_normals, 3}});
    mesh.vertices.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        mesh.vertices.push_back({element<3>(positions, i), element<3>(normals, i), element<3>(colours, i),
                                 element<3>(morph_positions, i), element<3>(morph_normals, i)});
    }
    mesh.indices = std::move(list);
    return mesh;
}

}  // namespace gf::model
