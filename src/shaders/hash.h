// The three-way permuted congruential hash the intro's strands and the level select's screen noise both
// draw from: `fn pcg3d(u: vec3<u32>) -> vec3<f32>` gives three well-mixed values in [0, 1] from three
// integers. Put the text before the stages that call it.
#pragma once

#include <string_view>

namespace gf::shaders {

std::string_view pcg3d();

}  // namespace gf::shaders
