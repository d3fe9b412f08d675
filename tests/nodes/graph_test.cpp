// The shader node graph's edits and queries: the player's example session, refusals, slots, literals,
// inspector values, the reachable list against its naive definition, and graphs from level and save data.
#include "nodes/graph.h"
#include "random_graph.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace gf::nodes;

// Copies the offset map into pairs in its iteration order so the whole map can be compared with
// one literal list.
std::vector<std::pair<NodeIndex, std::uint32_t>> offsets_of(const ShaderNodeGraph& graph) {
    auto map = graph.literal_offsets();
    return {map.begin(), map.end()};
}

// The session a player has with the first nodes: two inputs, an adder, links, and the refusals.
TEST(ShaderNodeGraph, ExampleSession) {
    ShaderNodeGraph graph = ShaderNodeGraph::create();
    // The output takes index 0, and each add_node returns the next free index, 1, 2 and 3 here.
    EXPECT_EQ(graph.output, 0u);
    EXPECT_EQ(graph.add_node(ShaderFunction::InputX, -2.5f, 1.0f), 1u);
    EXPECT_EQ(graph.add_node(ShaderFunction::InputY, -2.5f, -1.0f), 2u);
    EXPECT_EQ(graph.add_node(ShaderFunction::Add, 0.0f, 0.0f), 3u);
    using Pairs = std::vector<std::pair<NodeIndex, std::uint32_t>>;
    // Each offset is where a node's literals start in literal_values: the output's one field sits
    // at 0, InputX and InputY have no fields and so both start at 1, and the adder's two fields
    // take 1 and 2, giving three values in all.
    EXPECT_EQ(offsets_of(graph), (Pairs{{0, 0}, {1, 1}, {2, 1}, {3, 1}}));
    EXPECT_EQ(graph.literal_values(), (std::vector<float>{0.0f, 0.0f, 0.0f}));

    using Connected = gf::Result<std::optional<LinkIndex>, EditorError>;
    // connect(from, to, socket) answers nullopt when the socket was empty, or the index of the
    // link it replaced.
    EXPECT_EQ(graph.connect(1, 3, 0), Connected(std::nullopt));
    EXPECT_EQ(graph.connect(2, 3, 1), Connected(std::nullopt));
    EXPECT_EQ(graph.connect(3, 0, 0), Connected(std::nullopt));
    // From the output this graph lists the adder, then y before x.
    EXPECT_EQ(graph.reachable_nodes(0), (std::vector<NodeIndex>{0, 3, 2, 1}));
    EXPECT_EQ(graph.active_node_count(), 4u);

    // A self link counts as a cycle; Add has sockets 0 and 1 only, so socket 2 does not exist.
    auto cycle = graph.connect(3, 3, 0);
    ASSERT_FALSE(cycle);
    EXPECT_EQ(cycle.error(), EditorError::WouldCycle);
    auto socket = graph.connect(1, 3, 2);
    ASSERT_FALSE(socket);
    EXPECT_EQ(socket.error(), EditorError::NonexistentSocket);

    // input_link gives the link index and its source node.
    auto old_link = graph.input_link(0, 0);
    ASSERT_TRUE(old_link);
    EXPECT_EQ(old_link->second, 3u);
    // Relinking the output's socket to x returns and removes the old link; the adder and y no
    // longer reach the output, so only the output and x stay active.
    EXPECT_EQ(graph.connect(1, 0, 0), Connected(std::optional<LinkIndex>(old_link->first)));
    EXPECT_FALSE(graph.dag.contains_edge(old_link->first));
    EXPECT_EQ(graph.input_link(0, 0)->second, 1u);
    EXPECT_EQ(graph.active_node_count(), 2u);
    EXPECT_EQ(graph.reachable_nodes(0), (std::vector<NodeIndex>{0, 1}));
}

