/*
 * Packs one Mesh into a binary glTF container. write_glb copies each vertex attribute into flat
 * arrays and hands them to Builder, which appends each array to one shared binary buffer and
 * records a buffer view and an accessor for it. The JSON document then refers to those accessor
 * indices, and the JSON and binary parts are written as two chunks behind a 12-byte header.
 * Accessors and views are numbered in the order they are added, so the order of the add calls
 * fixes the file layout.
 */
#include "glb_writer.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <stdexcept>

namespace gf::tools {
namespace {

// Component type and buffer view target codes defined by glTF 2.0.
constexpr int kUnsignedByte = 5121;
constexpr int kUnsignedShort = 5123;
constexpr int kFloat = 5126;
constexpr int kArrayBuffer = 34962;
constexpr int kElementArrayBuffer = 34963;

// Accumulates the accessor and view arrays and the single binary buffer that every view points
// into (buffer 0).
class Builder {
  public:
    nlohmann::json accessors = nlohmann::json::array();
    nlohmann::json views = nlohmann::json::array();
    std::vector<std::uint8_t> bin;

    template <typename T>
    int add(const std::vector<T>& values, int component_type, const char* type, std::size_t count, int target,
            bool normalized = false, const std::vector<float>* min = nullptr,
            const std::vector<float>* max = nullptr) {
        // Pads the buffer to a multiple of 4 so each view starts aligned for float and 16-bit
        // components.
        while (bin.size() % 4 != 0)
            bin.push_back(0);
        std::size_t offset = bin.size();
        std::size_t bytes = values.size() * sizeof(T);
        bin.resize(offset + bytes);
        // An empty vector may have no data pointer, so the copy is skipped when there is nothing
        // to copy.
        if (bytes > 0)
            std::memcpy(bin.data() + offset, values.data(), bytes);
        // byteLength counts bytes while the accessor's count counts elements: 10 vertices as VEC3
        // floats give 120 bytes and count 10.
        nlohmann::json view = {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", bytes}};
        if (target != 0)
            view["target"] = target;
        views.push_back(view);
        nlohmann::json accessor = {{"bufferView", views.size() - 1},
                                   {"componentType", component_type},
                                   {"count", count},
                                   {"type", type}};
        if (normalized)
            accessor["normalized"] = true;
        if (min != nullptr)
            accessor["min"] = *min;
        if (max != nullptr)
            accessor["max"] = *max;
        accessors.push_back(accessor);
        // The returned accessor index is what the attributes, targets and skin entries in the JSON
        // refer to.
        return static_cast<int>(accessors.size() - 1);
    }

    int add_vec3(const std::vector<V3>& points, bool bounds) {
        std::vector<float> flat;
        // The bounds start at ±1e30 so the first point replaces them; an empty list falls back to
        // zero bounds below.
        std::vector<float> min{1e30f, 1e30f, 1e30f}, max{-1e30f, -1e30f, -1e30f};
        for (const V3& p : points) {
            float c[3] = {p.x, p.y, p.z};
            for (int i = 0; i < 3; ++i) {
                flat.push_back(c[i]);
                min[i] = std::min(min[i], c[i]);
                max[i] = std::max(max[i], c[i]);
            }
        }
        if (points.empty())
            min = max = {0, 0, 0};
        // Bounds are written only when asked for, which write_glb does for positions (glTF
        // requires them there) and not for normals.
        return add(flat, kFloat, "VEC3", points.size(), kArrayBuffer, false, bounds ? &min : nullptr,
                   bounds ? &max : nullptr);
    }
};

// Clamps to 0..1 and rounds to the nearest step: 0.5 gives lround(32767.5) = 32768.
std::uint16_t unorm16(float v) {
    float clamped = std::min(std::max(v, 0.0f), 1.0f);
    return static_cast<std::uint16_t>(std::lround(clamped * 65535.0f));
}

}  // namespace

std::vector<std::uint8_t> write_glb(const Mesh& mesh, const GlbOptions& options) {
    // Indices are written as 16-bit values, so a mesh may hold at most 65535 vertices.
    if (mesh.vertices.size() > 65535)
        throw std::runtime_error(options.node_name + ": too many vertices");
    Builder b;
    std::size_t n = mesh.vertices.size();
    nlohmann::json attributes = nlohmann::json::object();

    // All four arrays are filled for every vertex, but the morph arrays are written only when
    // options.morph is set.
    std::vector<V3> positions, normals, morph_positions, morph_normals;
    for (const auto& v : mesh.vertices) {
        positions.push_back(v.position);
        normals.push_back(v.normal);
        morph_positions.push_back(v.morph_position);
        morph_normals.push_back(v.morph_normal);
    }
    attributes["POSITION"] = b.add_vec3(positions, true);
    if (options.normals)
        attributes["NORMAL"] = b.add_vec3(normals, false);
    if (options.uvs) {
        std::vector<float> uvs;
        for (const auto& v : mesh.vertices)
            uvs.insert(uvs.end(), {v.uv.x, v.uv.y});
        attributes["TEXCOORD_0"] = b.add(uvs, kFloat, "VEC2", n, kArrayBuffer);
    }
    if (options.colours) {
        std::vector<std::uint16_t> colours;
        for (const auto& v : mesh.vertices) {
            colours.insert(colours.end(), {unorm16(v.colour.r), unorm16(v.colour.g), unorm16(v.colour.b),
                                           unorm16(v.colour.a)});
        }
        // Marked normalized so that readers map 0..65535 back to 0..1.
        attributes["COLOR_0"] = b.add(colours, kUnsignedShort, "VEC4", n, kArrayBuffer, true);
    }
    if (!options.skin_name.empty()) {
        std::vector<std::uint8_t> joints;
        std::vector<float> weights;
        for (const auto& v : mesh.vertices) {
            joints.insert(joints.end(), v.joints.begin(), v.joints.end());
            weights.insert(weights.end(), v.weights.begin(), v.weights.end());
        }
        attributes["JOINTS_0"] = b.add(joints, kUnsignedByte, "VEC4", n, kArrayBuffer);
        attributes["WEIGHTS_0"] = b.add(weights, kFloat, "VEC4", n, kArrayBuffer);
    }
    // Mode 4 draws the indices as a triangle list.
    nlohmann::json primitive = {{"attributes", attributes}, {"mode", 4}};
    if (options.morph) {
        // A single morph target, holding per-vertex offsets; the mesh's weights below start it at
        // 0, the rest shape.
        primitive["targets"] = nlohmann::json::array({{{"POSITION", b.add_vec3(morph_positions, true)},
                                                       {"NORMAL", b.add_vec3(morph_normals, false)}}});
    }
    std::vector<std::uint16_t> indices;
    for (auto index : mesh.indices)
        indices.push_back(static_cast<std::uint16_t>(index));
    primitive["indices"] = b.add(indices, kUnsignedShort, "SCALAR", indices.size(), kElementArrayBuffer);

    nlohmann::json mesh_json = {{"name", options.mesh_name},
                                {"primitives", nlohmann::json::array({primitive})}};
    if (options.morph)
        mesh_json["weights"] = {0.0};
    nlohmann::json nodes = nlohmann::json::array();
    // The mesh node is always node 0 and uses mesh 0, the only mesh written.
    nlohmann::json node = {{"name", options.node_name}, {"mesh", 0}};
    nlohmann::json scene_nodes = nlohmann::json::array({0});
    nlohmann::json document;
    if (!options.skin_name.empty()) {
        node["skin"] = 0;
        nodes.push_back(node);
        // The armature node holds the root joint; joint nodes follow in skin order.
        std::size_t first_joint = 2;
        nlohmann::json armature = {{"name", options.skin_name}, {"children", nlohmann::json::array()}};
        std::vector<float> inverse_binds;
        nlohmann::json joint_nodes = nlohmann::json::array();
        nlohmann::json joint_list = nlohmann::json::array();
        for (std::size_t j = 0; j < options.joints.size(); ++j) {
            const Joint& joint = options.joints[j];
            // A joint's translation is relative to its parent's rest position: a parent at (0, 1,
            // 0) and a joint at (0, 1.5, 0) give (0, 0.5, 0).
            V3 parent = joint.parent >= 0 ? options.joints[joint.parent].rest_position : V3{};
            V3 local = joint.rest_position - parent;
            nlohmann::json joint_node = {{"name", joint.name}, {"translation", {local.x, local.y, local.z}}};
            nlohmann::json children = nlohmann::json::array();
            // Children are found by scanning every joint for one whose parent is j.
            for (std::size_t k = 0; k < options.joints.size(); ++k) {
                if (options.joints[k].parent == static_cast<int>(j))
                    children.push_back(first_joint + k);
            }
            if (!children.empty())
                joint_node["children"] = children;
            joint_nodes.push_back(joint_node);
            joint_list.push_back(first_joint + j);
            // Joints without a parent hang directly under the armature node.
            if (joint.parent < 0)
                armature["children"].push_back(first_joint + j);
            // Joints are translated only, so the inverse bind matrix moves the rest position to the origin.
            float m[16] = {1,
                           0,
                           0,
                           0,
                           0,
                           1,
                           0,
                           0,
                           0,
                           0,
                           1,
                           0,
                           -joint.rest_position.x,
                           -joint.rest_position.y,
                           -joint.rest_position.z,
                           1};
            // The matrix is in column-major order, so the translation sits in elements 12 to 14.
            inverse_binds.insert(inverse_binds.end(), m, m + 16);
        }
        nodes.push_back(armature);
        for (auto& j : joint_nodes)
            nodes.push_back(j);
        // Target 0 leaves the view without a target, since these matrices are not vertex or index
        // data.
        int matrices = b.add(inverse_binds, kFloat, "MAT4", options.joints.size(), 0);
        document["skins"] = nlohmann::json::array(
            {{{"name", options.skin_name}, {"inverseBindMatrices", matrices}, {"joints", joint_list}}});
        // The scene lists the mesh node and the armature; joint nodes are reached through the
        // armature's children.
        scene_nodes.push_back(1);
    } else {
        nodes.push_back(node);
    }
    // The binary chunk's length must also be a multiple of 4.
    while (b.bin.size() % 4 != 0)
        b.bin.push_back(0);
    document["asset"] = {{"version", "2.0"}, {"generator", "Glimmerfen model generator"}};
    document["scene"] = 0;
    document["scenes"] = nlohmann::json::array({{{"nodes", scene_nodes}}});
    document["nodes"] = nodes;
    document["meshes"] = nlohmann::json::array({mesh_json});
    document["accessors"] = b.accessors;
    document["bufferViews"] = b.views;
    document["buffers"] = nlohmann::json::array({{{"byteLength", b.bin.size()}}});

    std::string json = document.dump();
    // The JSON chunk is padded with spaces, which glTF requires for JSON padding.
    while (json.size() % 4 != 0)
        json.push_back(' ');
    std::vector<std::uint8_t> out;
    auto put32 = [&out](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    // 12 bytes of file header, then each chunk's 8-byte header (length and type) followed by its
    // payload.
    std::uint32_t total =
        12 + 8 + static_cast<std::uint32_t>(json.size()) + 8 + static_cast<std::uint32_t>(b.bin.size());
    // Header fields: magic, container version 2 and total length, each written little-endian by
    // put32.
    put32(0x46546C67);  // "glTF"
    put32(2);
    put32(total);
    put32(static_cast<std::uint32_t>(json.size()));
    put32(0x4E4F534A);  // "JSON"
    out.insert(out.end(), json.begin(), json.end());
    put32(static_cast<std::uint32_t>(b.bin.size()));
    put32(0x004E4942);  // "BIN\0"
    out.insert(out.end(), b.bin.begin(), b.bin.end());
    return out;
}

}  // namespace gf::tools
