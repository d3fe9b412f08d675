// Dag: a directed acyclic graph with stable slot indices, generic over node and edge weights.
//
//   gf::dag::Dag<Node, Link> graph;
//   auto a = graph.add_node(node_a), b = graph.add_node(node_b);
//   auto link = graph.add_edge(a, b, Link{});          // Result<EdgeIndex, EdgeRefusal>
//   for (auto edge : graph.incoming(b)) ...             // newest edge first
//   for (auto node : graph.topological_order()) ...     // every edge's source before its target
//
// Indices are 32-bit slot numbers that stay valid while their element lives. Removing an element leaves
// its slot vacant; adding one reuses the most recently vacated slot of that sort, else appends a slot.
// Each node keeps its incoming and outgoing edges with the newest at the head. A topological order of the
// live nodes is kept as nodes and edges are added: a new node goes to the end, and an edge whose source
// sits after its target reorders only the nodes between the two. An edge that would close a cycle, join a
// node to itself or end at a missing node is refused as a value and leaves the graph unchanged.
//
// `from_slots` builds a graph from stored slots (vacant ones included) and refuses a cycle or an edge
// whose end is missing; the level graph and the player's graphs are read through it.
#pragma once

#include "base/result.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace gf::dag {

using NodeIndex = std::uint32_t;
using EdgeIndex = std::uint32_t;

inline constexpr std::uint32_t kNoSlot = 0xffffffffu;

enum class EdgeRefusal {
    WouldCycle,   // the target already reaches the source
    SelfEdge,     // source and target are the same node
    MissingNode,  // an end is past the slots or names a vacant slot
};

struct Endpoints {
    NodeIndex source = 0;
    NodeIndex target = 0;
    friend bool operator==(const Endpoints&, const Endpoints&) = default;
};

// One stored edge slot's content for `from_slots`.
template <typename E>
struct StoredEdge {
    NodeIndex source = 0;
    NodeIndex target = 0;
    E weight;
};

struct BuildError {
    enum class Kind {
        TooManySlots,  // `index` is the slot count; indices must stay below kNoSlot
        MissingNode,   // edge `edge` names node `index`, past `node_bound` or vacant
        Cycle,         // the edges close a cycle (a self-edge included)
    };
    Kind kind = Kind::Cycle;
    std::uint64_t index = 0;
    std::uint32_t edge = 0;
    std::uint32_t node_bound = 0;
    friend bool operator==(const BuildError&, const BuildError&) = default;
};

template <typename N, typename E>
class Dag {
    struct NodeSlot {
        std::optional<N> weight;
        EdgeIndex first_in = kNoSlot;
        EdgeIndex first_out = kNoSlot;
        std::uint32_t next_free = kNoSlot;  // free-list link while vacant
        std::uint32_t position = 0;         // place in `order_` while live
    };
    struct EdgeSlot {
        std::optional<E> weight;
        NodeIndex source = 0;
        NodeIndex target = 0;
        EdgeIndex next_in = kNoSlot, prev_in = kNoSlot;    // in the target's incoming list
        EdgeIndex next_out = kNoSlot, prev_out = kNoSlot;  // in the source's outgoing list
        std::uint32_t next_free = kNoSlot;
    };

  public:
    // Walks one node's incoming or outgoing list from its head (the newest edge).
    class EdgeRange {
      public:
        class iterator {
          public:
            using value_type = EdgeIndex;
            using difference_type = std::ptrdiff_t;
            iterator() = default;
            iterator(const std::vector<EdgeSlot>* edges, EdgeIndex at, bool incoming)
                : edges_(edges), at_(at), incoming_(incoming) {}
            EdgeIndex operator*() const { return at_; }
            iterator& operator++() {
                const EdgeSlot& slot = (*edges_)[at_];
                at_ = incoming_ ? slot.next_in : slot.next_out;
                return *this;
            }
            iterator operator++(int) {
                iterator copy = *this;
                ++*this;
                return copy;
            }
            bool operator==(const iterator& other) const { return at_ == other.at_; }

          private:
            const std::vector<EdgeSlot>* edges_ = nullptr;
            EdgeIndex at_ = kNoSlot;
            bool incoming_ = true;
        };
        EdgeRange(const std::vector<EdgeSlot>* edges, EdgeIndex head, bool incoming)
            : edges_(edges), head_(head), incoming_(incoming) {}
        iterator begin() const { return iterator(edges_, head_, incoming_); }
        iterator end() const { return iterator(edges_, kNoSlot, incoming_); }
        bool empty() const { return head_ == kNoSlot; }

      private:
        const std::vector<EdgeSlot>* edges_;
        EdgeIndex head_;
        bool incoming_;
    };

    Dag() = default;

