// The walker worked out again from its rules, apart from the game's own walker: fixed steps of
// 896 / (144 · R) s from the level's start over the terrain of a graph's values, each step marking the
// goals the foot or the head is strictly inside, then sampling the 3 by 3 cells, choosing the move by
// the nine cases of the step rule and pulling the velocity towards it. It answers the step at which the
// last goal is touched: the level's completing step, whose run time is the level's time score.
#pragma once

#include "game/world/level.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace gf::test {

// The terrain: the graph's value at scene point (x, y) at run time t seconds.
using Terrain = std::function<float(float x, float y, float t)>;

struct ReferenceLevel {
    Vec2 start;
    std::vector<world::Goal> goals;
    float character_size = 0.025f;
    std::uint32_t resolution = 896;
};

inline std::optional<std::uint64_t> reference_completing_step(const ReferenceLevel& level,
                                                              const Terrain& terrain,
                                                              std::uint64_t max_steps) {
    const auto r = static_cast<std::int64_t>(level.resolution);
    const float rf = static_cast<float>(level.resolution);
    // The step in seconds, as the game keeps it: whole nanoseconds.
    const double step_ns = std::floor(896.0 / (144.0 * double(level.resolution)) * 1e9);
    std::int64_t x = static_cast<std::int64_t>(level.start.x * rf);
    std::int64_t y = static_cast<std::int64_t>(level.start.y * rf);
    float vx = 0, vy = 0;
    int heading = +1;  // direction 0: towards +x
    std::vector<bool> touched(level.goals.size(), false);
    std::size_t left = level.goals.size();
    if (left == 0)
        return 0;

    for (std::uint64_t k = 1; k <= max_steps; ++k) {
        const double t_ns = double(k) * step_ns;
        const float t = static_cast<float>(t_ns / 1e9);
        // The head, 1.8 character sizes from the foot, across the direction of travel.
        const float speed = std::sqrt(vx * vx + vy * vy);
        const float ox = speed == 0 ? 0 : -vy / speed * 1.8f * level.character_size;
        const float oy = speed == 0 ? 1.8f * level.character_size : vx / speed * 1.8f * level.character_size;
        const float px = float(x) / rf, py = float(y) / rf;
        for (std::size_t g = 0; g < level.goals.size(); ++g) {
            if (touched[g])
                continue;
            const world::Goal& goal = level.goals[g];
            const float fx = goal.position.x - px, fy = goal.position.y - py;
            const float hx = goal.position.x - (px + ox), hy = goal.position.y - (py + oy);
            const float r2 = goal.radius * goal.radius;
            if (fx * fx + fy * fy < r2 || hx * hx + hy * hy < r2) {
                touched[g] = true;
                if (--left == 0)
                    return k;
            }
        }
        // Free: below 128 at the run's start values; outside the scene is solid.
        auto free = [&](std::int64_t cx, std::int64_t cy) {
            if (cx < 0 || cy < 0 || cx >= r || cy >= r)
                return false;
            const float v = terrain(float(cx) / rf, float(cy) / rf, t);
            const float scaled = v * 255;
            const int byte = std::isnan(scaled) ? 0 : static_cast<int>(std::clamp(scaled, 0.0f, 255.0f));
            return byte < 128;
        };
        const bool c = free(x, y), f = free(x + heading, y), u = free(x, y + 1), d = free(x, y - 1);
        const bool fu = free(x + heading, y + 1), fd = free(x + heading, y - 1);
        int dx = 0, dy = 0;
        if (c) {
            if (d) {
                dy = -1;  // falls
            } else if (f) {
                dx = heading;
                dy = fd ? -1 : 0;  // down the edge, or along the ground
            } else if (fu) {
                dx = heading;
                dy = 1;  // up a one-cell step
            } else if (!fd) {
                heading = -heading;  // a wall with ground ahead of it: turns round
            }
        } else if (!f && !d && fu) {
            dx = heading;
            dy = 1;
        } else if (u) {
            dy = 1;  // inside the ground: rises
        }
        x += dx;
        y += dy;
        const float len = std::sqrt(float(dx * dx + dy * dy));
        const float ux = len == 0 ? 1.0f : float(dx) / len;
        const float uy = len == 0 ? 0.0f : float(dy) / len;
        vx = (vx + 0.030927777f * ux) * 0.97f;
        vy = (vy + 0.030927777f * uy) * 0.97f;
    }
    return std::nullopt;
}

}  // namespace gf::test
