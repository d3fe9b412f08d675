// The shared WGSL texts most of the game's shaders are built on, from the embedded shader sources.
//
// `common_prelude()` declares the vertex records, `Bone`, the per-frame `Uniforms` at group 0 binding 0, a
// small physically based lighting library, a hash and the background grid; it has no entry point, and a
// shader is the prelude followed by its own bindings and entry points. `pbr_lighting()` is the lighting
// library alone (from `PI` to `incoming`), for shaders with a uniform record of their own.
// A missing source is a broken build and stops the program with a fixed message.
#pragma once

#include <string_view>

namespace gf::shaders {

std::string_view common_prelude();
std::string_view pbr_lighting();
// The WGSL `Uniforms` record (the layout of ActiveLevelUniforms), shared by the prelude and the inspector.
std::string_view uniforms_record();

// An embedded shader source by its name under assets/shaders/ ("raytrace_cube.wgsl").
std::string_view shader_source(std::string_view name);

}  // namespace gf::shaders
