// The three generated WGSL bodies and the compiled graph, built by appending fixed text pieces.
#include "nodes/graph.h"

#include "base/fault.h"

#include "nodes/shader_texts.h"
#include "shaders/prelude.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace gf::nodes {
namespace {

// The opening of the fragment entry point; each generator appends its statements after it and
// closes the body with its own return and "}".
constexpr std::string_view kEntry = "@fragment\nfn fs_main(in: VertexOutput) -> @location(0) vec4<f32> {";

// 24 characters hold the 20 digits of the largest 64-bit value.
void append_number(std::string& out, std::uint64_t value) {
    char buffer[24];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, end);
}

// Literals are packed four to a vec4, so slot 6 becomes "literals[1].z" (6 / 4 = 1, 6 % 4 = 2).
void append_literal_reference(std::string& out, std::uint64_t slot) {
    out += "literals[";
    append_number(out, slot / 4);
    out += "].";
    out += "xyzw"[slot % 4];
}

// Names of the emitted nodes, by slot; empty for nodes without a name.
class Names {
  public:
    // Both vectors are indexed by NodeIndex up to the graph's bound; a number of kNone marks a
    // node that has not been given a name yet.
    Names(std::string_view prefix, std::string_view suffix, std::uint32_t bound)
        : prefix_(prefix), suffix_(suffix), names_(bound), numbers_(bound, kNone) {}

    // With prefix "nodes[" and suffix "]", number 3 gives "nodes[3]"; with "node_" and "" it gives
    // "node_3".
    void assign(NodeIndex node, std::uint32_t number) {
        std::string name(prefix_);
        append_number(name, number);
        name += suffix_;
        names_[node] = std::move(name);
        numbers_[node] = number;
    }
    // A name is looked up only after `assign`, so every emission order must put a node's sources
    // before the node, or generation stops with a fault.
    const std::string& name(NodeIndex node) const {
        if (numbers_[node] == kNone)
            fault("A link's source has no name in the generated shader");
        return names_[node];
    }
    std::uint32_t number(NodeIndex node) const { return numbers_[node]; }

  private:
    static constexpr std::uint32_t kNone = 0xffffffffu;
    std::string_view prefix_, suffix_;
    std::vector<std::string> names_;
    std::vector<std::uint32_t> numbers_;
};

// The source feeding each socket of `node` (the first link on it from the head of the incoming list).
std::array<std::optional<NodeIndex>, kMaxFields> socket_sources(const ShaderNodeGraph& graph, NodeIndex node,
                                                                std::size_t field_count) {
    // Only the first link on each socket counts, and links to sockets at or beyond `field_count`
    // are ignored.
    std::array<std::optional<NodeIndex>, kMaxFields> sources{};
    for (LinkIndex e : graph.dag.incoming(node)) {
        std::uint64_t socket = graph.dag.edge_weight(e)->output_socket;
        if (socket < field_count && !sources[socket])
            sources[socket] = graph.dag.edge_source(e);
    }
    return sources;
}

using LiteralWriter = void (*)(std::string& out, const Field& field, std::uint64_t slot);

// Appends "<name> = <expression>;" pieces for one node.
void append_expression(std::string& out, const ShaderNodeGraph& graph, NodeIndex n, const Names& names,
                       std::uint32_t literal_offset, LiteralWriter write_literal) {
    const Node& node = *graph.dag.node_weight(n);
    auto sources = socket_sources(graph, n, node.fields.size());
    // `texts` owns the literal spellings that `inputs` points into, so it must outlive `inputs`
    // until `write_wgsl` has run.
    std::array<std::string, kMaxFields> texts;
    std::array<std::string_view, kMaxFields> inputs;
    for (std::size_t k = 0; k < node.fields.size(); ++k) {
        if (sources[k]) {
            inputs[k] = names.name(*sources[k]);
        } else {
            write_literal(texts[k], node.fields[k], literal_offset + k);
            inputs[k] = texts[k];
        }
    }
    write_wgsl(node.function, std::span<const std::string_view>(inputs.data(), node.fields.size()), out);
}