TEST(ShaderNodeGraph, ANewGraphHoldsOnlyItsOutput) {
    // A fresh graph holds its output at (4, 0) with one unlocked field of 0, its preview open and
    // no inspector value yet.
    ShaderNodeGraph graph = ShaderNodeGraph::create();
    ASSERT_EQ(graph.dag.node_count(), 1u);
    const Node& out = *graph.dag.node_weight(graph.output);
    EXPECT_EQ(out.function, ShaderFunction::Output);
    EXPECT_EQ(out.position, (gf::Vec2{4.0f, 0.0f}));
    EXPECT_EQ(out.fields, (FieldList{{0.0f, false}}));
    EXPECT_TRUE(out.preview_open);
    EXPECT_FALSE(out.inspector_value);
    EXPECT_EQ(graph.active_node_count(), 1u);
    EXPECT_EQ(graph.reachable_nodes(graph.output), (std::vector<NodeIndex>{graph.output}));
}

TEST(ShaderNodeGraph, DeletingNodes) {
    ShaderNodeGraph graph = ShaderNodeGraph::create();
    NodeIndex x = graph.add_node(ShaderFunction::InputX, 0, 0);
    NodeIndex y = graph.add_node(ShaderFunction::InputY, 0, 0);
    NodeIndex t = graph.add_node(ShaderFunction::InputT, 0, 0);
    NodeIndex add = graph.add_node(ShaderFunction::Add, 0, 0);
    NodeIndex sin = graph.add_node(ShaderFunction::Sin, 0, 0);
    ASSERT_TRUE(graph.connect(x, add, 0));
    ASSERT_TRUE(graph.connect(add, sin, 0));
    ASSERT_TRUE(graph.connect(sin, graph.output, 0));
    // The output and the three input kinds are protected, and each refused deletion leaves the
    // node count at 6.
    for (NodeIndex kept : {graph.output, x, y, t})
        EXPECT_EQ(graph.delete_node(kept), EditorError::ProtectedNode);
    EXPECT_EQ(graph.dag.node_count(), 6u);
    EXPECT_EQ(graph.delete_node(99), EditorError::NonexistentNode);
    EXPECT_EQ(graph.delete_node(add), EditorError::NoError);
    EXPECT_EQ(graph.delete_node(add), EditorError::NonexistentNode);
    // Deleting the adder took x->add and add->sin with it, leaving only sin->output.
    EXPECT_EQ(graph.dag.edge_count(), 1u);
    EXPECT_FALSE(graph.input_link(sin, 0));
    EXPECT_TRUE(graph.dag.outgoing(x).empty());
    // The freed index is handed out again. Worked offsets: the output's field at 0, the three
    // inputs none, the Multiply in slot 4 fields 1 and 2, so sin's one field sits at 3.
    EXPECT_EQ(graph.add_node(ShaderFunction::Multiply, 0, 0), add);
    // The literal slots close up behind a removed node and open again when its slot is reused.
    EXPECT_EQ(graph.literal_offsets().at(sin), 3u);
}

TEST(ShaderNodeGraph, ASecondLinkIntoASocketReplacesTheFirst) {
    ShaderNodeGraph graph = ShaderNodeGraph::create();
    NodeIndex x = graph.add_node(ShaderFunction::InputX, 0, 0);
    NodeIndex y = graph.add_node(ShaderFunction::InputY, 0, 0);
    NodeIndex add = graph.add_node(ShaderFunction::Add, 0, 0);
    ASSERT_TRUE(graph.connect(x, add, 1));
    LinkIndex first = graph.input_link(add, 1)->first;
    auto replaced = graph.connect(y, add, 1);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(*replaced, std::optional<LinkIndex>(first));
    // Only one link may enter a socket: counting incoming links whose output_socket is 1 must give
    // exactly one, and it comes from y.
    int on_socket = 0;
    for (LinkIndex e : graph.dag.incoming(add))
        on_socket += graph.dag.edge_weight(e)->output_socket == 1;
    EXPECT_EQ(on_socket, 1);
    EXPECT_EQ(graph.input_link(add, 1)->second, y);
}

