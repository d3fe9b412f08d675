// Writes one mesh as a binary glTF 2.0 file: a JSON chunk and a binary chunk, laid out the same way
// every time so that the same mesh gives the same bytes. Colours are stored as normalised 16-bit RGBA,
// joints as 8-bit and indices as 16-bit values.
#pragma once

#include "geometry.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace gf::tools {

struct Joint {
    std::string name;
    int parent = -1;   // index into the joint list, -1 for the skin's root
    V3 rest_position;  // where the joint rests in model space
};

struct GlbOptions {
    std::string node_name;
    std::string mesh_name;
    bool normals = true;
    bool colours = true;
    bool uvs = false;
    bool morph = false;
    std::string skin_name;      // empty: no skin
    std::vector<Joint> joints;  // in skin order
};

std::vector<std::uint8_t> write_glb(const Mesh& mesh, const GlbOptions& options);

}  // namespace gf::tools
