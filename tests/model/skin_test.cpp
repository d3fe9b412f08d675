// The character's skin table and its weights: posed as the model stands, the skinned character lands
// where the model puts it.
#include "model/skin.h"
#include "glb_fixture.h"
#include "model/embedded_models.h"
#include "model/loaders.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gf::model {
namespace {

TEST(CharacterSkin, JointsRestWhereTheRigExpects) {
    const CharacterSkin expected = {
        {{1, 0}, {2, 0}, {2.83849f, -1.01327f}, {0, 0}, {-0.522637f, -1.40851f}, {0, 0}, {2, 0}}};
    const CharacterSkin& skin = character_skin();
    for (std::size_t j = 0; j < kCharacterJoints; ++j) {
        EXPECT_FLOAT_EQ(skin[j][0], expected[j][0]) << "joint " << j;
        EXPECT_FLOAT_EQ(skin[j][1], expected[j][1]) << "joint " << j;
    }
}

TEST(CharacterSkin, BrokenSkinsGiveTheFixedMessages) {
    auto no_skin = test::triangle_file({.skin = false}).bytes();
    EXPECT_EQ(load_skin(no_skin).error(), "No skins in this GLTF!");
    auto no_matrices = test::triangle_file({.inverse_binds = false}).bytes();
    EXPECT_EQ(load_skin(no_matrices).error(), "No inverse bind matrices!");
    std::vector<std::byte> truncated(no_skin.begin(), no_skin.begin() + 30);
    EXPECT_EQ(load_skin(truncated).error().rfind("Invalid GLTF file!", 0), 0u);

    auto good = load_skin(test::triangle_file().bytes());
    ASSERT_TRUE(good) << good.error();
    EXPECT_EQ((*good)[5], (JointOffset{5, -5}));

    // Fewer than seven matrices is an error, not a read past the list.
    auto short_skin = test::triangle_file();
    short_skin
        .document["accessors"][short_skin.document["skins"][0]["inverseBindMatrices"].get<int>()]["count"] =
        3;
    EXPECT_FALSE(load_skin(short_skin.bytes()));
}

struct Bone {
    float x, y, angle, mirror;
};

using P2 = std::array<float, 2>;
P2 add(P2 a, P2 b) {
    return {a[0] + b[0], a[1] + b[1]};
}
P2 scale(P2 a, float s) {
    return {a[0] * s, a[1] * s};
}
P2 rotate(P2 a, float angle) {
    return {std::cos(angle) * a[0] - std::sin(angle) * a[1], std::sin(angle) * a[0] + std::cos(angle) * a[1]};
}
// Mat(theta, m) of the rig: size * rotation(theta) * mirror in x.
P2 mat(float theta, float mirror, float size, P2 v) {
    return scale(rotate({mirror * v[0], v[1]}, theta), size);
}

// The rig's bones for a pose with both front feet at `front`, both rear feet at `rear`, headings 0,
// no sway, facing right, the rear not taken from history.
std::array<Bone, 7> bones(P2 front, P2 rear, float size, const CharacterSkin& skin) {
    std::array<Bone, 7> b{};
    b[0] = {0, 0, 0, 1};
    auto place = [&](P2 at, P2 offset) { return add(at, mat(0, 1, size, offset)); };
    P2 p1 = place(rear, skin[1]);
    P2 p2 = place(rear, add(P2{-0.83849f, 1.01327f}, skin[2]));
    P2 p3 = place(front, skin[3]);
    P2 p4 = add(add(front, mat(0, 1, size, rotate({0.522637f, 1.40851f}, -0.1f))), mat(0, 1, size, skin[4]));
    P2 p5 = place(front, skin[5]);
    P2 p6 = place(rear, skin[6]);
    b[1] = {p1[0], p1[1], 0, 1};
    b[2] = {p2[0], p2[1], 0, 1};
    b[3] = {p3[0], p3[1], 0, 1};
    b[4] = {p4[0], p4[1], 0, 1};
    b[5] = {p5[0], p5[1], 0, 1};
    b[6] = {p6[0], p6[1], 0, 1};
    return b;
}

// What the skinning vertex stage computes for one vertex.
P2 skin_vertex(const SkinnedVertex& v, const std::array<Bone, 7>& b, float size) {
    P2 p = scale({v.position[0], v.position[1]}, size);
    P2 out{0, 0};
    for (int k = 0; k < 4; ++k) {
        const Bone& bone = b[v.joints[k]];
        P2 moved = add({bone.x, bone.y}, rotate({bone.mirror * p[0], p[1]}, bone.angle));
        out = add(out, scale(moved, v.weights[k]));
    }
    return out;
}

TEST(CharacterSkin, WeightsSumToOneAndNeverTouchTheRoot) {
    auto mesh = load_mesh_skinned(embedded_model(kRodedad));
    ASSERT_TRUE(mesh) << mesh.error();
    for (const auto& v : mesh->vertices) {
        float total = 0;
        for (int k = 0; k < 4; ++k) {
            ASSERT_LT(v.joints[k], kCharacterJoints);
            if (v.weights[k] > 0) {
                EXPECT_NE(v.joints[k], 0) << "a vertex is weighted on the root";
            }
            total += v.weights[k];
        }
        EXPECT_NEAR(total, 1.0f, 1e-5f);
    }
}

TEST(CharacterSkin, StandingAsModelledLandsWhereTheModelPutsIt) {
    auto mesh = load_mesh_skinned(embedded_model(kRodedad));
    ASSERT_TRUE(mesh) << mesh.error();
    const float size = 0.1f;
    // Moved away from the origin, so that weight on the root (which never moves) would show.
    const P2 origin{0.3f, 0.7f};
    auto b = bones(origin, add(origin, P2{-2 * size, 0}), size, character_skin());
    // The head hangs from the front feet turned by -0.1 rad while it does not sway.
    P2 head{0.522637f, 1.40851f};
    P2 head_shift = scale(add(rotate(head, -0.1f), scale(head, -1)), size);
    float left = 1e9f, right = -1e9f, bottom = 1e9f;
    for (const auto& v : mesh->vertices) {
        float head_weight = 0;
        for (int k = 0; k < 4; ++k)
            head_weight += v.joints[k] == 4 ? v.weights[k] : 0;
        P2 expected =
            add(add(origin, scale({v.position[0], v.position[1]}, size)), scale(head_shift, head_weight));
        P2 actual = skin_vertex(v, b, size);
        EXPECT_NEAR(actual[0], expected[0], 1e-5f);
        EXPECT_NEAR(actual[1], expected[1], 1e-5f);
        left = std::min(left, v.position[0]);
        right = std::max(right, v.position[0]);
        bottom = std::min(bottom, v.position[1]);
    }
    // Facing +x: the back feet two units behind the front feet, the feet on the ground line.
    EXPECT_LT(left, -2.0f);
    EXPECT_GT(right, 0.5f);
    EXPECT_NEAR(bottom, 0.0f, 0.06f);
}

}  // namespace
}  // namespace gf::model