TEST(ShaderNodeGraph, RefusedConnectionsChangeNothing) {
    ShaderNodeGraph graph = ShaderNodeGraph::create();
    NodeIndex a = graph.add_node(ShaderFunction::Sin, 0, 0);
    NodeIndex b = graph.add_node(ShaderFunction::Abs, 0, 0);
    NodeIndex c = graph.add_node(ShaderFunction::Sqrt, 0, 0);
    NodeIndex gone = graph.add_node(ShaderFunction::Add, 0, 0);
    ASSERT_EQ(graph.delete_node(gone), EditorError::NoError);
    ASSERT_TRUE(graph.connect(a, b, 0));
    ASSERT_TRUE(graph.connect(c, a, 0));
    LinkIndex a_to_b = graph.input_link(b, 0)->first;
    struct Case {
        NodeIndex from, to;
        std::uint64_t socket;
        EditorError error;
    };
    // c->a->b exists, so b->a and b->c would close cycles. A deleted source reports WouldCycle,
    // while a deleted or unknown target and the output's socket 1 report NonexistentSocket; each
    // refusal must leave both links and a->b in place.
    for (Case k :
         {Case{b, a, 0, EditorError::WouldCycle}, Case{b, c, 0, EditorError::WouldCycle},
          Case{a, a, 0, EditorError::WouldCycle}, Case{gone, b, 0, EditorError::WouldCycle},
          Case{a, gone, 0, EditorError::NonexistentSocket}, Case{a, 77, 0, EditorError::NonexistentSocket},
          Case{a, graph.output, 1, EditorError::NonexistentSocket}}) {
        auto result = graph.connect(k.from, k.to, k.socket);
        ASSERT_FALSE(result) << k.from << " -> " << k.to;
        EXPECT_EQ(result.error(), k.error) << k.from << " -> " << k.to;
        EXPECT_EQ(graph.dag.edge_count(), 2u);
        // The link that held b's socket is still there after a refused replacement.
        EXPECT_EQ(graph.input_link(b, 0)->first, a_to_b);
    }
}

TEST(ShaderNodeGraph, LiteralsPreviewsAndPositions) {
    ShaderNodeGraph graph = ShaderNodeGraph::create();
    NodeIndex line = graph.add_node(ShaderFunction::LineStep, 1.0f, 2.0f);
    NodeIndex x = graph.add_node(ShaderFunction::InputX, -1.0f, 0.5f);
    graph.set_literal(line, 2, -3.5f);
    EXPECT_EQ(graph.literal(line, 2), -3.5f);
    // LineStep takes index 1 with four fields after the output's one, so its field 2 lands at
    // position 1 + 2 = 3 of literal_values; its starting 1 there became -3.5 and the other three
    // stay 0.
    EXPECT_EQ(graph.literal_values(), (std::vector<float>{0.0f, 0.0f, 0.0f, -3.5f, 0.0f}));
    Instant later = Clock::now() + std::chrono::seconds(3);
    // toggle_preview returns the time it was given and stores it; one toggle leaves the fresh
    // node's preview closed.
    EXPECT_EQ(graph.toggle_preview(line, later), later);
    EXPECT_FALSE(graph.dag.node_weight(line)->preview_open);
    EXPECT_EQ(graph.dag.node_weight(line)->preview_toggled_at, later);
    NodeIndex order[] = {x, line};
    // node_positions follows the order of the indices given, not index order.
    EXPECT_EQ(graph.node_positions(order), (std::vector<gf::Vec2>{{-1.0f, 0.5f}, {1.0f, 2.0f}}));
}

