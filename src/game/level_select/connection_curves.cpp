/*
 * Turns the level-select graph into drawing data: cubic tube curves for its links, and the preview
 * modules moved out of its entries. Each curve is built from four Bézier control points and stored
 * in power-basis form, as a start point plus three coefficient vectors.
 */
#include "game/level_select/connection_curves.h"

#include <cmath>

namespace gf::game {

std::vector<nodes::LinkCurve> level_connection_curves(const nodes::LevelSelectGraph& levels) {
    std::vector<nodes::LinkCurve> curves;
    for (dag::NodeIndex a = 0; a < levels.node_bound(); ++a) {
        const nodes::LevelSelectNode* from = levels.node_weight(a);
        if (from == nullptr)
            continue;
        // `n` counts the curves already made from this level, and each one shifts the next start
        // point by 0.2331 along x. A link whose target is missing does not advance it.
        float n = 0.0f;
        for (dag::EdgeIndex edge : levels.outgoing(a)) {
            const nodes::LevelSelectNode* to = levels.node_weight(levels.edge_target(edge));
            if (to == nullptr)
                continue;
            const Vec2 p0{from->position.x - 0.771919f + 0.2331f * n, from->position.y - 0.64997f};
            const Vec2 p3{to->position.x - 1.097f, to->position.y + 0.5198f};
            // `h` is 0.4 of the vertical drop, and it moves p1 straight down from p0 and p2
            // straight up from p3; for example, p0.y = 0 and p3.y = -2 give h = 0.8, p1.y = -0.8
            // and p2.y = -1.2.
            const float h = 0.4f * std::abs(p3.y - p0.y);
            const Vec2 p1{p0.x, p0.y - h};
            const Vec2 p2{p3.x, p3.y + h};
            nodes::LinkCurve curve;
            curve.p0 = p0;
            // These are the Bézier-to-polynomial coefficients, so the point at t is p0 + c1·t +
            // c2·t² + c3·t³, and t = 1 gives back p3.
            curve.c1 = Vec2{3.0f * (p1.x - p0.x), 3.0f * (p1.y - p0.y)};
            curve.c2 = Vec2{3.0f * (p0.x - 2.0f * p1.x + p2.x), 3.0f * (p0.y - 2.0f * p1.y + p2.y)};
            curve.c3 = Vec2{p3.x - p0.x + 3.0f * (p1.x - p2.x), p3.y - p0.y + 3.0f * (p1.y - p2.y)};
            curve.radius = 0.05f;
            // One segment per 0.1 of straight-line distance, truncated; for example, a distance of
            // 0.25 gives 2 segments, and anything under 0.1 gives 0.
            curve.segments = std::trunc(std::hypot(p3.x - p0.x, p3.y - p0.y) / 0.1f);
            curves.push_back(curve);
            n += 1.0f;
        }
    }
    return curves;
}

// Every entry is left without a preview, so a second call on the same graph answers an empty list.
std::vector<PreviewShaderInstance> take_preview_shaders(nodes::LevelSelectGraph& levels) {
    std::vector<PreviewShaderInstance> previews;
    for (dag::NodeIndex i = 0; i < levels.node_bound(); ++i) {
        nodes::LevelSelectNode* level = levels.node_weight(i);
        if (level == nullptr || !level->preview)
            continue;
        previews.push_back(PreviewShaderInstance{level->position, std::move(level->preview)});
        level->preview.reset();
    }
    return previews;
}

}  // namespace gf::game
