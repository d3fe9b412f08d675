/*
 * Finds each embedded document by its fixed path and stops the program through fault with a fixed
 * message when the document is absent.
 */
#include "game/world/documents.h"

#include "base/fault.h"

#include "platform/embed/embedded_file.h"

namespace gf::world {

namespace {
std::string_view embedded(std::string_view name, std::string_view missing) {
    auto text = embed::find_text(name);
    // fault is relied on not to return here, since the next line dereferences the lookup's result.
    if (!text)
        fault(missing);
    return *text;
}
}  // namespace

std::string_view world_document() {
    return embedded("documents/world.notation", "The world document is missing from the build!");
}

std::string_view dialogue_document() {
    return embedded("documents/dialogue.notation", "The dialogue document is missing from the build!");
}

}  // namespace gf::world
