// The dialogue boxes of the level screen: a unit box model stretched per instance to the box's size,
// lit by the node editor's three lights and showing the blurred editor through it.
#pragma once

#include <string_view>

namespace gf::scene {

// "Scene Message Box Shader": the uniform record at group 0 binding 0, the blurred layer at group 1
// binding 0, `vs_main` and `fs_main`.
std::string_view message_box_wgsl();

// The box's records and stages alone, for a screen that draws the same boxes under a uniform record of
// its own: they go after a `uniforms` binding whose record has `scale` and `aspect_ratio` (f32), the
// `LightContribution` record and the lighting library (`shaders::pbr_lighting()`). They declare
// `VertexInput`, `MessageBoxInstance`, `VertexOutput`, `PERSPECTIVE` and the texture at group 1 binding 0.
std::string_view message_box_stages_wgsl();

}  // namespace gf::scene
