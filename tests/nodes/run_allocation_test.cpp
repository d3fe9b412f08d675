// The walker runs the compiled graph nine times a step: a run must not allocate.
#include "nodes/graph.h"
#include "random_graph.h"
#include "support/allocation_counter.h"

#include <gtest/gtest.h>

namespace {

using namespace gf::nodes;

TEST(CompiledGraphRun, MakesNoAllocation) {
    for (std::uint32_t seed = 1; seed <= 50; ++seed) {
        ShaderNodeGraph graph = random_graph(seed);
        DisplayShader shader = graph.display_shader();
        CompiledGraph copy = shader.compiled;
        std::vector<float> literals = graph.literal_values();
        float sum = 0.0f;
        gf::test::AllocationCounter counter;
        for (int i = 0; i < 100; ++i) {
            sum += shader.compiled.run(literals, 0.01f * i, 0.5f, 0.1f * i);
            sum += copy.run(literals, 0.5f, 0.01f * i, 0.0f);
        }
        EXPECT_EQ(counter.allocations(), 0) << "seed " << seed << " (sum " << sum << ")";
    }
    // The counter itself works.
    gf::test::AllocationCounter counter;
    auto* p = new int(3);
    EXPECT_GT(counter.allocations(), 0);
    delete p;
}

}  // namespace
