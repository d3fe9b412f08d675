// The per-kind tables: WGSL texts with their operand orders, processor values, starting fields, the
// information panel record and the socket states.
#include "nodes/graph/elements.h"
#include "nodes/graph.h"
#include "nodes/graph/cube.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

using namespace gf::nodes;
// kNaN is matched through same_bits, which counts any NaN as equal to any other whatever its sign
// or payload, so it covers every NaN result below.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Each kind writes its WGSL from operand names given in input order, so a text that swaps them
// pins which input is which: WGSL step(edge, x) gives 1 when x >= edge, so in step(b,a) the first
// input a is the compared value and b the threshold, and atan2(b,a) takes b as y and a as x.
TEST(NodeKinds, WgslTextOfEveryKindKeepsItsOperandOrder) {
    struct Case {
        ShaderFunction kind;
        const char* text;
    };
    const Case cases[] = {
        {ShaderFunction::Add, "a + b"},
        {ShaderFunction::Multiply, "a * b"},
        {ShaderFunction::Divide, "a / b"},
        {ShaderFunction::Subtract, "a - b"},
        {ShaderFunction::Step, "step(b,a)"},
        {ShaderFunction::Modulo, "fract(a/b)"},
        {ShaderFunction::Abs, "abs(a)"},
        {ShaderFunction::Sqrt, "sqrt(a)"},
        {ShaderFunction::Sin, "sin(a)"},
        {ShaderFunction::Atan2, "atan2(b,a)"},
        {ShaderFunction::InputX, "in.xy.x"},
        {ShaderFunction::InputY, "in.xy.y"},
        {ShaderFunction::InputT, "uniforms.time"},
        {ShaderFunction::Output, "a"},
        {ShaderFunction::LineStep, "step(b*c+d,a)"},
        {ShaderFunction::Cube, "raytrace_cube(a,b)"},
    };
    // One case per kind: adding a ShaderFunction without a row here stops the test before the loop
    // runs.
    ASSERT_EQ(std::size(cases), kShaderFunctionCount);
    // The span is cut to input_count(kind) names, so each kind sees only its own operands and the
    // X, Y and T inputs get none.
    const std::string_view names[] = {"a", "b", "c", "d"};
    for (const Case& k : cases) {
        // write_wgsl appends, so the prefix must still stand in front of the written text.
        std::string out = "let v = ";
        write_wgsl(k.kind, std::span(names, input_count(k.kind)), out);
        EXPECT_EQ(out, std::string("let v = ") + k.text) << function_name(k.kind);
    }
    // Add and Multiply chain however many inputs they get, and write nothing for none.
    std::string out;
    // With all four names Add joins them left to right with ' + '; an empty span gives no text at
    // all, not a lone operator.
    write_wgsl(ShaderFunction::Add, std::span(names, 4), out);
    EXPECT_EQ(out, "a + b + c + d");
    out.clear();
    write_wgsl(ShaderFunction::Multiply, {}, out);
    EXPECT_EQ(out, "");
}

