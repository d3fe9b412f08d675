// The walker's rule and its conversions: the nine cases of a step, the cell bytes and the sampling of
// the cells around the walker.
#include "automaton/automaton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

namespace gf {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// A neighbourhood drawn as three rows, top row first: '.' open (0), '#' solid (200), 'E' outside the
// scene (255), '?' a cell the rule must not care about (alternates per test run).
Neighbourhood picture(std::string_view rows, std::uint8_t unread) {
    Neighbourhood around;
    std::size_t i = 0;
    for (char c : rows) {
        if (c == '/' || c == ' ')
            continue;
        around.cells[i++] = c == '.' ? 0 : c == '#' ? 200 : c == 'E' ? 255 : unread;
    }
    EXPECT_EQ(i, 9u) << rows;
    return around;
}

struct StepCase {
    int rule;
    std::string_view rows;  // drawn for a walker heading +x; the test mirrors it for −x
    int dx, dy;
    MoveKind kind;
    bool turns;
};

// '?' marks cells the case leaves unread, so every combination of the cells that matter is pinned.
const StepCase kStepCases[] = {
    {1, "??? / ?.? / ?.?", 0, -1, MoveKind::Fall, false},
    {2, "??? / ?.. / ?#.", 1, -1, MoveKind::Diagonal, false},
    {3, "??? / ?.. / ?##", 1, 0, MoveKind::Walk, false},
    {4, "??. / ?.# / ?#?", 1, 1, MoveKind::Diagonal, false},
    {5, "??# / ?.# / ?#.", 0, 0, MoveKind::Stay, false},
    {6, "??# / ?.# / ?##", 0, 0, MoveKind::Stay, true},
    {7, "??. / ?## / ?#?", 1, 1, MoveKind::Diagonal, false},
    {8, "?.# / ?## / ?#?", 0, 1, MoveKind::Rise, false},
    {8, "?.? / ?#. / ?#?", 0, 1, MoveKind::Rise, false},
    {8, "?.? / ?## / ?.?", 0, 1, MoveKind::Rise, false},
    {9, "?## / ?## / ?#?", 0, 0, MoveKind::Stay, false},
    {9, "?#? / ?#. / ?#?", 0, 0, MoveKind::Stay, false},
    {9, "?#? / ?## / ?.?", 0, 0, MoveKind::Stay, false},
};

Neighbourhood mirrored(const Neighbourhood& around) {
    Neighbourhood flipped;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            flipped.cells[static_cast<std::size_t>(row * 3 + column)] =
                around.cells[static_cast<std::size_t>(row * 3 + 2 - column)];
        }
    }
    return flipped;
}

TEST(AutomatonStep, NineCasesInBothHeadings) {
    for (const StepCase& c : kStepCases) {
        for (std::uint8_t unread : {std::uint8_t{0}, std::uint8_t{255}}) {
            SCOPED_TRACE(testing::Message()
                         << "case " << c.rule << " " << c.rows << " unread=" << int(unread));
            Automaton right;
            const AutomatonMove to_right = right.step(picture(c.rows, unread));
            EXPECT_EQ(to_right, (AutomatonMove{c.dx, c.dy, c.kind, true}));
            EXPECT_EQ(right.direction, c.turns ? 1 : 0);

            Automaton left{.direction = 1};
            const AutomatonMove to_left = left.step(mirrored(picture(c.rows, unread)));
            EXPECT_EQ(to_left, (AutomatonMove{-c.dx, c.dy, c.kind, false}));
            EXPECT_EQ(left.direction, c.turns ? 0 : 1);
        }
    }
}

TEST(AutomatonStep, SceneEdgeReadsAsSolid) {
    // At x = 0 heading −x on level ground, the outside column is a wall: the walker turns round.
    Automaton automaton{.direction = 1};
    const AutomatonMove move = automaton.step(picture("E.. / E.. / E##", 0));
    EXPECT_EQ(move, (AutomatonMove{0, 0, MoveKind::Stay, false}));
    EXPECT_EQ(automaton.direction, 0);
    // The next step walks the other way.
    EXPECT_EQ(automaton.step(picture("E.. / E.. / E##", 0)), (AutomatonMove{1, 0, MoveKind::Walk, true}));
}

TEST(AutomatonStep, ThresholdAndPolarityDecideWhatIsFree) {
    const Automaton start;
    EXPECT_TRUE(start.is_free(0));
    EXPECT_TRUE(start.is_free(127));
    EXPECT_FALSE(start.is_free(128));
    EXPECT_FALSE(start.is_free(255));
    const Automaton inverted{.polarity = 0, .threshold = 10};
    EXPECT_FALSE(inverted.is_free(9));
    EXPECT_TRUE(inverted.is_free(10));
}

