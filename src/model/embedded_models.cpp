#include "model/embedded_models.h"

#include "platform/embed/embedded_file.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace gf::model {

ModelBytes embedded_model(std::string_view name) {
    auto file = embed::find(name);
    if (!file) stop("Missing embedded model " + std::string(name));
    return *file;
}

void stop(std::string_view message) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
    std::abort();
}

}  // namespace gf::model