// Compares bit patterns, so 0.0 and -0.0 differ, while any NaN equals any other NaN since their
// payloads are not pinned.
bool same_bits(float a, float b) {
    if (std::isnan(a) && std::isnan(b))
        return true;
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

TEST(NodeKinds, ProcessorValuesIncludingEdgesOfTheNumbers) {
    struct Case {
        const char* name;
        ShaderFunction kind;
        std::vector<float> inputs;
        float expected;
    };
    const float pi = std::numbers::pi_v<float>;
    // Worked cases: Modulo is fract(a/b), so -0.25 over 1 gives -0.25 - floor(-0.25) = 0.75, and a
    // period of 0 gives fract of infinity, which is NaN; LineStep is step(b*c+d, a), so {2, 0.5,
    // 2, 0.5} has threshold 0.5*2 + 0.5 = 1.5 and 2 >= 1.5 gives 1; a NaN reaching step makes the
    // comparison false and gives 0.
    const Case cases[] = {
        {"add of two negative zeros", ShaderFunction::Add, {-0.0f, -0.0f}, -0.0f},
        {"add of zeros of both signs", ShaderFunction::Add, {-0.0f, 0.0f}, 0.0f},
        {"add", ShaderFunction::Add, {1.5f, 2.25f}, 3.75f},
        {"add of opposite infinities", ShaderFunction::Add, {kInf, -kInf}, kNaN},
        {"multiply", ShaderFunction::Multiply, {2.0f, 3.0f}, 6.0f},
        {"multiply of zero and infinity", ShaderFunction::Multiply, {0.0f, kInf}, kNaN},
        {"multiply keeps the sign of zero", ShaderFunction::Multiply, {-0.0f, 5.0f}, -0.0f},
        {"divide by zero", ShaderFunction::Divide, {1.0f, 0.0f}, kInf},
        {"divide by negative zero", ShaderFunction::Divide, {1.0f, -0.0f}, -kInf},
        {"zero over zero", ShaderFunction::Divide, {0.0f, 0.0f}, kNaN},
        {"divide", ShaderFunction::Divide, {3.0f, 4.0f}, 0.75f},
        {"subtract is top minus bottom", ShaderFunction::Subtract, {5.0f, 2.0f}, 3.0f},
        {"step at the threshold", ShaderFunction::Step, {0.5f, 0.5f}, 1.0f},
        {"step below", ShaderFunction::Step, {0.4f, 0.5f}, 0.0f},
        {"step above", ShaderFunction::Step, {0.6f, 0.5f}, 1.0f},
        {"step of NaN input", ShaderFunction::Step, {kNaN, 0.5f}, 0.0f},
        {"step with NaN threshold", ShaderFunction::Step, {0.5f, kNaN}, 0.0f},
        {"step of infinity", ShaderFunction::Step, {kInf, 1e30f}, 1.0f},
        {"sawtooth of a negative", ShaderFunction::Modulo, {-0.25f, 1.0f}, 0.75f},
        {"sawtooth", ShaderFunction::Modulo, {2.5f, 1.0f}, 0.5f},
        {"sawtooth with period 0", ShaderFunction::Modulo, {0.5f, 0.0f}, kNaN},
        {"sawtooth of infinity", ShaderFunction::Modulo, {kInf, 1.0f}, kNaN},
        {"absolute of negative zero", ShaderFunction::Abs, {-0.0f}, 0.0f},
        {"absolute of minus infinity", ShaderFunction::Abs, {-kInf}, kInf},
        {"absolute", ShaderFunction::Abs, {-2.5f}, 2.5f},
        {"square root of -1", ShaderFunction::Sqrt, {-1.0f}, kNaN},
        {"square root of negative zero", ShaderFunction::Sqrt, {-0.0f}, -0.0f},
        {"square root", ShaderFunction::Sqrt, {6.25f}, 2.5f},
        {"square root of infinity", ShaderFunction::Sqrt, {kInf}, kInf},
        {"sine of zero", ShaderFunction::Sin, {0.0f}, 0.0f},
        {"sine of negative zero", ShaderFunction::Sin, {-0.0f}, -0.0f},
        {"sine of infinity", ShaderFunction::Sin, {kInf}, kNaN},
        {"arctan straight up", ShaderFunction::Atan2, {0.0f, 1.0f}, pi / 2.0f},
        {"arctan to the left", ShaderFunction::Atan2, {-1.0f, 0.0f}, pi},
        {"arctan to the left below", ShaderFunction::Atan2, {-1.0f, -0.0f}, -pi},
        {"arctan of NaN", ShaderFunction::Atan2, {kNaN, 1.0f}, kNaN},
        {"output passes its input", ShaderFunction::Output, {-0.0f}, -0.0f},
        {"output passes NaN", ShaderFunction::Output, {kNaN}, kNaN},
        {"line step on the line", ShaderFunction::LineStep, {1.0f, 0.5f, 1.0f, 0.5f}, 1.0f},
        {"line step below the line", ShaderFunction::LineStep, {0.9f, 0.5f, 1.0f, 0.5f}, 0.0f},
        {"line step above the line", ShaderFunction::LineStep, {2.0f, 0.5f, 2.0f, 0.5f}, 1.0f},
        {"line step with NaN gradient", ShaderFunction::LineStep, {1.0f, 0.5f, kNaN, 0.5f}, 0.0f},
        {"cube misses at the side", ShaderFunction::Cube, {0.5f, 0.0001f}, 0.0f},
        {"cube with a NaN ray misses", ShaderFunction::Cube, {kNaN, 0.0f}, 0.0f},
        {"cube with an infinite ray misses", ShaderFunction::Cube, {kInf, 0.0f}, 0.0f},
    };
    for (const Case& k : cases) {
        // The three trailing arguments are x, y and t, as the InputX, InputY and InputT checks
        // below show; the arithmetic kinds ignore them.
        float got = evaluate(k.kind, k.inputs, 0.25f, 0.75f, 3.0f);
        EXPECT_TRUE(same_bits(got, k.expected)) << k.name << ": got " << got << ", expected " << k.expected;
    }
    // A sine of a general value is compared within a few units in the last place rather than bit
    // for bit.
    EXPECT_FLOAT_EQ(evaluate(ShaderFunction::Sin, std::vector<float>{1.0f}, 0, 0, 0), std::sin(1.0f));
    EXPECT_EQ(evaluate(ShaderFunction::InputX, {}, 0.25f, 0.75f, 3.0f), 0.25f);
    EXPECT_EQ(evaluate(ShaderFunction::InputY, {}, 0.25f, 0.75f, 3.0f), 0.75f);
    EXPECT_EQ(evaluate(ShaderFunction::InputT, {}, 0.25f, 0.75f, 3.0f), 3.0f);
}

// Expected values are given to three decimals, hence the 1e-3 tolerance. The Cube node takes its
// ray coordinates from its two inputs, not from the pixel: evaluate at pixel (0.9, 0.9) must equal
// raytrace_cube at the input coordinates with the same t and the default last argument.
TEST(NodeKinds, CubeFacesOnScreenAndInTheTerrain) {
    const float two_pi = 2.0f * std::numbers::pi_v<float>;
    struct Case {
        const char* face;
        float x, y, t;
        float screen, terrain;
    };
    const Case cases[] = {
        // The camera at (5, 0, 2.5) sees the face (1, 0, 0) at the centre and the top face above it.
        {"(1, 0, 0)", 0.0001f, 0.0001f, 0.0f, 0.092f, -0.191f},
        {"(0, 0, 1)", 0.0f, 0.3f, 0.0f, 0.597f, 0.951f},
        // Half a turn later the camera is at (-5, 0, 2.5) and faces (-1, 0, 0).
        {"(-1, 0, 0)", 0.0001f, 0.0001f, two_pi, 0.308f, 0.591f},
    };
    for (const Case& k : cases) {
        // Passing kScreenCube gives a different value for the same ray than the default argument,
        // so both are checked for each face.
        EXPECT_NEAR(raytrace_cube(k.x, k.y, k.t, kScreenCube), k.screen, 1e-3) << k.face;
        EXPECT_NEAR(raytrace_cube(k.x, k.y, k.t), k.terrain, 1e-3) << k.face;
        float inputs[] = {k.x, k.y};
        EXPECT_EQ(evaluate(ShaderFunction::Cube, inputs, 0.9f, 0.9f, k.t), raytrace_cube(k.x, k.y, k.t))
            << k.face;
    }
    // At y = 0.0001 the rays hit between about -0.44 and 0.44 and miss at +-0.5.
    for (float x : {-0.43f, -0.2f, 0.0f, 0.2f, 0.43f})
        EXPECT_NE(raytrace_cube(x, 0.0001f, 0.0f), 0.0f) << x;
    // A miss returns exactly 0, which is why these use EXPECT_EQ while hits only need to differ
    // from 0.
    for (float x : {-0.5f, -0.46f, 0.46f, 0.5f})
        EXPECT_EQ(raytrace_cube(x, 0.0001f, 0.0f), 0.0f) << x;
}

// At t = 0 the ray through x = 0 does not move along y, and the camera sits at y = 0 inside the side faces:
// that axis bounds nothing and the ray hits the face it would hit a hair to either side.
TEST(NodeKinds, CubeRayParallelToAFacePairUsesTheOtherAxes) {
    // At x = 0 the value must be a number and lie within 1e-6 of the values at x = ±1e-5, for a
    // ray straight ahead and rays above and below it, in both cube variants.
    for (float y : {0.0001f, 0.3f, -0.3f}) {
        float centre = raytrace_cube(0.0f, y, 0.0f);
        EXPECT_FALSE(std::isnan(centre)) << y;
        EXPECT_NEAR(centre, raytrace_cube(1e-5f, y, 0.0f), 1e-6) << y;
        EXPECT_NEAR(centre, raytrace_cube(-1e-5f, y, 0.0f), 1e-6) << y;
        EXPECT_NEAR(raytrace_cube(0.0f, y, 0.0f, kScreenCube), raytrace_cube(1e-5f, y, 0.0f, kScreenCube),
                    1e-6);
    }
}

TEST(NodeKinds, StartingFieldsTitlesAndLabels) {
    // The input kinds start with no fields; the listed kinds start with the literals that the next
    // test turns into computed values.
    EXPECT_TRUE(default_fields(ShaderFunction::InputX).empty());
    EXPECT_TRUE(default_fields(ShaderFunction::InputY).empty());
    EXPECT_TRUE(default_fields(ShaderFunction::InputT).empty());
    EXPECT_EQ(default_fields(ShaderFunction::LineStep),
              (FieldList{{0.0f, false}, {0.0f, false}, {1.0f, false}, {0.0f, false}}));
    EXPECT_EQ(default_fields(ShaderFunction::Modulo), (FieldList{{0.0f, false}, {1.0f, false}}));
    EXPECT_EQ(default_fields(ShaderFunction::Multiply), (FieldList{{1.0f, false}, {1.0f, false}}));
    EXPECT_EQ(default_fields(ShaderFunction::Atan2), (FieldList{{0.0f, false}, {1.0f, false}}));
    EXPECT_EQ(default_fields(ShaderFunction::Divide), (FieldList{{1.0f, false}, {1.0f, false}}));
    // For every kind: one starting field per input, the name round-trips through
    // function_from_name, and labels, where a kind has them, cover each input.
    for (ShaderFunction kind : all_shader_functions()) {
        EXPECT_EQ(default_fields(kind).size(), input_count(kind));
        EXPECT_EQ(function_from_name(function_name(kind)), kind);
        if (auto labels = input_labels(kind)) {
            EXPECT_EQ(labels->size(), input_count(kind));
        }
    }
    // 'add' is not a name function_from_name accepts, and unmatched text gives nullopt.
    EXPECT_EQ(function_from_name("add"), std::nullopt);
    EXPECT_EQ(title(ShaderFunction::Modulo), "sawtooth");
    EXPECT_EQ(title(ShaderFunction::Cube), "raytrace cube");
    EXPECT_EQ(description(ShaderFunction::Step),
              "If 'in' is less than 'threshold', output 0. Otherwise, output 1.");
    // Add has no label list at all, while LineStep names its four inputs in operand order.
    EXPECT_FALSE(input_labels(ShaderFunction::Add));
    auto labels = input_labels(ShaderFunction::LineStep);
    ASSERT_TRUE(labels);
    EXPECT_EQ((std::vector<std::string_view>(labels->begin(), labels->end())),
              (std::vector<std::string_view>{"y", "x", "gradient", "intercept"}));
    // The numeric values are pinned; they match the positions of Cube and InputX in the WGSL table
    // above.
    EXPECT_EQ(static_cast<int>(ShaderFunction::Cube), 15);
    EXPECT_EQ(static_cast<int>(ShaderFunction::InputX), 10);
}

// The starting fields seen through what a fresh, unlinked node computes at a pixel: 1 × 1, 1 / 1, 0 in
// a sawtooth of period 1, the angle of (0, 1), and (y 0, x 0) lying on the line of gradient 1 through 0.
TEST(NodeKinds, FreshNodesComputeFromTheirStartingFields) {
    struct Case {
        ShaderFunction kind;
        float expected;
    };
    // Each kind gets its own new graph, so no link feeds the node. Worked: Atan2 starts with {0,
    // 1}, so a = 0, b = 1 and atan2(b, a) = pi/2; LineStep starts with {0, 0, 1, 0}, giving
    // threshold 0*1 + 0 = 0, and 0 >= 0 gives 1.
    const Case cases[] = {
        {ShaderFunction::Multiply, 1.0f}, {ShaderFunction::Divide, 1.0f},
        {ShaderFunction::Modulo, 0.0f},   {ShaderFunction::Atan2, std::numbers::pi_v<float> / 2.0f},
        {ShaderFunction::LineStep, 1.0f}, {ShaderFunction::InputX, 0.25f},
        {ShaderFunction::InputY, 0.75f},  {ShaderFunction::InputT, 3.0f},
    };
    for (const Case& c : cases) {
        ShaderNodeGraph graph = ShaderNodeGraph::create();
        NodeIndex node = graph.add_node(c.kind, 0.0f, 0.0f);
        // The node is not linked to the output, yet evaluate_inspector_values still stores a value
        // in it.
        graph.evaluate_inspector_values(0.25f, 0.75f, 3.0f);
        const auto& value = graph.dag.node_weight(node)->inspector_value;
        ASSERT_TRUE(value) << function_name(c.kind);
        EXPECT_FLOAT_EQ(*value, c.expected) << function_name(c.kind);
    }
}

TEST(NodeKinds, NodeInfoOfLiveVacantAndMissingSlots) {
    ShaderNodeGraph graph = ShaderNodeGraph::create();
    NodeIndex divide = graph.add_node(ShaderFunction::Divide, 0, 0);
    NodeIndex add = graph.add_node(ShaderFunction::Add, 0, 0);
    ASSERT_EQ(graph.delete_node(add), EditorError::NoError);
    // The deleted Add leaves a vacant slot; node_info gives nothing for it or for index 99, never
    // allocated, and for a live node points at the same stored Node that dag.node_weight returns.
    auto info = node_info(graph, divide);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->node, graph.dag.node_weight(divide));
    EXPECT_EQ(info->title, "divide");
    EXPECT_EQ(info->description, "Divide the first input by the second input.");
    ASSERT_TRUE(info->input_labels);
    EXPECT_EQ((*info->input_labels)[1], "divisor");
    EXPECT_FALSE(node_info(graph, add));
    EXPECT_FALSE(node_info(graph, 99));
}

