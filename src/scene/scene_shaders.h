// The WGSL texts of the level scene's own stages (the player's shader comes from the graph).
//
// "Scene Vertex Shader": the common prelude and the scene quad, whose `xy` is the corner plus
// `camera_position`, so the player's `fs_main` receives scene coordinates.
// "Goal Fragment Shader" (GOAL_WGSL): its own `Uniforms`, the goal ring's `vs_main` (252 vertices per
// goal: a band 0.2 r wide along a turning hypotrochoid, fading in along its length) and `fs_main`.
// "Scene Blit Shaders" (SCENE_BLIT_WGSL): its own `Uniforms`; `fs_main` draws a layer in straight alpha
// with the inspector's blue cross-hairs, `fs_numerals` the glowing digits 0 and 1 over the player's layer.
#pragma once

#include <string>

namespace gf::scene {

std::string scene_vertex_wgsl();
std::string goal_wgsl();
std::string scene_blit_wgsl();

}  // namespace gf::scene