// Reads the literal from the uniform literals array at run time, at the node's slot.
void reference_literal(std::string& out, const Field&, std::uint64_t slot) {
    append_literal_reference(out, slot);
}

// Bakes the value into the text with three decimals, so 1.23456 is written as 1.235; callers
// reject non-finite values first, and 64 bytes hold even the largest float in this format.
void write_literal_value(std::string& out, const Field& field, std::uint64_t) {
    char buffer[64];
    int length = std::snprintf(buffer, sizeof buffer, "%.3f", static_cast<double>(field.literal_value));
    out.append(buffer, static_cast<std::size_t>(length));
}

// A node whose inputs are all written-out literals is a constant expression, which the WGSL compiler
// evaluates itself and refuses when the value is not a finite f32 (a division by zero, the square root of
// a negative number, an overflow). Checked here on the literals as written, in double precision.
bool constant_compiles(ShaderFunction kind, const FieldList& fields) {
    // Each literal is rounded through the same "%.3f" spelling the preview writes, so 0.0004
    // becomes 0.0 here and a division by it is caught.
    double in[kMaxFields] = {0, 0, 0, 0};
    for (std::size_t k = 0; k < fields.size(); ++k) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.3f", static_cast<double>(fields[k].literal_value));
        in[k] = std::strtod(buffer, nullptr);
    }
    auto fits = [](double v) {
        return std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max();
    };
    switch (kind) {
        case ShaderFunction::Add:
        case ShaderFunction::Multiply: {
            // Folds left over all fields, rejecting as soon as a partial sum or product leaves the
            // f32 range.
            double value = fields.empty() ? 0.0 : in[0];
            for (std::size_t k = 1; k < fields.size(); ++k) {
                value = kind == ShaderFunction::Add ? value + in[k] : value * in[k];
                if (!fits(value))
                    return false;
            }
            return true;
        }
        case ShaderFunction::Divide:
            return in[1] != 0.0 && fits(in[0] / in[1]);
        // Modulo is judged like Divide: a zero divisor is rejected, and so is a quotient outside
        // the f32 range.
        case ShaderFunction::Modulo:
            return in[1] != 0.0 && fits(in[0] / in[1]);
        case ShaderFunction::Subtract:
            return fits(in[0] - in[1]);
        case ShaderFunction::Sqrt:
            return in[0] >= 0.0;
        case ShaderFunction::LineStep:
            return fits(in[1] * in[2]) && fits(in[1] * in[2] + in[3]);
        // Other functions are assumed to give a finite result for finite literals.
        default:
            return true;
    }
}

// Called only for its check; the returned node is discarded by both callers.
const Node& live_output(const ShaderNodeGraph& graph) {
    const Node* out = graph.dag.node_weight(graph.output);
    if (!out)
        fault("The graph's output node does not exist");
    return *out;
}

}  // namespace

// Emits only the nodes `emission_order` yields for the output, named "node_<position>", and
// records a matching Instruction for each.
DisplayShader ShaderNodeGraph::display_shader() const {
    live_output(*this);
    const std::vector<NodeIndex> order = emission_order(output);
    const std::map<NodeIndex, std::uint32_t> offsets = literal_offsets();
    Names names("node_", "", dag.node_bound());
    std::string text(kEntry);
    std::vector<Instruction> instructions;
    instructions.reserve(order.size());
    for (std::uint32_t number = 0; number < order.size(); ++number) {
        NodeIndex n = order[number];
        const Node& node = *dag.node_weight(n);
        // `at` throws if a node has no entry in `literal_offsets`.
        std::uint32_t offset = offsets.at(n);
        text += "\n    let ";
        names.assign(n, number);
        text += names.name(n);
        text += " = ";
        append_expression(text, *this, n, names, offset, reference_literal);
        text += ';';

        Instruction instruction;
        instruction.function = node.function;
        instruction.operand_count = node.fields.size();
        auto sources = socket_sources(*this, n, node.fields.size());
        for (std::size_t k = 0; k < node.fields.size(); ++k) {
            // A linked socket refers to its source's emission position; an unlinked one refers to
            // literal slot offset + k, the same slot the text reads.
            instruction.operands[k] = sources[k] ? Operand{OperandKind::NodeResult, names.number(*sources[k])}
                                                 : Operand{OperandKind::Literal, offset + k};
        }
        instructions.push_back(instruction);
    }
    // The output is clamped to [0, 1] and passed through `circle` with the widget coordinates
    // before being shown as grey.
    text += "\n    return vec4(vec3(circle(in.xy, saturate(";
    text += names.name(output);
    text += "))),1.0);\n}";
    return DisplayShader{std::move(text), CompiledGraph(std::move(instructions))};
}

