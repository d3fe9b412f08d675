// Solutions of the seven levels of the embedded world, built from each level's starting graph through
// the graph's own edits, as a player would build them in the editor.
#pragma once

#include "nodes/graph.h"

#include <cstdint>
#include <vector>

namespace gf::test {

inline constexpr std::uint32_t kLevelCount = 7;

enum class Solution {
    Best,    // the quickest the test knows
    Slower,  // the same nodes, a walk that takes longer (the same as Best where the level allows no other)
};

// Edits the level's starting graph into a solution; false when an edit was refused.
bool build_solution(std::uint32_t level, Solution which, nodes::ShaderNodeGraph& graph);

// The order, by index into the level's goals, in which the walker touches them on the best solution.
std::vector<std::size_t> collection_order(std::uint32_t level);

}  // namespace gf::test
