// The walker's terrain sampler: CompiledGraph::run on chains of nodes, in ns per instruction, beside a
// plain recursive evaluation of the same graph (one ShaderFunction evaluate per node) as the baseline.
#include "nodes/graph.h"

#include <benchmark/benchmark.h>

namespace {

using namespace gf::nodes;

// InputX, then `length` nodes of `kind`, each fed by the one before at socket 0, into the output.
ShaderNodeGraph chain(ShaderFunction kind, int length) {
    ShaderNodeGraph graph = ShaderNodeGraph::create();
    NodeIndex previous = graph.add_node(ShaderFunction::InputX, 0, 0);
    for (int i = 0; i < length; ++i) {
        NodeIndex n = graph.add_node(kind, 0, 0);
        // Only kinds with a second field get 0.37 there, at field 1; socket 0 always takes the
        // previous node, so one-input kinds such as Sin just chain.
        if (graph.dag.node_weight(n)->fields.size() > 1)
            graph.set_literal(n, 1, 0.37f);
        (void)graph.connect(previous, n, 0);
        previous = n;
    }
    (void)graph.connect(previous, graph.output, 0);
    return graph;
}

// Evaluates a node's linked inputs before the node itself, recursing toward InputX; a chain of
// length L makes L plus two evaluate calls per sample, counting InputX and the output.
float recursive_value(const ShaderNodeGraph& graph, NodeIndex n, float x, float y, float t) {
    const Node& node = *graph.dag.node_weight(n);
    // The array holds kMaxFields floats, so it needs no node to have more fields than that.
    float inputs[kMaxFields];
    for (std::size_t k = 0; k < node.fields.size(); ++k) {
        auto link = graph.input_link(n, k);
        // An unlinked socket takes its field's literal; the link's second member is the upstream
        // node evaluated in its place.
        inputs[k] = link ? recursive_value(graph, link->second, x, y, t) : node.fields[k].literal_value;
    }
    return evaluate(node.function, std::span<const float>(inputs, node.fields.size()), x, y, t);
}

void report(benchmark::State& state, std::size_t instructions) {
    // kIsRate divides the total by elapsed seconds and kInvert flips it into seconds per
    // instruction: 1,000 iterations of 10 instructions in 20 µs gives 20e-6 / 10,000, so 2 ns.
    state.counters["ns_per_instruction"] =
        benchmark::Counter(static_cast<double>(state.iterations() * instructions),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["instructions"] = static_cast<double>(instructions);
}

void compiled(benchmark::State& state, ShaderFunction kind) {
    ShaderNodeGraph graph = chain(kind, static_cast<int>(state.range(0)));
    DisplayShader shader = graph.display_shader();
    std::vector<float> literals = graph.literal_values();
    float x = 0.1f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(shader.compiled.run(literals, x, 0.5f, 0.25f));
        // Moves x a little each iteration, so each call works on a different input.
        x += 1e-6f;
    }
    report(state, shader.compiled.instructions().size());
}

void recursive(benchmark::State& state, ShaderFunction kind) {
    ShaderNodeGraph graph = chain(kind, static_cast<int>(state.range(0)));
    // Counted from the compiled shader, so both benchmarks divide by the same instruction count.
    std::size_t instructions = graph.display_shader().compiled.instructions().size();
    float x = 0.1f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(recursive_value(graph, graph.output, x, 0.5f, 0.25f));
        x += 1e-6f;
    }
    report(state, instructions);
}

// Registers each kind at chain lengths 1, 4, 16 and 64, compiled and recursive side by side.
#define GF_CHAIN_BENCHMARKS(Kind)                                                              \
    BENCHMARK_CAPTURE(compiled, Kind, ShaderFunction::Kind)->Arg(1)->Arg(4)->Arg(16)->Arg(64); \
    BENCHMARK_CAPTURE(recursive, Kind, ShaderFunction::Kind)->Arg(1)->Arg(4)->Arg(16)->Arg(64)

GF_CHAIN_BENCHMARKS(Add);
GF_CHAIN_BENCHMARKS(Multiply);
GF_CHAIN_BENCHMARKS(Step);
GF_CHAIN_BENCHMARKS(Sin);
GF_CHAIN_BENCHMARKS(Atan2);
GF_CHAIN_BENCHMARKS(Cube);

}  // namespace

BENCHMARK_MAIN();
