// The game's models, each built from code: a mesh and how it is written to its file.
#pragma once

#include "glb_writer.h"

#include <string>
#include <vector>

namespace gf::tools {

struct ModelFile {
    std::string file;  // name under assets/models/
    Mesh mesh;
    GlbOptions options;
};

ModelFile character_model();
std::vector<ModelFile> node_models();           // body, tray and the sixteen symbols
std::vector<ModelFile> level_models();          // the level machines, begin marker and message box
std::vector<ModelFile> start_machine_models();  // scene display, buttons and tape

}  // namespace gf::tools
