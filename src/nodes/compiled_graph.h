// CompiledGraph: the player's graph as a flat list of instructions for the processor, the terrain the
// walker samples. Built by `ShaderNodeGraph::display_shader` in the same pass and order as the level
// display shader, so picture and terrain are one function of (x, y, t).
//
// `run` is a straight loop over the instructions: operands are earlier results, literal slots of the
// caller's list, or zero; results go into a buffer sized when the graph is built, so a run never
// allocates. A literal index outside the caller's list, or a graph without instructions, is a programming
// fault and stops the program.
#pragma once

#include "nodes/graph/elements.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace gf::nodes {

enum class OperandKind : std::uint64_t {
    NodeResult = 0,  // the result of the instruction at `index`, always an earlier one
    Literal = 1,     // literal slot `index`
    Zero = 2,        // a position past the operand count; reads as 0.0
};

struct Operand {
    OperandKind kind = OperandKind::Zero;
    std::uint64_t index = 0;
    friend bool operator==(const Operand&, const Operand&) = default;
};

struct Instruction {
    ShaderFunction function = ShaderFunction::Output;
    std::uint16_t operand_count = 0;
    std::array<Operand, kMaxFields> operands{};
    friend bool operator==(const Instruction&, const Instruction&) = default;
};

class CompiledGraph {
  public:
    CompiledGraph() = default;
    // Checks that every result operand names an earlier instruction (a programming fault otherwise).
    explicit CompiledGraph(std::vector<Instruction> instructions);
    // A copy gets its own result buffer with the same room.
    CompiledGraph(const CompiledGraph& other);
    CompiledGraph& operator=(const CompiledGraph& other);
    CompiledGraph(CompiledGraph&&) = default;
    CompiledGraph& operator=(CompiledGraph&&) = default;

    const std::vector<Instruction>& instructions() const { return instructions_; }
    // Scratch of `run`; empty between runs, with room for one result per instruction.
    const std::vector<float>& results() const { return results_; }
    // One more than the highest literal slot an operand reads (0 when none does).
    std::uint64_t literal_bound() const { return literal_bound_; }

    // The graph's value at pixel (x, y) and time t, with the literal slots in `literals`.
    float run(std::span<const float> literals, float x, float y, float t);

  private:
    std::vector<Instruction> instructions_;
    std::vector<float> results_;
    std::uint64_t literal_bound_ = 0;
};

}  // namespace gf::nodes
