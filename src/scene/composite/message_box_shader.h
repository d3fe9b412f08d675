// The dialogue boxes of the level screen: a unit box model stretched per instance to the box's size,
// lit by the node editor's three lights and showing the blurred editor through it.
#pragma once

#include <string_view>

namespace gf::scene {

// "Scene Message Box Shader": the uniform record at group 0 binding 0, the blurred layer at group 1
// binding 0, `vs_main` and `fs_main`.
std::string_view message_box_wgsl();

}  // namespace gf::scene
