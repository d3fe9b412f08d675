/*
 * Returns the WGSL of `pcg3d` as a view of a string literal, valid for the program's whole life;
 * dividing by 4294967295 maps each u32 lane into [0, 1].
 */
#include "shaders/hash.h"

namespace gf::shaders {

std::string_view pcg3d() {
    return R"(
fn pcg3d(u: vec3<u32>) -> vec3<f32> {
    var v = u * 1664525u + 1013904223u;
    v.x += v.y * v.z;
    v.y += v.z * v.x;
    v.z += v.x * v.y;
    v ^= v >> vec3<u32>(16u);
    v.x += v.y * v.z;
    v.y += v.z * v.x;
    v.z += v.x * v.y;
    return vec3<f32>(v) / 4294967295.0;
}
)";
}

}  // namespace gf::shaders
