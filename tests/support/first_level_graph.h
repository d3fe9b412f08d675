// The first level's starting graph as the tests build it: Output 0, InputY 1 at (−2.5, 0), Step 2 at
// (0, 0) with its edge 0.55; InputY feeds the Step's socket 1 and the Step feeds the Output.
#pragma once

#include "nodes/graph.h"

namespace gf::test {

nodes::ShaderNodeGraph first_level_graph();

}  // namespace gf::test
