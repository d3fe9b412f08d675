// The stored node graph: its exact written form, its slot numbering, and the refusal of every graph a
// corrupt or hand-edited save file could hold that the editor could not work on safely.
#include <string>

#include <gtest/gtest.h>

#include "game/world/stored_graph.h"

namespace {

using gf::nodes::Field;
using gf::nodes::Link;
using gf::nodes::Node;
using gf::nodes::ShaderFunction;
using gf::nodes::ShaderNodeGraph;
using gf::notation::from_text;
using gf::notation::to_text;

// Gives each node the default fields for its kind, so the node passes the check on reading that
// its field count matches its kind.
Node make_node(ShaderFunction kind, gf::Vec2 position) {
    Node node;
    node.function = kind;
    node.position = position;
    node.fields = gf::nodes::default_fields(kind);
    return node;
}

// The exact written form: keys in a fixed order, floats with one decimal, empty node_holes, and
// each edge as Some((from, to, weight)). The one edge runs from the InputX in slot 1 into socket 0
// of the Output in slot 0.
constexpr std::string_view kTwoNodeGolden =
    "(dag:(nodes:[(position:(4.0,0.0),function:Output,fields:[(literal_value:0.0,locked:false)],inspector_"
    "value:None),"
    "(position:(-2.5,1.0),function:InputX,fields:[],inspector_value:None)],node_holes:[],edge_property:"
    "directed,"
    "edges:[Some((1,0,(output_socket:0,locked:false)))]),output:0)";

// A new graph already holds the Output node in slot 0, so the added InputX lands in slot 1.
// Writing it, reading it back and writing again must give the same bytes both times.
TEST(StoredGraph, WritesTheGoldenByteForByte) {
    ShaderNodeGraph graph = ShaderNodeGraph::create();
    auto x = graph.add_node(ShaderFunction::InputX, -2.5f, 1.0f);
    ASSERT_TRUE(graph.connect(x, graph.output, 0));
    auto text = to_text(graph);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, kTwoNodeGolden);

    auto back = from_text<ShaderNodeGraph>(kTwoNodeGolden);
    ASSERT_TRUE(back) << back.error().display();
    EXPECT_EQ(back->output, 0u);
    ASSERT_EQ(back->dag.node_bound(), 2u);
    EXPECT_EQ(back->dag.node_weight(1)->function, ShaderFunction::InputX);
    EXPECT_EQ(back->dag.node_weight(1)->position, (gf::Vec2{-2.5f, 1.0f}));
    // preview_open is not part of the written form, so a graph read from text always starts with
    // it false.
    EXPECT_FALSE(back->dag.node_weight(0)->preview_open);
    EXPECT_EQ(back->dag.edge_endpoints(0), (gf::dag::Endpoints{1, 0}));
    EXPECT_EQ(*to_text(*back), kTwoNodeGolden);
}

// Vacant slots inside the stored range stay vacant; those above the highest occupied slot are gone,
// and the next node the editor adds goes where the container says.
TEST(StoredGraph, NodeHolesKeepEverySlotNumber) {
    // Each case lists which slots hold a node before writing, the holes text expected in the
    // output, and the slot count and next add_node slot after reading back.
    struct Case {
        std::vector<bool> occupied;  // slots before writing
        std::string written_holes;
        std::uint32_t slots_after_reading;
        std::uint32_t next_node_slot;
    };
    // In the first case only slot 3 is occupied, so holes 0, 1 and 2 are written, four slots come
    // back, and the next node goes into slot 2. In the second case the two trailing vacant slots
    // are not written, so only two slots come back.
    const Case cases[] = {
        {{false, false, false, true}, "node_holes:[0,1,2]", 4, 2},
        {{true, true, false, false}, "node_holes:[]", 2, 2},
        {{true, false, true}, "node_holes:[1]", 3, 1},
        {{true}, "node_holes:[]", 1, 1},
    };
    for (const Case& c : cases) {
        ShaderNodeGraph::Dag dag;
        std::uint32_t output = 0;
        // The Output node goes into the highest occupied slot, found by checking that every later
        // slot is vacant, so the output index always names an occupied Output node. Every other
        // slot gets an InputX.
        for (std::uint32_t i = 0; i < c.occupied.size(); ++i) {
            bool last_occupied = true;
            for (std::size_t j = i + 1; j < c.occupied.size(); ++j)
                last_occupied = last_occupied && !c.occupied[j];
            bool is_output = c.occupied[i] && last_occupied;
            dag.add_node(
                make_node(is_output ? ShaderFunction::Output : ShaderFunction::InputX, {float(i), 0}));
            if (is_output)
                output = i;
        }
        // Nodes are removed only after all are added, so every remaining node keeps the slot
        // number it was added at.
        for (std::uint32_t i = 0; i < c.occupied.size(); ++i) {
            if (!c.occupied[i])
                dag.remove_node(i);
        }
        ShaderNodeGraph graph{std::move(dag), output};
        auto text = to_text(graph);
        ASSERT_TRUE(text);
        EXPECT_NE(text->find(c.written_holes), std::string::npos) << *text;
        auto back = from_text<ShaderNodeGraph>(*text);
        ASSERT_TRUE(back) << back.error().display();
        EXPECT_EQ(back->dag.node_bound(), c.slots_after_reading) << *text;
        // Only slots below the bound read back are checked, since the trailing vacant slots no
        // longer exist.
        for (std::uint32_t i = 0; i < c.slots_after_reading; ++i) {
            EXPECT_EQ(back->dag.contains_node(i), c.occupied[i]) << *text << " slot " << i;
        }
        EXPECT_EQ(back->add_node(ShaderFunction::Add, 0, 0), c.next_node_slot) << *text;
    }
}

