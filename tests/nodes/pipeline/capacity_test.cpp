// The editor refuses edits that would outgrow the renderer's buffers, with a toast and the graph as it
// was; and a graph filled until the editor refuses still fits every buffer, whatever is held.
#include "nodes/editor/capacity.h"
#include "nodes/pipeline/builders.h"

#include <gtest/gtest.h>

namespace gf::nodes {
namespace {

const Instant kT0{std::chrono::seconds(100)};

EditorGraph editor_with(AllowedNodes allowed) {
    EditorGraph editor;
    editor.graph = ShaderNodeGraph::create(kT0);
    editor.created = kT0;
    editor.allowed_nodes = std::move(allowed);
    return editor;
}

// Takes a node of `kind` from the palette the way the pointer does, and lets go of it in the graph.
EditorChange take_from_palette(EditorGraph& editor, ShaderFunction kind, Instant now) {
    editor.grab = grab::HoverPalette{editor.palette_entry_position(0, now), kind};
    EditorChange change = editor.take_hold(now);
    editor.grab = grab::Idle{};
    return change;
}

void expect_fits(const EditorGraph& editor, Instant now) {
    GraphPrimitive p = graph_primitive(editor, now);
    for (const auto& symbols : p.symbol_variants)
        EXPECT_LE(symbols.size(), kMaxSymbolsPerKind);
    EXPECT_LE(p.nodes.size(), kMaxNodeInstances);
    EXPECT_LE(p.links.size(), kMaxLinkInstances);
    EXPECT_LE(p.sockets.size(), kMaxSocketInstances);
    EXPECT_LE(p.previews.size(), kMaxPreviewInstances);
    EXPECT_LE(editor.graph.literal_values().size(), kMaxLiterals);
}

struct FillCase {
    ShaderFunction kind;
    std::uint32_t expected_nodes;  // added before the first refusal
    const char* limit;
};

class FillUp : public ::testing::TestWithParam<FillCase> {};

// The output node already holds 1 literal, 1 socket and 1 open preview.
TEST_P(FillUp, StopsAtTheFirstBufferThatWouldOverflow) {
    const FillCase& c = GetParam();
    EditorGraph editor = editor_with({{c.kind, NodesAllowed::infinite()}});
    std::uint32_t added = 0;
    for (;;) {
        EditorChange change = take_from_palette(editor, c.kind, kT0);
        if (std::holds_alternative<change::Refused>(change))
            break;
        ASSERT_TRUE(std::holds_alternative<change::NodeAdded>(change));
        ASSERT_LT(++added, 5000u) << "never refused";
    }
    EXPECT_EQ(added, c.expected_nodes) << c.limit;
    EXPECT_EQ(editor.error, EditorError::EditorFull);
    EXPECT_EQ(editor.graph.dag.node_count(), added + 1) << "the refused node was not added";
    expect_fits(editor, kT0);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FillUp,
    ::testing::Values(
        // 255 previews besides the output's: the preview buffer holds 256.
        FillCase{ShaderFunction::InputX, 255, "previews"},
        // Two literals each: 1 + 2 × 255 = 511, and one more would need 513; 255 symbols of the kind and
        // the palette entry's make 256, the symbol buffer's size.
        FillCase{ShaderFunction::Add, 255, "literals and symbols of one kind"},
        // Four literals and five sockets each: 1 + 4 × 127 = 509 literals; sockets 1 + 5 × 127 = 636.
        FillCase{ShaderFunction::LineStep, 127, "literals"}),
    [](const auto& info) { return std::string(function_name(info.param.kind)); });

TEST(Capacity, ClosedPreviewsMakeRoomForMoreNodes) {
    EditorGraph editor = editor_with({{ShaderFunction::InputX, NodesAllowed::infinite()},
                                      {ShaderFunction::InputY, NodesAllowed::infinite()},
                                      {ShaderFunction::InputT, NodesAllowed::infinite()}});
    // Two kinds in turn, so that no kind's symbols run out: 255 previews and the output's fill the buffer.
    for (int i = 0; i < 255; ++i) {
        ShaderFunction kind = i % 2 == 0 ? ShaderFunction::InputX : ShaderFunction::InputY;
        ASSERT_TRUE(std::holds_alternative<change::NodeAdded>(take_from_palette(editor, kind, kT0)));
    }
    EXPECT_TRUE(
        std::holds_alternative<change::Refused>(take_from_palette(editor, ShaderFunction::InputT, kT0)));
    // Close one preview; once its tray has slid in there is room for one more node.
    NodeIndex last = editor.graph.dag.topological_order().back();
    editor.graph.toggle_preview(last, kT0);
    EXPECT_TRUE(std::holds_alternative<change::Refused>(
        take_from_palette(editor, ShaderFunction::InputT, kT0 + std::chrono::milliseconds(100))));
    Instant later = kT0 + std::chrono::seconds(1);
    EXPECT_TRUE(
        std::holds_alternative<change::NodeAdded>(take_from_palette(editor, ShaderFunction::InputT, later)));
    expect_fits(editor, later);

    // Reopening the closed preview now would show 257.
    editor.error = EditorError::NoError;
    editor.grab = grab::HoverNode{NodeHit{NodePart::Body, 0, {}, last, ShaderFunction::InputX}};
    editor.create_fixed_preview(later);
    EXPECT_EQ(editor.error, EditorError::TooManyPreviews);
    EXPECT_FALSE(editor.graph.dag.node_weight(last)->preview_open);
}

TEST(Capacity, AFiniteAllowanceIsNotSpentOnARefusedNode) {
    EditorGraph editor = editor_with(
        {{ShaderFunction::InputX, NodesAllowed::infinite()}, {ShaderFunction::Sin, NodesAllowed::finite(3)}});
    for (int i = 0; i < 255; ++i)
        take_from_palette(editor, ShaderFunction::InputX, kT0);
    EXPECT_TRUE(std::holds_alternative<change::Refused>(take_from_palette(editor, ShaderFunction::Sin, kT0)));
    EXPECT_EQ(editor.allowed_nodes.at(ShaderFunction::Sin), NodesAllowed::finite(3));
}

TEST(Capacity, LinksStopWhereEveryCurveAtItsLongestStillFits) {
    EXPECT_EQ(kMaxLinks, 255u);  // 256 curves of 128 segments fill the 32,768 exactly
    EditorGraph editor = editor_with({});
    // Line steps far apart, each fed by x on all four sockets, until 255 links.
    NodeIndex x = editor.graph.add_node(ShaderFunction::InputX, -1000, 0, kT0);
    std::vector<NodeIndex> steps;
    while (editor.graph.dag.edge_count() < kMaxLinks) {
        NodeIndex step = editor.graph.add_node(ShaderFunction::LineStep, 1000.0f, 10.0f * steps.size(), kT0);
        steps.push_back(step);
        for (std::uint32_t k = 0; k < 4 && editor.graph.dag.edge_count() < kMaxLinks; ++k) {
            ASSERT_TRUE(editor.graph.connect(x, step, k).has_value());
        }
    }
    NodeIndex free_socket_node = editor.graph.add_node(ShaderFunction::Sin, 0, 0, kT0);
    EXPECT_EQ(refuse_new_link(editor.graph), EditorError::TooManyLinks);

    // Pulling one more link out of x and dropping it on a free socket is refused; the graph keeps 255.
    editor.grab = grab::LinkFromOutput{x, SocketTarget{free_socket_node, 0}};
    editor.world_pointer = {5000, 5000};
    expect_fits(editor, kT0);  // all links at their longest, plus the held one
    EditorChange change = editor.release_grab(kT0);
    ASSERT_TRUE(std::holds_alternative<change::Refused>(change));
    EXPECT_EQ(std::get<change::Refused>(change).error, EditorError::TooManyLinks);
    EXPECT_EQ(editor.error, EditorError::TooManyLinks);
    EXPECT_EQ(editor.graph.dag.edge_count(), kMaxLinks);

    // Dropping it on a socket that already has a link replaces that link, so it is allowed.
    editor.grab = grab::LinkFromOutput{free_socket_node, SocketTarget{steps[0], 0}};
    EXPECT_TRUE(std::holds_alternative<change::Linked>(editor.release_grab(kT0)));
    EXPECT_EQ(editor.graph.dag.edge_count(), kMaxLinks);
}

TEST(Capacity, RefusalsHaveToastTexts) {
    // The three refusals of a full editor follow the editor's other codes (NoError is 6), each with a
    // text of its own that says what has no more room.
    struct Case {
        EditorError error;
        int code;
        std::string_view text;
    };
    const Case cases[] = {
        {EditorError::EditorFull, 7, "The editor is full, there is no room for another node!"},
        {EditorError::TooManyLinks, 8, "The editor is full, there is no room for another link!"},
        {EditorError::TooManyPreviews, 9, "Too many previews are open, close one first!"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<int>(c.error), c.code);
        EXPECT_EQ(error_text(c.error), c.text);
        // None reads like one of the editor's other toasts.
        for (int other = 0; other <= 6; ++other)
            EXPECT_NE(error_text(static_cast<EditorError>(other)), c.text) << other;
    }
}

}  // namespace
}  // namespace gf::nodes
