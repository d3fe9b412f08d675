/*
 * Joins the compiled-in roots with a relative part.
 */
#include "support/paths.h"

namespace gf::test {

namespace {

std::string joined(std::string_view root, std::string_view relative) {
    std::string path(root);
    // An empty relative part gives the bare root, with no trailing slash.
    if (!relative.empty())
        path.append("/").append(relative);
    return path;
}

}  // namespace

std::string source_path(std::string_view relative) {
    return joined(GF_SOURCE_DIR, relative);
}

std::string binary_path(std::string_view relative) {
    return joined(GF_BINARY_DIR, relative);
}

}  // namespace gf::test
