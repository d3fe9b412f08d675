// The sixteen node kinds and everything that depends on the kind alone: input counts and starting
// literals, the editor's titles, descriptions and socket labels, the WGSL expression of a kind and its
// value on the processor.
//
// For every kind but `Cube`, `evaluate` computes exactly what the kind's WGSL expression computes, with the
// same operand order, so the terrain the walker stands on is the picture the player sees. `Cube` follows
// its WGSL twin step by step with two intended differences (see nodes/graph/cube.h).
//
// Nothing here fails on values: infinities and NaN pass through as values. Calling `write_wgsl` or
// `evaluate` with fewer inputs than the kind has sockets is a programming fault and stops the program.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace gf::nodes {

// The node kinds in their fixed order, which is also their value; stored data names them by variant name.
enum class ShaderFunction : std::uint8_t {
    Add,
    Multiply,
    Divide,
    Subtract,
    Step,
    Modulo,
    Abs,
    Sqrt,
    Sin,
    Atan2,
    InputX,
    InputY,
    InputT,
    Output,
    LineStep,
    Cube,
};

inline constexpr std::size_t kShaderFunctionCount = 16;
inline constexpr std::size_t kMaxFields = 4;

constexpr std::array<ShaderFunction, kShaderFunctionCount> all_shader_functions() {
    std::array<ShaderFunction, kShaderFunctionCount> all{};
    for (std::size_t i = 0; i < kShaderFunctionCount; ++i)
        all[i] = static_cast<ShaderFunction>(i);
    return all;
}

// The variant name as stored data writes it ("Add", "LineStep", ...), and back.
std::string_view function_name(ShaderFunction kind);
std::optional<ShaderFunction> function_from_name(std::string_view name);

// A level's palette allowance for one kind: any number, or a count still to be placed.
struct NodesAllowed {
    enum class Kind : std::uint8_t { Infinite, Finite };
    Kind kind = Kind::Infinite;
    std::uint32_t count = 0;  // used by Finite only

    static constexpr NodesAllowed infinite() { return {Kind::Infinite, 0}; }
    static constexpr NodesAllowed finite(std::uint32_t count) { return {Kind::Finite, count}; }
    friend bool operator==(const NodesAllowed&, const NodesAllowed&) = default;
};

// One input socket: its literal is the input while no link plugs into it.
struct Field {
    float literal_value = 0.0f;
    bool locked = false;
    friend bool operator==(const Field&, const Field&) = default;
};

// The fields of one node: an inline list of at most four with a 16-bit count.
class FieldList {
  public:
    FieldList() = default;
    FieldList(std::initializer_list<Field> fields);

    std::uint16_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // Adding a fifth field is a programming fault and stops the program.
    void push_back(Field field);
    // An index at or past size() is a programming fault and stops the program.
    Field& operator[](std::size_t i);
    const Field& operator[](std::size_t i) const;

    Field* begin() { return items_.data(); }
    Field* end() { return items_.data() + count_; }
    const Field* begin() const { return items_.data(); }
    const Field* end() const { return items_.data() + count_; }

    friend bool operator==(const FieldList& a, const FieldList& b);

  private:
    std::array<Field, kMaxFields> items_{};
    std::uint16_t count_ = 0;
};

// Per-kind texts of the editor.
std::string_view title(ShaderFunction kind);
std::string_view description(ShaderFunction kind);
// One label per socket, or nothing for kinds whose sockets are unlabelled.
std::optional<std::span<const std::string_view>> input_labels(ShaderFunction kind);

// The number of input sockets of a kind (0 to 4).
std::uint16_t input_count(ShaderFunction kind);
// The starting fields of a new node: the kind's starting literals, all unlocked.
FieldList default_fields(ShaderFunction kind);

// Appends the kind's WGSL expression over `inputs` (one WGSL expression per socket, in socket order).
void write_wgsl(ShaderFunction kind, std::span<const std::string_view> inputs, std::string& out);

// The kind's value on the processor for up to four inputs in socket order, at pixel (x, y) in 0..1
// (0 at the left and at the bottom) and time t in seconds.
float evaluate(ShaderFunction kind, std::span<const float> inputs, float x, float y, float t);

// The state of one input socket as the graph's links make it.
enum class SocketState : std::uint8_t {
    NoLink = 0,
    UnlockedLink = 1,
    LockedLink = 2,
};

struct Node;
class ShaderNodeGraph;

// What the editor's information panel shows for a node.
struct NodeInfo {
    const Node* node = nullptr;
    std::optional<std::span<const std::string_view>> input_labels;
    std::string_view title;
    std::string_view description;
};

// The panel record of a live node; nothing for an index past the slots or a vacant slot.
std::optional<NodeInfo> node_info(const ShaderNodeGraph& graph, std::uint32_t node);

}  // namespace gf::nodes