// Keys come in any order with spaces, integer positions are accepted, and an omitted
// inspector_value reads as none. The None in the edge list keeps link slot 1 vacant.
TEST(StoredGraph, LinksKeepTheirSlotsAndNewestFirstLists) {
    auto graph = from_text<ShaderNodeGraph>(
        "(output: 0, dag: (edges: [Some((1, 2, (output_socket: 0, locked: true))), None,"
        " Some((3, 2, (output_socket: 1, locked: false))), Some((2, 0, (output_socket: 0, locked: false)))],"
        " edge_property: directed, nodes: ["
        "(position: (0, 0), function: Output, fields: [(literal_value: 0, locked: false)]),"
        "(position: (0, 0), function: InputX, fields: []),"
        "(position: (0, 0), function: Add, fields: [(literal_value: 1, locked: true), (literal_value: 2, "
        "locked: false)],"
        " inspector_value: Some(3.5)),"
        "(position: (0, 0), function: InputY, fields: [])]))");
    ASSERT_TRUE(graph) << graph.error().display();
    EXPECT_FALSE(graph->dag.contains_edge(1));
    std::vector<gf::dag::EdgeIndex> incoming(graph->dag.incoming(2).begin(), graph->dag.incoming(2).end());
    // Links 0 and 2 both enter node 2, and the incoming list gives the later slot first.
    EXPECT_EQ(incoming, (std::vector<gf::dag::EdgeIndex>{2, 0}));
    EXPECT_EQ(graph->dag.node_weight(2)->inspector_value, 3.5f);
    EXPECT_FALSE(graph->dag.node_weight(1)->inspector_value);
    // The freed link slot is reused first.
    auto x = graph->add_node(ShaderFunction::Sin, 0, 0);
    auto linked = graph->connect(1, x, 0);
    ASSERT_TRUE(linked);
    EXPECT_TRUE(graph->dag.contains_edge(1));
}

