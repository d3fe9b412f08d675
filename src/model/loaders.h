// Model loading: the game's embedded binary glTF files turned into vertex and index lists.
//
//   auto mesh = gf::model::load_mesh_colour(gf::model::embedded_model(gf::model::kNodeBase));
//   if (!mesh) gf::model::stop(mesh.error());   // the model is part of the program
//
// Each loader reads mesh 0, primitive 0 of the file (further meshes and primitives are ignored), takes
// the attributes its vertex type needs from set 0, builds one vertex per element and widens the indices
// to u32. A file that lacks what the loader needs gives the game's fixed message as the error ("No
// normal field on mesh!", ...); a file that does not parse gives "Invalid GLTF file!" followed by the
// parser's text. Nothing here touches the GPU (see model_buffers.h).
#pragma once

#include "base/result.h"
#include "model/vertex.h"

#include <cstddef>
#include <span>
#include <string>

namespace gf::model {

using ModelBytes = std::span<const std::byte>;

Result<LoadedMesh<PlanarVertex>, std::string> load_mesh_positions(ModelBytes bytes);
Result<LoadedMesh<NormalVertex>, std::string> load_mesh_normals(ModelBytes bytes);
Result<LoadedMesh<ColourVertex>, std::string> load_mesh_colour(ModelBytes bytes);
Result<LoadedMesh<ColourUvVertex>, std::string> load_mesh_uv_colour(ModelBytes bytes);
Result<LoadedMesh<SkinnedVertex>, std::string> load_mesh_skinned(ModelBytes bytes);
Result<LoadedMesh<MorphVertex>, std::string> load_mesh_morph(ModelBytes bytes);

}  // namespace gf::model
