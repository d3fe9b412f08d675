// The generated WGSL, byte for byte where the text is fixed, and the compiled graph built beside it.
#include "nodes/graph.h"
#include "nodes/shader_texts.h"
#include "shaders/prelude.h"
#include "support/first_level_graph.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace gf::nodes;

// Output 0, InputX 1, InputY 2, Add 3; links 1 -> 3 socket 0, 2 -> 3 socket 1, 3 -> 0.
ShaderNodeGraph adder_graph(bool y_first = false) {
    ShaderNodeGraph graph = ShaderNodeGraph::create();
    graph.add_node(ShaderFunction::InputX, -2.5f, 1.0f);
    graph.add_node(ShaderFunction::InputY, -2.5f, -1.0f);
    graph.add_node(ShaderFunction::Add, 0.0f, 0.0f);
    if (y_first) {
        // Adds the Y link before the X link. EXPECT_TRUE records a failed connect here but still
        // returns the graph.
        EXPECT_TRUE(graph.connect(2, 3, 1));
        EXPECT_TRUE(graph.connect(1, 3, 0));
    } else {
        EXPECT_TRUE(graph.connect(1, 3, 0));
        EXPECT_TRUE(graph.connect(2, 3, 1));
    }
    EXPECT_TRUE(graph.connect(3, 0, 0));
    return graph;
}

using gf::test::first_level_graph;

// A NodeResult operand indexes the compiled instruction list, not the graph: result(0) below is
// the InputX instruction, which is graph node 1.
Operand result(std::uint64_t i) {
    return {OperandKind::NodeResult, i};
}
// A Literal operand names a literal slot. Slot s is read in WGSL as literals[s / 4], component s %
// 4, so slot 1 is literals[0].y.
Operand literal(std::uint64_t i) {
    return {OperandKind::Literal, i};
}
// Stores the operand count as uint16 and copies the operands into the instruction's fixed array in
// order.
Instruction op(ShaderFunction f, std::vector<Operand> operands) {
    Instruction instruction{f, static_cast<std::uint16_t>(operands.size()), {}};
    for (std::size_t i = 0; i < operands.size(); ++i)
        instruction.operands[i] = operands[i];
    return instruction;
}

TEST(DisplayShader, AdderExample) {
    // WGSL names follow emission order, whatever the graph indices: node_0 is InputX, node_2 the
    // Add and node_3 the output.
    DisplayShader shader = adder_graph().display_shader();
    EXPECT_EQ(shader.wgsl,
              "@fragment\n"
              "fn fs_main(in: VertexOutput) -> @location(0) vec4<f32> {\n"
              "    let node_0 = in.xy.x;\n"
              "    let node_1 = in.xy.y;\n"
              "    let node_2 = node_0 + node_1;\n"
              "    let node_3 = node_2;\n"
              "    return vec4(vec3(circle(in.xy, saturate(node_3))),1.0);\n"
              "}");
    EXPECT_EQ(shader.compiled.instructions(),
              (std::vector<Instruction>{op(ShaderFunction::InputX, {}), op(ShaderFunction::InputY, {}),
                                        op(ShaderFunction::Add, {result(0), result(1)}),
                                        op(ShaderFunction::Output, {result(2)})}));
    // Before any run the results store is empty but already reserved for all four instructions, so
    // running need not grow it.
    EXPECT_TRUE(shader.compiled.results().empty());
    EXPECT_GE(shader.compiled.results().capacity(), 4u);
    // Links made the other way round name the inputs the other way round.
    EXPECT_NE(adder_graph(true).display_shader().wgsl.find("    let node_2 = node_1 + node_0;\n"),
              std::string::npos);
}

