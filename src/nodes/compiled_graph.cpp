/*
 * Validates an instruction list once, so that `run` can read operands by plain indexing, then
 * evaluates the instructions in order. Each result is appended to a scratch vector, and the last
 * one is the graph's value. Copies take the instructions and literal bound but get an empty
 * scratch of their own with the same capacity.
 */
#include "nodes/compiled_graph.h"

#include "base/fault.h"

#include "nodes/graph/evaluate_inline.h"

namespace gf::nodes {
CompiledGraph::CompiledGraph(std::vector<Instruction> instructions) : instructions_(std::move(instructions)) {
    for (std::size_t i = 0; i < instructions_.size(); ++i) {
        const Instruction& instruction = instructions_[i];
        // Checked first because every position at or past operand_count must hold the default
        // operand, which a count above the array size would leave no room for.
        if (instruction.operand_count > kMaxFields)
            fault("An instruction has more than four operands");
        for (std::size_t k = 0; k < kMaxFields; ++k) {
            const Operand& operand = instruction.operands[k];
            if (k >= instruction.operand_count) {
                // Unused positions must equal Operand{} (Zero, index 0), which `run` reads like
                // any other operand and which yields 0.0.
                if (operand != Operand{})
                    fault("An instruction uses an operand past its count");
                continue;
            }
            switch (operand.kind) {
                case OperandKind::NodeResult:
                    // In `run` an index at or above the instruction's own position would name a
                    // slot that has not been pushed yet; instruction 3 may read results 0 to 2.
                    if (operand.index >= i)
                        fault("An instruction reads a result that is not computed before it");
                    break;
                case OperandKind::Literal:
                    // Keeps the highest literal index plus one: operands reading literals 0 and 5
                    // give a bound of 6.
                    literal_bound_ = std::max(literal_bound_, operand.index + 1);
                    break;
                case OperandKind::Zero:
                    if (operand.index != 0)
                        fault("A zero operand has an index");
                    break;
                default:
                    // Any other value would index past the three bases that `run` reads through.
                    fault("An instruction has an operand of unknown kind");
            }
        }
    }
    // One slot per instruction, so push_back in `run` never reallocates.
    results_.reserve(instructions_.size());
}

CompiledGraph::CompiledGraph(const CompiledGraph& other)
    : instructions_(other.instructions_), literal_bound_(other.literal_bound_) {
    results_.reserve(instructions_.size());
}

CompiledGraph& CompiledGraph::operator=(const CompiledGraph& other) {
    if (this != &other) {
        instructions_ = other.instructions_;
        literal_bound_ = other.literal_bound_;
        // Cleared before the reserve so that the scratch is empty between runs, as `run` expects.
        results_.clear();
        results_.reserve(instructions_.size());
    }
    return *this;
}

float CompiledGraph::run(std::span<const float> literals, float x, float y, float t) {
    if (instructions_.empty())
        fault("A compiled graph without instructions was run");
    if (literals.size() < literal_bound_)
        fault("A compiled graph was run with too few literal values");
    // Static, so its address in `bases` stays valid; every Zero operand reads index 0 of it.
    static constexpr float kZero = 0.0f;
    // Operand kinds index these bases, so reading an operand is one load without a branch; result
    // indices are checked at construction and literal indices against `literal_bound_` above.
    const float* bases[3] = {results_.data(), literals.data(), &kZero};
    auto read = [&bases](const Operand& operand) {
        return bases[static_cast<std::size_t>(operand.kind)][operand.index];
    };
    for (const Instruction& instruction : instructions_) {
        const auto& o = instruction.operands;
        // All four operand values are passed every time; positions past operand_count read 0.0.
        results_.push_back(detail::evaluate_values(instruction.function, instruction.operand_count,
                                                   read(o[0]), read(o[1]), read(o[2]), read(o[3]), x, y, t));
    }
    // The last instruction's result is the graph's value; clearing keeps the capacity for the next
    // run.
    float value = results_.back();
    results_.clear();
    return value;
}

}  // namespace gf::nodes
