// The model loaders against small files made here (each broken in one place) and against every model
// the game embeds.
#include "model/loaders.h"
#include "glb_fixture.h"
#include "model/embedded_models.h"

#include <gtest/gtest.h>

#include <functional>

namespace gf::model {
namespace {

using test::triangle_file;
using test::TriangleOptions;

// The error text a loader gives, or "" when it loads.
using Loader = std::function<std::string(ModelBytes)>;
// Wraps any loader, whatever its vertex type V, into the one Loader shape, so different loaders
// can share a table. A successful load gives an empty string, and a failed one gives the loader's
// own message.
template <typename V>
Loader error_of(Result<LoadedMesh<V>, std::string> (*load)(ModelBytes)) {
    return [load](ModelBytes bytes) {
        auto mesh = load(bytes);
        return mesh ? std::string() : mesh.error();
    };
}

// A full triangle with one option switched off, the loader expected to notice, and the exact text
// it must return.
struct BrokenCase {
    const char* name;
    TriangleOptions options;
    Loader loader;
    const char* error;
};

TEST(ModelLoaders, BrokenFilesGiveTheFixedMessages) {
    // Since "colours before uvs" removes both attributes and expects the colour message, the
    // UV-colour loader must check colours first. "16-bit joints" expects the skinned loader to
    // refuse 16-bit joint components with that text.
    const BrokenCase cases[] = {
        {"no mesh", {.meshes = 0}, error_of(load_mesh_normals), "No mesh in GLTF file!"},
        {"no primitive", {.primitives = 0}, error_of(load_mesh_colour), "Mesh does not have any primitives!"},
        {"no normals", {.normals = false}, error_of(load_mesh_normals), "No normal field on mesh!"},
        {"no colours", {.colours = false}, error_of(load_mesh_colour), "No vertex colour field on mesh!"},
        {"colours before uvs",
         {.colours = false, .uvs = false},
         error_of(load_mesh_uv_colour),
         "No vertex colour field on mesh!"},
        {"no uvs", {.uvs = false}, error_of(load_mesh_uv_colour), "No UV coordinates on mesh!"},
        {"no joints", {.joints = false}, error_of(load_mesh_skinned), "No joints on mesh!"},
        {"16-bit joints", {.joints16 = true}, error_of(load_mesh_skinned), "not yet implemented"},
        {"no weights", {.weights = false}, error_of(load_mesh_skinned), "No weights on mesh!"},
        {"no morph target", {.morph = false}, error_of(load_mesh_morph), "No morph target on mesh!"},
        {"no morph positions",
         {.morph_positions = false},
         error_of(load_mesh_morph),
         "No positions on morph target!"},
        {"no morph normals",
         {.morph_normals = false},
         error_of(load_mesh_morph),
         "No normals on morph target!"},
        {"no indices", {.indices = false}, error_of(load_mesh_positions), "No vertex indices on mesh!"},
    };
    // A fresh file per case, so no case's option carries into the next.
    for (const auto& c : cases) {
        auto file = triangle_file(c.options).bytes();
        EXPECT_EQ(c.loader(file), c.error) << c.name;
    }
}

TEST(ModelLoaders, LoadersReadOnlyWhatTheyNeed) {
    // Positions alone are enough for the flat loader; normals alone for the normal loader.
    auto bare = triangle_file({.normals = false,
                               .colours = false,
                               .uvs = false,
                               .joints = false,
                               .weights = false,
                               .morph = false})
                    .bytes();
    // indices stay on here, and the "no indices" case shows the positions loader needs them.
    EXPECT_TRUE(load_mesh_positions(bare));
    auto normals_only =
        triangle_file({.colours = false, .uvs = false, .joints = false, .weights = false, .morph = false})
            .bytes();
    EXPECT_TRUE(load_mesh_normals(normals_only));
    // The same file fails the colour loader, so the passes above depend on each loader asking for
    // less.
    EXPECT_EQ(error_of(load_mesh_colour)(normals_only), "No vertex colour field on mesh!");
}

TEST(ModelLoaders, UnreadableBytesAreAnInvalidFile) {
    auto good = triangle_file().bytes();
    // Empty input, the 12-byte header alone, the first half, everything but the last 8 bytes (so
    // the binary chunk is shorter than its header says), and 64 repeated bytes that form no GLB at
    // all.
    const std::vector<std::vector<std::byte>> broken = {
        {},
        std::vector<std::byte>(good.begin(), good.begin() + 12),
        std::vector<std::byte>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)),
        std::vector<std::byte>(good.begin(), good.end() - 8),
        std::vector<std::byte>(64, std::byte{0x7b}),
    };
    for (std::size_t i = 0; i < broken.size(); ++i) {
        for (const auto& loader :
             {error_of(load_mesh_positions), error_of(load_mesh_normals), error_of(load_mesh_colour),
              error_of(load_mesh_uv_colour), error_of(load_mesh_skinned), error_of(load_mesh_morph)}) {
            // rfind(prefix, 0) == 0 checks that the message starts with the prefix, whatever
            // detail follows it.
            EXPECT_EQ(loader(broken[i]).rfind("Invalid GLTF file!", 0), 0u)
                << "case " << i << ": " << loader(broken[i]);
        }
    }
}