TEST(ShaderNodeGraphDeathTest, MissingNodesStopWithTheirMessage) {
    ShaderNodeGraph graph = ShaderNodeGraph::create();
    // Missing nodes end the process with these messages; asking the output for field 1, one past
    // its single field, dies too, with any message.
    EXPECT_DEATH((void)graph.literal(5, 0), "Trying to get literal on nonexistent node!");
    EXPECT_DEATH(graph.set_literal(5, 0, 1.0f), "Trying to set literal on nonexistent node!");
    EXPECT_DEATH((void)graph.toggle_preview(5), "Trying to toggle preview on nonexistent node!");
    EXPECT_DEATH((void)graph.literal(0, 1), "");
}

TEST(ShaderNodeGraph, InspectorValuesOfTheExampleGraph) {
    ShaderNodeGraph graph = ShaderNodeGraph::create();
    NodeIndex x = graph.add_node(ShaderFunction::InputX, 0, 0);
    NodeIndex y = graph.add_node(ShaderFunction::InputY, 0, 0);
    NodeIndex add = graph.add_node(ShaderFunction::Add, 0, 0);
    NodeIndex lonely = graph.add_node(ShaderFunction::Multiply, 0, 0);
    ASSERT_TRUE(graph.connect(x, add, 0));
    ASSERT_TRUE(graph.connect(y, add, 1));
    ASSERT_TRUE(graph.connect(add, graph.output, 0));
    // x = 0.25 and y = 0.5, so the adder and the output it feeds both show 0.25 + 0.5 = 0.75; the
    // lonely Multiply shows its starting 1 × 1.
    graph.evaluate_inspector_values(0.25f, 0.5f, 0.0f);
    EXPECT_EQ(graph.dag.node_weight(add)->inspector_value, std::optional<float>(0.75f));
    EXPECT_EQ(graph.dag.node_weight(graph.output)->inspector_value, std::optional<float>(0.75f));
    // A node that feeds nothing still shows its own value.
    EXPECT_EQ(graph.dag.node_weight(lonely)->inspector_value, std::optional<float>(1.0f));
    graph.clear_inspector_values();
    // Clearing empties the value of every node, walked here in topological order.
    for (NodeIndex n : graph.dag.topological_order())
        EXPECT_FALSE(graph.dag.node_weight(n)->inspector_value);
}

TEST(ShaderNodeGraph, SharedSourcesCountOnce) {
    ShaderNodeGraph graph = ShaderNodeGraph::create();
    NodeIndex x = graph.add_node(ShaderFunction::InputX, 0, 0);
    NodeIndex add = graph.add_node(ShaderFunction::Add, 0, 0);
    ASSERT_TRUE(graph.connect(x, add, 0));
    ASSERT_TRUE(graph.connect(x, add, 1));
    ASSERT_TRUE(graph.connect(add, graph.output, 0));
    // Two links from x into the adder: the naive list reaches x once per link, reachable_nodes
    // lists it once, and the active count follows the shorter list.
    EXPECT_EQ(naive_reachable_nodes(graph, graph.output), (std::vector<NodeIndex>{0, add, x, x}));
    EXPECT_EQ(graph.reachable_nodes(graph.output), (std::vector<NodeIndex>{0, add, x}));
    EXPECT_EQ(graph.active_node_count(), 3u);
}

