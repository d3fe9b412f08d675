#include "game/world/documents.h"

#include <cstdio>
#include <cstdlib>

#include "platform/embed/embedded_file.h"

namespace gf::world {

namespace {
std::string_view embedded(std::string_view name, const char* missing) {
    auto text = embed::find_text(name);
    if (!text) {
        std::fputs(missing, stderr);
        std::abort();
    }
    return *text;
}
}  // namespace

std::string_view world_document() {
    return embedded("documents/world.notation", "The world document is missing from the build!\n");
}

std::string_view dialogue_document() {
    return embedded("documents/dialogue.notation", "The dialogue document is missing from the build!\n");
}

}  // namespace gf::world
