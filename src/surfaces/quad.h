// The full-screen quad vertex stage that the offscreen surfaces and the level scene draw with: a
// 4-vertex triangle strip over the corners (0, 0), (1, 0), (0, 1), (1, 1), handed on as `xy`
// (perspective-correct at sample frequency, as the common prelude's `VertexOutput` reads it), with clip
// position 2 * xy - 1 at depth 0.
#pragma once

#include <string_view>

namespace gf::surfaces {

// SCENE_QUAD_WGSL: `vs_main` only.
std::string_view scene_quad_wgsl();

}  // namespace gf::surfaces
