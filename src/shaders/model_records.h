// The WGSL records the node editor's models and the level select's machines both draw with: the coloured
// model vertex, a link tube's instance (the layout of `nodes::LinkInstance`), the copper of the wires
// and the height of the pointer's light over the plane. Both screens light their models the same way;
// their projections differ (each keeps its own `PERSPECTIVE`), so those stay with each screen.
//
//   std::string text(uniform_record_and_binding);
//   text += gf::shaders::model_records();
//   text += own_stages;   // may read `ColourVertexInput`, `LinkInstanceInput`, `WIRE_COLOUR`, `LIGHT_HEIGHT`
#pragma once

#include <string_view>

namespace gf::shaders {

std::string_view model_records();

}  // namespace gf::shaders