TEST(ModelLoaders, AccessorsReachingPastTheBufferAreRefused) {
    auto file = triangle_file();
    // 1000 VEC3 floats need 12000 bytes, more than the whole buffer holds, while the view covers
    // 36.
    file.document["accessors"][0]["count"] = 1000;  // positions
    auto mesh = load_mesh_positions(file.bytes());
    ASSERT_FALSE(mesh);
    EXPECT_EQ(mesh.error().rfind("Invalid GLTF file!", 0), 0u) << mesh.error();
}

TEST(ModelLoaders, VerticesCarryEveryAttribute) {
    auto bytes = triangle_file().bytes();
    auto planar = load_mesh_positions(bytes);
    ASSERT_TRUE(planar) << planar.error();
    // The flat model lies in the xz-plane: glTF (1, 2, 3) is drawn at (1, -3).
    EXPECT_EQ(planar->vertices[0].position, (std::array<float, 2>{1, -3}));
    EXPECT_EQ(planar->indices, (std::vector<std::uint32_t>{0, 1, 2}));

    auto uv = load_mesh_uv_colour(bytes);
    ASSERT_TRUE(uv) << uv.error();
    ASSERT_EQ(uv->vertices.size(), 3u);
    EXPECT_EQ(uv->vertices[1].uv, (std::array<float, 2>{1, 0}));
    // Normalised 16-bit colour comes out as floats, with 65535 as 1.
    EXPECT_EQ(uv->vertices[0].colour, (std::array<float, 4>{1, 0, 0, 1}));
    // 32768 / 65535 is just over 0.5, so the comparison uses a tolerance rather than 0.5.
    EXPECT_NEAR(uv->vertices[1].colour[3], 32768.0f / 65535.0f, 1e-6f);

    auto skinned = load_mesh_skinned(bytes);
    ASSERT_TRUE(skinned) << skinned.error();
    EXPECT_EQ(skinned->vertices[1].joints, (std::array<std::uint8_t, 4>{3, 4, 0, 0}));
    EXPECT_EQ(skinned->vertices[1].weights, (std::array<float, 4>{0.5f, 0.5f, 0, 0}));
    // The skinned vertex keeps three colour channels: vertex 2's (0, 0, 1, 0) loses its alpha.
    EXPECT_EQ(skinned->vertices[2].colour, (std::array<float, 3>{0, 0, 1}));

    auto morph = load_mesh_morph(bytes);
    ASSERT_TRUE(morph) << morph.error();
    // The morph offsets in the fixture are (0, 0, 1), (0, 0, 2) and (0, 0, 3), so vertex 2 carries
    // the last of them.
    EXPECT_EQ(morph->vertices[2].morph_position, (std::array<float, 3>{0, 0, 3}));
    EXPECT_EQ(morph->vertices[0].normal, (std::array<float, 3>{0, 1, 0}));
}

TEST(ModelLoaders, OnlyTheFirstMeshAndPrimitiveAreRead) {
    auto file = triangle_file({.meshes = 2, .primitives = 2});
    // Four positions of all 9s; if either the second mesh or the second primitive were read, the
    // vertex count or the first position would change.
    int other = file.floats({9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}, "VEC3", 3);
    file.document["meshes"][1]["primitives"][0]["attributes"]["POSITION"] = other;
    file.document["meshes"][0]["primitives"][1]["attributes"]["POSITION"] = other;
    auto mesh = load_mesh_normals(file.bytes());
    ASSERT_TRUE(mesh) << mesh.error();
    ASSERT_EQ(mesh->vertices.size(), 3u);
    EXPECT_EQ(mesh->vertices[0].position, (std::array<float, 3>{1, 2, 3}));
}

