/*
 * Builds the WGSL module texts that get validated by joining embedded shader sources in front of a
 * generated body. The two shared headers are built on first call and kept in function-local
 * statics, so later calls return views into the same strings.
 */
#include "nodes/shader_texts.h"

#include "shaders/prelude.h"

#include <string>

namespace gf::nodes {

std::string_view raytrace_cube_wgsl() {
    return shaders::shader_source("raytrace_cube.wgsl");
}

std::string_view shader_prelude() {
    // The lambda runs once under the language's static-local rules, so the returned view stays
    // valid for the rest of the program.
    static const std::string text = [] {
        std::string joined(shaders::common_prelude());
        joined += raytrace_cube_wgsl();
        joined += shaders::shader_source("level_display.wgsl");
        return joined;
    }();
    return text;
}

std::string_view inspector_header() {
    static const std::string text = [] {
        std::string joined(shaders::uniforms_record());
        joined += shaders::shader_source("inspector_header.wgsl");
        return joined;
    }();
    return text;
}

std::string display_module(std::string_view body) {
    std::string module(shader_prelude());
    module += body;
    return module;
}

std::string inspector_module(std::string_view body) {
    std::string module(inspector_header());
    module += raytrace_cube_wgsl();
    module += body;
    return module;
}

}  // namespace gf::nodes
