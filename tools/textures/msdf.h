// Multi-channel signed distance fields of glyph outlines.
//
// Each of the three channels holds a signed distance to a subset of the outline's edges, chosen so that
// the median of the channels keeps the outline's corners sharp when the image is sampled with linear
// filtering. A channel value v stands for the distance 4 (v - 0.5) texels, positive inside: 0.5 lies on
// the outline and distances beyond two texels saturate. Texels where the channels would disagree with
// the true inside (clashes of edge colours) fall back to the plain signed distance in all three channels.
#pragma once

#include <vector>

#include "glyph_outline.h"

namespace gf::textures {

inline constexpr double kDistanceRange = 4.0;  // texels covered by the channel's 0..1

// An RGB image, width by height, row-major, three bytes a texel.
std::vector<unsigned char> multi_channel_distance_field(const Outline& outline, int width, int height);

// The true signed distance from a point to the outline (positive inside, by the non-zero rule).
double signed_distance(const Outline& outline, Point p);

}  // namespace gf::textures
