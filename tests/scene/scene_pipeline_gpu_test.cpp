// The level scene drawn on the GPU: the player's shader at a low scene resolution against the graph
// evaluated on the processor, the character where its bones put it, the goal rings in their colours,
// the shader version rules, the composite against a golden image, and the inspector's cross-hairs over a
// flat grey by pixels worked out by hand.
#include "scene/scene_pipeline.h"

#include "automaton/history.h"
#include "base/fault.h"
#include "character/character_pose.h"
#include "game/stand_in_validator.h"
#include "game/world/documents.h"
#include "game/world/level.h"
#include "model/embedded_models.h"
#include "nodes/editor/editor_graph.h"
#include "platform/gpu/buffer.h"
#include "platform/gpu/offscreen.h"
#include "platform/gpu/texture.h"
#include "platform/gpu/validated_gpu_test.h"
#include "platform/gpu/wgsl.h"
#include "scene/scene.h"
#include "support/golden.h"
#include "support/level_solutions.h"
#include "support/paths.h"
#include "support/srgb.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <numbers>

namespace gf::scene {
namespace {

using namespace std::chrono_literals;
using Pixel = std::array<std::uint8_t, 4>;

constexpr WGPUTextureFormat kFormat = WGPUTextureFormat_RGBA8UnormSrgb;
constexpr std::uint32_t kLayerSide = 896;
constexpr float kInfinity = std::numeric_limits<float>::infinity();
const Instant kOpened{std::chrono::seconds(300)};

using test::srgb_byte;
using test::srgb_decode;

// The scene's uniforms as a level shows them, with the growth of `circle` so large that it passes the
// graph's value through unchanged and no cross-hair in view.
shaders::ActiveLevelUniforms level_uniforms(float character_size = 0.025f) {
    shaders::ActiveLevelUniforms u;
    u.character_size = character_size;
    // The level's depth for the character, which lifts the model's far legs and tail (z below 0) into view.
    u.character_depth = 0.1f;
    u.inspector_uvs_strong = {kInfinity, kInfinity};
    u.inspector_uvs_soft = {kInfinity, kInfinity};
    u.quadtree_expansion = 10.0f;
    u.scene_aspect_ratio = 1.0f;
    u.aspect_ratio = 1.0f;
    u.scale = 1.0f;
    return u;
}

struct LevelGraph {
    nodes::ShaderNodeGraph graph;
    nodes::DisplayShader display;
    std::vector<float> literals;
};

class ScenePipelineGpuTest : public test::ValidatedGpuTest {
  protected:
    void SetUp() override {
        ValidatedGpuTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        validator_ = std::make_unique<gpu::DeviceWgslValidator>(gpu());
        uniforms_ = gpu::create_buffer(gpu().device, {.label = "Active Level Uniform Buffer", .size = 112});
        literals_ =
            gpu::create_buffer(gpu().device, {.label = "Literals Buffer", .size = kLiteralsBufferBytes});
        pipeline_ = ScenePipeline::create({.device = gpu().device,
                                           .queue = gpu().queue,
                                           .uniform_buffer = uniforms_,
                                           .literals_buffer = literals_,
                                           .width = kLayerSide,
                                           .height = kLayerSide,
                                           .format = kFormat});
        set_uniforms(level_uniforms());
    }

    void set_uniforms(const shaders::ActiveLevelUniforms& u) {
        gpu::write_buffer(gpu().queue, uniforms_, std::as_bytes(std::span(&u, 1)));
    }
    void set_literals(std::span<const float> values) {
        std::vector<float> padded(kLiteralsBufferBytes / 4, 0.0f);
        std::copy_n(values.begin(), std::min(values.size(), padded.size()), padded.begin());
        gpu::write_buffer(gpu().queue, literals_, std::as_bytes(std::span(padded)));
    }

    static LevelGraph level_graph(std::uint32_t index, bool solved) {
        static const world::World world = [] {
            auto loaded = world::World::from_notation(world::world_document());
            if (!loaded)
                fault("the embedded world does not read");
            return std::move(*loaded);
        }();
        const world::Level& level = *world.levels.node_weight(index);
        static test::StandInValidator none;
        auto editor =
            nodes::EditorGraph::from_starting_graph(level.starting_graph, level.allowed_nodes, none, kOpened);
        if (solved) {
            EXPECT_TRUE(test::build_solution(index, test::Solution::Best, editor.graph));
        }
        LevelGraph result{.graph = editor.graph, .display = {}, .literals = editor.graph.literal_values()};
        result.display = result.graph.display_shader();
        return result;
    }

    Scene open_scene(std::string_view display_wgsl, std::vector<GoalInstance> goals = {}) {
        auto scene = Scene::create(*validator_, display_wgsl, std::move(goals), 896, 896,
                                   std::vector<shaders::Bone>(shaders::kBonesPerCharacter), kOpened);
        EXPECT_TRUE(scene) << scene.error();
        return std::move(*scene);
    }

    // One frame as the active level draws it: the shader rule, prepare, the two layer passes.
    void draw_frame(const ScenePrimitive& primitive) {
        pipeline_.update_fragment_shader(gpu().device, primitive.frag_shader, kFormat, "Scene ");
        pipeline_.prepare(gpu().queue, primitive.bones, primitive.goal_instances, primitive.numeral_size,
                          primitive.visible_characters);
        gpu::run_commands(gpu(), [&](WGPUCommandEncoder encoder) { pipeline_.render(encoder); });
    }

    void set_resolution(std::uint32_t side) {
        pipeline_.scene_framebuffer = pipeline_.resize_framebuffer(gpu().device, kFormat, side, side);
    }

