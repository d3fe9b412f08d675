// What the level select builds once from its entries for drawing: one connection tube curve per link
// between open levels, and the preview modules of the solved levels with their map positions.
#pragma once

#include "game/level_select/level_preview.h"
#include "nodes/editor/geometry.h"

#include <memory>
#include <string>
#include <vector>

namespace gf::game {

struct PreviewShaderInstance {
    Vec2 position;  // the level's map position
    std::shared_ptr<const std::string> wgsl;
};

// One curve per connection, level by level and within a level in the order of its outgoing links: the
// tubes of one level leave its machine side by side 0.2331 apart, drop downwards and enter the next
// machine from above.
std::vector<nodes::LinkCurve> level_connection_curves(const nodes::LevelSelectGraph& levels);

// The preview modules, in level order, moved out of the entries (an entry keeps none afterwards).
std::vector<PreviewShaderInstance> take_preview_shaders(nodes::LevelSelectGraph& levels);

}  // namespace gf::game
