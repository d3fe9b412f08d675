// The intro's strand compute worked out on the processor, step by step as the intro's rules give it:
// the PCG3D hash, gradient noise with analytic derivatives, its curl, the creeping flow around the sphere
// and the frame carried along each strand. The scalar type is a parameter, so that the same steps in
// single and double precision show how much a strand's float rounding can move it.
#pragma once

#include "intro/intro_frame.h"
#include "support/pcg3d.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace gf::intro::reference {

template <typename S>
struct V3 {
    S x = 0, y = 0, z = 0;
    V3 operator+(V3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    V3 operator-(V3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    V3 operator*(S s) const { return {x * s, y * s, z * s}; }
    V3 operator*(V3 o) const { return {x * o.x, y * o.y, z * o.z}; }
};

template <typename S>
S dot(V3<S> a, V3<S> b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
template <typename S>
V3<S> cross(V3<S> a, V3<S> b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
template <typename S>
V3<S> normalise(V3<S> v) {
    return v * (S(1) / std::sqrt(dot(v, v)));
}

// PCG3D: three u32 in, three values in [0, 1] out.
template <typename S>
V3<S> pcg3d(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    const std::array<S, 3> h = test::pcg3d<S>(x, y, z);
    return {h[0], h[1], h[2]};
}

template <typename S>
struct Noise {
    S value;
    V3<S> gradient;
};

// Gradient noise on the integer lattice with its derivatives, the corner gradients in [0, 1] as the
// hash gives them, blended by the quintic fade.
template <typename S>
Noise<S> noised(V3<S> p) {
    const V3<S> i{std::floor(p.x), std::floor(p.y), std::floor(p.z)};
    const V3<S> f = p - i;
    auto lattice = [](S c) { return static_cast<std::uint32_t>(static_cast<std::int32_t>(c)) + 2147483647u; };
    const std::uint32_t ix = lattice(i.x), iy = lattice(i.y), iz = lattice(i.z);
    const V3<S> u = f * f * f * (f * (f * S(6) - V3<S>{15, 15, 15}) + V3<S>{10, 10, 10});
    const V3<S> du = f * f * S(30) * (f * (f - V3<S>{2, 2, 2}) + V3<S>{1, 1, 1});
    auto g = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        return pcg3d<S>(ix + a, iy + b, iz + c);
    };
    const V3<S> ga = g(0, 0, 0), gb = g(1, 0, 0), gc = g(0, 1, 0), gd = g(1, 1, 0);
    const V3<S> ge = g(0, 0, 1), gf = g(1, 0, 1), gg = g(0, 1, 1), gh = g(1, 1, 1);
    const S va = dot(ga, f), vb = dot(gb, f - V3<S>{1, 0, 0}), vc = dot(gc, f - V3<S>{0, 1, 0}),
            vd = dot(gd, f - V3<S>{1, 1, 0}), ve = dot(ge, f - V3<S>{0, 0, 1}),
            vf = dot(gf, f - V3<S>{1, 0, 1}), vg = dot(gg, f - V3<S>{0, 1, 1}),
            vh = dot(gh, f - V3<S>{1, 1, 1});
    const S k1 = va - vb - vc + vd, k2 = va - vc - ve + vg, k3 = va - vb - ve + vf;
    const S k4 = -va + vb + vc - vd + ve - vf - vg + vh;
    Noise<S> n;
    n.value = va + u.x * (vb - va) + u.y * (vc - va) + u.z * (ve - va) + u.x * u.y * k1 + u.y * u.z * k2 +
              u.z * u.x * k3 + k4 * u.x * u.y * u.z;
    const V3<S> yzx{u.y, u.z, u.x}, zxy{u.z, u.x, u.y};
    n.gradient = ga + (gb - ga) * u.x + (gc - ga) * u.y + (ge - ga) * u.z +
                 (ga - gb - gc + gd) * (u.x * u.y) + (ga - gc - ge + gg) * (u.y * u.z) +
                 (ga - gb - ge + gf) * (u.z * u.x) +
                 (gb + gc + ge + gh - ga - gd - gf - gg) * (u.x * u.y * u.z) +
                 du * (V3<S>{vb, vc, ve} - V3<S>{va, va, va} + yzx * V3<S>{k1, k2, k3} +
                       zxy * V3<S>{k3, k1, k2} + yzx * zxy * k4);
    return n;
}

template <typename S>
V3<S> curl_noise(V3<S> p, V3<S> offset_y, V3<S> offset_z, S scale) {
    const V3<S> a = noised(p * scale).gradient;
    const V3<S> b = noised(p * scale + offset_y).gradient;
    const V3<S> c = noised(p * scale + offset_z).gradient;
    return {c.y - b.z, a.z - c.x, b.x - a.y};
}

// Creeping flow along +y around a sphere of radius a at speed u, at q relative to its centre.
template <typename S>
V3<S> stokes_flow(V3<S> q, S a, S u) {
    const S r2 = q.x * q.x + q.z * q.z;
    const S r = std::sqrt(r2);
    const S d = dot(q, q);
    const S pre = S(0.75) * a * u / std::sqrt(d);
    const S radial = pre * q.y * u * ((a / d) * (a / d) - S(1) / d);
    const S axial = u + pre * ((S(2) / S(3) * a * a + r2) / d - (r * a / d) * (r * a / d) - S(2));
    const S ex = q.x / r, ez = q.z / r;
    return {radial * ex, axial, radial * ez};
}

template <typename S>
struct Frame {
    V3<S> normal, binormal, tangent;
};

template <typename S>
Frame<S> combined_field(V3<S> position, V3<S> offset_1, V3<S> offset_2, const TubeUniforms& u) {
    const V3<S> sphere{S(u.sphere_position[0]), S(u.sphere_position[1]), S(u.sphere_position[2])};
    const V3<S> tangent = curl_noise(position, offset_1, offset_2, S(u.noise_scale)) * S(u.noise_strength) +
                          stokes_flow(position - sphere, S(u.sphere_radius), S(3));
    const V3<S> along = normalise(tangent);
    const V3<S> normal = normalise(cross(along, V3<S>{0, 1, 0}));
    return {normal, cross(normal, along), tangent};
}

template <typename S>
struct StrandSegment {
    V3<S> start_position, start_normal, start_binormal, end_position, end_normal, end_binormal;
};

// The 64 segments of strand (x, y).
template <typename S>
std::vector<StrandSegment<S>> strand(const TubeUniforms& u, std::uint32_t x, std::uint32_t y) {
    const V3<S> offset_1{100, S(u.time), 100}, offset_2{-100, S(u.time), -150};
    V3<S> position{S(x) * S(u.grid_spacing), 0, S(y) * S(u.grid_spacing)};
    Frame<S> frame = combined_field(position, offset_1, offset_2, u);
    V3<S> normal = frame.normal, binormal = frame.binormal;
    const S speed = pcg3d<S>(x, y, 0).x;
    std::vector<StrandSegment<S>> segments;
    for (int i = 0; i < 64; ++i) {
        StrandSegment<S> s;
        s.start_position = position;
        s.start_normal = normal;
        s.start_binormal = binormal;
        frame = combined_field(position, offset_1, offset_2, u);
        normal = frame.normal;
        binormal = frame.binormal;
        position = position + frame.tangent * (S(u.step_size) * speed);
        s.end_position = position;
        s.end_normal = normal;
        s.end_binormal = binormal;
        segments.push_back(s);
    }
    return segments;
}

}  // namespace gf::intro::reference