TEST(StoredGraph, RefusesGraphsTheEditorCannotUse) {
    const std::string output =
        "(position: (0, 0), function: Output, fields: [(literal_value: 0, locked: false)])";
    const std::string add =
        "(position: (0, 0), function: Add, fields: [(literal_value: 0, locked: false),"
        " (literal_value: 0, locked: false)])";
    const std::string x = "(position: (0, 0), function: InputX, fields: [])";
    // Builds a graph text: extra is placed inside the dag record after edges, for example to add
    // node_holes, and out sets the output index.
    auto graph = [](std::string nodes, std::string edges, std::string extra = "", std::uint32_t out = 0) {
        return "(dag: (nodes: [" + nodes + "], edge_property: directed, edges: [" + edges + "]" + extra +
               "), output: " + std::to_string(out) + ")";
    };
    auto edge = [](int from, int to, int socket) {
        return "Some((" + std::to_string(from) + ", " + std::to_string(to) +
               ", (output_socket: " + std::to_string(socket) + ", locked: false)))";
    };
    // Five fields, one more than the LineStep list allows. The trailing comma after the last field
    // is part of the text under test.
    std::string five_fields;
    for (int i = 0; i < 5; ++i)
        five_fields += "(literal_value: 0, locked: false),";
    struct Case {
        std::string text;
        std::string error;
    };
    // An empty error means the text must be accepted. With node_holes [1], the two listed nodes
    // fill slots 0 and 2. So edge(2, 0, 0) is valid, but edge(1, 0, 0) points at the vacant slot.
    // A self-link counts as a cycle, just as a two-node loop does.
    const Case cases[] = {
        {graph(output + "," + x, edge(1, 0, 0)), ""},
        {graph(output + "," + x + "," + add, edge(0, 7, 0)),
         "invalid value: node index `7` does not exist in graph with node bound 3"},
        {graph(output + "," + add, edge(0, 1, 0) + "," + edge(1, 0, 0)),
         "Expected an acyclic graph but found graph with cycles instead"},
        {graph(output + "," + add, edge(1, 1, 0)),
         "Expected an acyclic graph but found graph with cycles instead"},
        {graph(output + "," + x, "", ", node_holes: [2, 1]"), "invalid value: node hole `1` is not allowed."},
        {graph(output, "", ", node_holes: [2]"), "invalid value: node hole `2` is not allowed."},
        {graph(output + "," + x, edge(2, 0, 0), ", node_holes: [1]", 0), ""},
        {graph(output + "," + x, edge(1, 0, 0), ", node_holes: [1]", 0),
         "invalid value: node index `1` is a vacant slot of the graph and cannot hold a link"},
        {"(dag: (nodes: [" + output + "], edge_property: undirected, edges: []), output: 0)",
         "graph edge property mismatch, expected directed, found undirected"},
        {graph(x + "," + output, edge(0, 1, 0)),
         "Expected an `Output` node at output index 0 but found a node of kind `InputX` instead"},
        {graph(output, "", ", node_holes: [1]", 1),
         "Expected an `Output` node at output index 1 but found a vacant slot instead"},
        {graph(output, "", "", 5), "Expected an `Output` node at output index 5 but found no slot instead"},
        {graph(output + "," + x, edge(1, 0, 1)),
         "Expected a socket below 1 on node 0 but found socket 1 instead"},
        {graph(output + "," + x + "," + x, edge(1, 0, 0) + "," + edge(2, 0, 0)),
         "Expected at most one link into socket 0 of node 0 but found 2 links instead"},
        {graph("(position: (0, 0), function: Output, fields: [])", ""),
         "Expected 1 fields on node 0 of kind `Output` but found zero elements instead"},
        {graph(output + ",(position: (0, 0), function: Add, fields: [(literal_value: 0, locked: false)])",
               ""),
         "Expected 2 fields on node 1 of kind `Add` but found one element instead"},
        {graph(output + ",(position: (0, 0), function: LineStep, fields: [" + five_fields + "])", ""),
         "Expected a list of at most 4 elements but found 5 elements instead"},
        {graph(output + ",(position: (0, 0), function: add, fields: [])", ""),
         "No variant named `add` in `ShaderFunction`, expected one of `Add`, `Multiply`, `Divide`, "
         "`Subtract`, "
         "`Step`, `Modulo`, `Abs`, `Sqrt`, `Sin`, `Atan2`, `InputX`, `InputY`, `InputT`, `Output`, "
         "`LineStep`, "
         "`Cube`"},
    };
    // The bare message is compared, not display(), which would add the position span in front of
    // it.
    for (const Case& c : cases) {
        auto read = from_text<ShaderNodeGraph>(c.text);
        if (c.error.empty()) {
            EXPECT_TRUE(read) << c.text << " -> " << read.error().display();
        } else {
            ASSERT_FALSE(read) << c.text;
            EXPECT_EQ(read.error().message, c.error) << c.text;
        }
    }
}

TEST(StoredGraph, RefusalsPointAtTheGraph) {
    auto read = from_text<ShaderNodeGraph>(
        "(\n  dag: (nodes: [], edge_property: directed, edges: []),\n  output: 0,\n)");
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().display(),
              "1:1-4:2: Expected an `Output` node at output index 0 but found no slot instead");
}

}  // namespace
