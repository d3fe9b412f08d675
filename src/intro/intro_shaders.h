// The intro's WGSL: the strands' compute and render stages over their own uniform record, and the blit
// of the intro's resolved picture onto the frame. The character uses the shared skinning stages.
#pragma once

#include <string>

namespace gf::intro {

// 32 by 32 strands of 64 segments each, one storage record per segment.
inline constexpr unsigned kStrandsPerSide = 32;
inline constexpr unsigned kSegmentsPerStrand = 64;
inline constexpr unsigned kStrandWorkgroupSide = 16;
inline constexpr unsigned kStrandInstances = kStrandsPerSide * kStrandsPerSide * kSegmentsPerStrand;
// One record of the storage buffer: seven vec3 and the radius.
inline constexpr unsigned kStrandRecordBytes = 112;

// "Noodle instance compute shader": the strand header and `create_instances`.
std::string strand_compute_wgsl();
// "Intro Tubes Vertex and Fragment Shader": the strand header, the lighting library, `vs_main` and
// `fs_main`.
std::string strand_render_wgsl();
// "Intro Blit Vertex Shader": the common prelude and the blit's `fs_main`.
std::string intro_blit_wgsl();

}  // namespace gf::intro
