// Rodedad: a flat little creature in the model's xy-plane, facing +x, front feet at the origin and back
// feet two units behind. Seven joints, every vertex weighted to the feet, head or tail (never the root),
// so that the skinning stage can bend the body between the front and rear halves.
#include "models.h"

#include <algorithm>

namespace gf::tools {
namespace {

enum JointIndex : std::uint8_t { kRoot, kBackRight, kTail, kFrontRight, kHead, kFrontLeft, kBackLeft };

struct Weights {
    std::array<std::uint8_t, 4> joints{kFrontRight, kFrontLeft, kBackRight, kBackLeft};
    std::array<float, 4> weights{0.5f, 0.5f, 0, 0};
};

float smoothstep(float a, float b, float x) {
    float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// The body bends between the front feet (x = 0) and the back feet (x = -2).
Weights body_weights(float x) {
    float front = smoothstep(-1.7f, -0.3f, x);
    Weights w;
    w.weights = {front / 2, front / 2, (1 - front) / 2, (1 - front) / 2};
    return w;
}

Weights single(std::uint8_t joint) {
    Weights w;
    w.joints = {joint, 0, 0, 0};
    w.weights = {1, 0, 0, 0};
    return w;
}

Weights blend(const Weights& a, const Weights& b, float t) {
    // Joint slots merged by joint index, at most four distinct joints.
    std::array<float, 7> total{};
    for (int i = 0; i < 4; ++i) {
        total[a.joints[i]] += a.weights[i] * (1 - t);
        total[b.joints[i]] += b.weights[i] * t;
    }
    Weights out;
    out.joints = {0, 0, 0, 0};
    out.weights = {0, 0, 0, 0};
    int slot = 0;
    for (std::uint8_t j = 1; j < 7 && slot < 4; ++j) {
        if (total[j] > 0) {
            out.joints[slot] = j;
            out.weights[slot] = total[j];
            ++slot;
        }
    }
    return out;
}

class Builder {
  public:
    Mesh mesh;

    std::uint32_t vertex(V2 p, float z, Colour colour, const Weights& w) {
        Vertex v;
        v.position = {p.x, p.y, z};
        v.normal = {0, 0, 1};
        v.colour = colour;
        v.joints = w.joints;
        v.weights = w.weights;
        return mesh.add(v);
    }

    // A strip of quads between two rows of points.
    void strip(const std::vector<std::uint32_t>& lower, const std::vector<std::uint32_t>& upper) {
        for (std::size_t i = 0; i + 1 < lower.size(); ++i) {
            mesh.triangle(lower[i], lower[i + 1], upper[i + 1]);
            mesh.triangle(lower[i], upper[i + 1], upper[i]);
        }
    }

    void disc(V2 centre, float radius, float z, Colour colour, const Weights& w, int segments) {
        auto middle = vertex(centre, z, colour, w);
        std::vector<std::uint32_t> ring;
        for (int i = 0; i < segments; ++i) {
            float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
            ring.push_back(vertex(centre + V2{std::cos(a), std::sin(a)} * radius, z, colour, w));
        }
        for (int i = 0; i < segments; ++i)
            mesh.triangle(middle, ring[i], ring[(i + 1) % segments]);
    }

    // A leg from the hip (weighted like the body there) down to its foot joint, which rests at `foot`.
    void leg(V2 hip, V2 foot, float z, Colour colour, std::uint8_t joint) {
        Weights top = body_weights(hip.x);
        Weights bottom = single(joint);
        std::vector<std::uint32_t> left, right;
        const int rows = 4;
        for (int r = 0; r <= rows; ++r) {
            float t = static_cast<float>(r) / rows;
            V2 p = hip + (foot - hip) * t;
            float half = 0.09f - 0.03f * t;
            Weights w = blend(top, bottom, smoothstep(0.0f, 0.8f, t));
            left.push_back(vertex(p + V2{-half, 0}, z, colour, w));
            right.push_back(vertex(p + V2{half, 0}, z, colour, w));
        }
        strip(left, right);
        // A small round paw on the ground, toes forward.
        disc(foot + V2{0.04f, 0.05f}, 0.08f, z, colour, bottom, 8);
    }
};

}  // namespace

ModelFile character_model() {
    Builder b;
    const Colour fur{0.95f, 0.5f, 0.22f, 1};
    const Colour belly{1.0f, 0.8f, 0.52f, 1};
    const Colour far_fur{0.62f, 0.3f, 0.13f, 1};
    const Colour eye{0.03f, 0.02f, 0.05f, 1};
    const Colour shine{1, 1, 1, 1};

    // Back to front, so that a pipeline without depth writes still paints the near parts last.
    b.leg({-0.1f, 0.42f}, {-0.02f, 0}, -0.03f, far_fur, kFrontLeft);
    b.leg({-1.9f, 0.42f}, {-2.02f, 0}, -0.03f, far_fur, kBackLeft);

    // Tail: from the rump up and back past the tail joint, tapering.
    {
        Weights base = body_weights(-2.0f);
        std::vector<std::uint32_t> lower, upper;
        const int rows = 6;
        for (int r = 0; r <= rows; ++r) {
            float t = static_cast<float>(r) / rows;
            V2 p{-1.95f - 1.2f * t, 0.72f + 0.35f * t + 0.35f * t * t};
            float half = 0.12f * (1 - t) + 0.035f;
            V2 across = normalise(V2{0.35f + 0.7f * t, 1.2f}) * half;
            Weights w = blend(base, single(kTail), smoothstep(0.0f, 0.6f, t));
            lower.push_back(b.vertex(p + across, -0.01f, fur, w));
            upper.push_back(b.vertex(p - across, -0.01f, fur, w));
        }
        b.strip(lower, upper);
        b.disc({-3.15f, 1.42f}, 0.07f, -0.01f, belly, single(kTail), 8);
    }

    // Body: a rounded loaf between the feet, lighter underneath.
    {
        std::vector<std::uint32_t> bottom, middle, top;
        const int columns = 14;
        for (int c = 0; c <= columns; ++c) {
            float u = static_cast<float>(c) / columns;
            float x = -2.2f + 2.45f * u;
            float shape = std::pow(std::max(0.0f, 1 - std::pow(std::fabs(2 * u - 1), 3.0f)), 0.45f);
            float centre = 0.64f;
            float half = 0.04f + 0.32f * shape;
            Weights w = body_weights(x);
            bottom.push_back(b.vertex({x, centre - half}, 0, belly, w));
            middle.push_back(b.vertex({x, centre - 0.2f * half}, 0, fur, w));
            top.push_back(b.vertex({x, centre + half}, 0, fur, w));
        }
        b.strip(bottom, middle);
        b.strip(middle, top);
    }

    b.leg({0.02f, 0.42f}, {0, 0}, 0.01f, fur, kFrontRight);
    b.leg({-1.82f, 0.42f}, {-2, 0}, 0.01f, fur, kBackRight);

    // Neck from the front of the body to the head.
    {
        Weights from = body_weights(0.0f);
        Weights to = single(kHead);
        std::vector<std::uint32_t> back, front;
        const int rows = 3;
        for (int r = 0; r <= rows; ++r) {
            float t = static_cast<float>(r) / rows;
            V2 p = V2{-0.05f, 0.7f} + (V2{0.45f, 1.2f} - V2{-0.05f, 0.7f}) * t;
            Weights w = blend(from, to, t);
            back.push_back(b.vertex(p + V2{-0.16f, 0.12f}, 0.02f, fur, w));
            front.push_back(b.vertex(p + V2{0.16f, -0.12f}, 0.02f, fur, w));
        }
        b.strip(front, back);
    }

    // Head around the head joint, with two ears, an eye and a shine.
    const V2 head{0.56f, 1.42f};
    b.disc(head + V2{-0.15f, 0.33f}, 0.13f, 0.025f, far_fur, single(kHead), 6);
    b.disc(head + V2{0.12f, 0.36f}, 0.13f, 0.025f, fur, single(kHead), 6);
    b.disc(head, 0.4f, 0.03f, fur, single(kHead), 18);
    b.disc(head + V2{0.2f, -0.15f}, 0.2f, 0.035f, belly, single(kHead), 12);
    b.disc(head + V2{0.16f, 0.08f}, 0.085f, 0.04f, eye, single(kHead), 10);
    b.disc(head + V2{0.19f, 0.11f}, 0.03f, 0.045f, shine, single(kHead), 6);

    ModelFile file{"rodedad.glb", std::move(b.mesh), {}};
    file.options.node_name = "Rodedad";
    file.options.mesh_name = "Rodedad";
    file.options.skin_name = "Armature";
    file.options.joints = {
        {"Root", -1, {-1, 0, 0}},
        {"Back Foot Right", 0, {-2, 0, 0}},
        {"Tail", 1, {-2.83849f, 1.01327f, 0}},
        {"Front Foot Right", 0, {0, 0, 0}},
        {"Head", 3, {0.522637f, 1.40851f, 0}},
        {"Front Foot Left", 0, {0, 0, 0}},
        {"Back Foot Left", 0, {-2, 0, 0}},
    };
    return file;
}

}  // namespace gf::tools
