// The WGSL of the node editor: one text per shader module of the editor's pipelines, built from a shared
// header (the uniform record, the vertex records and the editor's projection and channel colouring) and
// the shared lighting library. The texts are part of the program; a module that does not compile is a
// broken build, caught by the GPU tests.
//
// The editor is seen from above with a slight perspective: a world point W (editor units, z towards the
// viewer) lands in clip space at W · scale · (1, aspect, 1) + (pan, 0.5) with w = 1 - 0.2 · z · scale.
// Models are modelled y-up, so model (x, y, z) lies at (x, -z, y) in the editor plane.
#pragma once

#include <string_view>

namespace gf::nodes::node_shaders {

std::string_view body_vertex();      // "Node Shader"
std::string_view symbol_vertex();    // "Symbol Shader"
std::string_view link_vertex();      // "Link Shader"
std::string_view opaque_fragment();  // "Node/Link Frag shader", over the first pass
std::string_view glass_fragment();   // "Node/Link Frag shader", reading the blurred first pass
std::string_view background();       // "Node Background Shaders"
std::string_view sockets();          // "Node Socket Shaders"
std::string_view outline();          // "Node Outline Shaders"
std::string_view tray_vertex();      // "Node Preview Tray Shader"
std::string_view preview_vertex();   // "Node Editor Preview Vertex Shader", with its placeholder fragment

}  // namespace gf::nodes::node_shaders