TEST(NodeKinds, SocketStatesFollowTheLinks) {
    ShaderNodeGraph graph = ShaderNodeGraph::create();
    NodeIndex x = graph.add_node(ShaderFunction::InputX, 0, 0);
    NodeIndex y = graph.add_node(ShaderFunction::InputY, 0, 0);
    NodeIndex step = graph.add_node(ShaderFunction::Step, 0, 0);
    graph.set_literal(step, 0, 0.55f);
    // Socket 1 is linked straight through dag.add_edge with a locked Link, which socket_states
    // reports as LockedLink; a link made by connect reports UnlockedLink, and an open socket
    // reports NoLink while still carrying its literal.
    ASSERT_TRUE(graph.dag.add_edge(y, step, Link{1, true}));
    auto states = graph.socket_states(step);
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0].field.literal_value, 0.55f);
    EXPECT_EQ(states[0].state, SocketState::NoLink);
    EXPECT_EQ(states[1].state, SocketState::LockedLink);
    ASSERT_TRUE(graph.connect(x, step, 0));
    EXPECT_EQ(graph.socket_states(step)[0].state, SocketState::UnlockedLink);
    // A node without inputs and an index that was never allocated both give an empty list.
    EXPECT_TRUE(graph.socket_states(x).empty());
    EXPECT_TRUE(graph.socket_states(42).empty());
}

}  // namespace