// Evaluates every node in the graph, not only those reaching the output, and stores each result in
// a local array indexed by the node's topological position.
std::string ShaderNodeGraph::inspector_wgsl() const {
    const std::map<NodeIndex, std::uint32_t> offsets = literal_offsets();
    std::string text(kEntry);
    text += "\n    var nodes = array<f32, ";
    append_number(text, dag.node_count());
    text += ">();";
    // All names are assigned in a first pass, so any statement may refer to any node's array
    // element.
    Names names("nodes[", "]", dag.node_bound());
    std::uint32_t number = 0;
    for (NodeIndex n : dag.topological_order())
        names.assign(n, number++);
    for (NodeIndex n : dag.topological_order()) {
        text += "\n    ";
        text += names.name(n);
        text += " = ";
        append_expression(text, *this, n, names, offsets.at(n), reference_literal);
        text += ';';
    }
    // The fragment shows the element for its own `in.node`, blended toward blue by
    // `inspector_lines` and drawn with `in.opacity`.
    text +=
        "let mix_weights = inspector_lines(in.xy);\n    return vec4(mix(vec3(nodes[in.node]), "
        "vec3(0.0,0.0,1.0),mix_weights),in.opacity);\n}";
    return text;
}

// Writes literal values into the text instead of reading uniforms, so the literal offset is always
// 0.
std::optional<std::string> ShaderNodeGraph::level_preview_wgsl() const {
    live_output(*this);
    const std::vector<NodeIndex> order = emission_order(output);
    // A literal that is not a finite number has no WGSL spelling, and a node of literals only must be a
    // constant the compiler accepts: otherwise the solution gets no preview.
    for (NodeIndex n : order) {
        const Node& node = *dag.node_weight(n);
        for (const Field& field : node.fields) {
            if (!std::isfinite(field.literal_value))
                return std::nullopt;
        }
        // A node with no incoming links takes every input from its literals, which makes it a
        // constant expression.
        if (dag.incoming(n).empty() && !constant_compiles(node.function, node.fields))
            return std::nullopt;
    }
    // The common prelude comes first; the cube function is appended at most once, only when some
    // emitted node uses it.
    std::string text(shaders::common_prelude());
    // A solution with a cube node needs the cube's function, or its preview would not compile.
    for (NodeIndex n : order) {
        if (dag.node_weight(n)->function == ShaderFunction::Cube) {
            text += raytrace_cube_wgsl();
            break;
        }
    }
    text += '\n';
    text += kEntry;
    Names names("node_", "", dag.node_bound());
    for (std::uint32_t number = 0; number < order.size(); ++number) {
        NodeIndex n = order[number];
        text += "\n    let ";
        names.assign(n, number);
        text += names.name(n);
        text += " = ";
        append_expression(text, *this, n, names, 0, write_literal_value);
        text += ';';
    }
    // Unlike the display shader, the output is shown as grey without the `circle` mask.
    text += "\n    return vec4(vec3(saturate(";
    text += names.name(output);
    text += ")),1.0);\n}";
    return text;
}

}  // namespace gf::nodes
