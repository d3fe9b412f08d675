// Fills and strokes as triangles: the covered area of convex and concave fills, of strokes with and
// without dashes, and the dash pattern's pieces.
#include "platform/ui/painter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace gf::ui {
namespace {

// Sum of the triangles' areas (overlaps count twice).
float triangle_area(const DrawList& list) {
    // Each group of three indices is one triangle, and its area is half the absolute cross product
    // of two edges, so winding does not matter. The i + 2 bound drops a trailing incomplete group.
    float area = 0;
    for (std::size_t i = 0; i + 2 < list.indices().size(); i += 3) {
        const Vertex& a = list.vertices()[list.indices()[i]];
        const Vertex& b = list.vertices()[list.indices()[i + 1]];
        const Vertex& c = list.vertices()[list.indices()[i + 2]];
        area += std::abs(cross(Vec2{b.x - a.x, b.y - a.y}, Vec2{c.x - a.x, c.y - a.y})) / 2;
    }
    return area;
}

class TessellateTest : public ::testing::Test {
  protected:
    // Every test starts from an empty list for a 400 by 400 canvas. The third value is the scale
    // factor, as FillsScaleWithTheScaleFactor shows.
    void SetUp() override { list.reset({400, 400, 1}); }
    TextSystem text;
    DrawList list;
    Painter painter{list, text};
};

struct FillCase {
    const char* name;
    Path path;
    float area;
};

TEST_F(TessellateTest, FillsCoverTheirArea) {
    constexpr float pi = std::numbers::pi_v<float>;
    std::vector<FillCase> cases;
    cases.push_back({"square", Path().rectangle({10, 10}, {100, 50}), 5000});
    // A 100 by 100 square minus the missing 80 by 80 corner: 10000 - 6400 = 3600.
    cases.push_back({"L shape (concave)",
                     Path::polygon({{0, 0}, {100, 0}, {100, 20}, {20, 20}, {20, 100}, {0, 100}}), 3600});
    // A parallelogram whose 30-wide top and bottom edges are 50 apart: 30 * 50 = 1500.
    cases.push_back({"bar leaning right", Path::polygon({{0, 50}, {35, 0}, {65, 0}, {30, 50}}), 1500});
    cases.push_back({"circle", Path().circle({200, 200}, 50), pi * 2500});
    // Each radius-10 corner removes a 10 by 10 square less a quarter disc, so the four corners
    // take 4 * 100 - pi * 100 from 100 * 60.
    cases.push_back(
        {"rounded rectangle", Path().rounded_rectangle({0, 0}, {100, 60}, 10), 6000 - (4 - pi) * 100});
    cases.push_back({"degenerate line", Path::line({0, 0}, {100, 100}), 0});
    for (const FillCase& c : cases) {
        // The list is cleared for each case so each area counts only that case's triangles.
        list.reset({400, 400, 1});
        painter.fill(c.path, {Colour::white()});
        // The slack is 1% of the expected area plus half a pixel, so the degenerate line may cover
        // at most 0.5.
        EXPECT_NEAR(triangle_area(list), c.area, c.area * 0.01f + 0.5f) << c.name;
    }
}

TEST_F(TessellateTest, FillsScaleWithTheScaleFactor) {
    list.reset({800, 800, 2});
    painter.fill(Path().rectangle({10, 10}, {100, 50}), {Colour::white()});
    // Scale 2 doubles both sides of the 100 by 50 rectangle, so the area is four times 5000.
    EXPECT_NEAR(triangle_area(list), 4 * 5000, 1);
}

TEST_F(TessellateTest, StrokesCoverLengthTimesWidth) {
    painter.stroke(Path::line({0, 100}, {300, 100}), {.width = 4});
    // The line is 300 long and 4 wide, so 1200 leaves no room for the default cap to lengthen the
    // ends.
    EXPECT_NEAR(triangle_area(list), 1200, 1);
}

TEST_F(TessellateTest, RoundCapsAddHalfDiscsAtBothEnds) {
    constexpr float pi = std::numbers::pi_v<float>;
    painter.stroke(Path::line({0, 100}, {300, 100}), {.width = 10, .cap = LineCap::Round});
    // The caps' arcs are chords that stray at most a quarter pixel inside the true circle.
    float disc = pi * 25;
    // Upper bound: 3000 for the body plus two half discs of radius 5, which make one disc of pi *
    // 25, with half a pixel of slack.
    EXPECT_LE(triangle_area(list), 3000 + disc + 0.5f);
    // Lower bound: a loss of at most 0.25 along the whole 2 * pi * 5 circumference.
    EXPECT_GE(triangle_area(list), 3000 + disc - 2 * pi * 5 * 0.25f);
}

TEST_F(TessellateTest, DashesLeaveGapsOfTheirLength) {
    // 100 on, 100 off over 500 pixels: three pieces of 100.
    painter.stroke(Path::line({0, 100}, {500, 100}),
                   {.width = 2, .dash = {.segments = {100, 100}, .offset = 0}});
    // The dashes are on at 0-100, 200-300 and 400-500, each 2 wide: 3 * 100 * 2.
    EXPECT_NEAR(triangle_area(list), 3 * 200, 1);
    list.reset({600, 400, 1});
    // Started 50 into the pattern: 50, 100, 100 on.
    painter.stroke(Path::line({0, 100}, {500, 100}),
                   {.width = 2, .dash = {.segments = {100, 100}, .offset = 50}});
    // With the offset, the on spans are 0-50, 150-250 and 350-450, which make 250 in all, times
    // width 2.
    EXPECT_NEAR(triangle_area(list), 250 * 2, 1);
}

TEST_F(TessellateTest, DashesFollowAClosedRectangleAroundItsCorners) {
    // Perimeter 800 with 100 on, 100 off: half of it drawn.
    painter.stroke(Path().rectangle({50, 50}, {200, 200}), {.width = 2,
                                                            .cap = LineCap::Butt,
                                                            .join = LineJoin::Bevel,
                                                            .dash = {.segments = {100, 100}, .offset = 0}});
    // The slack of 4 allows for the pieces where the outline turns its corners.
    EXPECT_NEAR(triangle_area(list), 400 * 2, 4);
}

TEST_F(TessellateTest, InvalidDashesStrokeSolidAndZeroWidthStrokesNothing) {
    // A negative segment makes the pattern invalid, so the whole 100 by 2 line is drawn.
    painter.stroke(Path::line({0, 0}, {100, 0}), {.width = 2, .dash = {.segments = {-5, 10}, .offset = 0}});
    EXPECT_NEAR(triangle_area(list), 200, 1);
    list.reset({400, 400, 1});
    painter.stroke(Path::line({0, 0}, {100, 0}), {.width = 0});
    // Zero width must add no triangles at all, not just triangles with zero area.
    EXPECT_TRUE(list.indices().empty());
}

TEST_F(TessellateTest, GradientFillsCarryTheirRecord) {
    LinearGradient gradient{{0, 0}, {40, 0}, {}};
    gradient.add_stop(0, Colour{1, 0, 0, 0.05f}).add_stop(1, Colour{1, 0, 0, 0.02f});
    // The offset moves the gradient's start from 0 to 10 and its end from 40 to 50.
    painter.set_offset({10, 0});
    painter.fill_rectangle({0, 0}, {40, 100}, {gradient});
    ASSERT_EQ(list.gradients().size(), 1u);
    EXPECT_EQ(list.gradients()[0].stop_count, 2u);
    EXPECT_FLOAT_EQ(list.gradients()[0].start[0], 10) << "the gradient moves with the canvas";
    EXPECT_FLOAT_EQ(list.gradients()[0].end[0], 50);
    // The vertices themselves must carry the gradient paint tag, not only the list's record.
    EXPECT_EQ(list.vertices()[0].paint, static_cast<std::uint32_t>(PaintKind::Gradient));
}

}  // namespace
}  // namespace gf::ui
