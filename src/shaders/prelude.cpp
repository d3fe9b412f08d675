/*
 * Looks up embedded WGSL sources by name and assembles the shared prelude from five of them in a
 * fixed order.
 */
#include "shaders/prelude.h"

#include "base/fault.h"

#include "platform/embed/embedded_file.h"

#include <string>

namespace gf::shaders {

// Sources are looked up under the "shaders/" prefix of the embedded files; a missing one is
// reported through `fault` with the full path.
std::string_view shader_source(std::string_view name) {
    std::string path = "shaders/";
    path += name;
    auto text = embed::find_text(path);
    if (!text)
        fault("Embedded shader source missing: " + path);
    return *text;
}

std::string_view pbr_lighting() {
    return shader_source("pbr_lighting.wgsl");
}

// The uniform record is written once, in uniforms.wgsl; the prelude and the inspector both build on it.
std::string_view uniforms_record() {
    return shader_source("uniforms.wgsl");
}

std::string_view common_prelude() {
    // Built once, on the first call, and kept in a function-local static, so every returned view
    // points at the same joined string.
    static const std::string text = [] {
        std::string joined(shader_source("prelude_records.wgsl"));
        joined += uniforms_record();
        joined += shader_source("prelude_lighting_records.wgsl");
        joined += shader_source("pbr_lighting.wgsl");
        joined += shader_source("prelude_tail.wgsl");
        return joined;
    }();
    return text;
}

}  // namespace gf::shaders
