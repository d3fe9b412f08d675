// Writes every model of the game as a binary glTF file into the folder given as the only argument.
// The output depends on nothing but this program's code, so the same build gives the same bytes.
#include "models.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    try {
        std::vector<gf::tools::ModelFile> models;
        models.push_back(gf::tools::character_model());
        for (auto* group :
             {gf::tools::node_models, gf::tools::level_models, gf::tools::start_machine_models}) {
            for (auto& model : group())
                models.push_back(std::move(model));
        }
        for (const auto& model : models) {
            auto bytes = gf::tools::write_glb(model.mesh, model.options);
            std::string path = std::string(argv[1]) + "/" + model.file;
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
            if (!out) {
                std::fprintf(stderr, "could not write %s\n", path.c_str());
                return 1;
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "model generation failed: %s\n", error.what());
        return 1;
    }
    return 0;
}