// The naive list, with each node kept at its last entry, is what `reachable_nodes` gives, on many small
// random graphs (dense ones, with many shared sources and parallel links).
TEST(ShaderNodeGraph, ReachableNodesEqualsTheNaiveListWithoutRepeats) {
    // 400 seeded graphs of up to 9 nodes, each checked from every node as the start.
    for (std::uint32_t seed = 1; seed <= 400; ++seed) {
        RandomGraphOptions options;
        options.max_nodes = 9;
        options.link_attempts = 30;
        ShaderNodeGraph graph = random_graph(seed, options);
        for (NodeIndex start : graph.dag.topological_order()) {
            std::vector<NodeIndex> naive = naive_reachable_nodes(graph, start);
            std::vector<NodeIndex> expected;
            std::set<NodeIndex> seen;
            // Walking the naive list backwards and keeping first sightings keeps each node at its
            // last entry, and the reverse after the loop restores the order. Worked: naive {0, a,
            // x, b, x} gives x, b, a, 0 backwards, then {0, a, b, x}.
            for (auto n = naive.rbegin(); n != naive.rend(); ++n) {
                if (seen.insert(*n).second)
                    expected.push_back(*n);
            }
            std::reverse(expected.begin(), expected.end());
            ASSERT_EQ(graph.reachable_nodes(start), expected) << "seed " << seed << " start " << start << "\n"
                                                              << describe(graph);
        }
        // active_node_count is the length of the reachable list from the output.
        EXPECT_EQ(graph.active_node_count(), graph.reachable_nodes(graph.output).size()) << "seed " << seed;
    }
}

// k adders each fed twice by the one before: 2^k paths to the first. The naive list would hold 2^40 entries.
TEST(ShaderNodeGraph, ReachableNodesStaysSmallOnDeeplySharedGraphs) {
    ShaderNodeGraph graph = ShaderNodeGraph::create();
    NodeIndex previous = graph.add_node(ShaderFunction::InputX, 0, 0);
    NodeIndex first = previous;
    for (int i = 0; i < 40; ++i) {
        NodeIndex add = graph.add_node(ShaderFunction::Add, 0, 0);
        // Both sockets of each adder take the previous node, doubling the number of paths at every
        // level.
        ASSERT_TRUE(graph.connect(previous, add, 0));
        ASSERT_TRUE(graph.connect(previous, add, 1));
        previous = add;
    }
    ASSERT_TRUE(graph.connect(previous, graph.output, 0));
    std::vector<NodeIndex> reachable = graph.reachable_nodes(graph.output);
    // The output, 40 adders and x make 42 entries, with x last because every path ends there.
    ASSERT_EQ(reachable.size(), 42u);
    EXPECT_EQ(reachable.front(), graph.output);
    EXPECT_EQ(reachable.back(), first);
    EXPECT_EQ(graph.active_node_count(), 42u);
}

// Node and link weights for the stored Dag passed to from_stored, which reads kinds, positions,
// field values, target sockets and locks from them.
struct StartingField {
    float value;
    bool locked;
};
struct StartingNode {
    ShaderFunction function;
    gf::Vec2 position;
    std::vector<StartingField> initial_field_values;
};
struct StartingLink {
    std::uint64_t output_socket;
    bool locked;
};