TEST(DisplayShader, FirstLevelExampleReadsItsLiteralSlot) {
    // The instruction lists the literal before the InputY result, while the WGSL call passes
    // node_0 first.
    DisplayShader shader = first_level_graph().display_shader();
    EXPECT_EQ(shader.wgsl,
              "@fragment\n"
              "fn fs_main(in: VertexOutput) -> @location(0) vec4<f32> {\n"
              "    let node_0 = in.xy.y;\n"
              "    let node_1 = step(node_0,literals[0].y);\n"
              "    let node_2 = node_1;\n"
              "    return vec4(vec3(circle(in.xy, saturate(node_2))),1.0);\n"
              "}");
    EXPECT_EQ(shader.compiled.instructions(),
              (std::vector<Instruction>{op(ShaderFunction::InputY, {}),
                                        op(ShaderFunction::Step, {literal(1), result(0)}),
                                        op(ShaderFunction::Output, {result(1)})}));
    std::vector<float> literals = first_level_graph().literal_values();
    // The preview test shows the threshold as 0.550. Here y of 0.55 gives 1 and y of 0.56 gives 0,
    // so the step is bright where y is at most the threshold.
    EXPECT_EQ(shader.compiled.run(literals, 0.3f, 0.55f, 0.0f), 1.0f);
    EXPECT_EQ(shader.compiled.run(literals, 0.3f, 0.56f, 0.0f), 0.0f);
}

TEST(DisplayShader, NewGraphAndUnconnectedNodes) {
    // A fresh graph holds only the output node, which reads its own literal slot 0.
    ShaderNodeGraph graph = ShaderNodeGraph::create();
    DisplayShader shader = graph.display_shader();
    EXPECT_EQ(shader.wgsl,
              "@fragment\nfn fs_main(in: VertexOutput) -> @location(0) vec4<f32> {\n"
              "    let node_0 = literals[0].x;\n"
              "    return vec4(vec3(circle(in.xy, saturate(node_0))),1.0);\n}");
    EXPECT_EQ(shader.compiled.instructions(),
              (std::vector<Instruction>{op(ShaderFunction::Output, {literal(0)})}));
    std::vector<float> literals{0.625f};
    // Running twice gives the same value and leaves results() empty, so a run keeps no state for
    // the next call.
    EXPECT_EQ(shader.compiled.run(literals, 0, 0, 0), 0.625f);
    EXPECT_EQ(shader.compiled.run(literals, 0, 0, 0), 0.625f);
    EXPECT_TRUE(shader.compiled.results().empty());

    // Nodes that reach nothing take literal slots but give no line: slot 4 is literals[1].x.
    graph.add_node(ShaderFunction::LineStep, 0, 0);                  // slots 1-4
    NodeIndex sub = graph.add_node(ShaderFunction::Subtract, 0, 0);  // slots 5-6
    ASSERT_TRUE(graph.connect(sub, graph.output, 0));
    shader = graph.display_shader();
    // Subtract becomes node_0 because the LineStep gets no line. Its slots 5 and 6 are read as
    // literals[1].y and literals[1].z.
    EXPECT_NE(shader.wgsl.find("    let node_0 = literals[1].y - literals[1].z;\n"), std::string::npos);
    EXPECT_EQ(shader.wgsl.find("step("), std::string::npos);
    // The two instructions are Subtract and Output; the unreached LineStep gets no instruction
    // either.
    EXPECT_EQ(shader.compiled.instructions().size(), 2u);
    NodeIndex line = 1;
    // Linking into Subtract's socket 1 replaces its slot 6 with the LineStep's expression: slot 2
    // times slot 3 plus slot 4, compared against slot 1.
    ASSERT_TRUE(graph.connect(line, sub, 1));
    EXPECT_NE(
        graph.display_shader().wgsl.find("step(literals[0].z*literals[0].w+literals[1].x,literals[0].y)"),
        std::string::npos);
}

TEST(DisplayShader, ASourceFeedingBothInputsIsEmittedOnce) {
    ShaderNodeGraph graph = ShaderNodeGraph::create();
    NodeIndex x = graph.add_node(ShaderFunction::InputX, 0, 0);
    NodeIndex add = graph.add_node(ShaderFunction::Add, 0, 0);
    ASSERT_TRUE(graph.connect(x, add, 0));
    ASSERT_TRUE(graph.connect(x, add, 1));
    ASSERT_TRUE(graph.connect(add, graph.output, 0));
    DisplayShader shader = graph.display_shader();
    // X is reached through two links but gets one line, and both operands of the Add name node_0.
    // The count of three means X, Add and Output each appear once.
    EXPECT_NE(shader.wgsl.find("    let node_0 = in.xy.x;\n    let node_1 = node_0 + node_0;\n"),
              std::string::npos);
    EXPECT_EQ(shader.compiled.instructions().size(), 3u);
}