    gpu::Image scene_layer() {
        auto image = gpu::read_texture(gpu(), pipeline_.scene_framebuffer.texture,
                                       pipeline_.scene_framebuffer.width, pipeline_.scene_framebuffer.height);
        EXPECT_TRUE(image) << image.error();
        return image ? *image : gpu::Image{};
    }
    gpu::Image character_layer() {
        auto image =
            gpu::read_texture(gpu(), pipeline_.character_layer.resolve_texture, kLayerSide, kLayerSide);
        EXPECT_TRUE(image) << image.error();
        return image ? *image : gpu::Image{};
    }

    // The composite inside a caller's pass like the active level's: 4 samples, a depth buffer.
    gpu::Image composite(std::uint32_t side, WGPUColor clear) {
        auto target = gpu::create_offscreen_target(gpu(), {.width = side,
                                                           .height = side,
                                                           .format = kFormat,
                                                           .sample_count = 4,
                                                           .depth = true,
                                                           .label = "Test Main Pass Target"});
        EXPECT_TRUE(target) << target.error();
        auto image = gpu::render_offscreen(
            gpu(), *target,
            {.label = "Test Main Pass",
             .clear = clear,
             .before = [&](WGPUCommandEncoder encoder) { pipeline_.render(encoder); },
             .draw =
                 [&](WGPURenderPassEncoder pass) {
                     pipeline_.composite(pass, {.x = 0, .y = 0, .width = float(side), .height = float(side)});
                 }});
        EXPECT_TRUE(image) << image.error();
        return image ? *image : gpu::Image{};
    }

    std::unique_ptr<gpu::DeviceWgslValidator> validator_;
    gpu::Buffer uniforms_;
    gpu::Buffer literals_;
    ScenePipeline pipeline_;
};

// ---------------------------------------------------------------------------------------------------------
// The player's shader against the processor's evaluation of the same graph.

class PlayerShaderCells : public ScenePipelineGpuTest, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(PlayerShaderCells, SceneLayerAtEightCellsEqualsTheProcessorEvaluation) {
    constexpr std::uint32_t kCells = 8;
    LevelGraph level = level_graph(GetParam(), true);
    Scene scene = open_scene(level.display.wgsl);
    set_literals(level.literals);
    set_resolution(kCells);
    draw_frame(scene.primitive(kOpened));
    gpu::Image image = scene_layer();
    ASSERT_EQ(image.width, kCells);

