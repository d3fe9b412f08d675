// The level select's WGSL: the level machines on the map, the connection tubes, the begin marker, the
// start machine a level flight reveals (scene display, tape, buttons, noisy screen, ribbon cable), the
// dialogue boxes and the vertex stage under each level's preview.
//
//   auto module = gf::gpu::create_shader_module(device, "Level select level vertex shader",
//                                               gf::game::level_vertex_wgsl());
//
// Every map stage places model points with the same projection: a model vertex (x, y, z) at offset o
// lands on the map point (o.x + x, o.y − z, o.z + y) (the model's up axis is the map's depth) and is
// drawn in a mild perspective that lifts towards the start machine's display as `height_adjust` grows.
// The texts are built once, when the pipelines are.
#pragma once

#include <cstdint>
#include <string>

namespace gf::game {

// The ribbon cable: three pieces of sixteen strands by sixteen segments.
inline constexpr std::uint32_t kRibbonPieces = 3;
inline constexpr std::uint32_t kRibbonSegments = 768;
inline constexpr std::uint32_t kRibbonRecordBytes = 96;
// A ring of sixteen sides drawn as a strip: tubes and ribbon strands.
inline constexpr std::uint32_t kTubeRingVertices = 34;

std::string level_vertex_wgsl();
std::string inner_bitz_fragment_wgsl();
std::string shell_fragment_wgsl();
std::string lights_fragment_wgsl();
std::string wires_fragment_wgsl();
std::string screen_fragment_wgsl();
std::string link_vertex_wgsl();
std::string link_fragment_wgsl();
std::string begin_wgsl();
std::string scene_display_wgsl();
std::string tape_wgsl();
std::string buttons_wgsl();
std::string noise_wgsl();
std::string message_box_wgsl();
std::string preview_vertex_wgsl();
std::string ribbon_compute_wgsl();
std::string ribbon_vertex_wgsl();

}  // namespace gf::game