// The inspector keeps one array entry per emitted node and picks the pixel's node with in.node,
// mixing in the inspector lines.
TEST(InspectorShader, OutputFedByX) {
    ShaderNodeGraph graph = ShaderNodeGraph::create();
    NodeIndex x = graph.add_node(ShaderFunction::InputX, 0, 0);
    ASSERT_TRUE(graph.connect(x, graph.output, 0));
    EXPECT_EQ(graph.inspector_wgsl(),
              "@fragment\n"
              "fn fs_main(in: VertexOutput) -> @location(0) vec4<f32> {\n"
              "    var nodes = array<f32, 2>();\n"
              "    nodes[0] = in.xy.x;\n"
              "    nodes[1] = nodes[0];let mix_weights = inspector_lines(in.xy);\n"
              "    return vec4(mix(vec3(nodes[in.node]), vec3(0.0,0.0,1.0),mix_weights),in.opacity);\n"
              "}");
}

TEST(InspectorShader, EveryNodeGetsALine) {
    ShaderNodeGraph graph = ShaderNodeGraph::create();
    EXPECT_NE(
        graph.inspector_wgsl().find("    var nodes = array<f32, 1>();\n    nodes[0] = literals[0].x;let mix"),
        std::string::npos);
    // Even an unconnected Sin gets an entry, which reads its own literal slot 1.
    graph.add_node(ShaderFunction::Sin, 0, 0);
    EXPECT_NE(graph.inspector_wgsl().find("    nodes[1] = sin(literals[0].y);"), std::string::npos);
}

TEST(LevelPreview, FirstLevelSolution) {
    // The preview is a complete module: the common prelude, then a body that writes literals
    // inline with three decimals and applies saturate without the circle.
    std::optional<std::string> text = first_level_graph().level_preview_wgsl();
    ASSERT_TRUE(text);
    std::string prelude(gf::shaders::common_prelude());
    ASSERT_EQ(text->substr(0, prelude.size()), prelude);
    EXPECT_EQ(text->substr(prelude.size()),
              "\n@fragment\n"
              "fn fs_main(in: VertexOutput) -> @location(0) vec4<f32> {\n"
              "    let node_0 = in.xy.y;\n"
              "    let node_1 = step(node_0,0.550);\n"
              "    let node_2 = node_1;\n"
              "    return vec4(vec3(saturate(node_2)),1.0);\n"
              "}");
}

TEST(LevelPreview, LiteralsAreWrittenWithThreeDecimals) {
    struct Case {
        float value;
        const char* text;
    };
    // 1.0005 rounds down to 1.000, negative zero keeps its sign, and 123456.789 still prints as
    // 123456.789 after the float conversion.
    for (Case k : {Case{1.0005f, "1.000"}, Case{0.0f, "0.000"}, Case{-0.0f, "-0.000"}, Case{-2.0f, "-2.000"},
                   Case{0.55f, "0.550"}, Case{123456.789f, "123456.789"}}) {
        ShaderNodeGraph graph = ShaderNodeGraph::create();
        graph.set_literal(graph.output, 0, k.value);
        std::string text = *graph.level_preview_wgsl();
        EXPECT_NE(text.find(std::string("let node_0 = ") + k.text + ";"), std::string::npos) << k.text;
    }
    // A literal without a WGSL spelling gives no preview, but only where it is used.
    for (float bad : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                      std::numeric_limits<float>::quiet_NaN()}) {
        ShaderNodeGraph graph = ShaderNodeGraph::create();
        // The bad value sits in an unreached Sin, so the preview survives until the same value is
        // put in the output's own slot.
        NodeIndex unused = graph.add_node(ShaderFunction::Sin, 0, 0);
        graph.set_literal(unused, 0, bad);
        EXPECT_TRUE(graph.level_preview_wgsl());
        graph.set_literal(graph.output, 0, bad);
        EXPECT_FALSE(graph.level_preview_wgsl());
    }
}

