#include "base/console.h"

#include <cstdio>

namespace gf {

void print_line(std::string_view line) {
    // Whole lines, also when a worker's line (a link that failed to open) meets the main thread's.
    flockfile(stdout);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    funlockfile(stdout);
}

}  // namespace gf