    // Slots, live or vacant.
    std::uint32_t node_bound() const { return static_cast<std::uint32_t>(nodes_.size()); }
    std::uint32_t edge_bound() const { return static_cast<std::uint32_t>(edges_.size()); }
    // Live elements.
    std::uint32_t node_count() const { return static_cast<std::uint32_t>(order_.size()); }
    std::uint32_t edge_count() const { return edge_count_; }

    bool contains_node(NodeIndex n) const { return n < nodes_.size() && nodes_[n].weight.has_value(); }
    bool contains_edge(EdgeIndex e) const { return e < edges_.size() && edges_[e].weight.has_value(); }

    // The weight, or nullptr for a vacant or out-of-range slot.
    const N* node_weight(NodeIndex n) const { return contains_node(n) ? &*nodes_[n].weight : nullptr; }
    N* node_weight(NodeIndex n) { return contains_node(n) ? &*nodes_[n].weight : nullptr; }
    const E* edge_weight(EdgeIndex e) const { return contains_edge(e) ? &*edges_[e].weight : nullptr; }
    E* edge_weight(EdgeIndex e) { return contains_edge(e) ? &*edges_[e].weight : nullptr; }

    std::optional<Endpoints> edge_endpoints(EdgeIndex e) const {
        if (!contains_edge(e))
            return std::nullopt;
        return Endpoints{edges_[e].source, edges_[e].target};
    }
    // Unchecked source and target of a live edge taken from one of the lists.
    NodeIndex edge_source(EdgeIndex e) const { return edges_[e].source; }
    NodeIndex edge_target(EdgeIndex e) const { return edges_[e].target; }

    // An empty range for a vacant or out-of-range node.
    EdgeRange incoming(NodeIndex n) const {
        return EdgeRange(&edges_, contains_node(n) ? nodes_[n].first_in : kNoSlot, true);
    }
    EdgeRange outgoing(NodeIndex n) const {
        return EdgeRange(&edges_, contains_node(n) ? nodes_[n].first_out : kNoSlot, false);
    }

    std::span<const NodeIndex> topological_order() const { return order_; }

    NodeIndex add_node(N weight) {
        NodeIndex n;
        if (free_node_ != kNoSlot) {
            n = free_node_;
            free_node_ = nodes_[n].next_free;
            nodes_[n] = NodeSlot{};
        } else {
            n = static_cast<NodeIndex>(nodes_.size());
            nodes_.emplace_back();
        }
        nodes_[n].weight.emplace(std::move(weight));
        nodes_[n].position = static_cast<std::uint32_t>(order_.size());
        order_.push_back(n);
        return n;
    }

    // Removes the node with every edge into or out of it (outgoing ones first, each list from its head),
    // and returns its weight; nothing for a vacant or out-of-range slot.
    std::optional<N> remove_node(NodeIndex n) {
        if (!contains_node(n))
            return std::nullopt;
        while (nodes_[n].first_out != kNoSlot)
            remove_edge(nodes_[n].first_out);
        while (nodes_[n].first_in != kNoSlot)
            remove_edge(nodes_[n].first_in);
        std::uint32_t position = nodes_[n].position;
        order_.erase(order_.begin() + position);
        for (std::uint32_t i = position; i < order_.size(); ++i)
            nodes_[order_[i]].position = i;
        std::optional<N> weight = std::move(nodes_[n].weight);
        nodes_[n] = NodeSlot{};
        nodes_[n].next_free = free_node_;
        free_node_ = n;
        return weight;
    }

    Result<EdgeIndex, EdgeRefusal> add_edge(NodeIndex source, NodeIndex target, E weight) {
        if (!contains_node(source) || !contains_node(target))
            return Err(EdgeRefusal::MissingNode);
        if (source == target)
            return Err(EdgeRefusal::SelfEdge);
        if (nodes_[source].position > nodes_[target].position && !reorder(source, target)) {
            return Err(EdgeRefusal::WouldCycle);
        }
        return link(source, target, std::move(weight));
    }

    std::optional<E> remove_edge(EdgeIndex e) {
        if (!contains_edge(e))
            return std::nullopt;
        EdgeSlot& slot = edges_[e];
        if (slot.prev_in != kNoSlot)
            edges_[slot.prev_in].next_in = slot.next_in;
        else
            nodes_[slot.target].first_in = slot.next_in;
        if (slot.next_in != kNoSlot)
            edges_[slot.next_in].prev_in = slot.prev_in;
        if (slot.prev_out != kNoSlot)
            edges_[slot.prev_out].next_out = slot.next_out;
        else
            nodes_[slot.source].first_out = slot.next_out;
        if (slot.next_out != kNoSlot)
            edges_[slot.next_out].prev_out = slot.prev_out;
        std::optional<E> weight = std::move(slot.weight);
        slot = EdgeSlot{};
        slot.next_free = free_edge_;
        free_edge_ = e;
        --edge_count_;
        return weight;
    }

