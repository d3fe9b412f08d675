/*
 * Builds the level-select graph from the world in two passes. The first copies each unlocked
 * level's map data, scores and preview text into a new node and records the new index. The second
 * re-adds the world's edges whose two ends were both kept.
 */
#include "game/level_select/level_preview.h"

#include <vector>

namespace gf::nodes {

LevelSelectGraph level_preview_shaders(const world::World& world, const PlayerProgress& progress) {
    LevelSelectGraph levels;
    // Where each world level landed in the result, for the connections.
    std::vector<std::optional<dag::NodeIndex>> kept(world.levels.node_bound());
    for (dag::NodeIndex index = 0; index < world.levels.node_bound(); ++index) {
        const world::Level* level = world.levels.node_weight(index);
        // The unlock check goes by `short_name`, and so do the score and solution lookups below.
        if (level == nullptr || !progress.unlocked.contains(level->short_name))
            continue;
        LevelSelectNode node{.name = level->name,
                             .position = level->position,
                             .start = level->start,
                             .character_size = level->character_size.value_or(0.025f),
                             .world_index = index};
        if (auto scores = progress.level_progress.find(level->short_name);
            scores != progress.level_progress.end()) {
            node.scores = scores->second;
        }
        if (auto solution = progress.solutions.find(level->short_name);
            solution != progress.solutions.end()) {
            // A preview is attached only when the solution yields WGSL text; otherwise the node
            // keeps a null preview.
            if (auto text = solution->second.level_preview_wgsl()) {
                node.preview = std::make_shared<const std::string>(std::move(*text));
            }
        }
        kept[index] = levels.add_node(std::move(node));
    }
    // Edge indices run up to the bound, so vacant edge slots have to be skipped.
    for (dag::EdgeIndex edge = 0; edge < world.levels.edge_bound(); ++edge) {
        if (!world.levels.contains_edge(edge))
            continue;
        const auto& from = kept[world.levels.edge_source(edge)];
        const auto& to = kept[world.levels.edge_target(edge)];
        // The world is acyclic, so its connections between open levels are too.
        if (from && to)
            (void)levels.add_edge(*from, *to, LevelSelectLink{});
    }
    return levels;
}

}  // namespace gf::nodes
