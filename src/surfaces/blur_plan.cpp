#include "surfaces/blur_plan.h"

#include <algorithm>
#include <bit>

namespace gf::surfaces {

std::uint32_t blurred_mip_levels(std::uint32_t width, std::uint32_t height) {
    return std::min<std::uint32_t>(std::bit_width(std::max(width, height)), kMaxBlurLevels);
}

std::vector<BlurPass> blur_plan(std::uint32_t mip_levels) {
    std::vector<BlurPass> passes;
    if (mip_levels == 0)
        return passes;
    if (mip_levels == 1) {
        passes.push_back({BlurStage::Up, kResolveTarget, 0});
        return passes;
    }
    // Down: the resolve target into level 1, then level i into level i + 1.
    for (int level = 1; level < static_cast<int>(mip_levels); ++level) {
        passes.push_back({BlurStage::Down, level == 1 ? kResolveTarget : level - 1, level});
    }
    // Up: from the top of the chain, level j into level j - 1, down to level 0.
    for (int level = static_cast<int>(mip_levels) - 1; level >= 1; --level) {
        passes.push_back({BlurStage::Up, level, level - 1});
    }
    return passes;
}

}  // namespace gf::surfaces
