// The selection rectangle's dashed outline as filled shapes: where the dashes lie, that their round caps
// and joins are there, and that no pixel is covered twice (no two dashes overlap and no dash overlaps
// itself), which is what lets a translucent outline blend once.
#include "nodes/overlay/dashed_outline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace gf::nodes {
namespace {

using Polygon = std::vector<gf::Vec2>;

Polygon polygon_of(const ui::Path& path) {
    Polygon points;
    for (const auto& s : path.segments()) {
        if (s.verb == ui::Path::Verb::MoveTo || s.verb == ui::Path::Verb::LineTo)
            points.push_back(s.a);
    }
    return points;
}

bool contains(const Polygon& poly, gf::Vec2 p) {
    bool inside = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const gf::Vec2& a = poly[i];
        const gf::Vec2& b = poly[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

// Whether two edges cross at a point inside both (touching ends do not count).
bool cross(gf::Vec2 a, gf::Vec2 b, gf::Vec2 c, gf::Vec2 d) {
    auto side = [](gf::Vec2 p, gf::Vec2 q, gf::Vec2 r) { return gf::cross(q - p, r - p); };
    float d1 = side(c, d, a), d2 = side(c, d, b), d3 = side(a, b, c), d4 = side(a, b, d);
    const float eps = 1e-4f;
    return ((d1 > eps && d2 < -eps) || (d1 < -eps && d2 > eps)) &&
           ((d3 > eps && d4 < -eps) || (d3 < -eps && d4 > eps));
}

bool simple(const Polygon& poly) {
    const std::size_t n = poly.size();
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1)
                continue;  // neighbours through the closing edge
            if (cross(poly[i], poly[(i + 1) % n], poly[j], poly[(j + 1) % n]))
                return false;
        }
    }
    return true;
}

std::vector<Polygon> outline(gf::Vec2 top_left, Size size) {
    std::vector<Polygon> out;
    for (const ui::Path& p : dashed_rectangle_outline(top_left, size, 3.0f, {100.0f, 100.0f}))
        out.push_back(polygon_of(p));
    return out;
}

int coverage(const std::vector<Polygon>& dashes, gf::Vec2 p) {
    int n = 0;
    for (const Polygon& d : dashes)
        n += contains(d, p);
    return n;
}

// A 150 by 100 rectangle at (10, 20): 500 px round, so dashes start at 0 (top edge), 200 (down the
// right edge from (160, 70), round the bottom-right corner to (110, 120)) and 400 (up the left edge
// from the bottom-left corner, stopping a line width short of the first dash).
TEST(DashedOutline, DashesLieAlongTheOutlineFromTheTopLeftCorner) {
    auto dashes = outline({10, 20}, {150, 100});
    ASSERT_EQ(dashes.size(), 3u);
    struct Case {
        gf::Vec2 p;
        int covered;
        const char* what;
    };
    const Case cases[] = {
        {{60, 20}, 1, "middle of the first dash"},
        {{60, 21.4f}, 1, "inside its 1.5 px half width"},
        {{60, 21.6f}, 0, "outside it"},
        {{115, 20}, 0, "the gap after it"},
        {{8.7f, 20}, 1, "the round start cap"},
        {{8.4f, 20}, 0, "past the cap"},
        {{160, 100}, 1, "down the right edge"},
        {{161.0f, 121.0f}, 1, "the round join outside the corner (1.41 from it)"},
        {{161.2f, 121.2f}, 0, "beyond the join (1.70 from the corner)"},
        {{135, 120}, 1, "along the bottom"},
        {{10, 70}, 1, "up the left edge"},
        {{10, 21.0f}, 1, "the first dash's cap, not the last one's"},
        {{85, 70}, 0, "the inside of the rectangle"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(coverage(dashes, c.p), c.covered) << c.what << " (" << c.p.x << ", " << c.p.y << ")";
    }
}

TEST(DashedOutline, EveryPixelIsCoveredAtMostOnce) {
    for (Size size : {Size{150, 100}, Size{294.5f, 196.4f}, Size{40, 30}, Size{600, 5}}) {
        auto dashes = outline({0, 0}, size);
        ASSERT_FALSE(dashes.empty());
        for (const Polygon& d : dashes)
            EXPECT_TRUE(simple(d)) << size.width << " x " << size.height;
        int worst = 0;
        for (float y = -3; y <= size.height + 3; y += 0.37f) {
            for (float x = -3; x <= size.width + 3; x += 0.37f)
                worst = std::max(worst, coverage(dashes, {x, y}));
        }
        EXPECT_LE(worst, 1) << size.width << " x " << size.height;
    }
}

TEST(DashedOutline, AFlatRectangleIsADashedLine) {
    auto dashes = outline({0, 50}, {450, 0});
    ASSERT_EQ(dashes.size(), 3u);  // 0, 200 and 400 (to 450)
    EXPECT_EQ(coverage(dashes, {50, 50}), 1);
    EXPECT_EQ(coverage(dashes, {150, 50}), 0);
    EXPECT_EQ(coverage(dashes, {449, 50}), 1);
}

TEST(DashedOutline, NothingForAPatternOrWidthWithoutLength) {
    EXPECT_TRUE(dashed_rectangle_outline({0, 0}, {100, 100}, 3, {100, 0}).empty());
    EXPECT_TRUE(dashed_rectangle_outline({0, 0}, {100, 100}, 3, {0, 100}).empty());
    EXPECT_TRUE(dashed_rectangle_outline({0, 0}, {100, 100}, 0, {100, 100}).empty());
    EXPECT_TRUE(dashed_rectangle_outline({0, 0}, {0, 0}, 3, {100, 100}).empty());
    EXPECT_TRUE(dashed_rectangle_outline({0, 0}, {NAN, 10}, 3, {100, 100}).empty());
}

}  // namespace
}  // namespace gf::nodes