// Literal-only nodes are constants the WGSL compiler evaluates itself; one it would refuse gives no preview.
TEST(LevelPreview, ConstantsTheCompilerRefusesGiveNoPreview) {
    struct Case {
        ShaderFunction kind;
        std::vector<float> literals;
        bool preview;
    };
    // 0.0004 is written as 0.000, so the divisor the compiler sees is zero. 3.0e38 times 10 and
    // 3.0e38 plus 3.0e38 overflow, while 3.0e38 minus 3.0e38 is 0. The LineStep case multiplies
    // its second and third fields, which is 3.0e38 squared.
    const Case cases[] = {
        {ShaderFunction::Sqrt, {-1.0f}, false},
        {ShaderFunction::Sqrt, {4.0f}, true},
        {ShaderFunction::Divide, {1.0f, 0.0f}, false},
        {ShaderFunction::Divide, {1.0f, 0.0004f}, false},  // written as 0.000
        {ShaderFunction::Divide, {1.0f, 2.0f}, true},
        {ShaderFunction::Modulo, {1.0f, 0.0f}, false},
        {ShaderFunction::Multiply, {3.0e38f, 10.0f}, false},
        {ShaderFunction::Add, {3.0e38f, 3.0e38f}, false},
        {ShaderFunction::Add, {3.0e38f, -3.0e38f}, true},
        {ShaderFunction::LineStep, {0.0f, 3.0e38f, 3.0e38f, 0.0f}, false},
    };
    for (const Case& k : cases) {
        ShaderNodeGraph graph = ShaderNodeGraph::create();
        NodeIndex n = graph.add_node(k.kind, 0, 0);
        for (std::size_t i = 0; i < k.literals.size(); ++i)
            graph.set_literal(n, i, k.literals[i]);
        ASSERT_TRUE(graph.connect(n, graph.output, 0));
        // The failure message shows only the first literal of the case.
        EXPECT_EQ(graph.level_preview_wgsl().has_value(), k.preview)
            << function_name(k.kind) << " " << k.literals[0];
    }
    // Fed by a link the same node is computed per pixel and is fine.
    ShaderNodeGraph graph = ShaderNodeGraph::create();
    NodeIndex x = graph.add_node(ShaderFunction::InputX, 0, 0);
    // This Divide has a zero literal divisor, but its numerator comes from X, so the node is not a
    // constant.
    NodeIndex divide = graph.add_node(ShaderFunction::Divide, 0, 0);
    graph.set_literal(divide, 1, 0.0f);
    ASSERT_TRUE(graph.connect(x, divide, 0));
    ASSERT_TRUE(graph.connect(divide, graph.output, 0));
    EXPECT_TRUE(graph.level_preview_wgsl());
}

TEST(LevelPreview, ACubeSolutionCarriesTheCubeFunction) {
    ShaderNodeGraph graph = ShaderNodeGraph::create();
    NodeIndex cube = graph.add_node(ShaderFunction::Cube, 0, 0);
    // While the Cube is unreached, the preview leaves out the raytrace_cube function.
    std::string without = *graph.level_preview_wgsl();
    EXPECT_EQ(without.find("fn raytrace_cube"), std::string::npos);
    ASSERT_TRUE(graph.connect(cube, graph.output, 0));
    std::string with = *graph.level_preview_wgsl();
    // Once the Cube is reached, its text sits between the common prelude and the fragment entry
    // point.
    std::string expected_start =
        std::string(gf::shaders::common_prelude()) + std::string(raytrace_cube_wgsl()) + "\n@fragment";
    EXPECT_EQ(with.substr(0, expected_start.size()), expected_start);
}

TEST(ShaderTexts, PreludesAreBuiltFromTheirParts) {
    // shader_prelude is the common prelude followed by the cube text, and that text starts and
    // ends with a newline.
    std::string_view prelude = shader_prelude();
    std::string_view common = gf::shaders::common_prelude();
    std::string_view cube = raytrace_cube_wgsl();
    ASSERT_EQ(prelude.substr(0, common.size()), common);
    EXPECT_EQ(prelude.substr(common.size(), cube.size()), cube);
    EXPECT_EQ(cube.front(), '\n');
    EXPECT_EQ(cube.back(), '\n');
    // 128 vec4 elements give the 512 float literal slots.
    EXPECT_NE(prelude.find("@group(0) @binding(1) var<uniform> literals: array<vec4<f32>,128>;\n"),
              std::string::npos);
    EXPECT_NE(common.find(gf::shaders::pbr_lighting()), std::string::npos);
    EXPECT_EQ(gf::shaders::pbr_lighting().substr(0, 8), "const PI");
    EXPECT_EQ(display_module("body"), std::string(prelude) + "body");
    // The inspector module skips the common prelude: it is its own header, then the cube text,
    // then the body.
    EXPECT_EQ(inspector_module("body"), std::string(inspector_header()) + std::string(cube) + "body");
}

}  // namespace
