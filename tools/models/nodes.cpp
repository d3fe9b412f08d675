// The node editor's models: the glassy node body, the preview tray that slides out below it, and one
// symbol per node kind, sitting in the body's round window. Vertex colours are channel masks that the
// node shaders turn into the kind's colours: red picks the kind's main colour over its body colour,
// green darkens, blue turns to copper (and metal). A symbol's alpha 1 keeps its own colour, alpha 0
// makes it copper.
#include "models.h"

namespace gf::tools {
namespace {

// The body: a bar with a round window at its upper right, the shape the editor's hit test uses.
const V2 kWindow{0.408459f, 0.10773f};
const float kWindowRadius = 0.4035f;
Sdf body_shape(float grow) {
    Sdf bar = rounded_rect({-0.05f, -0.025f}, {0.85f + grow, 0.225f + grow}, 0.2f + grow);
    return unite(bar, disc(kWindow, kWindowRadius + grow));
}

ModelFile node_base() {
    Mesh mesh;
    const V2 centre{0.35f, 0.0f};
    Extrusion plate{.base = -0.05f,
                    .height = -0.01f,
                    .bevel = 0.02f,
                    .bevel_steps = 2,
                    .segments = 160,
                    .colour = {0, 0, 1, 1}};
    extrude(mesh, body_shape(0.03f), centre, plate);
    std::size_t glass_start = mesh.vertices.size();
    Extrusion glass{.base = -0.02f, .height = 0.1f, .bevel = 0.06f, .bevel_steps = 4, .segments = 160};
    extrude(mesh, body_shape(0.0f), centre, glass);
    // The window glows in the kind's main colour; the bar keeps mostly the body colour.
    mesh.for_each_from(glass_start, [](Vertex& v) {
        V2 p{v.position.x, -v.position.z};
        float window = std::clamp((kWindowRadius + 0.02f - length(p - kWindow)) / 0.08f, 0.0f, 1.0f);
        v.colour = {0.15f + 0.85f * window, 0, 0, 1};
    });
    return {"node_base.glb", std::move(mesh), {.node_name = "NodeBase", .mesh_name = "NodeBase"}};
}

// The tray lies tucked under the body's lower edge; its morph target pulls the far edge down by 1.12
// so that the open tray frames the preview quad.
ModelFile preview_tray() {
    Mesh mesh;
    Extrusion tray{
        .base = -0.06f, .height = 0.02f, .bevel = 0.025f, .bevel_steps = 3, .colour = {0.35f, 0.55f, 0, 1}};
    extrude(mesh, rounded_rect_outline({0, -0.3f}, {0.62f, 0.1f}, 0.08f, 8), {0, -0.25f}, tray);
    for (auto& v : mesh.vertices) {
        float y = -v.position.z;
        v.morph_position = y < -0.3f ? V3{0, 0, 1.12f} : V3{0, 0, 0};
        v.morph_normal = {0, 0, 0};
    }
    return {"node_preview_tray.glb",
            std::move(mesh),
            {.node_name = "NodePreviewTray - Bevel Applied", .mesh_name = "NodePreviewTray", .morph = true}};
}

using Strokes = std::vector<std::vector<V2>>;

std::vector<V2> curve(float (*f)(float), int segments, float x0 = -1, float x1 = 1) {
    std::vector<V2> points;
    for (int i = 0; i <= segments; ++i) {
        float x = x0 + (x1 - x0) * static_cast<float>(i) / static_cast<float>(segments);
        points.push_back({x, f(x)});
    }
    return points;
}

std::vector<V2> circle(float radius, int segments) {
    std::vector<V2> points;
    for (int i = 0; i <= segments; ++i) {
        float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
        points.push_back({radius * std::cos(a), radius * std::sin(a)});
    }
    return points;
}

struct Symbol {
    const char* file;
    const char* node;
    Strokes strokes;
    float width = 0.32f;  // stroke width in glyph units (the glyph spans -1..1)
};

std::vector<Symbol> symbols() {
    std::vector<V2> hexagon;
    for (int i = 0; i <= 6; ++i) {
        float a = kPi / 6 + static_cast<float>(i) * kPi / 3;
        hexagon.push_back({0.95f * std::cos(a), 0.95f * std::sin(a)});
    }
    auto hex = [&](int i) { return hexagon[static_cast<std::size_t>(i)]; };
    return {
        {"symbol_add.glb", "SymbolAdd", {{{-0.85f, 0}, {0.85f, 0}}, {{0, -0.85f}, {0, 0.85f}}}},
        {"symbol_multiply.glb",
         "SymbolMultiply",
         {{{-0.6f, -0.6f}, {0.6f, 0.6f}}, {{-0.6f, 0.6f}, {0.6f, -0.6f}}}},
        {"symbol_divide.glb", "SymbolDivide", {{{-0.85f, 0}, {0.85f, 0}}, {{0, 0.6f}}, {{0, -0.6f}}}},
        {"symbol_subtract.glb", "SymbolSubtract", {{{-0.85f, 0}, {0.85f, 0}}}},
        {"symbol_step.glb", "SymbolStep", {{{-0.95f, -0.6f}, {0, -0.6f}, {0, 0.6f}, {0.95f, 0.6f}}}},
        {"symbol_modulo.glb",
         "SymbolModulo",
         {{{-0.95f, -0.6f}, {0, 0.6f}, {0, -0.6f}, {0.95f, 0.6f}, {0.95f, -0.6f}}}},
        {"symbol_abs.glb", "SymbolAbs", {{{-0.9f, 0.7f}, {0, -0.65f}, {0.9f, 0.7f}}}},
        {"symbol_sqrt.glb",
         "SymbolSqrt",
         {{{-0.95f, 0}, {-0.6f, -0.15f}, {-0.2f, -0.85f}, {0.25f, 0.8f}, {0.95f, 0.8f}}}},
        {"symbol_sin.glb", "SymbolSin", {curve([](float x) { return 0.6f * std::sin(kPi * x); }, 20)}},
        {"symbol_atan2.glb", "SymbolAtan2", {curve([](float x) { return 0.5f * std::atan(4 * x); }, 18)}},
        {"symbol_input_x.glb",
         "SymbolInputX",
         {{{-0.6f, -0.7f}, {0.6f, 0.7f}}, {{-0.6f, 0.7f}, {0.6f, -0.7f}}}},
        {"symbol_input_y.glb",
         "SymbolInputY",
         {{{-0.6f, 0.75f}, {0.02f, -0.05f}}, {{0.6f, 0.75f}, {-0.05f, -0.35f}, {-0.35f, -0.85f}}}},
        {"symbol_input_t.glb",
         "SymbolInputT",
         {{{-0.05f, 0.9f}, {-0.05f, -0.45f}, {0.1f, -0.75f}, {0.5f, -0.75f}},
          {{-0.5f, 0.35f}, {0.45f, 0.35f}}}},
        {"symbol_output.glb", "SymbolOutput", {circle(0.75f, 28), {{0, 0}}}, 0.26f},
        {"symbol_line_step.glb",
         "SymbolLineStep",
         {{{-0.9f, -0.75f}, {0.9f, 0.75f}}, {{-0.9f, 0.2f}, {-0.1f, 0.2f}}}},
        {"symbol_cube.glb",
         "SymbolCube",
         {{hex(0), hex(1), hex(2), hex(3), hex(4), hex(5), hex(6)},
          {{0, 0}, hex(1)},
          {{0, 0}, hex(3)},
          {{0, 0}, hex(5)}},
         0.24f},
    };
}

ModelFile symbol_model(const Symbol& symbol) {
    Mesh mesh;
    const float scale = 0.22f;
    Extrusion glyph{.base = 0.0f,
                    .height = 0.15f,
                    .bevel = 0.02f,
                    .bevel_steps = 2,
                    .segments = 24,
                    .colour = {0.93f, 0.92f, 0.88f, 1}};
    for (const auto& line : symbol.strokes) {
        std::vector<V2> points;
        for (V2 p : line)
            points.push_back(kWindow + p * scale);
        stroke(mesh, points, symbol.width * scale * (line.size() == 1 ? 1.5f : 1.0f), glyph);
    }
    if (std::string(symbol.node) == "SymbolLineStep") {
        // The line step's four sockets sit on an arc around (0.4085, 0); a copper band carries them.
        std::vector<V2> arc;
        for (int i = 0; i <= 18; ++i) {
            float a = (160.0f + 90.0f * static_cast<float>(i) / 18.0f) * kPi / 180.0f;
            arc.push_back(V2{0.4085f, 0} + V2{std::cos(a), std::sin(a)} * 1.3f);
        }
        Extrusion band{.base = -0.04f,
                       .height = 0.05f,
                       .bevel = 0.03f,
                       .bevel_steps = 3,
                       .segments = 24,
                       .colour = {0.9f, 0.5f, 0.3f, 0}};
        stroke(mesh, arc, 0.36f, band);
    }
    return {symbol.file, std::move(mesh), {.node_name = symbol.node, .mesh_name = symbol.node, .uvs = false}};
}

}  // namespace

std::vector<ModelFile> node_models() {
    std::vector<ModelFile> models;
    models.push_back(node_base());
    models.push_back(preview_tray());
    for (const auto& symbol : symbols())
        models.push_back(symbol_model(symbol));
    return models;
}

}  // namespace gf::tools