    auto value = [&](float x, float y) {
        return std::clamp(level.display.compiled.run(level.literals, x, y, 0.0f), 0.0f, 1.0f);
    };
    int solid = 0, empty = 0;
    for (std::uint32_t row = 0; row < kCells; ++row) {
        for (std::uint32_t column = 0; column < kCells; ++column) {
            // Row 0 of the texture is the top of the scene, where y is 1.
            const float x = (column + 0.5f) / kCells;
            const float y = 1.0f - (row + 0.5f) / kCells;
            const int actual = image.at(column, row)[0];
            EXPECT_EQ(image.at(column, row)[3], 255);
            // The cell's centre, or a point half a cell away where an edge of the terrain crosses it.
            bool matched = false;
            const float half = 0.5f / kCells;
            for (float dx : {0.0f, -half, half}) {
                for (float dy : {0.0f, -half, half}) {
                    matched = matched || std::abs(actual - srgb_byte(value(x + dx, y + dy))) <= 1;
                }
            }
            EXPECT_TRUE(matched) << "cell " << column << "," << row << ": shader " << actual << ", processor "
                                 << srgb_byte(value(x, y));
            (actual > 127 ? solid : empty)++;
        }
    }
    // Both levels' terrain has ground and air in view.
    EXPECT_GT(solid, 0);
    EXPECT_GT(empty, 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, PlayerShaderCells, ::testing::Values(0u, 3u));

// ---------------------------------------------------------------------------------------------------------
// The character where its bones put it.

struct Box {
    float left = std::numeric_limits<float>::max(), top = left;
    float right = -left, bottom = right;
    bool empty() const { return left > right; }
    void add(float x, float y) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
};

// The skinning done by hand on the processor: each vertex scaled by the character size, mirrored,
// rotated and moved by its four weighted bones, in layer pixels (y down).
Box expected_box(std::span<const shaders::Bone> bones, float size) {
    static const auto mesh =
        model::expect_mesh(model::load_mesh_skinned(model::embedded_model(model::kRodedad)));
    Box box;
    for (const model::SkinnedVertex& v : mesh.vertices) {
        const float px = size * v.position[0], py = size * v.position[1];
        float x = 0, y = 0;
        for (int k = 0; k < 4; ++k) {
            const shaders::Bone& b = bones[v.joints[k]];
            const float c = std::cos(b.angle), s = std::sin(b.angle);
            x += v.weights[k] * (b.position.x + b.mirror * c * px - s * py);
            y += v.weights[k] * (b.position.y + b.mirror * s * px + c * py);
        }
        box.add(x * kLayerSide, (1.0f - y) * kLayerSide);
    }
    return box;
}

Box drawn_box(const gpu::Image& image) {
    Box box;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        for (std::uint32_t x = 0; x < image.width; ++x) {
            if (image.at(x, y)[3] > 0)
                box.add(x + 0.5f, y + 0.5f);
        }
    }
    return box;
}

MovementStep walking_left() {
    MovementStep step;
    step.position = {0.3f, 0.62f};
    step.angle = 0.3f;
    step.facing_right = false;  // the mesh drawn mirrored
    step.gait_state.gait = Gait::walking();
    step.gait_state.stride_start = 0ms;
    step.gait_state.stride_anchor = {0.32f, 0.6f};
    step.gait_state.previous_anchor = {0.34f, 0.61f};
    step.gait_state.foot_parity = true;
    return step;
}

TEST_F(ScenePipelineGpuTest, CharacterLandsWhereTheWalkerSaysStandingAndWalking) {
    constexpr float kSize = 0.05f;
    set_uniforms(level_uniforms(kSize));
    constexpr RunTime kStep{6'944'444};  // 1/144 s, the step at 896 cells
    struct Case {
        const char* pose;
        MovementHistory history;
        RunTime elapsed;
        Vec2 walker;
    };
    MovementHistory walked;
    walked.push(walking_left());
    const Case cases[] = {
        {"rest pose", MovementHistory{}, 0ms, {0.6f, 0.35f}},
        // 0.1 s into the stride: the swinging foot halfway and lifted, the body facing left.
        {"walking to the left", walked, 100ms, walking_left().position},
    };
    Scene scene = open_scene(level_graph(0, false).display.wgsl);
    for (const Case& c : cases) {
        const auto bones = character::character_pose(c.history, c.elapsed, kStep, c.walker, kSize);
        scene.update({}, bones, std::nullopt, 1);
        draw_frame(scene.primitive(kOpened));
        const Box drawn = drawn_box(character_layer());
        const Box expected = expected_box(bones, kSize);
        ASSERT_FALSE(drawn.empty()) << c.pose << ": no character drawn";
        // Edges of pixel coverage lie within a pixel and a half of the mesh's own extent.
        EXPECT_NEAR(drawn.left, expected.left, 1.5f) << c.pose;
        EXPECT_NEAR(drawn.right, expected.right, 1.5f) << c.pose;
        EXPECT_NEAR(drawn.top, expected.top, 1.5f) << c.pose;
        EXPECT_NEAR(drawn.bottom, expected.bottom, 1.5f) << c.pose;
        // The walker's point is on the character: its feet stand there.
        const float wx = c.walker.x * kLayerSide, wy = (1.0f - c.walker.y) * kLayerSide;
        EXPECT_GE(wx, drawn.left - 2) << c.pose;
        EXPECT_LE(wx, drawn.right + 2) << c.pose;
        EXPECT_GE(wy, drawn.top - 2) << c.pose;
        EXPECT_LE(wy, drawn.bottom + 2) << c.pose;
    }
}

// The character's colour cycle: with u = time + i for character i, f = fract(u) and whole seconds of u
// mod 3 choosing the pair, the colour is mix(c, c.yzx, f), mix(c.yzx, c.zxy, f) or mix(c.zxy, c, f) of the
// vertex colour c. Every step after c (rotation, mix, the interpolation across a triangle and the
// resolve of the samples) is linear, so each pixel at any time is that formula applied to the same pixel
// at time 0, which shows c for the first character (u = 0) and c.yzx for the second (u = 1). Two
// characters in the same pose stand half the layer apart, so the second's time-0 picture is the
// first's turned once. Two steps in 255 allow for the 8-bit storage.
TEST_F(ScenePipelineGpuTest, CharacterColoursCycleThroughTheirChannelRotations) {
    constexpr float kSize = 0.06f;  // about 200 pixels wide
    constexpr RunTime kStep{6'944'444};
    Scene scene = open_scene(level_graph(0, false).display.wgsl);
    std::vector<shaders::Bone> bones;
    for (float x : {0.25f, 0.75f}) {
        const auto pose = character::character_pose(MovementHistory{}, 0ms, kStep, {x, 0.3f}, kSize);
        bones.insert(bones.end(), pose.begin(), pose.end());
    }
    scene.update({}, bones, std::nullopt, 2);
    auto at_time = [&](float time) {
        shaders::ActiveLevelUniforms u = level_uniforms(kSize);
        u.time = time;
        set_uniforms(u);
        draw_frame(scene.primitive(kOpened));
        return character_layer();
    };
    const gpu::Image base = at_time(0.0f);
    ASSERT_EQ(base.width, kLayerSide);
    for (std::uint32_t y = 0; y < kLayerSide; ++y)
        ASSERT_EQ(base.at(kLayerSide / 2, y)[3], 0) << "the two characters touch";
    // Rotation r of c, channel ch: c.yzx (r = 1) reads y for x, c.zxy (r = 2) reads z. The time-0 pixel b
    // holds c rotated by the character's number, so rotation r of c is b rotated by r - i.
    auto rotated = [](const Pixel& b, int r, int i, int ch) { return double(b[(ch + r - i + 3) % 3]); };
    // The second character is the first moved right by half the layer, 448 pixels: at time 0 it shows
    // the first one's colours turned once (c.yzx).
    std::size_t pairs = 0, unturned = 0;
    for (std::uint32_t y = 0; y < kLayerSide; ++y) {
        for (std::uint32_t x = 0; x < kLayerSide / 2; ++x) {
            const Pixel first = base.at(x, y), second = base.at(x + kLayerSide / 2, y);
            if (first[3] != 255 || second[3] != 255)
                continue;
            ++pairs;
            bool ok = true;
            for (int ch = 0; ch < 3; ++ch)
                ok = ok && std::abs(second[ch] - rotated(first, 1, 0, ch)) <= 2.0;
            unturned += ok ? 0 : 1;
        }
    }
    EXPECT_GT(pairs, 1000u);
    EXPECT_EQ(unturned, 0u) << "the second character is not a second on in its cycle";
    for (float time : {3.25f, 4.5f, 5.75f, 7.0f}) {
        SCOPED_TRACE("time " + std::to_string(time));
        const gpu::Image image = at_time(time);
        std::size_t drawn[2] = {0, 0}, off = 0, coloured = 0;
        for (std::uint32_t y = 0; y < kLayerSide; ++y) {
            for (std::uint32_t x = 0; x < kLayerSide; ++x) {
                const Pixel b = base.at(x, y), p = image.at(x, y);
                ASSERT_EQ(p[3], b[3]) << "coverage changed at " << x << "," << y;
                if (b[3] == 0)
                    continue;
                const int i = x < kLayerSide / 2 ? 0 : 1;
                ++drawn[i];
                const double u = double(time) + i;
                const int from = int(std::floor(u)) % 3, to = (from + 1) % 3;
                const double f = u - std::floor(u);
                bool ok = true;
                for (int ch = 0; ch < 3; ++ch) {
                    const double want = (1 - f) * rotated(b, from, i, ch) + f * rotated(b, to, i, ch);
                    ok = ok && std::abs(p[ch] - want) <= 2.0;
                }
                off += ok ? 0 : 1;
                coloured += (b[0] != b[1] || b[1] != b[2]) ? 1 : 0;
            }
        }
        EXPECT_GT(drawn[0], 1000u);
        EXPECT_GT(drawn[1], 1000u);
        EXPECT_GT(coloured, (drawn[0] + drawn[1]) / 2) << "the characters are grey: rotations would not show";
        EXPECT_EQ(off, 0u) << "of " << drawn[0] + drawn[1] << " pixels";
    }
}

// ---------------------------------------------------------------------------------------------------------
// Goal rings.

TEST_F(ScenePipelineGpuTest, PendingGoalsDrawRedAndCollectedGoalsGreenAroundTheirCentres) {
    const std::vector<GoalInstance> goals = {
        {.position_x = 0.25f, .position_y = 0.5f, .size = 0.1f, .colour = {1, 0, 0}},   // pending
        {.position_x = 0.75f, .position_y = 0.3f, .size = 0.08f, .colour = {0, 1, 0}},  // collected
    };
    Scene scene = open_scene(level_graph(0, false).display.wgsl, goals);
    scene.update(goals, std::vector<shaders::Bone>(shaders::kBonesPerCharacter), std::nullopt, 0);
    draw_frame(scene.primitive(kOpened));
    gpu::Image image = character_layer();

    // A ring point lies at most r * (|P| + 0.05) from its centre, |P| <= (1 - k) + l k <= 0.7 + 1.5 * 0.3
    // for the first goal, with k = 0.3 + 0.02 i - 0.1 s and l <= 1.5 - 0.8 s for the others.
    double red[2] = {0, 0}, green[2] = {0, 0};
    for (std::uint32_t y = 0; y < kLayerSide; ++y) {
        for (std::uint32_t x = 0; x < kLayerSide; ++x) {
            const Pixel p = image.at(x, y);
            if (p[3] == 0)
                continue;
            const float sx = (x + 0.5f) / kLayerSide, sy = 1.0f - (y + 0.5f) / kLayerSide;
            int owner = -1;
            for (int g = 0; g < 2; ++g) {
                const float d = std::hypot(sx - goals[g].position_x, sy - goals[g].position_y);
                if (d <= goals[g].size * 1.2f + 2.0f / kLayerSide)
                    owner = g;
            }
            ASSERT_GE(owner, 0) << "ring pixel at " << x << "," << y << " belongs to no goal";
            red[owner] += p[0];
            green[owner] += p[1];
        }
    }
    EXPECT_GT(red[0], 0.0);
    EXPECT_GT(red[0], 5 * green[0]) << "the pending goal is not red";
    EXPECT_GT(green[1], 0.0);
    EXPECT_GT(green[1], 5 * red[1]) << "the collected goal is not green";
}

// The ring stage's strip worked out on the processor: 126 pairs of vertices on the hypotrochoid of goal
// number i at `time`, each pair 0.1 r to either side of the curve along its normal, in layer pixels
// (y down); the straight colour and the alpha each pair carries.
struct RingVertex {
    double x, y;
    double blue;   // 0.1 cos t: what the stage adds to blue (and takes from green)
    double alpha;  // j / 128
};

std::vector<RingVertex> ring_strip(const GoalInstance& goal, int i, double time) {
    std::vector<RingVertex> strip;
    const double s = goal.colour[1];
    const double k = 0.3 + 0.02 * i - 0.1 * s;
    const double l = 1 + (0.5 - 0.3 * s) * std::cos(time + i) - 0.5 * s;
    const double q = (1 - k) / k;
    const double cx = 2 * goal.position_x - 1, cy = 2 * goal.position_y - 1;
    for (int vertex = 0; vertex < 252; ++vertex) {
        const double side = (vertex % 2) - 0.5;
        const int j = vertex / 2;
        const double t = j * std::numbers::pi / 17 + 3 * time * (1 + s);
        const double px = (1 - k) * std::cos(t) + l * k * std::cos(q * t);
        const double py = (1 - k) * std::sin(t) - l * k * std::sin(q * t);
        double nx = (1 - k) * std::cos(t) - l * (1 - k) * std::cos(q * t);
        double ny = (1 - k) * std::sin(t) + l * (1 - k) * std::sin(q * t);
        const double n = std::hypot(nx, ny);
        nx /= n;
        ny /= n;
        const double clip_x = cx + 2 * goal.size * (px + 0.1 * side * nx);
        const double clip_y = cy + 2 * goal.size * (py + 0.1 * side * ny);
        strip.push_back(
            {(clip_x + 1) / 2 * kLayerSide, (1 - clip_y) / 2 * kLayerSide, 0.1 * std::cos(t), j / 128.0});
    }
    return strip;
}

double distance_to_segment(double x, double y, const RingVertex& a, const RingVertex& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length = dx * dx + dy * dy;
    const double u = length > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / length, 0.0, 1.0) : 0.0;
    return std::hypot(x - a.x - u * dx, y - a.y - u * dy);
}

// How far a point lies from triangle (a, b, c): 0 inside.
double distance_to_triangle(double x, double y, const RingVertex& a, const RingVertex& b,
                            const RingVertex& c) {
    auto edge = [&](const RingVertex& p, const RingVertex& q) {
        return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
    };
    const double e0 = edge(a, b), e1 = edge(b, c), e2 = edge(c, a);
    if ((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0))
        return 0;
    return std::min(
        {distance_to_segment(x, y, a, b), distance_to_segment(x, y, b, c), distance_to_segment(x, y, c, a)});
}

// Pixels on and off each ring's band where the stage's formula puts it, for a pending and a collected
// goal of different instance numbers at a time when the curve has turned: every pixel drawn lies within
// 1.5 px of the band's strip, the band's middle is drawn wherever it is opaque enough to cover a sample,
// and its straight colour there is the goal's colour with 0.1 cos t moved from green to blue.
TEST_F(ScenePipelineGpuTest, GoalRingsLieOnTheirHypotrochoidBands) {
    const std::vector<GoalInstance> goals = {
        {.position_x = 0.3f, .position_y = 0.6f, .size = 0.15f, .colour = {1, 0, 0}},
        {.position_x = 0.7f, .position_y = 0.3f, .size = 0.12f, .colour = {0, 1, 0}},
    };
    const double time = 1.3;
    shaders::ActiveLevelUniforms u = level_uniforms();
    u.time = static_cast<float>(time);
    set_uniforms(u);
    Scene scene = open_scene(level_graph(0, false).display.wgsl, goals);
    scene.update(goals, std::vector<shaders::Bone>(shaders::kBonesPerCharacter), std::nullopt, 0);
    draw_frame(scene.primitive(kOpened));
    const gpu::Image image = character_layer();
    ASSERT_EQ(image.width, kLayerSide);

    // The reference strips: strip triangle n is vertices n, n + 1, n + 2.
    std::vector<std::vector<RingVertex>> strips;
    for (int i = 0; i < 2; ++i)
        strips.push_back(ring_strip(goals[i], i, time));
    const double reach = 1.5;
    std::vector<std::uint8_t> near(kLayerSide * kLayerSide, 0);
    for (const auto& strip : strips) {
        for (std::size_t n = 0; n + 2 < strip.size(); ++n) {
            const RingVertex &a = strip[n], &b = strip[n + 1], &c = strip[n + 2];
            const int x0 = std::max(0, int(std::floor(std::min({a.x, b.x, c.x}) - reach)));
            const int x1 = std::min(int(kLayerSide) - 1, int(std::ceil(std::max({a.x, b.x, c.x}) + reach)));
            const int y0 = std::max(0, int(std::floor(std::min({a.y, b.y, c.y}) - reach)));
            const int y1 = std::min(int(kLayerSide) - 1, int(std::ceil(std::max({a.y, b.y, c.y}) + reach)));
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                    if (distance_to_triangle(x + 0.5, y + 0.5, a, b, c) <= reach)
                        near[y * kLayerSide + x] = 1;
        }
    }
    std::size_t stray = 0, drawn = 0;
    for (std::uint32_t y = 0; y < kLayerSide; ++y) {
        for (std::uint32_t x = 0; x < kLayerSide; ++x) {
            if (image.at(x, y)[3] == 0)
                continue;
            ++drawn;
            if (!near[y * kLayerSide + x])
                ++stray;
        }
    }
    EXPECT_GT(drawn, 0u);
    EXPECT_EQ(stray, 0u) << "of " << drawn << " pixels drawn, " << stray << " lie off the rings' bands";

    // The band's middle, halfway between pairs j and j + 1, where no far part of the same or the other
    // ring comes within 3 px and the alpha (j / 128) is at least 0.3, so that coverage is sure.
    std::size_t checked = 0;
    for (int g = 0; g < 2; ++g) {
        const auto& strip = strips[g];
        for (int j = 40; j + 1 < 126; ++j) {
            const RingVertex& a = strip[2 * j];
            const RingVertex& d = strip[2 * j + 3];
            const double mx = (a.x + d.x + strip[2 * j + 1].x + strip[2 * j + 2].x) / 4;
            const double my = (a.y + d.y + strip[2 * j + 1].y + strip[2 * j + 2].y) / 4;
            bool crowded = false;
            for (int h = 0; h < 2 && !crowded; ++h) {
                for (std::size_t n = 0; n + 2 < strips[h].size(); ++n) {
                    const int pair = static_cast<int>(n / 2);
                    if (h == g && std::abs(pair - j) <= 2)
                        continue;
                    if (distance_to_triangle(mx, my, strips[h][n], strips[h][n + 1], strips[h][n + 2]) < 3) {
                        crowded = true;
                        break;
                    }
                }
            }
            if (crowded)
                continue;
            const auto p = image.at(static_cast<std::uint32_t>(mx), static_cast<std::uint32_t>(my));
            ++checked;
            ASSERT_GT(p[3], 0) << "ring " << g << " pair " << j << " at " << mx << "," << my << " not drawn";
            // The resolved layer holds colour times alpha (times coverage); the ratio is the colour.
            const double alpha = p[3] / 255.0;
            const double blue = (a.blue + strip[2 * j + 2].blue) / 2;
            const double expected[3] = {goals[g].colour[0], std::clamp(goals[g].colour[1] - blue, 0.0, 1.0),
                                        std::clamp(blue, 0.0, 1.0)};
            for (int channel = 0; channel < 3; ++channel) {
                EXPECT_NEAR(p[channel] / 255.0 / alpha, expected[channel], 0.04)
                    << "ring " << g << " pair " << j << " channel " << channel;
            }
        }
    }
    EXPECT_GT(checked, 20u);
}

// ---------------------------------------------------------------------------------------------------------
// The shader version rules.

TEST_F(ScenePipelineGpuTest, PipelineIsRebuiltOncePerCompiledEditAndAFailedEditKeepsThePicture) {
    LevelGraph start = level_graph(3, false);
    LevelGraph solved = level_graph(3, true);
    Scene scene = open_scene(start.display.wgsl);
    set_literals(start.literals);
    set_resolution(8);

    for (int frame = 0; frame < 3; ++frame)
        draw_frame(scene.primitive(kOpened + frame * 7ms));
    EXPECT_EQ(pipeline_.fragment_pipeline_builds, 1u) << "three frames of one shader built more than once";
    const gpu::Image before = scene_layer();

    ASSERT_TRUE(scene.recompile(*validator_, solved.display.wgsl));
    set_literals(solved.literals);
    for (int frame = 0; frame < 3; ++frame)
        draw_frame(scene.primitive(kOpened + 1s + frame * 7ms));
    EXPECT_EQ(pipeline_.fragment_pipeline_builds, 2u);
    const gpu::Image edited = scene_layer();
    EXPECT_NE(edited.pixels, before.pixels) << "the edit did not reach the picture";

    // A shader the compiler refuses: the scene keeps its version, the pipeline its build and the picture.
    EXPECT_FALSE(scene.recompile(*validator_,
                                 "@fragment fn fs_main() -> @location(0) vec4<f32> { let x: f32 = 1u; }"));
    for (int frame = 0; frame < 2; ++frame)
        draw_frame(scene.primitive(kOpened + 2s + frame * 7ms));
    EXPECT_EQ(pipeline_.fragment_pipeline_builds, 2u);
    EXPECT_EQ(scene_layer().pixels, edited.pixels);
}

// ---------------------------------------------------------------------------------------------------------
// Composite.

TEST_F(ScenePipelineGpuTest, EmptyLayersLeaveTheFrameAsItWas) {
    // Before the player's pipeline exists both layers are all alpha 0: their blits must leave the frame
    // exactly as it was (and the blit gives an empty texel no colour of its own).
    pipeline_.prepare(gpu().queue, std::vector<shaders::Bone>(shaders::kBonesPerCharacter), {}, 0.0f, 0);
    gpu::Image frame = composite(32, WGPUColor{1, 0, 1, 1});
    for (std::uint32_t y = 0; y < 32; ++y) {
        for (std::uint32_t x = 0; x < 32; ++x)
            ASSERT_EQ(frame.at(x, y), (Pixel{255, 0, 255, 255})) << x << "," << y;
    }
}

TEST_F(ScenePipelineGpuTest, SceneSquareMatchesItsGoldenImage) {
    // Level 3 solved at 32 cells, two goals, the character standing on the line, the digits settled and
    // the inspector's strong cross-hair at the middle of the scene.
    LevelGraph level = level_graph(3, true);
    const std::vector<GoalInstance> goals = {
        {.position_x = 0.2f, .position_y = 0.72f, .size = 0.05f, .colour = {1, 0, 0}},
        {.position_x = 0.7f, .position_y = 0.22f, .size = 0.05f, .colour = {0, 1, 0}},
    };
    Scene scene = open_scene(level.display.wgsl, goals);
    set_literals(level.literals);
    set_resolution(32);
    shaders::ActiveLevelUniforms u = level_uniforms(0.05f);
    u.inspector_uvs_strong = {0.5f, 0.5f};
    const auto bones =
        character::character_pose(MovementHistory{}, 0ms, RunTime{6'944'444}, {0.45f, 0.45f}, 0.05f);
    scene.update(goals, bones, kOpened - 10s, 1);
    const ScenePrimitive primitive = scene.primitive(kOpened);
    EXPECT_GT(primitive.numeral_size, 9.0f);
    // The level writes the digits' growth into the uniforms as well; the digit stage reads it there.
    u.numeral_size = primitive.numeral_size;
    set_uniforms(u);
    draw_frame(primitive);
    gpu::Image frame = composite(256, WGPUColor{0.0, 0.0, 0.0, 1.0});
    const std::string failure = test::compare_with_golden(
        frame, std::filesystem::path(gf::test::source_path("tests/scene/golden/scene_square.png")),
        {.max_difference = 40, .mean_difference = 1.0});
    EXPECT_TRUE(failure.empty()) << failure;
}

// The inspector's cross-hairs over a flat grey scene. The player's graph is the output alone, holding the
// grey that the 8-bit sRGB layer keeps as byte 150, so every pixel's own colour g is known. The blit
// mixes it towards opaque blue by the soft weight and then by the strong one, so a pixel keeps
// k = (1 - soft) (1 - strong) of its grey: (g k, g k, 1 - (1 - g) k), written in sRGB. At a scene
// resolution of 8 a band reaches half a texel, 1/16 of the scene, either side of its marker: 16 pixels
// of a 256-pixel composite, from one pixel edge to another. The strong marker at (0.5, 0.5) has its
// bands in columns and rows 112 to 143, the soft one at (0.25, 0.75) in columns 48 to 79 and rows 48 to
// 79 (y counts upwards, rows downwards). A band weighs 0.3 (strong) or 0.1 (soft), and the square where
// one marker's two bands cross keeps its grey. The empty 896-texel character layer draws cross-hairs of
// its own only within a seventh of a pixel of each marker's lines, in the pixels next to them, which the
// probes stay clear of.
TEST_F(ScenePipelineGpuTest, InspectorCrossHairsBlendTheSceneTowardsBlueInBandsOneTexelWide) {
    const nodes::ShaderNodeGraph graph = nodes::ShaderNodeGraph::create(kOpened);
    ASSERT_EQ(graph.literal_values().size(), 1u);
    Scene scene = open_scene(graph.display_shader().wgsl);
    const double grey = srgb_decode(150);
    const float literal[] = {static_cast<float>(grey)};
    set_literals(literal);
    set_resolution(8);
    scene.update({}, std::vector<shaders::Bone>(shaders::kBonesPerCharacter), std::nullopt, 0);
    shaders::ActiveLevelUniforms u = level_uniforms();
    u.inspector_uvs_strong = {0.5f, 0.5f};
    u.inspector_uvs_soft = {0.25f, 0.75f};
    set_uniforms(u);
    draw_frame(scene.primitive(kOpened));
    const gpu::Image frame = composite(256, WGPUColor{0, 0, 0, 1});

    struct Probe {
        const char* where;
        std::uint32_t column, row;
        double soft, strong;
    };
    const Probe probes[] = {
        {"away from every band", 200, 200, 0.0, 0.0},
        {"away from every band", 20, 20, 0.0, 0.0},
        {"strong vertical band", 120, 200, 0.0, 0.3},
        {"strong vertical band's first column", 112, 200, 0.0, 0.3},
        {"strong vertical band's last column", 143, 200, 0.0, 0.3},
        {"left of the strong vertical band", 111, 200, 0.0, 0.0},
        {"right of the strong vertical band", 144, 200, 0.0, 0.0},
        {"strong horizontal band", 200, 136, 0.0, 0.3},
        {"strong horizontal band's first row", 200, 112, 0.0, 0.3},
        {"strong horizontal band's last row", 200, 143, 0.0, 0.3},
        {"above the strong horizontal band", 200, 111, 0.0, 0.0},
        {"below the strong horizontal band", 200, 144, 0.0, 0.0},
        {"strong bands' crossing", 120, 120, 0.0, 0.0},
        {"strong bands' crossing", 136, 140, 0.0, 0.0},
        {"soft vertical band", 56, 200, 0.1, 0.0},
        {"soft vertical band's first column", 48, 200, 0.1, 0.0},
        {"soft vertical band's last column", 79, 200, 0.1, 0.0},
        {"left of the soft vertical band", 47, 200, 0.0, 0.0},
        {"right of the soft vertical band", 80, 200, 0.0, 0.0},
        {"soft horizontal band", 200, 72, 0.1, 0.0},
        {"above the soft horizontal band", 200, 47, 0.0, 0.0},
        {"below the soft horizontal band", 200, 80, 0.0, 0.0},
        {"soft bands' crossing", 56, 56, 0.0, 0.0},
        {"strong vertical over soft horizontal", 120, 56, 0.1, 0.3},
        {"soft vertical over strong horizontal", 72, 136, 0.1, 0.3},
    };
    for (const Probe& p : probes) {
        const double keep = (1.0 - p.soft) * (1.0 - p.strong);
        const int want[4] = {srgb_byte(grey * keep), srgb_byte(grey * keep),
                             srgb_byte(1.0 - (1.0 - grey) * keep), 255};
        const Pixel got = frame.at(p.column, p.row);
        for (int channel = 0; channel < 4; ++channel) {
            EXPECT_NEAR(got[channel], want[channel], 1)
                << p.where << " at (" << p.column << ", " << p.row << "), channel " << channel;
        }
    }
    if (HasFailure()) {
        ADD_FAILURE() << "the composited frame is "
                      << test::keep_image(frame, "scene_cross_hairs-actual").string();
    }
}

TEST_F(ScenePipelineGpuTest, DigitOverlayDrawsOnlyWhileSwitchedOn) {
    LevelGraph level = level_graph(0, true);
    Scene scene = open_scene(level.display.wgsl);
    set_literals(level.literals);
    set_resolution(32);
    scene.update({}, std::vector<shaders::Bone>(shaders::kBonesPerCharacter), std::nullopt, 0);
    draw_frame(scene.primitive(kOpened));
    EXPECT_FALSE(pipeline_.numerals_enabled);
    const gpu::Image off = composite(128, WGPUColor{0, 0, 0, 1});
    // Switched on later than now: still off.
    scene.update({}, std::vector<shaders::Bone>(shaders::kBonesPerCharacter), kOpened + 1s, 0);
    draw_frame(scene.primitive(kOpened));
    EXPECT_FALSE(pipeline_.numerals_enabled);
    EXPECT_EQ(composite(128, WGPUColor{0, 0, 0, 1}).pixels, off.pixels);
    // On for ten seconds: every cell has its digit, so pixels change in both the bright and the dark part.
    scene.update({}, std::vector<shaders::Bone>(shaders::kBonesPerCharacter), kOpened - 10s, 0);
    const ScenePrimitive on_primitive = scene.primitive(kOpened);
    shaders::ActiveLevelUniforms u = level_uniforms();
    u.numeral_size = on_primitive.numeral_size;
    set_uniforms(u);
    draw_frame(on_primitive);
    EXPECT_TRUE(pipeline_.numerals_enabled);
    const gpu::Image on = composite(128, WGPUColor{0, 0, 0, 1});
    int changed_bright = 0, changed_dark = 0;
    for (std::uint32_t y = 0; y < 128; ++y) {
        for (std::uint32_t x = 0; x < 128; ++x) {
            if (on.at(x, y) == off.at(x, y))
                continue;
            (off.at(x, y)[0] > 127 ? changed_bright : changed_dark)++;
        }
    }
    EXPECT_GT(changed_bright, 0);
    EXPECT_GT(changed_dark, 0);

    // 0.35 s after switching on, the wave has reached the cells where 0.1 x / 32 + 0.6 y / 32 < 0.35 (y
    // counted from the top): nothing below cell row 19, that is below pixel row 76 of 128. Cells not yet
    // reached have no digit at all.
    scene.update({}, std::vector<shaders::Bone>(shaders::kBonesPerCharacter), kOpened - 350ms, 0);
    const ScenePrimitive early = scene.primitive(kOpened);
    u.numeral_size = early.numeral_size;
    set_uniforms(u);
    draw_frame(early);
    const gpu::Image wave = composite(128, WGPUColor{0, 0, 0, 1});
    int changed_top = 0;
    for (std::uint32_t y = 0; y < 128; ++y) {
        for (std::uint32_t x = 0; x < 128; ++x) {
            if (wave.at(x, y) == off.at(x, y))
                continue;
            ASSERT_LT(y, 76u) << "a digit at " << x << "," << y << " before the wave reached it";
            ++changed_top;
        }
    }
    EXPECT_GT(changed_top, 0);
}

// A cell whose value is exactly 0.5 shows the digit 0 (the zero image is chosen for values up to 0.5).
// The player's graph is the output alone, its value a literal; over a settled overlay the digit's strokes
// are where the frame differs from the same frame without digits, so the strokes of the 0.5 picture
// must be those of the 0 picture and not those of the 1 picture. (The 8-bit sRGB layer keeps 0.5 as
// byte 187 or 188, 0.497 or 0.503: the digit stage sees a value next to 0.5, not 0.5 itself.)
TEST_F(ScenePipelineGpuTest, ACellOfExactlyOneHalfShowsTheDigitZero) {
    const nodes::ShaderNodeGraph graph = nodes::ShaderNodeGraph::create(kOpened);
    ASSERT_EQ(graph.literal_values().size(), 1u);
    Scene scene = open_scene(graph.display_shader().wgsl);
    set_resolution(32);
    constexpr std::uint32_t kSide = 256;  // 8 pixels a cell
    auto strokes = [&](float value) {
        const float literal[] = {value};
        set_literals(literal);
        shaders::ActiveLevelUniforms u = level_uniforms();
        scene.update({}, std::vector<shaders::Bone>(shaders::kBonesPerCharacter), std::nullopt, 0);
        set_uniforms(u);
        draw_frame(scene.primitive(kOpened));
        const gpu::Image plain = composite(kSide, WGPUColor{0, 0, 0, 1});
        scene.update({}, std::vector<shaders::Bone>(shaders::kBonesPerCharacter), kOpened - 10s, 0);
        const ScenePrimitive on = scene.primitive(kOpened);
        u.numeral_size = on.numeral_size;
        set_uniforms(u);
        draw_frame(on);
        const gpu::Image digits = composite(kSide, WGPUColor{0, 0, 0, 1});
        // The digit (grey 0.1 + 0.4 v) is blended over the layer (grey v) with its opacity, in linear
        // light: the opacity is the change over the room the digit's grey leaves.
        std::vector<double> opacity(kSide * kSide);
        for (std::uint32_t y = 0; y < kSide; ++y) {
            for (std::uint32_t x = 0; x < kSide; ++x) {
                const double under = srgb_decode(plain.at(x, y)[0]), over = srgb_decode(digits.at(x, y)[0]);
                opacity[y * kSide + x] = (over - under) / (0.1 - 0.6 * under);
            }
        }
        return opacity;
    };
    const auto zero = strokes(0.0f), one = strokes(1.0f), half = strokes(0.5f);
    auto apart = [](const std::vector<double>& a, const std::vector<double>& b) {
        double sum = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            sum += std::abs(a[i] - b[i]);
        return sum;
    };
    const double digits_apart = apart(zero, one);
    ASSERT_GT(digits_apart, 1000.0) << "the two digits should differ in shape";
    EXPECT_LT(apart(half, zero), digits_apart / 4) << "a cell of 0.5 does not show 0";
    EXPECT_GT(apart(half, one), digits_apart * 3 / 4);
}

TEST_F(ScenePipelineGpuTest, ThirtyTwoGoalsDrawAndAThirtyThirdStopsTheGame) {
    std::vector<GoalInstance> goals;
    for (int i = 0; i < 32; ++i) {
        goals.push_back({.position_x = (i % 8 + 0.5f) / 8,
                         .position_y = (i / 8 + 0.5f) / 4,
                         .size = 0.03f,
                         .colour = {1, 0, 0}});
    }
    const std::vector<shaders::Bone> bones(shaders::kBonesPerCharacter);
    pipeline_.prepare(gpu().queue, bones, goals, 0.0f, 0);
    const SceneFramePlan plan = pipeline_.plan();
    ASSERT_EQ(plan.passes[1].draws.size(), 1u);
    EXPECT_EQ(plan.passes[1].draws[0].instances, 32u);
    gpu::run_commands(gpu(), [&](WGPUCommandEncoder encoder) { pipeline_.render(encoder); });
    // Every goal has ring pixels within its reach.
    gpu::Image image = character_layer();
    for (const GoalInstance& goal : goals) {
        const int cx = int(goal.position_x * kLayerSide), cy = int((1 - goal.position_y) * kLayerSide);
        const int reach = int(goal.size * 1.2f * kLayerSide) + 2;
        int drawn = 0;
        for (int y = cy - reach; y <= cy + reach; ++y) {
            for (int x = cx - reach; x <= cx + reach; ++x)
                drawn += image.at(x, y)[3] > 0;
        }
        EXPECT_GT(drawn, 0) << "goal at " << goal.position_x << "," << goal.position_y;
    }

    goals.push_back(goals.front());
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(pipeline_.prepare(gpu().queue, bones, goals, 0.0f, 0),
                 "Level has too many goals for buffer!: TooManyInstancesError");
}

TEST_F(ScenePipelineGpuTest, SceneResolutionIsClampedToTheDevice) {
    const std::uint32_t limit = gpu::max_texture_dimension_2d(gpu().device);
    const SceneFramebuffer framebuffer = pipeline_.resize_framebuffer(gpu().device, kFormat, limit + 64, 8);
    EXPECT_EQ(framebuffer.width, limit);
    EXPECT_EQ(framebuffer.height, 8u);
    const SceneFramebuffer none = pipeline_.resize_framebuffer(gpu().device, kFormat, 0, 0);
    EXPECT_EQ(none.width, 1u);
    EXPECT_EQ(none.height, 1u);
}

}  // namespace
}  // namespace gf::scene
