// Small binary glTF files made in the test, so that each broken case differs from a good file in one
// place only.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace gf::test {

// Builds a GLB from two parts held side by side: the JSON document, which tests may edit directly,
// and one binary buffer that every buffer view points into as buffer 0. Nothing is encoded until
// bytes() is called, so edits to document made after accessors were added still reach the file.
class GlbFixture {
  public:
    // The accessor and buffer view arrays start empty so that accessor() can push onto them; the
    // buffers entry is left out here and is written by bytes() from the final size of bin.
    nlohmann::json document = {{"asset", {{"version", "2.0"}}},
                               {"accessors", nlohmann::json::array()},
                               {"bufferViews", nlohmann::json::array()}};
    // The single binary buffer; each accessor's data starts on a 4-byte boundary inside it.
    std::vector<std::uint8_t> bin;

    // Adds an accessor over raw values; returns its index.
    template <typename T>
    int accessor(const std::vector<T>& values, int component_type, const char* type, std::size_t count,
                 bool normalized = false) {
        // Pads to a multiple of 4 before each new view, so data of any component size starts
        // aligned; for example, after three 1-byte indices one zero byte is added, and the next
        // view begins at 4.
        while (bin.size() % 4 != 0)
            bin.push_back(0);
        std::size_t offset = bin.size();
        bin.resize(offset + values.size() * sizeof(T));
        // The copy is skipped for an empty vector, but the view is still added with length 0.
        if (!values.empty())
            std::memcpy(bin.data() + offset, values.data(), values.size() * sizeof(T));
        // Each accessor gets its own view covering exactly its bytes, with no stride, so views and
        // accessors stay one to one.
        document["bufferViews"].push_back(
            {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", values.size() * sizeof(T)}});
        // The accessor names the view just pushed. count comes from the caller, not from the byte
        // length, so a test can set it larger than the data holds.
        nlohmann::json a = {{"bufferView", document["bufferViews"].size() - 1},
                            {"componentType", component_type},
                            {"count", count},
                            {"type", type}};
        // The normalized key is written only when asked for; otherwise it is absent.
        if (normalized)
            a["normalized"] = true;
        document["accessors"].push_back(a);
        // The index is the accessor's position in the array, the number that mesh attributes,
        // indices and skins refer to.
        return static_cast<int>(document["accessors"].size() - 1);
    }
    // count is the number of elements: values divided by components per element. Nine floats as
    // VEC3 with width 3 give 3; 112 floats as MAT4 with width 16 give 7 matrices.
    int floats(const std::vector<float>& values, const char* type, int width) {
        return accessor(values, 5126, type, values.size() / static_cast<std::size_t>(width));
    }

    // Works on a copy of the document, so bytes() can be called more than once and leaves the
    // fixture unchanged; the buffers entry records the unpadded length of bin.
    std::vector<std::byte> bytes() const {
        nlohmann::json doc = document;
        doc["buffers"] = nlohmann::json::array({{{"byteLength", bin.size()}}});
        std::string json = doc.dump();
        // Spaces keep the padded text valid JSON; the binary chunk below is padded with zeros
        // instead.
        while (json.size() % 4 != 0)
            json.push_back(' ');
        std::vector<std::uint8_t> padded = bin;
        while (padded.size() % 4 != 0)
            padded.push_back(0);
        std::vector<std::byte> out;
        // Writes each word little-endian, lowest byte first.
        auto put32 = [&out](std::uint32_t v) {
            for (int i = 0; i < 4; ++i)
                out.push_back(static_cast<std::byte>(v >> (8 * i)));
        };
        // The 12-byte file header: a fixed magic word, container version 2, then the length of the
        // whole file.
        put32(0x46546C67);
        put32(2);
        // Header, then each chunk's 8-byte header plus its padded content: 200 bytes of JSON and
        // 96 of data give 12 + 8 + 200 + 8 + 96 = 324.
        put32(static_cast<std::uint32_t>(12 + 8 + json.size() + 8 + padded.size()));
        // Each chunk is its padded length, then its type word, then its content.
        put32(static_cast<std::uint32_t>(json.size()));
        put32(0x4E4F534A);
        for (char c : json)
            out.push_back(static_cast<std::byte>(c));
        put32(static_cast<std::uint32_t>(padded.size()));
        put32(0x004E4942);
        for (auto b : padded)
            out.push_back(static_cast<std::byte>(b));
        return out;
    }
};

// A triangle with every attribute any loader reads; `attributes` names the ones to keep.
struct TriangleOptions {
    bool normals = true;
    bool colours = true;
    bool uvs = true;
    bool joints = true;
    // Stores the same joint indices as 16-bit components; it has no effect when joints is false.
    bool joints16 = false;
    bool weights = true;
    bool morph = true;
    // These two shape the one morph target and count only when morph is true; with both false the
    // target is an empty object.
    bool morph_positions = true;
    bool morph_normals = true;
    bool indices = true;
    bool skin = true;
    // Only read when skin is true; without it, the skin lists joints but has no
    // inverseBindMatrices.
    bool inverse_binds = true;
    // The number of copies of the one mesh, and of the one primitive within each mesh; 0 leaves
    // the meshes array, or each mesh's primitives, empty.
    int meshes = 1;
    int primitives = 1;
};

inline GlbFixture triangle_file(const TriangleOptions& o = {}) {
    GlbFixture f;
    nlohmann::json attributes;
    // POSITION is always written first, so it is accessor 0, which tests edit as accessors[0];
    // vertex 0 is (1, 2, 3).
    attributes["POSITION"] = f.floats({1, 2, 3, 0, 0, 0, 1, 0, 0}, "VEC3", 3);
    if (o.normals)
        attributes["NORMAL"] = f.floats({0, 1, 0, 0, 1, 0, 0, 1, 0}, "VEC3", 3);
    if (o.colours) {
        // Normalised 16-bit RGBA: 65535 reads as 1, so vertex 0 is (1, 0, 0, 1), vertex 1 is (0,
        // 1, 0, 32768 / 65535) and vertex 2 is (0, 0, 1, 0).
        attributes["COLOR_0"] =
            f.accessor(std::vector<std::uint16_t>{65535, 0, 0, 65535, 0, 65535, 0, 32768, 0, 0, 65535, 0},
                       5123, "VEC4", 3, true);
    }
    if (o.uvs)
        attributes["TEXCOORD_0"] = f.floats({0, 0, 1, 0, 0, 1}, "VEC2", 2);
    if (o.joints) {
        if (o.joints16) {
            attributes["JOINTS_0"] =
                f.accessor(std::vector<std::uint16_t>{1, 0, 0, 0, 3, 4, 0, 0, 6, 0, 0, 0}, 5123, "VEC4", 3);
        } else {
            attributes["JOINTS_0"] =
                f.accessor(std::vector<std::uint8_t>{1, 0, 0, 0, 3, 4, 0, 0, 6, 0, 0, 0}, 5121, "VEC4", 3);
        }
    }
    if (o.weights)
        attributes["WEIGHTS_0"] = f.floats({1, 0, 0, 0, 0.5f, 0.5f, 0, 0, 1, 0, 0, 0}, "VEC4", 4);
    nlohmann::json primitive = {{"attributes", attributes}};
    if (o.morph) {
        nlohmann::json target;
        if (o.morph_positions)
            target["POSITION"] = f.floats({0, 0, 1, 0, 0, 2, 0, 0, 3}, "VEC3", 3);
        if (o.morph_normals)
            target["NORMAL"] = f.floats({0, 0, 0, 0, 0, 0, 0, 0, 0}, "VEC3", 3);
        // There is always exactly one target, even when both of its entries are switched off.
        primitive["targets"] = nlohmann::json::array({target});
    }
    if (o.indices)
        primitive["indices"] = f.accessor(std::vector<std::uint16_t>{0, 1, 2}, 5123, "SCALAR", 3);
    nlohmann::json primitives = nlohmann::json::array();
    // Every copy is the same JSON, so all primitives and meshes name the same accessors until a
    // test replaces one.
    for (int i = 0; i < o.primitives; ++i)
        primitives.push_back(primitive);
    f.document["meshes"] = nlohmann::json::array();
    for (int i = 0; i < o.meshes; ++i)
        f.document["meshes"].push_back({{"primitives", primitives}});
    // Seven joint nodes, 0 to 6, so each joint index used above names a node; the nodes array
    // exists only with a skin.
    if (o.skin) {
        nlohmann::json skin = {{"joints", nlohmann::json::array()}};
        f.document["nodes"] = nlohmann::json::array();
        std::vector<float> matrices;
        for (int j = 0; j < 7; ++j) {
            f.document["nodes"].push_back({{"name", "joint " + std::to_string(j)}});
            skin["joints"].push_back(j);
            // An identity matrix with translation (j, −j, 0) in its last column, as glTF's
            // column-major order stores it.
            float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, static_cast<float>(j), -static_cast<float>(j),
                           0, 1};
            matrices.insert(matrices.end(), m, m + 16);
        }
        if (o.inverse_binds)
            skin["inverseBindMatrices"] = f.floats(matrices, "MAT4", 16);
        f.document["skins"] = nlohmann::json::array({skin});
    }
    return f;
}

}  // namespace gf::test
