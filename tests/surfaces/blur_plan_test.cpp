// The blurred texture's mip levels and the order of the blur's passes, without a GPU.
#include "surfaces/blur_plan.h"
#include "surfaces/surfaces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace gf::surfaces {
namespace {

TEST(BlurPlan, MipLevelsFollowTheLongerSideCappedAtThree) {
    struct Case {
        std::uint32_t width, height, levels;
    };
    // bit length: 1 -> 1, 2..3 -> 2, 4.. -> 3 or more, capped at 3.
    const Case cases[] = {
        {0, 0, 0}, {1, 1, 1}, {2, 2, 2},     {2, 1, 2},       {1, 3, 2},   {3, 3, 2},
        {4, 4, 3}, {4, 1, 3}, {896, 896, 3}, {1920, 1080, 3}, {1, 896, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(blurred_mip_levels(c.width, c.height), c.levels) << c.width << "x" << c.height;
    }
}

TEST(BlurPlan, PassesWalkDownTheChainAndBackToLevelZero) {
    using enum BlurStage;
    // Three levels: resolve -> 1 -> 2 -> 1 -> 0, four full-screen passes.
    EXPECT_EQ(blur_plan(3),
              (std::vector<BlurPass>{{Down, kResolveTarget, 1}, {Down, 1, 2}, {Up, 2, 1}, {Up, 1, 0}}));
    // A 2 by 2 area: one down pass and one up pass.
    EXPECT_EQ(blur_plan(2), (std::vector<BlurPass>{{Down, kResolveTarget, 1}, {Up, 1, 0}}));
    // A 1 by 1 area has no level to go down to; the picture is carried into level 0 as it is.
    EXPECT_EQ(blur_plan(1), (std::vector<BlurPass>{{Up, kResolveTarget, 0}}));
    EXPECT_TRUE(blur_plan(0).empty());
}

TEST(BlurPlan, EveryPassReadsWhatAnEarlierPassWrote) {
    for (std::uint32_t levels = 1; levels <= kMaxBlurLevels; ++levels) {
        std::vector<bool> written(levels, false);
        for (const BlurPass& pass : blur_plan(levels)) {
            if (pass.source != kResolveTarget) {
                EXPECT_TRUE(written[static_cast<std::size_t>(pass.source)])
                    << "level " << pass.source << " of " << levels;
            }
            EXPECT_NE(pass.source, pass.target);
            written[static_cast<std::size_t>(pass.target)] = true;
        }
        EXPECT_EQ(blur_plan(levels).back().target, 0) << levels;
    }
}

TEST(PhysicalSide, SaturatesFromFloat) {
    EXPECT_EQ(physical_side(-3.0f), 0u);
    EXPECT_EQ(physical_side(std::nanf("")), 0u);
    EXPECT_EQ(physical_side(0.7f), 0u);
    EXPECT_EQ(physical_side(896.9f), 896u);
    EXPECT_EQ(physical_side(1e12f), std::numeric_limits<std::uint32_t>::max());
    EXPECT_EQ(physical_side(std::numeric_limits<float>::infinity()),
              std::numeric_limits<std::uint32_t>::max());
}

}  // namespace
}  // namespace gf::surfaces
