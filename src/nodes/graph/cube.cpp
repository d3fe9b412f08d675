#include "nodes/graph/cube.h"

#include <cmath>
#include <limits>

namespace gf::nodes {
namespace {

struct V3 {
    float x, y, z;
};
V3 operator+(V3 a, V3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V3 operator*(float s, V3 a) {
    return {s * a.x, s * a.y, s * a.z};
}
float dot(V3 a, V3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
V3 cross(V3 a, V3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
V3 normalize(V3 a) {
    float length = std::sqrt(dot(a, a));
    return {a.x / length, a.y / length, a.z / length};
}
float component(V3 a, int i) {
    return i == 0 ? a.x : i == 1 ? a.y : a.z;
}

float sign_of(float d, CubeSignRule rule) {
    if (rule == CubeSignRule::SignBit)
        return std::signbit(d) ? -1.0f : 1.0f;
    return d > 0.0f ? 1.0f : d < 0.0f ? -1.0f : 0.0f;
}

}  // namespace

// The slab test leaves two cases open that we settle this way:
// - An axis along which the ray does not move (its inverse direction is infinite, for instance the y axis
//   for x = 0 at t = 0) gives inf * 0 = NaN distances. Such an axis sets no bound while the camera is
//   within that pair of faces (|P| <= 1 on the axis) and makes the ray miss otherwise, which is what the
//   ray does in space; its terms take no part in the near and far distances nor in the normal.
// - A ray without a direction (NaN from NaN or infinite inputs) misses: the value is 0.0.
float raytrace_cube(float x, float y, float t, CubeStyle style) {
    const V3 camera = 5.0f * V3{std::cos(t / 2.0f), std::sin(t / 2.0f), 0.5f};
    const V3 forward = normalize(-1.0f * camera);
    const V3 right = normalize(cross(forward, V3{0.0f, 0.0f, 1.0f}));
    const V3 up = cross(right, forward);
    const V3 d = normalize(forward + (0.5f * x) * right + (0.5f * y) * up);
    if (std::isnan(d.x) || std::isnan(d.y) || std::isnan(d.z))
        return 0.0f;

    float t1[3], t2[3];
    bool bounded[3];
    float near = -std::numeric_limits<float>::infinity();
    float far = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i) {
        float m = 1.0f / component(d, i);
        float p = component(camera, i);
        bounded[i] = !std::isinf(m);
        if (!bounded[i]) {
            if (std::fabs(p) > 1.0f)
                return 0.0f;
            continue;
        }
        float n = m * p;
        float k = std::fabs(m);
        t1[i] = -n - k;
        t2[i] = -n + k;
        near = std::fmax(near, t1[i]);
        far = std::fmin(far, t2[i]);
    }
    if (near > far || far < 0.0f)
        return 0.0f;

    float normal[3];
    for (int i = 0; i < 3; ++i) {
        float face = 0.0f;
        if (bounded[i])
            face = near > 0.0f ? (t1[i] >= near ? 1.0f : 0.0f) : (t2[i] <= far ? 1.0f : 0.0f);
        normal[i] = face * -sign_of(component(d, i), style.sign_rule);
    }
    const V3 n{normal[0], normal[1], normal[2]};
    const V3 light1{-0.5656854f, -0.4242641f, 0.7071068f};
    const V3 light2{0.8728715f, 0.4364358f, 0.2182179f};
    return style.first_light_weight * dot(n, light1) + 0.2f * dot(n, light2) + 0.2f;
}

}  // namespace gf::nodes
