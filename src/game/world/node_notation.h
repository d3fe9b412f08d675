// How the node graph's small types are stored: `Vec2` as `(x, y)`, a node kind as its bare variant
// name, `NodesAllowed` as `Infinite` or `Finite(n)`, and the stored `Field`, `Link` and `Node` records.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "base/vec2.h"
#include "nodes/graph.h"
#include "nodes/graph/elements.h"
#include "notation/notation.h"

namespace gf::world {

// The stored shape of `NodesAllowed`.
namespace stored_allowance {
// Written as the bare name `Infinite`; it carries no count.
struct Infinite {};
// Written as `Finite` around the count. A count of 0 is read without complaint.
struct Finite {
    std::uint32_t count = 0;
};
}  // namespace stored_allowance
using StoredNodesAllowed = std::variant<stored_allowance::Infinite, stored_allowance::Finite>;

// A node as the save file keeps it; the preview state is never stored.
struct StoredNode {
    // Written through `Vec2`'s positional description below, as an `(x, y)` pair with no field
    // names.
    Vec2 position;
    nodes::ShaderFunction function = nodes::ShaderFunction::Add;
    // Read through `bounded_field`, so a stored node with more than `nodes::kMaxFields` entries is
    // refused while reading.
    std::vector<nodes::Field> fields;
    std::optional<float> inspector_value;
};

}  // namespace gf::world

namespace gf::notation {
using namespace std::string_view_literals;

// Listing only member pointers, with no names, stores a `Vec2` as a positional pair.
template <>
struct Description<Vec2> {
    static constexpr std::string_view name = "Vec2";
    static constexpr auto elements = std::tuple{&Vec2::x, &Vec2::y};
};

template <>
struct Description<nodes::ShaderFunction> {
    static constexpr std::string_view name = "ShaderFunction";
    // The sixteen kinds are stored by these bare names; a kind missing from this list cannot be
    // read or written.
    static constexpr std::array names{
        "Add"sv, "Multiply"sv, "Divide"sv, "Subtract"sv, "Step"sv,   "Modulo"sv, "Abs"sv,      "Sqrt"sv,
        "Sin"sv, "Atan2"sv,    "InputX"sv, "InputY"sv,   "InputT"sv, "Output"sv, "LineStep"sv, "Cube"sv};
};

template <>
struct Description<world::StoredNodesAllowed> {
    static constexpr std::string_view name = "NodesAllowed";
    static constexpr auto variants =
        std::tuple{unit_variant<world::stored_allowance::Infinite>("Infinite"),
                   newtype_variant("Finite", &world::stored_allowance::Finite::count)};
};

template <>
struct Description<nodes::NodesAllowed> {
    using Stored = world::StoredNodesAllowed;
    // This conversion never fails. `Finite(3)` becomes `NodesAllowed::finite(3)`, and anything
    // that is not `Finite` becomes `infinite()`.
    static Result<nodes::NodesAllowed, std::string> from_stored(Stored stored) {
        if (const auto* finite = std::get_if<world::stored_allowance::Finite>(&stored)) {
            return nodes::NodesAllowed::finite(finite->count);
        }
        return nodes::NodesAllowed::infinite();
    }
    // Only `Kind::Finite` keeps its count. Every other kind is written as `Infinite`, so
    // `Finite(3)` survives a write and read unchanged.
    static Stored to_stored(const nodes::NodesAllowed& allowed) {
        if (allowed.kind == nodes::NodesAllowed::Kind::Finite)
            return world::stored_allowance::Finite{allowed.count};
        return world::stored_allowance::Infinite{};
    }
};

template <>
struct Description<nodes::Field> {
    static constexpr std::string_view name = "Field";
    static constexpr auto fields = std::tuple{field("literal_value", &nodes::Field::literal_value),
                                              field("locked", &nodes::Field::locked)};
};

template <>
struct Description<nodes::Link> {
    static constexpr std::string_view name = "Link";
    static constexpr auto fields = std::tuple{field("output_socket", &nodes::Link::output_socket),
                                              field("locked", &nodes::Link::locked)};
};

template <>
struct Description<world::StoredNode> {
    static constexpr std::string_view name = "Node";
    // `fields` is capped at `kMaxFields`, which bounds how many entries `from_stored` appends.
    static constexpr auto fields = std::tuple{
        field("position", &world::StoredNode::position), field("function", &world::StoredNode::function),
        bounded_field("fields", &world::StoredNode::fields, nodes::kMaxFields),
        field("inspector_value", &world::StoredNode::inspector_value)};
};

// A node read from a save file is stamped with the time of reading and has its preview closed.
template <>
struct Description<nodes::Node> {
    using Stored = world::StoredNode;
    // Conversion cannot fail once the record has been read. The stored fields are appended one at
    // a time, in their stored order.
    static Result<nodes::Node, std::string> from_stored(Stored stored) {
        nodes::Node node;
        node.position = stored.position;
        node.function = stored.function;
        for (const nodes::Field& f : stored.fields)
            node.fields.push_back(f);
        node.inspector_value = stored.inspector_value;
        // The preview state is not in the stored record, so each read restarts it: the toggle time
        // becomes the moment of reading and the preview starts closed.
        node.preview_toggled_at = nodes::Clock::now();
        node.preview_open = false;
        return node;
    }
    // `preview_toggled_at` and `preview_open` are dropped here, so a write followed by a read
    // always yields a closed preview.
    static Stored to_stored(const nodes::Node& node) {
        return Stored{node.position, node.function,
                      std::vector<nodes::Field>(node.fields.begin(), node.fields.end()),
                      node.inspector_value};
    }
};

}  // namespace gf::notation
