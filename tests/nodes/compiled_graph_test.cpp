// The compiled graph against the inspector's evaluation of the same graph, bit for bit.
#include "nodes/graph.h"
#include "random_graph.h"

#include <gtest/gtest.h>

#include <bit>
#include <random>

namespace {

using namespace gf::nodes;

// For 1000 random graphs, compares the compiled run at 8 sample points against the inspector
// evaluation of the output node. The comparison is on the float's bit pattern, so even a
// difference between -0 and +0 fails.
TEST(CompiledGraph, RunEqualsTheInspectorValueOfTheOutput) {
    // A fixed seed makes the sample points repeatable, so a failure message names a reproducible
    // case.
    std::mt19937 rng(20261215);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_real_distribution<float> time(0.0f, 30.0f);
    for (std::uint32_t seed = 1; seed <= 1000; ++seed) {
        ShaderNodeGraph graph = random_graph(seed);
        DisplayShader shader = graph.display_shader();
        std::vector<float> literals = graph.literal_values();
        for (int sample = 0; sample < 8; ++sample) {
            // The first sample of each graph pins t to 0. The others draw t from 0..30.
            float x = unit(rng), y = unit(rng), t = sample == 0 ? 0.0f : time(rng);
            graph.evaluate_inspector_values(x, y, t);
            float expected = *graph.dag.node_weight(graph.output)->inspector_value;
            float got = shader.compiled.run(literals, x, y, t);
            ASSERT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(expected))
                << "seed " << seed << " at (" << x << ", " << y << ", " << t << "): " << got << " vs "
                << expected << "\n"
                << describe(graph);
            // After each run the results buffer is left with no elements.
            ASSERT_TRUE(shader.compiled.results().empty());
        }
    }
}

// A copied CompiledGraph keeps reserved result storage of at least one slot per instruction and
// produces the same bits as the graph it was copied from.
TEST(CompiledGraph, ACopyRunsOnItsOwnBuffer) {
    ShaderNodeGraph graph = random_graph(7);
    DisplayShader shader = graph.display_shader();
    CompiledGraph copy = shader.compiled;
    EXPECT_GE(copy.results().capacity(), copy.instructions().size());
    std::vector<float> literals = graph.literal_values();
    EXPECT_EQ(std::bit_cast<std::uint32_t>(copy.run(literals, 0.3f, 0.4f, 1.0f)),
              std::bit_cast<std::uint32_t>(shader.compiled.run(literals, 0.3f, 0.4f, 1.0f)));
}

// run and the constructor stop the process, with these messages, when their preconditions fail.
TEST(CompiledGraphDeathTest, BrokenInvariantsStop) {
    EXPECT_DEATH(CompiledGraph().run({}, 0, 0, 0), "without instructions");
    // The instruction reads literal slot 3, but the run below passes only slots 0 to 2.
    CompiledGraph reads_slot_3({Instruction{ShaderFunction::Output, 1, {Operand{OperandKind::Literal, 3}}}});
    std::vector<float> three{1, 2, 3};
    EXPECT_DEATH(reads_slot_3.run(three, 0, 0, 0), "too few literal values");
    // The construction check fails because instruction 0 reads NodeResult 0, which is its own
    // result and so is not computed before it.
    EXPECT_DEATH(
        CompiledGraph({Instruction{ShaderFunction::Output, 1, {Operand{OperandKind::NodeResult, 0}}}}),
        "not computed before");
}

}  // namespace
