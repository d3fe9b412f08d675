// The level select's view of the world: one entry per level the player has opened, with its scores and
// a preview module of its stored solution, joined by the connections between open levels.
//
//   LevelSelectGraph levels = level_preview_shaders(world, progress);   // indices 0, 1, … in world order
//
// A preview is a stand-alone WGSL module (the common prelude, then the solution's nodes with their
// literals written into the text), shared read-only between the entry and the renderer. A solution
// whose literals have no WGSL spelling (NaN, infinities) or whose constants the compiler refuses gets no
// preview: the level still shows, only without its picture. Nothing here fails.
#pragma once

#include "game/progress/progress.h"
#include "game/world/level.h"
#include "platform/dag/dag.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace gf::nodes {

struct LevelSelectNode {
    std::string name;
    std::optional<LevelScores> scores;
    // The preview module of the player's solution; none for an unsolved level.
    std::shared_ptr<const std::string> preview;
    Vec2 position;  // on the level-select map
    Vec2 start;
    float character_size = 0.025f;
    std::uint32_t world_index = 0;
};

struct LevelSelectLink {};

using LevelSelectGraph = dag::Dag<LevelSelectNode, LevelSelectLink>;

// The open levels of `world` in index order, and the connections whose two ends are both open.
LevelSelectGraph level_preview_shaders(const world::World& world, const PlayerProgress& progress);

}  // namespace gf::nodes
