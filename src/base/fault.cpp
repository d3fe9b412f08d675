/*
 * Prints the fault text on standard error and flushes it before aborting.
 */
#include "base/fault.h"

#include <cstdio>
#include <cstdlib>

namespace gf {

void fault(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    std::abort();
}

}  // namespace gf
