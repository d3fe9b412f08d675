/*
 * Reads the world from the embedded document, rejects a world with more levels than kMaxLevels,
 * and wraps the outcome for the title screen as the world or an error's display text.
 */
#include "game/world/level.h"

#include <string>

#include "game/world/documents.h"

namespace gf::world {

Result<World, notation::NotationError> World::from_notation(std::string_view text) {
    return notation::from_text<World>(text);
}

Result<World, IoError> checked_world(World world) {
    // Exactly kMaxLevels levels pass; 257 is rejected, with the count in the message.
    if (world.levels.node_count() > kMaxLevels) {
        return Err(IoError{IoErrorKind::Other, "The world has " + std::to_string(world.levels.node_count()) +
                                                   " levels; the level select shows at most " +
                                                   std::to_string(kMaxLevels)});
    }
    return world;
}

Result<World, IoError> load_world() {
    auto world = World::from_notation(world_document());
    // A parse error becomes an I/O error of kind Other carrying the parser's display text.
    if (!world)
        return Err(IoError{IoErrorKind::Other, world.error().display()});
    return checked_world(std::move(world).value());
}

WorldLoaded world_loaded_message(Result<World, IoError> result) {
    if (!result)
        return WorldLoaded{Err(result.error().display())};
    return WorldLoaded{std::move(result).value()};
}

}  // namespace gf::world
