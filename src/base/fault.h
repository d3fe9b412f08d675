// fault: the one way the game stops on a broken invariant — a programming error, or embedded data or
// GPU set-up that cannot be as it is ("Invalid GLTF file!", "Default shader is invalid!"). It writes
// the fixed text and a line break to standard error and aborts. Anything a player, a file or the
// network can cause is a Result instead, never a fault.
#pragma once

#include <string_view>

namespace gf {

[[noreturn]] void fault(std::string_view text);

// Stops with `text` unless `condition` holds.
inline void fault_unless(bool condition, std::string_view text) {
    if (!condition)
        fault(text);
}

}  // namespace gf
