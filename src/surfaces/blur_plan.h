// The blur's pass plan as data: which image each dual-Kawase pass reads and writes, in order.
//
// The blurred texture has up to three mip levels. The chain halves the picture on the way down and
// doubles it on the way up, ending full size in level 0:
//   3 levels: resolve -> 1 -> 2 -> 1 -> 0   (two down passes, two up passes)
//   2 levels: resolve -> 1 -> 0
//   1 level (a 1 by 1 area): one up pass from the resolve target into level 0, so the blurred
//   picture is still the picture rather than whatever the texture held.
// `Surfaces::blur` records exactly this list; nothing here touches the GPU.
#pragma once

#include <cstdint>
#include <vector>

namespace gf::surfaces {

inline constexpr std::uint32_t kMaxBlurLevels = 3;

// Mip levels of the blurred texture for a drawing area: min(bit length of max(width, height), 3).
std::uint32_t blurred_mip_levels(std::uint32_t width, std::uint32_t height);

enum class BlurStage { Down, Up };

// An image a blur pass reads or writes: level `level` of the blurred texture, or the resolve target.
inline constexpr int kResolveTarget = -1;

struct BlurPass {
    BlurStage stage = BlurStage::Down;
    int source = kResolveTarget;
    int target = 0;
    friend bool operator==(const BlurPass&, const BlurPass&) = default;
};

// The passes for a blurred texture of `mip_levels` levels (none for 0).
std::vector<BlurPass> blur_plan(std::uint32_t mip_levels);

}  // namespace gf::surfaces
