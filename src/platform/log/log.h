// The platform's logger: spdlog writing to standard error, filtered by the SPDLOG_LEVEL environment
// variable ("info", "debug", "gpu=trace,off" ...), errors only when it is unset. The game's own console
// lines go to standard output through a gf::ConsoleSink (base/console.h), never through the logger.
#pragma once

namespace gf::log {

// Call once, first thing in main. A second call is a programming fault and stops the program.
void init_from_environment();

}  // namespace gf::log
