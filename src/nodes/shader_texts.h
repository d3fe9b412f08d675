// The stored WGSL texts the generated shaders are compiled with, taken from the embedded assets.
// A missing text is a broken build and stops the program with a fixed message.
#pragma once

#include <string>
#include <string_view>

namespace gf::nodes {

// `raytrace_cube(x, y)`, the cube node on screen; begins and ends with a line break.
std::string_view raytrace_cube_wgsl();
// The level display shader's prelude: the common prelude, the cube, the `literals` uniform and `circle`.
std::string_view shader_prelude();
// The node previews' header: `Uniforms`, the preview `VertexOutput`, `literals` and `inspector_lines`.
std::string_view inspector_header();

// What is validated for the display shader and for the previews: the stored texts, then the generated body.
std::string display_module(std::string_view body);
std::string inspector_module(std::string_view body);

}  // namespace gf::nodes