TEST(ShaderNodeGraph, FromStoredKeepsSlotsAndTakesTheStoredValues) {
    using Stored = gf::dag::Dag<StartingNode, StartingLink>;
    using Edge = gf::dag::StoredEdge<StartingLink>;
    // from_slots takes node and edge slots in index order with nullopt as a vacant slot, so node 1
    // and edge 1 stay empty. Edge 0 locks y into the step's socket 1, and edge 3 aims at a socket
    // 3 the one-input sine lacks.
    auto stored = Stored::from_slots(
        {StartingNode{ShaderFunction::Output, {4, 0}, {{0.0f, false}}}, std::nullopt,
         StartingNode{ShaderFunction::InputY, {-2, 0}, {}},
         StartingNode{ShaderFunction::Step, {0, 0}, {{0.55f, false}, {0.0f, false}}},
         // Too few stored values: the missing ones come from the kind's starting literals.
         StartingNode{ShaderFunction::LineStep, {1, 1}, {{0.25f, true}}},
         // Too many: the extra ones are ignored.
         StartingNode{ShaderFunction::Sin, {1, 1}, {{2.0f, false}, {3.0f, true}}}},
        {Edge{2, 3, {1, true}}, std::nullopt, Edge{3, 0, {0, false}}, Edge{2, 5, {3, false}}});
    ASSERT_TRUE(stored);
    ShaderNodeGraph graph = ShaderNodeGraph::from_stored(*stored, 0);
    EXPECT_EQ(graph.output, 0u);
    EXPECT_FALSE(graph.dag.contains_node(1));
    // Worked: LineStep starts with {0, 0, 1, 0}; the one stored value replaces only the first, and
    // the sine keeps the first of its two stored values.
    EXPECT_EQ(graph.dag.node_weight(3)->fields, (FieldList{{0.55f, false}, {0.0f, false}}));
    EXPECT_EQ(graph.dag.node_weight(4)->fields,
              (FieldList{{0.25f, true}, {0.0f, false}, {1.0f, false}, {0.0f, false}}));
    EXPECT_EQ(graph.dag.node_weight(5)->fields, (FieldList{{2.0f, false}}));
    EXPECT_EQ(*graph.dag.edge_weight(0), (Link{1, true}));
    EXPECT_FALSE(graph.dag.contains_edge(1));
    // The link into a socket the sine does not have is dropped.
    EXPECT_FALSE(graph.dag.contains_edge(3));
    // The vacant slot 1 is reused, and the output reaches the step and through it y.
    EXPECT_EQ(graph.add_node(ShaderFunction::Add, 0, 0), 1u);
    EXPECT_EQ(graph.reachable_nodes(0), (std::vector<NodeIndex>{0, 3, 2}));
}

TEST(ShaderNodeGraph, FromLoadedMendsWhatASaveFileGotWrong) {
    ShaderNodeGraph::Dag dag;
    // The output gets no fields at all; from_loaded must give it the kind's starting fields.
    Node out{.function = ShaderFunction::Output, .fields = {}};
    Node line{.function = ShaderFunction::LineStep, .fields = {{0.5f, true}}};
    Node sin{.function = ShaderFunction::Sin, .fields = {{1.0f, false}, {2.0f, false}, {3.0f, false}}};
    Node x{.function = ShaderFunction::InputX};
    NodeIndex o = dag.add_node(out), l = dag.add_node(line), s = dag.add_node(sin), xi = dag.add_node(x);
    ASSERT_TRUE(dag.add_edge(xi, s, Link{2, false}));  // the sine has one socket only
    ASSERT_TRUE(dag.add_edge(xi, l, Link{1, false}));
    ASSERT_TRUE(dag.add_edge(s, l, Link{1, false}));  // a second link into one socket: the newest stays
    ASSERT_TRUE(dag.add_edge(l, o, Link{0, false}));
    auto loaded = ShaderNodeGraph::from_loaded(dag, o);
    ASSERT_TRUE(loaded);
    const ShaderNodeGraph& graph = *loaded;
    EXPECT_EQ(graph.dag.node_weight(o)->fields, default_fields(ShaderFunction::Output));
    EXPECT_EQ(graph.dag.node_weight(l)->fields,
              (FieldList{{0.5f, true}, {0.0f, false}, {1.0f, false}, {0.0f, false}}));
    EXPECT_EQ(graph.dag.node_weight(s)->fields, (FieldList{{1.0f, false}}));
    // Left are s->l and l->o: x's link to the sine pointed at a missing socket, and its link into
    // l was displaced by the later one from s.
    EXPECT_EQ(graph.dag.edge_count(), 2u);
    EXPECT_EQ(graph.input_link(l, 1)->second, s);
    EXPECT_FALSE(graph.input_link(s, 2));
    // What comes out can be shaded and run.
    auto display = graph.display_shader();
    EXPECT_EQ(display.compiled.instructions().size(), 3u);

    // The given output index must name an existing Output node: a LineStep index or an unknown
    // index gives nothing.
    EXPECT_FALSE(ShaderNodeGraph::from_loaded(dag, l));
    EXPECT_FALSE(ShaderNodeGraph::from_loaded(dag, 17));
}

}  // namespace
