/*
 * Holds one constant table of per-kind data, indexed by the kind's enum value, and answers every
 * kind question by reading that kind's row: names, editor texts, socket labels, input counts and
 * starting fields. `write_wgsl` turns one WGSL expression per socket into the kind's expression
 * text. `evaluate` copies its inputs into a zeroed four-slot block and hands them to the inline
 * formulas, so the WGSL text and the processor value follow the same operand order. `FieldList`
 * keeps at most four fields inline, and it stops the program through `fault` on overflow or on an
 * index past its count.
 */
#include "nodes/graph/elements.h"

#include "base/fault.h"

#include "nodes/graph.h"
#include "nodes/graph/evaluate_inline.h"

namespace gf::nodes {
namespace {

// `inputs` is how many leading entries of `literals` and `labels` count. Entries past it stay zero
// or empty; for example, Abs uses only `literals[0]`.
struct KindRow {
    std::string_view name;
    std::string_view title;
    std::string_view description;
    std::uint16_t inputs;
    std::array<float, kMaxFields> literals;
    std::array<std::string_view, kMaxFields> labels;  // empty first label: unlabelled
};

// The rows must stay in `ShaderFunction` order because `row` indexes by the enum value. For
// example, `Output` has value 13, so it must be the fourteenth row.
constexpr std::array<KindRow, kShaderFunctionCount> kKinds{{
    {"Add", "add", "Add the inputs together.", 2, {0.0f, 0.0f}, {}},
    {"Multiply", "multiply", "Multiply the inputs.", 2, {1.0f, 1.0f}, {}},
    {"Divide",
     "divide",
     "Divide the first input by the second input.",
     2,
     {1.0f, 1.0f},
     {"numerator", "divisor"}},
    {"Subtract", "subtract", "Subtract the bottom input from the top input.", 2, {0.0f, 0.0f}, {"+", "-"}},
    {"Step",
     "step",
     "If 'in' is less than 'threshold', output 0. Otherwise, output 1.",
     2,
     {0.0f, 0.0f},
     {"in", "threshold"}},
    {"Modulo",
     "sawtooth",
     "Create a zigzag that repeatedly increases from 0 to 1 over the length of 'period'.",
     2,
     {0.0f, 1.0f},
     {"in", "period"}},
    {"Abs", "absolute", "Make negative inputs positive, don't change positive inputs.", 1, {0.0f}, {}},
    {"Sqrt", "square root", "Calculate the square root. Returns NaN for negative values.", 1, {0.0f}, {}},
    {"Sin", "sine", "Create a repeating wave pattern between -1 and 1, with period 2*PI.", 1, {0.0f}, {}},
    {"Atan2",
     "arctan",
     "Calculate the angle with the horizontal in radians for vector components x and y.",
     2,
     {0.0f, 1.0f},
     {"x", "y"}},
    {"InputX",
     "input: x position",
     "Horizontal position of the pixel. 0 on the left, 1 on the right.",
     0,
     {},
     {}},
    {"InputY",
     "input: y position",
     "Vertical position of the pixel. 0 at the bottom, 1 at the top.",
     0,
     {},
     {}},
    {"InputT", "input: time", "Seconds that have passed since the level started running.", 0, {}, {}},
    {"Output", "output", "Brightness of the generated pixel.", 1, {0.0f}, {"brightness"}},
    {"LineStep",
     "line step",
     "Create a diagonal line. Output 0 below the line, 1 above.",
     4,
     {0.0f, 0.0f, 1.0f, 0.0f},
     {"y", "x", "gradient", "intercept"}},
    {"Cube",
     "raytrace cube",
     "A special node which raytraces a cube and returns the brightness.",
     2,
     {0.0f, 0.0f},
     {"x", "y"}},
}};

// Casts the kind to its underlying value and uses that as the table position, with no search.
const KindRow& row(ShaderFunction kind) {
    return kKinds[static_cast<std::size_t>(kind)];
}

// Add and Multiply fold however many inputs they get; every other kind reads its inputs by position.
void need_inputs(ShaderFunction kind, std::size_t given) {
    // Add and Multiply accept any count here. `evaluate` still refuses more than four inputs for
    // them.
    if (kind == ShaderFunction::Add || kind == ShaderFunction::Multiply)
        return;
    if (given < row(kind).inputs)
        fault("A node kind was given fewer inputs than it has sockets");
}

}  // namespace

std::string_view function_name(ShaderFunction kind) {
    return row(kind).name;
}

// Walks all sixteen rows and compares names exactly, so "add" finds nothing and gives `nullopt`.
std::optional<ShaderFunction> function_from_name(std::string_view name) {
    for (ShaderFunction kind : all_shader_functions()) {
        if (row(kind).name == name)
            return kind;
    }
    return std::nullopt;
}

FieldList::FieldList(std::initializer_list<Field> fields) {
    for (const Field& field : fields)
        push_back(field);
}

void FieldList::push_back(Field field) {
    if (count_ >= kMaxFields)
        fault("A node cannot have more than four fields");
    // Stores into the current count and only then raises it, so `count_` is always the number of
    // live entries.
    items_[count_++] = field;
}

Field& FieldList::operator[](std::size_t i) {
    if (i >= count_)
        fault("Field index past the node's fields");
    return items_[i];
}

const Field& FieldList::operator[](std::size_t i) const {
    if (i >= count_)
        fault("Field index past the node's fields");
    return items_[i];
}

// Compares only the live ranges, and ranges of different lengths are unequal. Stale values beyond
// `count_` never affect equality.
bool operator==(const FieldList& a, const FieldList& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

std::string_view title(ShaderFunction kind) {
    return row(kind).title;
}
std::string_view description(ShaderFunction kind) {
    return row(kind).description;
}

std::optional<std::span<const std::string_view>> input_labels(ShaderFunction kind) {
    const KindRow& r = row(kind);
    // An empty first label marks an unlabelled kind. Otherwise the span covers `inputs` labels;
    // for example, LineStep gives four and Output gives one, "brightness".
    if (r.labels[0].empty())
        return std::nullopt;
    return std::span<const std::string_view>(r.labels.data(), r.inputs);
}

std::uint16_t input_count(ShaderFunction kind) {
    return row(kind).inputs;
}

// Builds the fields from the row's literals, all unlocked. For example, Modulo gives {0, 1} and
// InputX gives an empty list.
FieldList default_fields(ShaderFunction kind) {
    FieldList fields;
    const KindRow& r = row(kind);
    for (std::uint16_t i = 0; i < r.inputs; ++i)
        fields.push_back(Field{r.literals[i], false});
    return fields;
}

void write_wgsl(ShaderFunction kind, std::span<const std::string_view> in, std::string& out) {
    need_inputs(kind, in.size());
    // Writes `name(a,b)` with no spaces, taking the operands in the order they are passed.
    auto call = [&out](std::string_view name, std::string_view a, std::string_view b) {
        out += name;
        out += '(';
        out += a;
        out += ',';
        out += b;
        out += ')';
    };
    switch (kind) {
        case ShaderFunction::Add:
        case ShaderFunction::Multiply: {
            // With no inputs, Add and Multiply append nothing to `out`.
            if (in.empty())
                return;
            std::string_view joint = kind == ShaderFunction::Add ? " + " : " * ";
            out += in[0];
            for (std::size_t i = 1; i < in.size(); ++i) {
                out += joint;
                out += in[i];
            }
            return;
        }
        case ShaderFunction::Divide:
            out += in[0];
            out += " / ";
            out += in[1];
            return;
        case ShaderFunction::Subtract:
            out += in[0];
            out += " - ";
            out += in[1];
            return;
        case ShaderFunction::Step:
            // WGSL's `step(edge, x)` gives 1 when x >= edge. Passing the threshold as the edge
            // matches `evaluate`'s `b <= a`; for example, in 0.3 and threshold 0.5 give 0.
            call("step", in[1], in[0]);
            return;
        // Written as `fract(in/period)`, which is the same as `q - floor(q)` on the processor. For
        // example, -0.25 with period 1 gives 0.75.
        case ShaderFunction::Modulo:
            out += "fract(";
            out += in[0];
            out += '/';
            out += in[1];
            out += ')';
            return;
        case ShaderFunction::Abs:
        case ShaderFunction::Sqrt:
        case ShaderFunction::Sin:
            out += kind == ShaderFunction::Abs ? "abs(" : kind == ShaderFunction::Sqrt ? "sqrt(" : "sin(";
            out += in[0];
            out += ')';
            return;
        case ShaderFunction::Atan2:
            // The y socket goes first, as in `std::atan2(b, a)`, so inputs x=0 and y=1 give about
            // 1.5708 radians.
            call("atan2", in[1], in[0]);
            return;
        case ShaderFunction::InputX:
            out += "in.xy.x";
            return;
        case ShaderFunction::InputY:
            out += "in.xy.y";
            return;
        case ShaderFunction::InputT:
            out += "uniforms.time";
            return;
        case ShaderFunction::Output:
            out += in[0];
            return;
        // Emits `step(x*gradient+intercept, y)`, which is 1 on or above the line. With the
        // defaults y=0, x=0, gradient=1 and intercept=0, the result is `step(0*1+0, 0)` = 1.
        case ShaderFunction::LineStep:
            out += "step(";
            out += in[1];
            out += '*';
            out += in[2];
            out += '+';
            out += in[3];
            out += ',';
            out += in[0];
            out += ')';
            return;
        case ShaderFunction::Cube:
            // Passes only x and y. The WGSL `raytrace_cube` function is expected to be defined
            // before this text.
            call("raytrace_cube", in[0], in[1]);
            return;
    }
}

float evaluate(ShaderFunction kind, std::span<const float> inputs, float x, float y, float t) {
    need_inputs(kind, inputs.size());
    // Checked after `need_inputs` because the block holds only four values. For example, Add with
    // three inputs becomes {a, b, c, 0} with a count of 3.
    if (inputs.size() > kMaxFields)
        fault("A node cannot have more than four inputs");
    float block[kMaxFields] = {0.0f, 0.0f, 0.0f, 0.0f};
    std::copy(inputs.begin(), inputs.end(), block);
    return detail::evaluate_block(kind, block, static_cast<std::uint16_t>(inputs.size()), x, y, t);
}

std::optional<NodeInfo> node_info(const ShaderNodeGraph& graph, std::uint32_t index) {
    // The graph answers null for a vacant or out-of-range index, and that becomes `nullopt` here.
    const Node* node = graph.dag.node_weight(index);
    if (!node)
        return std::nullopt;
    return NodeInfo{node, input_labels(node->function), title(node->function), description(node->function)};
}

}  // namespace gf::nodes
