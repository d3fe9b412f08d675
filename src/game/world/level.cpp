#include "game/world/level.h"

#include "game/world/documents.h"

namespace gf::world {

Result<World, notation::NotationError> World::from_notation(std::string_view text) {
    return notation::from_text<World>(text);
}

Result<World, IoError> load_world() {
    auto world = World::from_notation(world_document());
    if (!world) return Err(IoError{IoErrorKind::Other, world.error().display()});
    return std::move(world).value();
}

WorldLoaded world_loaded_message(Result<World, IoError> result) {
    if (!result) return WorldLoaded{Err(result.error().display())};
    return WorldLoaded{std::move(result).value()};
}

}  // namespace gf::world
