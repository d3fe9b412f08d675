// The node editor's per-frame instance records, byte for byte as the editor shaders read them, the
// per-kind colours of the node bodies and `GraphPrimitive`, the whole of what the editor widget hands the
// renderer each frame.
//
// Every record is packed 4-byte fields stepped per instance; the comment beside each field is its shader
// location. The layouts are checked here at compile time, so a field added in the wrong place breaks the
// build rather than the picture.
#pragma once

#include "base/vec2.h"
#include "nodes/editor/capacity.h"
#include "nodes/editor/editor_graph.h"
#include "nodes/editor/geometry.h"
#include "nodes/graph/elements.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace gf::nodes {

struct NodeInstance {
    Vec2 position;              // 5
    float selected = 0;         // 6
    float menu = 0;             // 7: 1 for a palette entry, which floats above the graph
    float open = 0;             // 8: how far the preview tray has slid out
    float colour_main[3] = {};  // 9
    float colour_body[3] = {};  // 10
};

struct SymbolInstance {
    Vec2 position;       // 3
    float selected = 0;  // 4
    float menu = 0;      // 5
};

struct SocketInstance {
    Vec2 position;      // 3
    float radius = 0;   // 4
    float width = 0;    // 2: the literal label's length, 0 for a linked socket
    float opacity = 0;  // 1
    float locked = 0;   // 0
};

struct PreviewInstance {
    Vec2 position;           // 2
    std::uint32_t node = 0;  // 3: the node's number in the inspector shader
    float visibility = 0;    // 4
};

static_assert(sizeof(NodeInstance) == 44);
static_assert(offsetof(NodeInstance, position) == 0);
static_assert(offsetof(NodeInstance, selected) == 8);
static_assert(offsetof(NodeInstance, menu) == 12);
static_assert(offsetof(NodeInstance, open) == 16);
static_assert(offsetof(NodeInstance, colour_main) == 20);
static_assert(offsetof(NodeInstance, colour_body) == 32);

static_assert(sizeof(SymbolInstance) == 16);
static_assert(offsetof(SymbolInstance, selected) == 8);
static_assert(offsetof(SymbolInstance, menu) == 12);

static_assert(sizeof(SocketInstance) == 24);
static_assert(offsetof(SocketInstance, radius) == 8);
static_assert(offsetof(SocketInstance, width) == 12);
static_assert(offsetof(SocketInstance, opacity) == 16);
static_assert(offsetof(SocketInstance, locked) == 20);

static_assert(sizeof(PreviewInstance) == 16);
static_assert(offsetof(PreviewInstance, node) == 8);
static_assert(offsetof(PreviewInstance, visibility) == 12);

static_assert(sizeof(LinkInstance) == 48);
static_assert(offsetof(LinkInstance, colour) == 0);
static_assert(offsetof(LinkInstance, start_position) == 12);
static_assert(offsetof(LinkInstance, end_position) == 20);
static_assert(offsetof(LinkInstance, start_direction) == 28);
static_assert(offsetof(LinkInstance, end_direction) == 36);
static_assert(offsetof(LinkInstance, radius) == 44);

struct KindColours {
    std::array<float, 3> main;
    std::array<float, 3> body;
};

// Indexed by ShaderFunction.
inline constexpr std::array<KindColours, kShaderFunctionCount> KIND_COLOURS{{
    {{1, 0, 0}, {0.118f, 0.01f, 0.024f}},                  // Add
    {{0, 0, 1}, {0.032f, 0.118f, 0.768f}},                 // Multiply
    {{0, 0.2f, 1}, {0.032f, 0.2f, 0.8f}},                  // Divide
    {{1, 0, 0.2f}, {0.218f, 0.01f, 0.1f}},                 // Subtract
    {{0.065f, 0.006f, 0.029f}, {0.289f, 0.049f, 0.198f}},  // Step
    {{0.897f, 0.189f, 0.033f}, {0.768f, 0.259f, 0.086f}},  // Modulo
    {{0.889f, 0.297f, 0}, {1, 0.371f, 0.056f}},            // Abs
    {{0.8f, 0.4f, 0}, {0.9f, 0.4f, 0.1f}},                 // Sqrt
    {{0.8f, 0.1f, 0.7f}, {0.9f, 0, 0.95f}},                // Sin
    {{0.8f, 0.3f, 0.7f}, {0.9f, 0.2f, 0.95f}},             // Atan2
    {{0.078f, 0.719f, 0.038f}, {0.047f, 0.404f, 0.023f}},  // InputX
    {{0.032f, 0.708f, 0.07f}, {0.02f, 0.404f, 0.043f}},    // InputY
    {{0.032f, 0.708f, 0.07f}, {0.02f, 0.404f, 0.043f}},    // InputT
    {{0.868f, 0.966f, 0.87f}, {0.585f, 0.65f, 0.586f}},    // Output
    {{0.065f, 0.006f, 0.029f}, {0.289f, 0.049f, 0.198f}},  // LineStep
    {{0.01f, 0.01f, 0.01f}, {0.005f, 0.005f, 0.005f}},     // Cube
}};

constexpr const KindColours& kind_colours(ShaderFunction kind) {
    return KIND_COLOURS[static_cast<std::size_t>(kind)];
}

// What the editor widget's draw hands the renderer for one frame. The editor refuses edits that would
// make a list longer than its buffer (kMax... in nodes/editor/capacity.h).
struct GraphPrimitive {
    std::array<std::vector<SymbolInstance>, kShaderFunctionCount> symbol_variants;
    std::vector<NodeInstance> nodes;
    std::vector<LinkInstance> links;
    std::vector<SocketInstance> sockets;
    std::shared_ptr<const PreviewShader> preview_shader;
    std::vector<PreviewInstance> previews;
};

}  // namespace gf::nodes
