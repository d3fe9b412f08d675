// The level select's models. A level machine is a glass case (the shell) over a dark base with a few
// parts, three light bars, copper wires and a screen on its left half, where the level's preview quad
// lies (centred at (-0.568, 0.051), 0.336 to each side, at height -0.047). The case spans about
// x + z = -1.4 .. 1.4, which its stripe pattern is laid out over; the light bars lie on the bands
// x - z = 0.625 .. 0.925 that the lights shader splits in three. Connection tubes leave the machine's
// lower edge at x = -0.772 (and 0.2331 apart to the right) and enter at (-1.097, 0.52), at height -0.098.
#include "models.h"

namespace gf::tools {
namespace {

const V2 kScreenCentre{-0.56828f, 0.050985f};

ModelFile shell() {
    Mesh mesh;
    Extrusion glass{.base = -0.12f, .height = 0.12f, .bevel = 0.035f, .bevel_steps = 3};
    extrude_frame(mesh, rounded_rect_outline({0, 0}, {1.0f, 0.5f}, 0.24f, 8),
                  rounded_rect_outline(kScreenCentre, {0.35f, 0.35f}, 0.08f, 8), glass);
    return {"shell.glb",
            std::move(mesh),
            {.node_name = "Shell Manual Decimate.001", .mesh_name = "Shell", .colours = false}};
}

ModelFile inner_bitz() {
    Mesh mesh;
    Extrusion base{.base = -0.16f, .height = -0.1f, .bevel = 0.02f, .bevel_steps = 2};
    extrude(mesh, rounded_rect_outline({0, 0}, {0.96f, 0.46f}, 0.2f, 8), {0, 0}, base);
    // The bezel around the screen.
    Extrusion bezel{.base = -0.11f, .height = -0.035f, .bevel = 0.015f, .bevel_steps = 2};
    extrude_frame(mesh, rounded_rect_outline(kScreenCentre, {0.41f, 0.41f}, 0.08f, 6),
                  rounded_rect_outline(kScreenCentre, {0.345f, 0.345f}, 0.04f, 6), bezel);
    // Chips and cans on the right half.
    Extrusion chip{.base = -0.11f, .height = -0.03f, .bevel = 0.015f, .bevel_steps = 2};
    extrude(mesh, rounded_rect_outline({0.2f, 0.28f}, {0.16f, 0.09f}, 0.03f, 4), {0.2f, 0.28f}, chip);
    extrude(mesh, rounded_rect_outline({0.52f, -0.28f}, {0.2f, 0.08f}, 0.03f, 4), {0.52f, -0.28f}, chip);
    Extrusion can{.base = -0.11f, .height = 0.0f, .bevel = 0.02f, .bevel_steps = 2, .segments = 20};
    extrude(mesh, disc({0.12f, -0.22f}, 0.07f), {0.12f, -0.22f}, can);
    extrude(mesh, disc({0.78f, 0.3f}, 0.06f), {0.78f, 0.3f}, can);
    extrude(mesh, disc({0.6f, 0.3f}, 0.05f), {0.6f, 0.3f}, can);
    return {"inner_bitz.glb",
            std::move(mesh),
            {.node_name = "Inner Bitz Manual Decimate", .mesh_name = "InnerBitz", .colours = false}};
}

ModelFile small_lights() {
    Mesh mesh;
    Extrusion light{.base = -0.1f, .height = 0.0f, .bevel = 0.012f, .bevel_steps = 2, .segments = 20};
    const V2 along = normalise(V2{1, 1});  // plane direction in which x - z stays the same
    for (float band : {0.675f, 0.775f, 0.875f}) {
        // Plane (X, Y) is model (x, -z), so x - z = X + Y: the bar's centre has X + Y = band.
        V2 centre{(band + 0.62f) / 2, (band - 0.62f) / 2};
        V2 a = centre - V2{along.x, -along.y} * 0.09f, b = centre + V2{along.x, -along.y} * 0.09f;
        extrude(mesh, capsule_outline(a, b, 0.024f, 8), centre, light);
    }
    return {"blinkenlighten.glb",
            std::move(mesh),
            {.node_name = "Blinkenlighten", .mesh_name = "Blinkenlighten", .colours = false}};
}

ModelFile small_wires() {
    Mesh mesh;
    const Colour copper{};
    const float h = -0.098f;
    // Outgoing ports on the lower edge, one per possible successor.
    for (int n = 0; n < 3; ++n) {
        float x = -0.771919f + 0.2331f * static_cast<float>(n);
        tube(mesh,
             {model_point({x, -0.3f}, -0.13f), model_point({x, -0.42f}, h), model_point({x, -0.66f}, h)},
             0.035f, 10, copper);
    }
    // The incoming port at the upper left.
    tube(mesh,
         {model_point({-0.85f, 0.3f}, -0.13f), model_point({-0.98f, 0.4f}, h),
          model_point({-1.097f, 0.45f}, h), model_point({-1.097f, 0.53f}, h)},
         0.035f, 10, copper);
    // Thin wires between the parts inside.
    tube(mesh,
         {model_point({-0.15f, 0.3f}, -0.09f), model_point({0.05f, 0.3f}, -0.08f),
          model_point({0.2f, 0.15f}, -0.07f), model_point({0.45f, 0.1f}, -0.07f),
          model_point({0.6f, 0.25f}, -0.08f)},
         0.015f, 8, copper);
    tube(mesh,
         {model_point({0.12f, -0.15f}, -0.08f), model_point({0.3f, -0.05f}, -0.07f),
          model_point({0.55f, -0.1f}, -0.07f), model_point({0.75f, 0.2f}, -0.08f)},
         0.015f, 8, copper);
    tube(mesh,
         {model_point({-0.15f, -0.3f}, -0.09f), model_point({0.1f, -0.35f}, -0.08f),
          model_point({0.35f, -0.3f}, -0.07f)},
         0.015f, 8, copper);
    return {"wires_small.glb",
            std::move(mesh),
            {.node_name = "Wires Small", .mesh_name = "WiresSmall", .colours = false}};
}

ModelFile screen() {
    Mesh mesh;
    Extrusion glass{.base = -0.1f, .height = -0.055f, .bevel = 0.01f, .bevel_steps = 2};
    extrude(mesh, rounded_rect_outline(kScreenCentre, {0.36f, 0.36f}, 0.04f, 4), kScreenCentre, glass);
    return {"screen.glb", std::move(mesh), {.node_name = "Screen", .mesh_name = "Screen", .colours = false}};
}

// The begin marker, flat: a rounded arrow pointing at the machine from its right, where its colour
// gradient (x + 0.7 y from 0.9 to 1.9) runs.
ModelFile begin_marker() {
    Mesh mesh;
    // A left-pointing triangle: tip at (1.15, 0), back edge at x = 1.55, half as high there as 0.25.
    auto triangle = [](V2 p) {
        V2 n = normalise(V2{-0.25f, 0.4f});
        return std::max(p.x - 1.55f, dot(V2{p.x - 1.15f, std::fabs(p.y)}, n));
    };
    Vertex centre;
    centre.position = model_point({1.42f, 0}, 0);
    auto middle = mesh.add(centre);
    const int segments = 48;
    auto outline = star_outline(triangle, {1.42f, 0}, segments)(0.0f);
    std::vector<std::uint32_t> ring;
    for (V2 p : outline) {
        Vertex v;
        v.position = model_point(p, 0);
        ring.push_back(mesh.add(v));
    }
    for (int i = 0; i < segments; ++i)
        mesh.triangle(middle, ring[i], ring[(i + 1) % segments]);
    // A bar on the marker's right, like the end of a play-back arrow.
    std::vector<V2> bar = rounded_rect_outline({1.66f, 0}, {0.05f, 0.22f}, 0.04f, 5)(0.0f);
    Vertex bar_centre;
    bar_centre.position = model_point({1.66f, 0}, 0);
    auto bar_middle = mesh.add(bar_centre);
    std::vector<std::uint32_t> bar_ring;
    for (V2 p : bar) {
        Vertex v;
        v.position = model_point(p, 0);
        bar_ring.push_back(mesh.add(v));
    }
    for (std::size_t i = 0; i < bar_ring.size(); ++i) {
        mesh.triangle(bar_middle, bar_ring[i], bar_ring[(i + 1) % bar_ring.size()]);
    }
    return {"begin.glb",
            std::move(mesh),
            {.node_name = "Plane", .mesh_name = "Begin", .normals = false, .colours = false}};
}

// The dialogue box: a unit plate from x = 0 to 1 and z = 0 to 0.95 with small rounded, bevelled
// corners. The box shader moves every vertex of the far halves (x or z at least 0.5) out by the box's
// size, so the corners keep their shape at any size. Every vertex lies on the rim, within a corner's
// radius and bevel of the edge: a vertex inside the plate would stay where the shader leaves it, below
// a box shorter than itself.
ModelFile message_box() {
    Mesh mesh;
    Extrusion plate{.base = 0.0f, .height = 0.02f, .bevel = 0.012f, .bevel_steps = 3};
    extrude_convex(mesh, rounded_rect_outline({0.5f, -0.475f}, {0.5f, 0.475f}, 0.025f, 5), plate);
    return {"message_box.glb",
            std::move(mesh),
            {.node_name = "Plane.001", .mesh_name = "MessageBox", .colours = false}};
}

}  // namespace

std::vector<ModelFile> level_models() {
    std::vector<ModelFile> models;
    models.push_back(shell());
    models.push_back(inner_bitz());
    models.push_back(small_wires());
    models.push_back(small_lights());
    models.push_back(screen());
    models.push_back(begin_marker());
    models.push_back(message_box());
    return models;
}

}  // namespace gf::tools
