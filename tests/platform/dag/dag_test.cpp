// The acyclic graph container: stable slots, list order, the kept topological order and refusals.
#include "platform/dag/dag.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>

namespace {

using gf::dag::BuildError;
using gf::dag::Dag;
using gf::dag::EdgeIndex;
using gf::dag::EdgeRefusal;
using gf::dag::NodeIndex;
using gf::dag::StoredEdge;
using Graph = Dag<std::string, int>;

// Copies the incoming list of n into a vector, keeping iteration order, so a whole list compares
// in one EXPECT_EQ.
std::vector<EdgeIndex> incoming(const Graph& g, NodeIndex n) {
    std::vector<EdgeIndex> out;
    for (EdgeIndex e : g.incoming(n))
        out.push_back(e);
    return out;
}
// Same as incoming, for the outgoing list of n.
std::vector<EdgeIndex> outgoing(const Graph& g, NodeIndex n) {
    std::vector<EdgeIndex> out;
    for (EdgeIndex e : g.outgoing(n))
        out.push_back(e);
    return out;
}
// Copies the span returned by topological_order into a vector, so the result survives later edits
// and compares as a whole.
std::vector<NodeIndex> order(const Graph& g) {
    auto span = g.topological_order();
    return {span.begin(), span.end()};
}

// Everything observable about a graph, to show that a refusal changed nothing.
std::string snapshot(const Graph& g) {
    std::ostringstream out;
    // Visits every slot below node_bound, vacant ones included (printed as "-"). Vacancy, weights
    // and both edge lists in their list order therefore all enter the text.
    for (NodeIndex n = 0; n < g.node_bound(); ++n) {
        out << n << ":" << (g.node_weight(n) ? *g.node_weight(n) : "-") << " in";
        for (EdgeIndex e : g.incoming(n))
            out << " " << e;
        out << " out";
        for (EdgeIndex e : g.outgoing(n))
            out << " " << e;
        out << "\n";
    }
    // A vacant edge slot gives no endpoints and is left out, so only live edges and their
    // direction are recorded.
    for (EdgeIndex e = 0; e < g.edge_bound(); ++e) {
        if (auto ends = g.edge_endpoints(e))
            out << "e" << e << " " << ends->source << ">" << ends->target << "\n";
    }
    out << "order";
    for (NodeIndex n : g.topological_order())
        out << " " << n;
    return out.str();
}

// Removes b (slot 1) and then c (slot 2). New nodes take c first, then b, and only then the fresh
// slot 4. The order had been a,b,c,d and keeps a,d; each reused slot is appended, giving
// a,d,c,b,4.
TEST(Dag, RemovedSlotsStayVacantAndTheLatestIsReusedFirst) {
    Graph g;
    NodeIndex a = g.add_node("a"), b = g.add_node("b"), c = g.add_node("c"), d = g.add_node("d");
    EXPECT_EQ(g.remove_node(b), std::optional<std::string>("b"));
    EXPECT_EQ(g.remove_node(c), std::optional<std::string>("c"));
    // A second removal of the same slot returns empty and changes nothing.
    EXPECT_FALSE(g.remove_node(c));
    // node_bound counts every slot, vacant ones too, while node_count counts only live nodes: 4
    // against 2.
    EXPECT_EQ(g.node_bound(), 4u);
    EXPECT_EQ(g.node_count(), 2u);
    EXPECT_EQ(*g.node_weight(d), "d");
    EXPECT_EQ(g.node_weight(b), nullptr);
    EXPECT_EQ(g.add_node("c2"), c);
    EXPECT_EQ(g.add_node("b2"), b);
    EXPECT_EQ(g.add_node("e"), 4u);
    // A reused slot still joins the order at its end.
    EXPECT_EQ(order(g), (std::vector<NodeIndex>{a, d, c, b, 4}));

    // The three edges take slots 0, 1 and 2. Removing e0 and then e1 makes e1 the first slot to be
    // reused.
    EdgeIndex e0 = *g.add_edge(a, d, 0), e1 = *g.add_edge(a, c, 1), e2 = *g.add_edge(a, b, 2);
    EXPECT_EQ(g.remove_edge(e0), std::optional<int>(0));
    EXPECT_EQ(g.remove_edge(e1), std::optional<int>(1));
    EXPECT_FALSE(g.remove_edge(e1));
    // An index past edge_bound is refused the same way as a vacant slot.
    EXPECT_FALSE(g.remove_edge(99));
    EXPECT_EQ(*g.add_edge(d, c, 3), e1);
    EXPECT_EQ(*g.add_edge(d, b, 4), e0);
    // Both free slots are used up, so the next edge opens slot 3.
    EXPECT_EQ(*g.add_edge(c, b, 5), 3u);
    // Reusing the neighbouring slots left e2's weight untouched.
    EXPECT_EQ(*g.edge_weight(e2), 2);
}

// Each new edge goes to the head of the target's incoming list, so the list reads ec, eb, ea.
TEST(Dag, IncomingListsRunFromTheNewestEdge) {
    Graph g;
    NodeIndex t = g.add_node("t"), a = g.add_node("a"), b = g.add_node("b"), c = g.add_node("c");
    EdgeIndex ea = *g.add_edge(a, t, 0), eb = *g.add_edge(b, t, 0), ec = *g.add_edge(c, t, 0);
    EXPECT_EQ(incoming(g, t), (std::vector<EdgeIndex>{ec, eb, ea}));
    // Removing eb unlinks it from the middle of the list without disturbing its neighbours.
    g.remove_edge(eb);
    EXPECT_EQ(incoming(g, t), (std::vector<EdgeIndex>{ec, ea}));
    EdgeIndex again = *g.add_edge(b, t, 0);
    // The freed slot is reused, but the edge joins at the head, not at its old place.
    EXPECT_EQ(again, eb);
    EXPECT_EQ(incoming(g, t), (std::vector<EdgeIndex>{again, ec, ea}));
    EXPECT_EQ(outgoing(g, a), (std::vector<EdgeIndex>{ea}));
    // A node index that was never added yields an empty list rather than an error.
    EXPECT_TRUE(g.incoming(99).empty());
}

// x was added after out, so the edge x -> out points backwards and x must move in front of out.
TEST(Dag, AnEdgeBackwardsInTheOrderMovesOnlyWhatItMust) {
    Graph g;
    NodeIndex out = g.add_node("out"), x = g.add_node("x");
    ASSERT_TRUE(g.add_edge(x, out, 0));
    EXPECT_EQ(order(g), (std::vector<NodeIndex>{x, out}));

    // 0..5 in order; 4 -> 1 moves 4 and its ancestor 3 (via 3 -> 4) in front of 1 and its descendant 2.
    Graph h;
    for (int i = 0; i < 6; ++i)
        h.add_node(std::to_string(i));
    ASSERT_TRUE(h.add_edge(1, 2, 0));
    ASSERT_TRUE(h.add_edge(3, 4, 0));
    ASSERT_TRUE(h.add_edge(4, 1, 0));
    // Nodes 0 and 5 lie outside the span from 1 to 4 and keep their places. The moved groups keep
    // their own order: 3 stays before 4, and 1 stays before 2.
    EXPECT_EQ(order(h), (std::vector<NodeIndex>{0, 3, 4, 1, 2, 5}));
    // Removing a node keeps the others' order.
    h.remove_node(4);
    // Nodes 3 and 1 have no edge between them now, yet nothing is reordered back.
    EXPECT_EQ(order(h), (std::vector<NodeIndex>{0, 3, 1, 2, 5}));
}

// The node gone leaves a vacant slot below node_bound, which is the case for a vacant end. 77 lies
// past every slot.
TEST(Dag, RefusedEdgesLeaveTheGraphUnchanged) {
    Graph g;
    NodeIndex a = g.add_node("a"), b = g.add_node("b"), c = g.add_node("c"), gone = g.add_node("gone");
    ASSERT_TRUE(g.add_edge(a, b, 0));
    ASSERT_TRUE(g.add_edge(b, c, 0));
    g.remove_node(gone);
    const std::string before = snapshot(g);
    struct Case {
        NodeIndex source, target;
        EdgeRefusal refusal;
    };
    // c -> a would close a -> b -> c -> a, and b -> a would close a -> b -> a. b -> b is its own
    // refusal. The last three name a vacant slot or one that does not exist, on either end.
    for (Case k : {Case{c, a, EdgeRefusal::WouldCycle}, Case{b, a, EdgeRefusal::WouldCycle},
                   Case{b, b, EdgeRefusal::SelfEdge}, Case{a, gone, EdgeRefusal::MissingNode},
                   Case{gone, a, EdgeRefusal::MissingNode}, Case{a, 77, EdgeRefusal::MissingNode}}) {
        auto added = g.add_edge(k.source, k.target, 9);
        ASSERT_FALSE(added) << k.source << " -> " << k.target;
        EXPECT_EQ(added.error(), k.refusal) << k.source << " -> " << k.target;
        // The snapshot compares slots, lists, edges and order, so even a refusal that was partly
        // applied and then undone would have to restore list order exactly.
        EXPECT_EQ(snapshot(g), before) << k.source << " -> " << k.target;
    }
}

TEST(Dag, RemovingANodeRemovesItsEdges) {
    Graph g;
    NodeIndex a = g.add_node("a"), b = g.add_node("b"), c = g.add_node("c");
    // ab, bc and ac take slots 0, 1 and 2. Removing b drops ab (incoming to b) and bc (outgoing
    // from b), but ac stays.
    EdgeIndex ab = *g.add_edge(a, b, 0), bc = *g.add_edge(b, c, 1), ac = *g.add_edge(a, c, 2);
    g.remove_node(b);
    EXPECT_FALSE(g.contains_edge(ab));
    EXPECT_FALSE(g.contains_edge(bc));
    EXPECT_TRUE(g.contains_edge(ac));
    EXPECT_EQ(g.edge_count(), 1u);
    // Both ends of ac keep it as their only entry, so the removed edges were unlinked from a's and
    // c's lists too.
    EXPECT_EQ(incoming(g, c), (std::vector<EdgeIndex>{ac}));
    EXPECT_EQ(outgoing(g, a), (std::vector<EdgeIndex>{ac}));
    // Outgoing edges are vacated first and incoming last, so the incoming one is reused first.
    EXPECT_EQ(*g.add_edge(a, c, 3), ab);
}

// Node slots 1 and 3 and edge slot 1 start vacant. Edges are linked in slot order, so later slots
// head each list. Incoming of 0 is 2,0 and outgoing of 4 is 3,0. The order 4,2,0 follows 4 -> 2 ->
// 0.
TEST(Dag, FromSlotsKeepsIndicesListsAndFreeSlots) {
    std::vector<std::optional<std::string>> nodes{"a", std::nullopt, "c", std::nullopt, "e"};
    std::vector<std::optional<StoredEdge<int>>> edges{StoredEdge<int>{4, 0, 10}, std::nullopt,
                                                      StoredEdge<int>{2, 0, 12}, StoredEdge<int>{4, 2, 13}};
    auto built = Graph::from_slots(nodes, edges);
    ASSERT_TRUE(built);
    Graph& g = *built;
    EXPECT_EQ(g.node_bound(), 5u);
    EXPECT_EQ(g.node_count(), 3u);
    EXPECT_EQ(incoming(g, 0), (std::vector<EdgeIndex>{2, 0}));
    EXPECT_EQ(outgoing(g, 4), (std::vector<EdgeIndex>{3, 0}));
    EXPECT_EQ(order(g), (std::vector<NodeIndex>{4, 2, 0}));
    // Free node slots are handed out from the highest down (3, then 1), and only then does the
    // fresh slot 5 open.
    EXPECT_EQ(g.add_node("new"), 3u);
    EXPECT_EQ(g.add_node("new"), 1u);
    EXPECT_EQ(g.add_node("new"), 5u);
    // Edge slot 1 is the only free one. The next edge takes the fresh slot 4.
    EXPECT_EQ(*g.add_edge(1, 3, 0), 1u);
    EXPECT_EQ(*g.add_edge(1, 5, 0), 4u);
}

TEST(Dag, FromSlotsRefusesMissingEndsAndCycles) {
    using Kind = BuildError::Kind;
    struct Case {
        const char* name;
        std::vector<std::optional<StoredEdge<int>>> edges;
        BuildError error;
    };
    std::vector<std::optional<std::string>> nodes{"a", "b", std::nullopt};
    // In the expected errors, 7 and 2 are the bad ends, 0 and 1 are the edge slots that hold them,
    // and 3 equals nodes.size().
    const Case cases[] = {
        {"past the slots", {StoredEdge<int>{0, 7, 0}}, {Kind::MissingNode, 7, 0, 3}},
        {"vacant end", {StoredEdge<int>{0, 1, 0}, StoredEdge<int>{2, 0, 0}}, {Kind::MissingNode, 2, 1, 3}},
        {"two-node cycle", {StoredEdge<int>{0, 1, 0}, StoredEdge<int>{1, 0, 0}}, {Kind::Cycle}},
        {"self edge", {StoredEdge<int>{1, 1, 0}}, {Kind::Cycle}},
    };
    for (const Case& k : cases) {
        auto built = Graph::from_slots(nodes, k.edges);
        ASSERT_FALSE(built) << k.name;
        EXPECT_EQ(built.error(), k.error) << k.name;
    }
}

// Removing b also removes edge 0 (b -> a), so the graph has a vacant node slot and a vacant edge
// slot before the map.
TEST(Dag, MapKeepsTheShape) {
    Graph g;
    NodeIndex a = g.add_node("a"), b = g.add_node("bb"), c = g.add_node("ccc");
    ASSERT_TRUE(g.add_edge(b, a, 1));
    ASSERT_TRUE(g.add_edge(c, a, 2));
    g.remove_node(b);
    // Node weights become string lengths and edge weights are multiplied by ten, while vacant
    // slots stay vacant.
    auto m = g.map([](NodeIndex, const std::string& s) { return s.size(); },
                   [](EdgeIndex, int w) { return w * 10; });
    EXPECT_EQ(*m.node_weight(c), 3u);
    EXPECT_EQ(m.node_weight(b), nullptr);
    // Edge 1 is c -> a with weight 2, now 20.
    EXPECT_EQ(*m.edge_weight(1), 20);
    auto span = m.topological_order();
    EXPECT_EQ((std::vector<NodeIndex>{span.begin(), span.end()}), order(g));
    // The mapped graph keeps the free slots too: b is reused first and so is edge slot 0.
    EXPECT_EQ(m.add_node(0), b);
    EXPECT_EQ(*m.add_edge(a, b, 0), 0u);
}

// Depth-first search over the model's edge map. It scans all edges for each node it visits, which
// is slow but plain enough to trust as a reference.
bool reaches(const std::map<EdgeIndex, std::pair<NodeIndex, NodeIndex>>& edges, NodeIndex from,
             NodeIndex to) {
    std::set<NodeIndex> seen{from};
    std::vector<NodeIndex> stack{from};
    while (!stack.empty()) {
        NodeIndex n = stack.back();
        stack.pop_back();
        if (n == to)
            return true;
        for (auto& [e, ends] : edges) {
            if (ends.first == n && seen.insert(ends.second).second)
                stack.push_back(ends.second);
        }
    }
    return false;
}

// Random edits against a plain model: refusals agree with brute-force reachability and the kept order is
// always a topological order of exactly the live nodes.
TEST(Dag, RandomEditsKeepAValidOrder) {
    // 200 seeds times 120 steps. Actions 0 and 1 add a node, 2 removes one, 3 removes an edge, and
    // 4 to 9 add an edge. Action 3 with no edges, and any step with no live nodes, fall through to
    // the other branches.
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        std::mt19937 rng(seed);
        Dag<int, int> g;
        std::set<NodeIndex> live;
        std::map<EdgeIndex, std::pair<NodeIndex, NodeIndex>> edges;
        for (int step = 0; step < 120; ++step) {
            int action = std::uniform_int_distribution<int>(0, 9)(rng);
            // The range reaches two past node_bound, so vacant and never-used indices are drawn as
            // well as live ones.
            std::uniform_int_distribution<NodeIndex> any(0, g.node_bound() + 1);
            if (action < 2 || live.empty()) {
                live.insert(g.add_node(step));
            } else if (action == 2) {
                NodeIndex n = any(rng);
                bool was_live = live.erase(n) > 0;
                EXPECT_EQ(g.remove_node(n).has_value(), was_live);
                // Also runs when n was not live. Such a node has no edges in the model, so nothing
                // is erased.
                std::erase_if(edges,
                              [n](auto& item) { return item.second.first == n || item.second.second == n; });
            } else if (action == 3 && !edges.empty()) {
                auto it = edges.begin();
                std::advance(it, std::uniform_int_distribution<std::size_t>(0, edges.size() - 1)(rng));
                EXPECT_TRUE(g.remove_edge(it->first));
                edges.erase(it);
            } else {
                NodeIndex s = any(rng), t = any(rng);
                auto added = g.add_edge(s, t, step);
                // An edge is expected to be accepted exactly when both ends are live and distinct
                // and no path from t back to s exists yet.
                bool fine = live.count(s) && live.count(t) && s != t && !reaches(edges, t, s);
                ASSERT_EQ(added.has_value(), fine)
                    << "seed " << seed << " step " << step << " " << s << "->" << t;
                if (fine)
                    edges[*added] = {s, t};
            }
            // The order must hold every live node exactly once, and the size check catches
            // duplicates that the set would hide.
            auto span = g.topological_order();
            std::vector<NodeIndex> ord(span.begin(), span.end());
            ASSERT_EQ(std::set<NodeIndex>(ord.begin(), ord.end()), live) << "seed " << seed;
            ASSERT_EQ(ord.size(), live.size()) << "seed " << seed;
            std::map<NodeIndex, std::size_t> at;
            for (std::size_t i = 0; i < ord.size(); ++i)
                at[ord[i]] = i;
            for (auto& [e, ends] : edges) {
                // Every model edge must go forwards in the order, and the graph must report the
                // same source for that slot.
                ASSERT_LT(at[ends.first], at[ends.second]) << "seed " << seed << " edge " << e;
                ASSERT_EQ(g.edge_endpoints(e)->source, ends.first);
            }
            ASSERT_EQ(g.edge_count(), edges.size());
        }
    }
}

}  // namespace
