// A launcher, a service manager or a script can start the game with standard input, output or error
// closed (`glimmerfen <&- >&-`). The next file, pipe or socket the game opened would then take that
// number, and the game's own lines would be written into it: into the signal watcher's pipe, a save,
// the X connection. Each closed one is opened on /dev/null instead (for reading for standard input, for
// writing for the other two), so a closed descriptor costs only its lines, as a closed pipe does.
//
//   ui::open_closed_standard_streams();   // first thing in main, before any file, pipe or thread
#pragma once

#include "base/result.h"

#include <string>

namespace gf::ui {

// Fails only when /dev/null itself cannot be opened, saying why; what was open stays as it was.
Result<Ok, std::string> open_closed_standard_streams();

}  // namespace gf::ui
