/*
 * Finds shader texts embedded in the program by name under "shaders/" and joins the shared prelude
 * pieces into one text.
 */
#include "scene/prelude.h"

#include "platform/embed/embedded_file.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace gf::scene {

std::string_view shader_source(std::string_view name) {
    std::string path = "shaders/";
    path += name;
    auto text = embed::find_text(path);
    // A missing source stops the program here, so callers never receive an absent result.
    if (!text) {
        std::fprintf(stderr, "Embedded shader source missing: %s\n", path.c_str());
        std::abort();
    }
    return *text;
}

std::string_view pbr_lighting() { return shader_source("pbr_lighting.wgsl"); }

// The uniform record is written once, in uniforms.wgsl; the prelude and the inspector both build on it.
std::string_view uniforms_record() { return shader_source("uniforms.wgsl"); }

std::string_view common_prelude() {
    // Joined once on the first call; the static keeps the returned view valid for every later
    // call.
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

}  // namespace gf::scene
