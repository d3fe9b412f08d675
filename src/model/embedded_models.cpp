/*
 * Finds a model's bytes among the embedded files by name; a missing name, like any model failure,
 * goes through stop to fault.
 */
#include "model/embedded_models.h"

#include "base/fault.h"

#include "platform/embed/embedded_file.h"

#include <string>

namespace gf::model {

ModelBytes embedded_model(std::string_view name) {
    auto file = embed::find(name);
    if (!file)
        stop("Missing embedded model " + std::string(name));
    return *file;
}

void stop(std::string_view message) {
    fault(message);
}

}  // namespace gf::model