TEST(BrightnessByte, ClampsTruncatesAndReadsNaNAsZero) {
    struct Case {
        float value;
        std::uint8_t byte;
    };
    const Case cases[] = {
        {kNaN, 0},   {-kNaN, 0},   {-kInf, 0},   {-1.0f, 0},      {0.0f, 0},
        {-0.0f, 0},  {0.5f, 127},  {1.0f, 255},  {0.999f, 254},   {2.0f, 255},
        {kInf, 255}, {0.0040f, 1}, {0.0039f, 0}, {0.50196f, 127}, {0.50197f, 128},
    };
    for (const Case& c : cases)
        EXPECT_EQ(brightness_byte(c.value), c.byte) << c.value;
}

TEST(SaturatingConversions, FloatToCellAndCellArithmetic) {
    EXPECT_EQ(saturating_i32(kNaN), 0);
    EXPECT_EQ(saturating_i32(kInf), kMax);
    EXPECT_EQ(saturating_i32(-kInf), kMin);
    EXPECT_EQ(saturating_i32(3e9f), kMax);
    EXPECT_EQ(saturating_i32(-3e9f), kMin);
    EXPECT_EQ(saturating_i32(2147483648.0f), kMax);
    EXPECT_EQ(saturating_i32(-2147483648.0f), kMin);
    EXPECT_EQ(saturating_i32(2.9f), 2);
    EXPECT_EQ(saturating_i32(-2.9f), -2);
    EXPECT_EQ(saturating_i32(0.2f * 896.0f), 179);

    EXPECT_EQ(saturating_add(kMax, 1), kMax);
    EXPECT_EQ(saturating_add(kMin, -1), kMin);
    EXPECT_EQ(saturating_add(5, -1), 4);
}

struct Probe {
    float x, y, t;
};

TEST(NeighbourhoodSample, EvaluatesOnlyCellsInsideAtTheirLowerLeftCorner) {
    std::vector<Probe> probes;
    // The brightness is x itself, so each byte shows which column was read.
    const auto brightness = [&](float x, float y, float t) {
        probes.push_back({x, y, t});
        return x;
    };
    const Neighbourhood around = Neighbourhood::sample(brightness, 0, 3, 1.5f, 4.0f);
    // Column x − 1 is outside; rows y + 1 = 4 is outside too.
    EXPECT_EQ(around.cells, (std::array<std::uint8_t, 9>{255, 255, 255, 255, 0, 63, 255, 0, 63}));
    ASSERT_EQ(probes.size(), 4u);
    EXPECT_FLOAT_EQ(probes[0].x, 0.0f);
    EXPECT_FLOAT_EQ(probes[0].y, 0.75f);
    EXPECT_FLOAT_EQ(probes[1].x, 0.25f);
    EXPECT_FLOAT_EQ(probes[3].y, 0.5f);
    for (const Probe& p : probes)
        EXPECT_EQ(p.t, 1.5f);
    // Row 0 is above the walker: at(0, 1) is the cell (x, y + 1).
    EXPECT_EQ(around.at(0, 1), 255);
    EXPECT_EQ(around.at(1, -1), 63);
}

TEST(NeighbourhoodSample, CellsNearTheEndsOfTheRangeDoNotWrap) {
    int calls = 0;
    const auto brightness = [&](float, float, float) {
        ++calls;
        return 0.0f;
    };
    // A walker at the largest cell in a scene that large: x + 1 is past the scene, not a negative cell.
    const Neighbourhood high = Neighbourhood::sample(brightness, kMax, kMax, 0.0f, 4e9f);
    EXPECT_EQ(high.at(1, 0), 255);
    EXPECT_EQ(high.at(0, 1), 255);
    EXPECT_EQ(high.at(0, 0), 255);  // kMax equals the saturated side, so it is outside too
    EXPECT_EQ(high.at(-1, -1), 0);
    const Neighbourhood low = Neighbourhood::sample(brightness, kMin, kMin, 0.0f, 896.0f);
    EXPECT_EQ(low.cells, (std::array<std::uint8_t, 9>{255, 255, 255, 255, 255, 255, 255, 255, 255}));
    EXPECT_EQ(calls, 1);
}

TEST(NeighbourhoodSample, ResolutionWithoutCellsIsAllOutside) {
    int calls = 0;
    const auto brightness = [&](float, float, float) {
        ++calls;
        return 0.0f;
    };
    for (float resolution : {kNaN, 0.0f, -5.0f, 0.5f}) {
        const Neighbourhood around = Neighbourhood::sample(brightness, 0, 0, 0.0f, resolution);
        EXPECT_EQ(around.at(0, 0), 255) << resolution;
    }
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace gf
