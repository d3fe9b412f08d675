// The start machine of the level select: a big screen board (the level scene's display) with a control
// wing on its left, the start or stop button, the reset button and the taped labels. Everything is
// placed around the board's origin, where the noisy screen quad spans x and z from -1 to 1 at height
// 0.0908. Vertex colour alpha is the metalness. The buttons are modelled around their own origins; the
// level-select shader puts the start (or stop) button at (-1.308, 0.874 towards +z, 0.172 up) and the
// reset button at (-1.163, 0.540, 0.098) from the board's origin, where the level screen has them.
//
// The tape labels read the tape label texture in four bands from the top: v 0..0.25 "start",
// 0.25..0.5 "stop", 0.5..0.75 "reset", 0.75..1 "levels", each across the full width. Their vertex
// colours mark the three hover zones: red the start label, green the reset label, blue the level-select
// label over the ribbon cable's socket.
#include "models.h"

namespace gf::tools {
namespace {

const Colour kBoard{0.035f, 0.033f, 0.04f, 0.25f};
const Colour kWing{0.05f, 0.045f, 0.06f, 0.2f};
const Colour kCopper{0.85f, 0.45f, 0.25f, 1.0f};
const Colour kScreenBlack{0.0f, 0.0f, 0.0f, 0.0f};
// The map button's centre, where the level screen's hit rectangle for it stands.
const V2 kMapButton{-1.1228f, 0.43402f};

ModelFile screen_board() {
    Mesh mesh;
    Extrusion floor{.base = -0.12f, .height = 0.0f, .bevel = 0.01f, .bevel_steps = 1, .colour = kScreenBlack};
    extrude(mesh, rounded_rect_outline({0, 0}, {1.06f, 1.06f}, 0.06f, 4), {0, 0}, floor);
    Extrusion frame{.base = -0.15f, .height = 0.12f, .bevel = 0.04f, .bevel_steps = 3, .colour = kBoard};
    extrude_frame(mesh, rounded_rect_outline({0, 0}, {1.22f, 1.22f}, 0.16f, 8),
                  rounded_rect_outline({0, 0}, {1.02f, 1.02f}, 0.06f, 8), frame);
    Extrusion trim{.base = 0.1f, .height = 0.135f, .bevel = 0.012f, .bevel_steps = 2, .colour = kCopper};
    extrude_frame(mesh, rounded_rect_outline({0, 0}, {1.09f, 1.09f}, 0.1f, 8),
                  rounded_rect_outline({0, 0}, {1.025f, 1.025f}, 0.065f, 8), trim);
    // The control wing holding the buttons.
    Extrusion wing{.base = -0.15f, .height = 0.11f, .bevel = 0.04f, .bevel_steps = 3, .colour = kWing};
    extrude(mesh, rounded_rect_outline({-1.38f, -0.75f}, {0.36f, 0.5f}, 0.14f, 8), {-1.38f, -0.75f}, wing);
    // The ribbon cable's socket under the level-select label: the map button of the level screen, the
    // shape and place of its hit rectangle (centre (-1.1228, 0.43402), half size 0.045 by 0.144575)
    // with a thin rim, standing on the frame (whose top is at 0.12) so that it shows where it is hit.
    Extrusion socket{.base = 0.1f, .height = 0.15f, .bevel = 0.008f, .bevel_steps = 2, .colour = kCopper};
    extrude(mesh, rounded_rect_outline(kMapButton, {0.05f, 0.149575f}, 0.02f, 4), kMapButton, socket);
    // Copper rims where the buttons sit.
    Extrusion rim{
        .base = 0.08f, .height = 0.125f, .bevel = 0.01f, .bevel_steps = 2, .segments = 40, .colour = kCopper};
    extrude_frame(mesh, star_outline(disc({-1.30786f, -0.873542f}, 0.235f), {-1.30786f, -0.873542f}, 40),
                  star_outline(disc({-1.30786f, -0.873542f}, 0.2f), {-1.30786f, -0.873542f}, 40), rim);
    extrude_frame(mesh, star_outline(disc({-1.16301f, -0.539666f}, 0.16f), {-1.16301f, -0.539666f}, 32),
                  star_outline(disc({-1.16301f, -0.539666f}, 0.13f), {-1.16301f, -0.539666f}, 32), rim);
    return {"screen_board.glb",
            std::move(mesh),
            {.node_name = "ScreenBoardCombined", .mesh_name = "ScreenBoard"}};
}

// A round push button around its own origin with a symbol on its cap.
ModelFile button(const char* file, const char* node, float radius, float bottom, float top, Colour cap,
                 const std::vector<std::vector<V2>>& symbol, bool filled_symbol) {
    Mesh mesh;
    Extrusion body{.base = bottom,
                   .height = top,
                   .bevel = radius * 0.25f,
                   .bevel_steps = 4,
                   .segments = 40,
                   .colour = cap};
    extrude(mesh, disc({0, 0}, radius), {0, 0}, body);
    Extrusion mark{.base = top - 0.01f,
                   .height = top + 0.008f,
                   .bevel = 0.006f,
                   .bevel_steps = 1,
                   .segments = 24,
                   .colour = {0.95f, 0.95f, 0.9f, 1}};
    for (const auto& shape : symbol) {
        if (filled_symbol) {
            // A convex filled mark: the points are its corners in order.
            Outline outline = [shape](float inset) {
                std::vector<V2> points;
                V2 centre{};
                for (V2 p : shape)
                    centre = centre + p * (1.0f / static_cast<float>(shape.size()));
                for (V2 p : shape)
                    points.push_back(centre + (p - centre) * (1 - inset / length(p - centre)));
                return points;
            };
            V2 centre{};
            for (V2 p : shape)
                centre = centre + p * (1.0f / static_cast<float>(shape.size()));
            extrude(mesh, outline, centre, mark);
        } else {
            stroke(mesh, shape, radius * 0.16f, mark);
        }
    }
    return {file, std::move(mesh), {.node_name = node, .mesh_name = node}};
}

ModelFile start_button() {
    return button("start_button.glb", "StartButton", 0.2f, -0.06f, 0.03f, {0.12f, 0.7f, 0.3f, 0.0f},
                  {{{-0.05f, 0.08f}, {-0.05f, -0.08f}, {0.09f, 0.0f}}}, true);
}
ModelFile stop_button() {
    return button("stop_button.glb", "StopButton", 0.2f, -0.06f, 0.03f, {0.85f, 0.14f, 0.1f, 0.0f},
                  {{{-0.065f, -0.065f}, {0.065f, -0.065f}, {0.065f, 0.065f}, {-0.065f, 0.065f}}}, true);
}
ModelFile reset_button() {
    std::vector<V2> arc;
    for (int i = 0; i <= 12; ++i) {
        float a = (60.0f + 270.0f * static_cast<float>(i) / 12.0f) * kPi / 180.0f;
        arc.push_back(V2{std::cos(a), std::sin(a)} * 0.055f);
    }
    return button("reset_button.glb", "ResetButton", 0.125f, -0.02f, 0.05f, {0.9f, 0.6f, 0.12f, 0.0f},
                  {arc, {arc.back(), arc.back() + V2{0.03f, 0.025f}}}, false);
}

// A flat strip of tape: `along` runs from its start to its end, the label band is read along it.
void tape_strip(Mesh& mesh, V2 centre, V2 along, float half_length, float half_width, float height, float v0,
                float v1, Colour zone) {
    V2 across{-along.y, along.x};
    const int columns = 6;
    std::vector<std::uint32_t> lower, upper;
    for (int c = 0; c <= columns; ++c) {
        float u = static_cast<float>(c) / columns;
        V2 middle = centre + along * ((2 * u - 1) * half_length);
        // A slight lift towards the ends, where tape lets go.
        float lift = 0.006f * std::pow(std::fabs(2 * u - 1), 4.0f);
        for (int side = 0; side < 2; ++side) {
            Vertex v;
            V2 p = middle + across * (side == 0 ? -half_width : half_width);
            v.position = model_point(p, height + lift);
            v.normal = {0, 1, 0};
            v.uv = {u, side == 0 ? v1 : v0};
            v.colour = zone;
            (side == 0 ? lower : upper).push_back(mesh.add(v));
        }
    }
    for (int c = 0; c < columns; ++c) {
        mesh.triangle(lower[c], lower[c + 1], upper[c + 1]);
        mesh.triangle(lower[c], upper[c + 1], upper[c]);
    }
}

GlbOptions tape_options(const char* node) {
    return {.node_name = node, .mesh_name = node, .uvs = true};
}

ModelFile tape() {
    Mesh mesh;
    // The level-select label lies on the ribbon cable's socket, reading upwards, and lights up with the
    // map button's hover.
    tape_strip(mesh, kMapButton, {0, 1}, 0.144575f, 0.045f, 0.156f, 0.75f, 1.0f, {0, 0, 1, 1});
    // The reset label, left of the reset button.
    tape_strip(mesh, {-1.52f, -0.54f}, {1, 0}, 0.17f, 0.055f, 0.115f, 0.5f, 0.75f, {0, 1, 0, 1});
    return {"tape.glb", std::move(mesh), tape_options("Plane.002")};
}

ModelFile tape_label(const char* file, const char* node, float v0) {
    Mesh mesh;
    tape_strip(mesh, {-1.30786f, -1.165f}, {1, 0}, 0.2f, 0.06f, 0.115f, v0, v0 + 0.25f, {1, 0, 0, 1});
    return {file, std::move(mesh), tape_options(node)};
}

}  // namespace

std::vector<ModelFile> start_machine_models() {
    std::vector<ModelFile> models;
    models.push_back(screen_board());
    models.push_back(start_button());
    models.push_back(stop_button());
    models.push_back(reset_button());
    models.push_back(tape());
    models.push_back(tape_label("tape_start.glb", "Plane.001", 0.0f));
    models.push_back(tape_label("tape_stop.glb", "Tape Stop", 0.25f));
    return models;
}

}  // namespace gf::tools