TEST(ModelLoaders, EightBitIndicesWiden) {
    auto file = triangle_file();
    // The appended 8-bit accessor lists the indices in reverse, so the result shows they came from
    // it and were widened to 32 bits.
    int small = file.accessor(std::vector<std::uint8_t>{2, 1, 0}, 5121, "SCALAR", 3);
    file.document["meshes"][0]["primitives"][0]["indices"] = small;
    auto mesh = load_mesh_normals(file.bytes());
    ASSERT_TRUE(mesh) << mesh.error();
    EXPECT_EQ(mesh->indices, (std::vector<std::uint32_t>{2, 1, 0}));
}

// Every embedded model loads with the loader its pipeline uses, with indices inside its vertices.
template <typename V>
void expect_loads(std::string_view name, Result<LoadedMesh<V>, std::string> (*load)(ModelBytes)) {
    auto mesh = load(embedded_model(name));
    ASSERT_TRUE(mesh) << name << ": " << mesh.error();
    EXPECT_FALSE(mesh->vertices.empty()) << name;
    // A count divisible by 3 means only whole triangles.
    EXPECT_EQ(mesh->indices.size() % 3, 0u) << name;
    // An ASSERT inside this void helper leaves only the helper, so the test goes on to the next
    // model after the first bad index.
    for (auto index : mesh->indices)
        ASSERT_LT(index, mesh->vertices.size()) << name;
}

TEST(EmbeddedModels, EachLoadsWithItsLoader) {
    expect_loads(kRodedad, load_mesh_skinned);
    expect_loads(kNodePreviewTray, load_mesh_morph);
    expect_loads(kNodeBase, load_mesh_colour);
    for (auto symbol : kSymbols)
        expect_loads(symbol, load_mesh_colour);
    for (auto name : {kMessageBox, kShell, kInnerBitz, kWiresSmall, kBlinkenlighten, kScreen}) {
        expect_loads(name, load_mesh_normals);
    }
    expect_loads(kBegin, load_mesh_positions);
    for (auto name : {kScreenBoard, kStartButton, kStopButton, kResetButton})
        expect_loads(name, load_mesh_colour);
    for (auto name : {kTape, kTapeStart, kTapeStop})
        expect_loads(name, load_mesh_uv_colour);
}

// The geometry the level-select shaders are written against.
TEST(EmbeddedModels, LevelMachineMeetsItsShaders) {
    auto shell = load_mesh_normals(embedded_model(kShell));
    ASSERT_TRUE(shell);
    for (const auto& v : shell->vertices) {
        // The shell's stripes are laid out over x + z from -1.414 to 1.414.
        EXPECT_LE(std::fabs(v.position[0] + v.position[2]), 1.42f);
    }
    auto lights = load_mesh_normals(embedded_model(kBlinkenlighten));
    ASSERT_TRUE(lights);
    for (const auto& v : lights->vertices) {
        // Each light vertex must lie in the band 0.625 ≤ x − z ≤ 0.925: x = 0.8, z = 0 passes; x =
        // 1, z = 0 fails.
        float g = v.position[0] - v.position[2];
        EXPECT_GE(g, 0.625f);
        EXPECT_LE(g, 0.925f);
    }
    // The tape's vertex colours mark exactly one hover zone each.
    for (auto name : {kTape, kTapeStart, kTapeStop}) {
        auto tape = load_mesh_uv_colour(embedded_model(name));
        ASSERT_TRUE(tape);
        for (const auto& v : tape->vertices)
            EXPECT_EQ(v.colour[0] + v.colour[1] + v.colour[2], 1.0f) << name;
    }
}

TEST(EmbeddedModels, PreviewTrayOpensDownwards) {
    auto tray = load_mesh_morph(embedded_model(kNodePreviewTray));
    ASSERT_TRUE(tray);
    // Starting at 0 means the minimum never rises above 0; the open position is the base plus the
    // full morph offset.
    float lowest_open = 0;
    for (const auto& v : tray->vertices) {
        // Editor y is the model's -z.
        lowest_open = std::min(lowest_open, -(v.position[2] + v.morph_position[2]));
    }
    // The open tray reaches below the lowest edge of the preview quad (node y - 1.42).
    EXPECT_LT(lowest_open, -1.42f);
}

}  // namespace
}  // namespace gf::model