    // Builds a graph from stored slots: `nodes[i]` empty is a vacant node slot, `edges[i]` empty a vacant
    // edge slot. Edges are entered in ascending slot order, each at the head of its lists, so a node's lists
    // run from its highest edge index to its lowest. Vacant slots are chained in ascending order, so the
    // highest one is the next to be reused. The topological order is computed afresh (sources first; among
    // nodes that are free to go, lower slots first).
    static Result<Dag, BuildError> from_slots(std::vector<std::optional<N>> nodes,
                                              std::vector<std::optional<StoredEdge<E>>> edges) {
        if (nodes.size() >= kNoSlot)
            return Err(BuildError{BuildError::Kind::TooManySlots, nodes.size()});
        if (edges.size() >= kNoSlot)
            return Err(BuildError{BuildError::Kind::TooManySlots, edges.size()});
        Dag dag;
        auto node_bound = static_cast<std::uint32_t>(nodes.size());
        dag.nodes_.resize(nodes.size());
        for (std::uint32_t i = 0; i < node_bound; ++i) {
            if (nodes[i]) {
                dag.nodes_[i].weight.emplace(std::move(*nodes[i]));
            } else {
                dag.nodes_[i].next_free = dag.free_node_;
                dag.free_node_ = i;
            }
        }
        dag.edges_.resize(edges.size());
        for (std::uint32_t e = 0; e < edges.size(); ++e) {
            if (!edges[e]) {
                dag.edges_[e].next_free = dag.free_edge_;
                dag.free_edge_ = e;
                continue;
            }
            StoredEdge<E>& stored = *edges[e];
            for (NodeIndex end :
                 {std::max(stored.source, stored.target), std::min(stored.source, stored.target)}) {
                if (!dag.contains_node(end)) {
                    return Err(BuildError{BuildError::Kind::MissingNode, end, e, node_bound});
                }
            }
            if (stored.source == stored.target)
                return Err(BuildError{BuildError::Kind::Cycle});
            dag.link_at(e, stored.source, stored.target, std::move(stored.weight));
        }
        if (!dag.compute_order())
            return Err(BuildError{BuildError::Kind::Cycle});
        return dag;
    }

    // The same slots, lists, free slots and order with every weight mapped.
    template <typename NodeFn, typename EdgeFn>
    auto map(NodeFn&& node_fn, EdgeFn&& edge_fn) const
        -> Dag<std::invoke_result_t<NodeFn, NodeIndex, const N&>,
               std::invoke_result_t<EdgeFn, EdgeIndex, const E&>> {
        using N2 = std::invoke_result_t<NodeFn, NodeIndex, const N&>;
        using E2 = std::invoke_result_t<EdgeFn, EdgeIndex, const E&>;
        Dag<N2, E2> out;
        out.nodes_.resize(nodes_.size());
        for (std::uint32_t i = 0; i < nodes_.size(); ++i) {
            const NodeSlot& from = nodes_[i];
            auto& to = out.nodes_[i];
            if (from.weight)
                to.weight.emplace(node_fn(i, *from.weight));
            to.first_in = from.first_in;
            to.first_out = from.first_out;
            to.next_free = from.next_free;
            to.position = from.position;
        }
        out.edges_.resize(edges_.size());
        for (std::uint32_t e = 0; e < edges_.size(); ++e) {
            const EdgeSlot& from = edges_[e];
            auto& to = out.edges_[e];
            if (from.weight)
                to.weight.emplace(edge_fn(e, *from.weight));
            to.source = from.source;
            to.target = from.target;
            to.next_in = from.next_in;
            to.prev_in = from.prev_in;
            to.next_out = from.next_out;
            to.prev_out = from.prev_out;
            to.next_free = from.next_free;
        }
        out.order_ = order_;
        out.free_node_ = free_node_;
        out.free_edge_ = free_edge_;
        out.edge_count_ = edge_count_;
        return out;
    }

  private:
    template <typename, typename>
    friend class Dag;

    EdgeIndex link(NodeIndex source, NodeIndex target, E weight) {
        EdgeIndex e;
        if (free_edge_ != kNoSlot) {
            e = free_edge_;
            free_edge_ = edges_[e].next_free;
        } else {
            e = static_cast<EdgeIndex>(edges_.size());
            edges_.emplace_back();
        }
        link_at(e, source, target, std::move(weight));
        return e;
    }

