// The stored graph record `Graph` (nodes, node_holes, edge_property, edges) shared by the level world,
// the levels' prefilled starting graphs and the player's saved graphs, and the stored `ShaderNodeGraph`.
//
// Reading keeps every node and link in the slot it was written in, refuses holes where the graph may
// not have them, out-of-order or out-of-range node holes, links to missing nodes and cycles. A saved
// player graph is outside input, so it must also be usable as it stands: its `output` names an `Output`
// node, every node has its kind's number of fields, and each socket has at most one link. Every refusal
// is a reading error at the graph, never a crash. Writing stores the slots up to the highest one in use.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "game/world/node_notation.h"
#include "nodes/graph.h"
#include "notation/notation.h"
#include "platform/dag/dag.h"

namespace gf::world {

enum class EdgeProperty { directed, undirected };

template <typename N, typename E>
struct GraphRecord {
    std::vector<N> nodes;
    std::vector<std::uint32_t> node_holes;
    EdgeProperty edge_property = EdgeProperty::directed;
    std::vector<std::optional<std::tuple<std::uint32_t, std::uint32_t, E>>> edges;
};

// Whether a graph of these node weights keeps vacant slots; the level world's graph is plain and may
// have none.
template <typename N>
struct GraphSlots {
    static constexpr bool index_stable = true;
};

struct StoredShaderNodeGraph {
    nodes::ShaderNodeGraph::Dag dag;
    std::uint32_t output = 0;
};

namespace detail {
std::string node_hole_refused(std::uint32_t hole);
std::string too_many_slots(std::string_view what, std::uint64_t count);
std::string build_refused(const dag::BuildError& error);
}  // namespace detail

template <typename N, typename E>
Result<dag::Dag<N, E>, std::string> graph_from_record(GraphRecord<N, E> record) {
    if constexpr (!GraphSlots<N>::index_stable) {
        if (!record.node_holes.empty())
            return Err(std::string("Graph can not have holes in the node set, found non-empty node_holes"));
        for (const auto& edge : record.edges) {
            if (!edge)
                return Err(
                    std::string("Graph can not have holes in the edge set, found None, expected edge"));
        }
    }
    if (record.edge_property != EdgeProperty::directed) {
        return Err(std::string("graph edge property mismatch, expected directed, found undirected"));
    }
    if (record.edges.size() >= dag::kNoSlot)
        return Err(detail::too_many_slots("edge", record.edges.size()));

    std::uint64_t total = std::uint64_t{record.nodes.size()} + record.node_holes.size();
    std::vector<std::optional<N>> slots;
    slots.reserve(static_cast<std::size_t>(total));
    std::size_t next_node = 0;
    std::uint64_t running = 0;
    for (std::uint32_t hole : record.node_holes) {
        if (hole < running || hole >= total)
            return Err(detail::node_hole_refused(hole));
        while (running < hole) {
            if (next_node >= record.nodes.size())
                return Err(detail::node_hole_refused(hole));
            slots.emplace_back(std::move(record.nodes[next_node++]));
            ++running;
        }
        slots.emplace_back(std::nullopt);
        ++running;
    }
    while (next_node < record.nodes.size())
        slots.emplace_back(std::move(record.nodes[next_node++]));
    if (slots.size() >= dag::kNoSlot)
        return Err(detail::too_many_slots("node", slots.size()));

    std::vector<std::optional<dag::StoredEdge<E>>> edges;
    edges.reserve(record.edges.size());
    for (auto& edge : record.edges) {
        if (!edge) {
            edges.emplace_back(std::nullopt);
            continue;
        }
        auto& [source, target, weight] = *edge;
        edges.emplace_back(dag::StoredEdge<E>{source, target, std::move(weight)});
    }
    auto built = dag::Dag<N, E>::from_slots(std::move(slots), std::move(edges));
    if (!built)
        return Err(detail::build_refused(built.error()));
    return std::move(built).value();
}

template <typename N, typename E>
GraphRecord<N, E> record_from_graph(const dag::Dag<N, E>& graph) {
    GraphRecord<N, E> record;
    std::uint32_t node_bound = 0;
    for (std::uint32_t n = 0; n < graph.node_bound(); ++n) {
        if (graph.contains_node(n))
            node_bound = n + 1;
    }
    for (std::uint32_t n = 0; n < node_bound; ++n) {
        if (const N* weight = graph.node_weight(n)) {
            record.nodes.push_back(*weight);
        } else {
            record.node_holes.push_back(n);
        }
    }
    std::uint32_t edge_bound = 0;
    for (std::uint32_t e = 0; e < graph.edge_bound(); ++e) {
        if (graph.contains_edge(e))
            edge_bound = e + 1;
    }
    for (std::uint32_t e = 0; e < edge_bound; ++e) {
        if (const E* weight = graph.edge_weight(e)) {
            record.edges.emplace_back(std::tuple{graph.edge_source(e), graph.edge_target(e), *weight});
        } else {
            record.edges.emplace_back(std::nullopt);
        }
    }
    return record;
}

// The checks that make a saved player graph safe for every editor and shader operation; the text of
// the first refusal, or nothing.
std::optional<std::string> unusable_player_graph(const nodes::ShaderNodeGraph::Dag& dag,
                                                 std::uint32_t output);

}  // namespace gf::world

namespace gf::notation {

template <>
struct Description<world::EdgeProperty> {
    static constexpr std::string_view name = "EdgeProperty";
    static constexpr std::array names{std::string_view("directed"), std::string_view("undirected")};
};

template <typename N, typename E>
struct Description<world::GraphRecord<N, E>> {
    using Record = world::GraphRecord<N, E>;
    static constexpr std::string_view name = "Graph";
    static constexpr auto fields = std::tuple{
        field("nodes", &Record::nodes), field("node_holes", &Record::node_holes, Presence::MayBeAbsent),
        field("edge_property", &Record::edge_property), field("edges", &Record::edges)};
};

template <typename N, typename E>
struct Description<dag::Dag<N, E>> {
    using Stored = world::GraphRecord<N, E>;
    static Result<dag::Dag<N, E>, std::string> from_stored(Stored stored) {
        return world::graph_from_record(std::move(stored));
    }
    static Stored to_stored(const dag::Dag<N, E>& graph) { return world::record_from_graph(graph); }
};

template <>
struct Description<world::StoredShaderNodeGraph> {
    static constexpr std::string_view name = "ShaderNodeGraph";
    static constexpr auto fields = std::tuple{field("dag", &world::StoredShaderNodeGraph::dag),
                                              field("output", &world::StoredShaderNodeGraph::output)};
};

template <>
struct Description<nodes::ShaderNodeGraph> {
    using Stored = world::StoredShaderNodeGraph;
    static Result<nodes::ShaderNodeGraph, std::string> from_stored(Stored stored) {
        if (auto refusal = world::unusable_player_graph(stored.dag, stored.output))
            return Err(std::move(*refusal));
        nodes::ShaderNodeGraph graph;
        graph.dag = std::move(stored.dag);
        graph.output = stored.output;
        return graph;
    }
    static Stored to_stored(const nodes::ShaderNodeGraph& graph) { return Stored{graph.dag, graph.output}; }
};

}  // namespace gf::notation
