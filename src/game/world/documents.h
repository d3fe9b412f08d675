// The two documents compiled into the game: the level world and the dialogue lines.
#pragma once

#include <string_view>

namespace gf::world {

// Both stop the program with a fixed message when the build left the document out.
std::string_view world_document();
std::string_view dialogue_document();

}  // namespace gf::world