    void link_at(EdgeIndex e, NodeIndex source, NodeIndex target, E weight) {
        EdgeSlot& slot = edges_[e];
        slot = EdgeSlot{};
        slot.weight.emplace(std::move(weight));
        slot.source = source;
        slot.target = target;
        slot.next_in = nodes_[target].first_in;
        if (slot.next_in != kNoSlot)
            edges_[slot.next_in].prev_in = e;
        nodes_[target].first_in = e;
        slot.next_out = nodes_[source].first_out;
        if (slot.next_out != kNoSlot)
            edges_[slot.next_out].prev_out = e;
        nodes_[source].first_out = e;
        ++edge_count_;
    }

    // An edge source -> target with the source placed after the target: finds the nodes between the two
    // that the target reaches and those that reach the source; if the target reaches the source the edge
    // closes a cycle and nothing changes. Otherwise the source's ancestors move in front of the target's
    // descendants, each group keeping its own relative order, within the positions they held.
    bool reorder(NodeIndex source, NodeIndex target) {
        std::uint32_t lower = nodes_[target].position;
        std::uint32_t upper = nodes_[source].position;
        if (marks_.size() < nodes_.size())
            marks_.resize(nodes_.size(), 0);
        if (++epoch_ == 0) {
            std::fill(marks_.begin(), marks_.end(), 0);
            epoch_ = 1;
        }
        forward_.clear();
        stack_.clear();
        stack_.push_back(target);
        marks_[target] = epoch_;
        while (!stack_.empty()) {
            NodeIndex n = stack_.back();
            stack_.pop_back();
            forward_.push_back(n);
            for (EdgeIndex e = nodes_[n].first_out; e != kNoSlot; e = edges_[e].next_out) {
                NodeIndex next = edges_[e].target;
                if (next == source)
                    return false;
                if (marks_[next] != epoch_ && nodes_[next].position < upper) {
                    marks_[next] = epoch_;
                    stack_.push_back(next);
                }
            }
        }
        backward_.clear();
        stack_.push_back(source);
        marks_[source] = epoch_;
        while (!stack_.empty()) {
            NodeIndex n = stack_.back();
            stack_.pop_back();
            backward_.push_back(n);
            for (EdgeIndex e = nodes_[n].first_in; e != kNoSlot; e = edges_[e].next_in) {
                NodeIndex prev = edges_[e].source;
                if (marks_[prev] != epoch_ && nodes_[prev].position > lower) {
                    marks_[prev] = epoch_;
                    stack_.push_back(prev);
                }
            }
        }
        auto by_position = [this](NodeIndex a, NodeIndex b) {
            return nodes_[a].position < nodes_[b].position;
        };
        std::sort(forward_.begin(), forward_.end(), by_position);
        std::sort(backward_.begin(), backward_.end(), by_position);
        positions_.clear();
        for (NodeIndex n : backward_)
            positions_.push_back(nodes_[n].position);
        for (NodeIndex n : forward_)
            positions_.push_back(nodes_[n].position);
        std::sort(positions_.begin(), positions_.end());
        std::size_t i = 0;
        for (NodeIndex n : backward_)
            place(n, positions_[i++]);
        for (NodeIndex n : forward_)
            place(n, positions_[i++]);
        return true;
    }

    void place(NodeIndex n, std::uint32_t position) {
        nodes_[n].position = position;
        order_[position] = n;
    }

    // Kahn's algorithm over the live nodes; false when a cycle is left over.
    bool compute_order() {
        std::vector<std::uint32_t> pending(nodes_.size(), 0);
        for (const EdgeSlot& edge : edges_) {
            if (edge.weight)
                ++pending[edge.target];
        }
        order_.clear();
        for (NodeIndex n = 0; n < nodes_.size(); ++n) {
            if (nodes_[n].weight && pending[n] == 0)
                order_.push_back(n);
        }
        for (std::size_t i = 0; i < order_.size(); ++i) {
            NodeIndex n = order_[i];
            nodes_[n].position = static_cast<std::uint32_t>(i);
            for (EdgeIndex e = nodes_[n].first_out; e != kNoSlot; e = edges_[e].next_out) {
                if (--pending[edges_[e].target] == 0)
                    order_.push_back(edges_[e].target);
            }
        }
        std::size_t live = 0;
        for (const NodeSlot& node : nodes_)
            live += node.weight.has_value() ? 1 : 0;
        return order_.size() == live;
    }

    std::vector<NodeSlot> nodes_;
    std::vector<EdgeSlot> edges_;
    std::vector<NodeIndex> order_;
    std::uint32_t free_node_ = kNoSlot;
    std::uint32_t free_edge_ = kNoSlot;
    std::uint32_t edge_count_ = 0;

    // Scratch of `reorder`, kept to avoid allocating on every edge.
    std::vector<std::uint32_t> marks_;
    std::uint32_t epoch_ = 0;
    std::vector<NodeIndex> stack_, forward_, backward_;
    std::vector<std::uint32_t> positions_;
};

}  // namespace gf::dag
