// The walker runs the compiled graph nine times a step: a run must not allocate.
#include "count_allocations.h"
#include "nodes/graph.h"
#include "random_graph.h"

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
        std::uint64_t before = allocation_count();
        for (int i = 0; i < 100; ++i) {
            sum += shader.compiled.run(literals, 0.01f * i, 0.5f, 0.1f * i);
            sum += copy.run(literals, 0.5f, 0.01f * i, 0.0f);
        }
        std::uint64_t after = allocation_count();
        EXPECT_EQ(after, before) << "seed " << seed << " (sum " << sum << ")";
    }
    // The counter itself works.
    std::uint64_t before = allocation_count();
    auto* p = new int(3);
    EXPECT_GT(allocation_count(), before);
    delete p;
}

}  // namespace
