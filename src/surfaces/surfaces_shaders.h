// Internal to the surfaces: the WGSL of the blit and of the two dual-Kawase stages.
#pragma once

#include <string>
#include <string_view>

namespace gf::surfaces::detail {

// "Blit Vertex Shader": the common prelude followed by the blit's `fs_main`.
std::string blit_wgsl();
// "Dual Kawase Shader": `fs_dual_kawase_down` and `fs_dual_kawase_up` with their own `VertexOutput`.
std::string_view dual_kawase_wgsl();

}  // namespace gf::surfaces::detail
