// The editor's instance records from an `EditorGraph`: preview timings, palette entries, socket sizes and
// the connector pulse, which sockets each kind has, and the curves of held links. Expected values are
// worked out by hand from the editor's rules, not read off the builders.
#include "nodes/pipeline/builders.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <string>

namespace gf::nodes {
namespace {

using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::milliseconds;

const Instant kT0{std::chrono::seconds(100)};

Instant at(double seconds) {
    return kT0 + duration_cast<Instant::duration>(std::chrono::duration<double>(seconds));
}

// An editor on the default camera with a graph of the output node only, made at kT0.
EditorGraph fresh_editor() {
    EditorGraph editor;
    editor.graph = ShaderNodeGraph::create(kT0);
    editor.created = kT0;
    return editor;
}

// The default camera (1920 by 1080, pan (-10/11, 2/11), zoom 5.5) puts the view's left edge at
// (-16/9 + 10/11) × 5.5 and its bottom at (-1 - 2/11) × 5.5 = -6.5; palette slot k is 0.2 right of the
// one and 0.5 + k above the other.
Vec2 palette_slot(int k) {
    float left = (-16.0f / 9.0f + 10.0f / 11.0f) * 5.5f;
    return {left + 0.2f, -6.5f + 0.5f + static_cast<float>(k)};
}

// --- Preview trays -------------------------------------------------------------------------------------

struct PreviewCase {
    const char* what;
    bool open;
    double seconds;  // since the node was made or its preview toggled
    bool shown;
    float value;  // openness
};

class PreviewTimings : public ::testing::TestWithParam<PreviewCase> {};

TEST_P(PreviewTimings, FollowTheSlideCurves) {
    const PreviewCase& c = GetParam();
    Node node;
    node.preview_toggled_at = kT0;
    node.preview_open = c.open;
    Instant now = at(c.seconds);
    EXPECT_NEAR(preview_openness(node, now), c.value, 1e-3f) << c.what;
    auto visibility = preview_visibility(node, now);
    EXPECT_EQ(visibility.has_value(), c.shown) << c.what;
    if (visibility) {
        EXPECT_NEAR(*visibility, c.value, 1e-3f) << c.what;
    }
}

// Open: v = -5/3 (t - 0.8)² + 16/15 with t = seconds / 0.3 (at most 1); closed: v = 2t³ - 3t² + 1.
// Test names from the cases' descriptions, letters and digits only.
template <typename Case>
std::string case_name(const ::testing::TestParamInfo<Case>& info) {
    std::string name;
    for (const char* c = info.param.what; *c != 0; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c)))
            name += *c;
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, PreviewTimings,
                         ::testing::Values(PreviewCase{"a new node's tray is in", true, 0.0, false, 0.0f},
                                           // t = 1/6: -5/3 (0.6333)² + 1.0667 = 0.3981, not yet past 0.4
                                           PreviewCase{"just before it shows", true, 0.05, false, 0.3981f},
                                           // t = 0.17: -5/3 (0.63)² + 1.0667 = 0.4052
                                           PreviewCase{"just after it shows", true, 0.051, true, 0.4052f},
                                           PreviewCase{"the overshoot peak", true, 0.24, true, 1.0666666f},
                                           PreviewCase{"at rest once the slide ends", true, 0.3, true, 1.0f},
                                           PreviewCase{"long after", true, 30.0, true, 1.0f},
                                           PreviewCase{"a clock that went backwards counts as no time", true,
                                                       -5.0, false, 0.0f},
                                           PreviewCase{"closing starts fully out", false, 0.0, true, 1.0f},
                                           // t = 0.5667: 2 (0.18196) - 3 (0.32111) + 1 = 0.4006
                                           PreviewCase{"closing, still shown", false, 0.17, true, 0.4006f},
                                           // t = 0.57: 2 (0.185193) - 3 (0.3249) + 1 = 0.3957
                                           PreviewCase{"closing, gone", false, 0.171, false, 0.3957f},
                                           PreviewCase{"closed", false, 1.0, false, 0.0f}),
                         case_name<PreviewCase>);

TEST(PreviewInstances, NumberNodesByTheirPlaceInTheTopologicalOrder) {
    EditorGraph editor = fresh_editor();
    // The adder is made before x, but once x feeds it, x comes first in the topological order.
    NodeIndex add = editor.graph.add_node(ShaderFunction::Add, 1, 0, kT0);
    NodeIndex x = editor.graph.add_node(ShaderFunction::InputX, -2, 0, kT0);
    ASSERT_TRUE(editor.graph.connect(x, add, 0).has_value());
    auto order = editor.graph.dag.topological_order();
    ASSERT_EQ(order.size(), 3u);
    // The adder's preview is closed long ago, so only the other two show.
    editor.graph.dag.node_weight(add)->preview_open = false;

    auto previews = preview_instances(editor, at(1.0));
    ASSERT_EQ(previews.size(), 2u);
    for (const PreviewInstance& p : previews) {
        ASSERT_LT(p.node, order.size());
        NodeIndex n = order[p.node];
        EXPECT_NE(n, add);
        EXPECT_EQ(p.position, editor.graph.dag.node_weight(n)->position);
        EXPECT_FLOAT_EQ(p.visibility, 1.0f);
    }
    // x is numbered before the adder it feeds.
    std::uint32_t x_number = 0, add_number = 0;
    for (std::uint32_t i = 0; i < order.size(); ++i) {
        if (order[i] == x)
            x_number = i;
        if (order[i] == add)
            add_number = i;
    }
    EXPECT_LT(x_number, add_number);
}

TEST(NodeInstances, OpenIsTheTrayOpennessWithoutTheCutOff) {
    EditorGraph editor = fresh_editor();
    auto now0 = node_instances(editor, kT0);
    ASSERT_EQ(now0.size(), 1u);
    EXPECT_FLOAT_EQ(now0[0].open, 0.0f);
    // At 0.05 s the quad is not shown yet, but the tray is already 0.398 out.
    EXPECT_NEAR(node_instances(editor, at(0.05))[0].open, 0.3981f, 1e-3f);
    EXPECT_TRUE(preview_instances(editor, at(0.05)).empty());
}

// --- Palette entries -----------------------------------------------------------------------------------

TEST(Palette, EntriesDrawASymbolAndABodyAboveTheGraph) {
    EditorGraph editor = fresh_editor();
    editor.allowed_nodes = {{ShaderFunction::Multiply, NodesAllowed::finite(3)}};

    auto symbols = symbol_instances(editor, kT0);
    const auto& multiply = symbols[static_cast<std::size_t>(ShaderFunction::Multiply)];
    ASSERT_EQ(multiply.size(), 1u);
    EXPECT_FLOAT_EQ(multiply[0].menu, 1.0f);
    EXPECT_FLOAT_EQ(multiply[0].selected, 0.0f);
    EXPECT_NEAR(multiply[0].position.x, palette_slot(0).x, 1e-4f);
    EXPECT_NEAR(multiply[0].position.y, palette_slot(0).y, 1e-4f);
    // The output node draws its own symbol, in the graph.
    const auto& output = symbols[static_cast<std::size_t>(ShaderFunction::Output)];
    ASSERT_EQ(output.size(), 1u);
    EXPECT_FLOAT_EQ(output[0].menu, 0.0f);

    auto nodes = node_instances(editor, at(5));
    ASSERT_EQ(nodes.size(), 2u);  // the output node, then the entry
    EXPECT_FLOAT_EQ(nodes[0].menu, 0.0f);
    EXPECT_FLOAT_EQ(nodes[1].menu, 1.0f);
    EXPECT_FLOAT_EQ(nodes[1].open, 0.0f);
    EXPECT_FLOAT_EQ(nodes[1].colour_main[2], 1.0f);    // Multiply: main (0, 0, 1)
    EXPECT_FLOAT_EQ(nodes[1].colour_body[2], 0.768f);  // body (0.032, 0.118, 0.768)
    EXPECT_FLOAT_EQ(nodes[0].colour_main[1], 0.966f);  // Output: main (0.868, 0.966, 0.87)

    editor.grab = grab::HoverPalette{palette_slot(0), ShaderFunction::Multiply};
    EXPECT_FLOAT_EQ(symbol_instances(editor, kT0)[1][0].selected, 1.0f);
    EXPECT_FLOAT_EQ(node_instances(editor, kT0)[1].selected, 1.0f);
}

TEST(Palette, UsedUpEntriesKeepTheirSlotButDrawNothing) {
    EditorGraph editor = fresh_editor();
    editor.allowed_nodes = {{ShaderFunction::Add, NodesAllowed::finite(2)},
                            {ShaderFunction::Multiply, NodesAllowed::finite(0)},
                            {ShaderFunction::Divide, NodesAllowed::infinite()}};
    auto symbols = symbol_instances(editor, kT0);
    EXPECT_EQ(symbols[static_cast<std::size_t>(ShaderFunction::Add)].size(), 1u);
    EXPECT_TRUE(symbols[static_cast<std::size_t>(ShaderFunction::Multiply)].empty());
    ASSERT_EQ(symbols[static_cast<std::size_t>(ShaderFunction::Divide)].size(), 1u);
    EXPECT_NEAR(symbols[static_cast<std::size_t>(ShaderFunction::Divide)][0].position.y, palette_slot(2).y,
                1e-4f);

    auto nodes = node_instances(editor, kT0);
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_NEAR(nodes[1].position.y, palette_slot(0).y, 1e-4f);
    EXPECT_NEAR(nodes[2].position.y, palette_slot(2).y, 1e-4f);
}

// --- Selection -----------------------------------------------------------------------------------------

TEST(Selection, SelectedHoveredOnTheBodyOrCarried) {
    EditorGraph editor = fresh_editor();
    NodeIndex a = editor.graph.add_node(ShaderFunction::Add, 0, 0, kT0);
    NodeIndex b = editor.graph.add_node(ShaderFunction::Sin, 0, 3, kT0);
    NodeIndex c = editor.graph.add_node(ShaderFunction::Abs, 0, 6, kT0);
    EXPECT_FLOAT_EQ(node_selected(editor, a), 0.0f);

    editor.selection = {a};
    EXPECT_FLOAT_EQ(node_selected(editor, a), 1.0f);
    EXPECT_FLOAT_EQ(node_selected(editor, b), 0.0f);

    editor.grab = grab::HoverNode{NodeHit{NodePart::Body, 0, {0, 3}, b, ShaderFunction::Sin}};
    EXPECT_FLOAT_EQ(node_selected(editor, b), 1.0f);
    // Hovering a socket or the corner does not light the body.
    editor.grab = grab::HoverNode{NodeHit{NodePart::CornerZone, 0, {0, 3}, b, ShaderFunction::Sin}};
    EXPECT_FLOAT_EQ(node_selected(editor, b), 0.0f);

    editor.grab = grab::DragNode{false, c, {}, {}, ShaderFunction::Abs};
    EXPECT_FLOAT_EQ(node_selected(editor, c), 1.0f);

    auto symbols = symbol_instances(editor, kT0);
    EXPECT_FLOAT_EQ(symbols[static_cast<std::size_t>(ShaderFunction::Abs)][0].selected, 1.0f);
    EXPECT_FLOAT_EQ(symbols[static_cast<std::size_t>(ShaderFunction::Add)][0].selected, 1.0f);
    EXPECT_FLOAT_EQ(symbols[static_cast<std::size_t>(ShaderFunction::Sin)][0].selected, 0.0f);
}

// --- Sockets -------------------------------------------------------------------------------------------

// Input sockets of live nodes in slot order, then output sockets of all but the output node.
TEST(Sockets, OutputHasNoOutputSocketAndInputsHaveNoInputSockets) {
    EditorGraph editor = fresh_editor();  // output: one input socket, no output socket
    editor.graph.add_node(ShaderFunction::InputX, -3, 0, kT0);
    editor.graph.add_node(ShaderFunction::InputY, -3, 2, kT0);
    editor.graph.add_node(ShaderFunction::InputT, -3, 4, kT0);
    editor.graph.add_node(ShaderFunction::LineStep, 0, 4, kT0);  // four input sockets

    auto sockets = socket_instances(editor, at(1));
    // 1 + 4 inputs, then the outputs of x, y, t and the line step.
    ASSERT_EQ(sockets.size(), 9u);
    Vec2 output_position = editor.graph.dag.node_weight(editor.graph.output)->position;
    Vec2 first = output_position + input_socket_anchor(ShaderFunction::Output, 0);
    EXPECT_EQ(sockets[0].position, first);
    for (std::size_t i = 5; i < 9; ++i) {
        EXPECT_FLOAT_EQ(sockets[i].width, 0.0f);
        EXPECT_FLOAT_EQ(sockets[i].opacity, 1.0f);
        EXPECT_FLOAT_EQ(sockets[i].radius, 0.1f);
        EXPECT_NE(sockets[i].position, output_position + kOutputSocketAnchor);
    }
    EXPECT_EQ(sockets[5].position, (Vec2{-3 + 0.9f, 0}));
}

TEST(Sockets, OpenSocketWidthFollowsTheLiteralsDigits) {
    struct Case {
        float literal;
        float width;
    };
    // 0.7 + 0.18 × floor(max(log10 |v|, 0)) + 0.1 for a negative value.
    for (Case c : {Case{123.0f, 1.06f}, Case{-5.0f, 0.8f}, Case{0.5f, 0.7f}, Case{9.99f, 0.7f},
                   Case{10.0f, 0.88f}, Case{-1000.0f, 1.34f}}) {
        EditorGraph editor = fresh_editor();
        editor.graph.set_literal(editor.graph.output, 0, c.literal);
        auto sockets = socket_instances(editor, kT0);
        ASSERT_EQ(sockets.size(), 1u);
        EXPECT_NEAR(sockets[0].width, c.width, 1e-5f) << c.literal;
        EXPECT_FLOAT_EQ(sockets[0].radius, 0.2f);
        EXPECT_FLOAT_EQ(sockets[0].opacity, 0.6f);
        EXPECT_FLOAT_EQ(sockets[0].locked, 0.0f);
    }
}

TEST(Sockets, AnInfiniteLiteralStillGivesAFiniteWidth) {
    EditorGraph editor = fresh_editor();
    editor.graph.set_literal(editor.graph.output, 0, INFINITY);
    EXPECT_TRUE(std::isfinite(socket_instances(editor, kT0)[0].width));
}

// A fixture: x (slot 1) plugged into socket 0 of an adder (slot 2), the adder's socket 1 open.
class LinkedAdder : public ::testing::Test {
  protected:
    void SetUp() override {
        editor = fresh_editor();
        x = editor.graph.add_node(ShaderFunction::InputX, -3, 0, kT0);
        add = editor.graph.add_node(ShaderFunction::Add, 0, 0, kT0);
        auto linked = editor.graph.connect(x, add, 0);
        ASSERT_TRUE(linked.has_value());
        link = *editor.graph.input_link(add, 0);
    }
    // Sockets: [0] the output's input, [1] adder 0 (linked), [2] adder 1 (open), [3] x out, [4] adder out.
    std::vector<SocketInstance> sockets(double seconds = 1.0) {
        return socket_instances(editor, at(seconds));
    }

    EditorGraph editor;
    NodeIndex x = 0, add = 0;
    std::pair<LinkIndex, NodeIndex> link;
};

TEST_F(LinkedAdder, RestingSocketsAndLocks) {
    auto s = sockets();
    ASSERT_EQ(s.size(), 5u);
    EXPECT_FLOAT_EQ(s[1].radius, 0.1f);
    EXPECT_FLOAT_EQ(s[1].width, 0.0f);
    EXPECT_FLOAT_EQ(s[1].opacity, 1.0f);
    EXPECT_FLOAT_EQ(s[2].radius, 0.2f);
    EXPECT_FLOAT_EQ(s[2].opacity, 0.6f);

    editor.graph.dag.edge_weight(link.first)->locked = true;
    editor.graph.dag.node_weight(add)->fields[1].locked = true;
    s = sockets();
    EXPECT_FLOAT_EQ(s[1].locked, 1.0f);
    EXPECT_FLOAT_EQ(s[2].locked, 1.0f);
    EXPECT_FLOAT_EQ(s[0].locked, 0.0f);
}

TEST_F(LinkedAdder, HoveredSocketsGrow) {
    editor.grab = grab::HoverNode{NodeHit{NodePart::InputSocket, 1, {0, 0}, add, ShaderFunction::Add}};
    auto s = sockets();
    EXPECT_FLOAT_EQ(s[2].radius, 0.23f);
    EXPECT_FLOAT_EQ(s[2].opacity, 1.0f);
    EXPECT_FLOAT_EQ(s[1].radius, 0.1f);  // only that socket

    editor.grab = grab::HoverNode{NodeHit{NodePart::InputSocket, 0, {0, 0}, add, ShaderFunction::Add}};
    EXPECT_FLOAT_EQ(sockets()[1].radius, 0.15f);

    editor.grab = grab::HoverNode{NodeHit{NodePart::OutputSocket, 0, {0, 0}, x, ShaderFunction::InputX}};
    s = sockets();
    EXPECT_FLOAT_EQ(s[3].radius, 0.15f);
    EXPECT_FLOAT_EQ(s[4].radius, 0.1f);
}

TEST_F(LinkedAdder, TheTargetOfAHeldLinkLosesItsLabel) {
    editor.grab = grab::DragLink{link.first, x, SocketTarget{add, 1}};
    auto s = sockets();
    EXPECT_FLOAT_EQ(s[2].radius, 0.2f);
    EXPECT_FLOAT_EQ(s[2].width, 0.0f);
    EXPECT_FLOAT_EQ(s[2].opacity, 1.0f);
    EXPECT_FLOAT_EQ(s[3].radius, 0.1f);  // outputs rest while a link is held

    // A link pulled out of an output targets the socket too, but does not light it up.
    editor.grab = grab::LinkFromOutput{x, SocketTarget{add, 1}};
    s = sockets();
    EXPECT_FLOAT_EQ(s[2].radius, 0.2f);
    EXPECT_FLOAT_EQ(s[2].width, 0.0f);
    EXPECT_FLOAT_EQ(s[2].opacity, 0.6f);
}

struct PulseCase {
    const char* what;
    bool pulse;
    bool hold_link;
    double seconds;      // since the editor was made
    float input_open;    // output node's open socket
    float input_linked;  // adder socket 0
    float locked_open;   // adder socket 1, its field locked
    float output;        // x's output socket
};

class Pulse : public ::testing::TestWithParam<PulseCase> {};

// m = 1.3 + 0.2 sin(10 t): 1.5 at t = π/20, 1.1 at t = 3π/20, 1.3 at t = 0.
TEST_P(Pulse, BreathesOnTheSocketsThatInviteALink) {
    const PulseCase& c = GetParam();
    EditorGraph editor = fresh_editor();
    editor.connector_pulse = c.pulse;
    NodeIndex x = editor.graph.add_node(ShaderFunction::InputX, -3, 0, kT0);
    NodeIndex add = editor.graph.add_node(ShaderFunction::Add, 0, 0, kT0);
    ASSERT_TRUE(editor.graph.connect(x, add, 0).has_value());
    editor.graph.dag.node_weight(add)->fields[1].locked = true;
    if (c.hold_link)
        editor.grab = grab::LinkFromOutput{x, std::nullopt};

    auto s = socket_instances(editor, at(c.seconds));
    ASSERT_EQ(s.size(), 5u);
    EXPECT_NEAR(s[0].radius, c.input_open, 1e-5f) << c.what;
    EXPECT_NEAR(s[1].radius, c.input_linked, 1e-5f) << c.what;
    EXPECT_NEAR(s[2].radius, c.locked_open, 1e-5f) << c.what;
    EXPECT_NEAR(s[3].radius, c.output, 1e-5f) << c.what;
    EXPECT_NEAR(s[4].radius, c.output, 1e-5f) << c.what;
}

constexpr double kPi = 3.14159265358979;
INSTANTIATE_TEST_SUITE_P(
    Cases, Pulse,
    ::testing::Values(
        PulseCase{"pulse off", false, false, kPi / 20, 0.2f, 0.1f, 0.2f, 0.1f},
        PulseCase{"pulse off, link held", false, true, kPi / 20, 0.2f, 0.1f, 0.2f, 0.1f},
        PulseCase{"outputs at their widest", true, false, kPi / 20, 0.2f, 0.1f, 0.2f, 0.15f},
        PulseCase{"outputs at their narrowest", true, false, 3 * kPi / 20, 0.2f, 0.1f, 0.2f, 0.11f},
        PulseCase{"inputs breathe while a link is held", true, true, kPi / 20, 0.3f, 0.15f, 0.2f, 0.1f},
        PulseCase{"before the editor's creation", true, false, -1.0, 0.2f, 0.1f, 0.2f, 0.13f}),
    case_name<PulseCase>);

// --- Links ---------------------------------------------------------------------------------------------

TEST_F(LinkedAdder, LinksAreTheSegmentsOfEveryCurve) {
    auto links = link_instances(editor);
    std::vector<LinkInstance> expected;
    for (const LinkCurve& curve : graph_link_curves(editor.graph))
        append_link_segments(curve, expected);
    ASSERT_FALSE(links.empty());
    ASSERT_EQ(links.size(), expected.size());
    // The tube starts at x's output anchor and ends at the adder's first socket.
    EXPECT_NEAR(links.front().start_position.x, -3 + 0.9f, 1e-5f);
    Vec2 socket = input_socket_anchor(ShaderFunction::Add, 0);
    EXPECT_NEAR(links.back().end_position.x, socket.x, 1e-5f);
    EXPECT_NEAR(links.back().end_position.y, socket.y, 1e-5f);
}

TEST_F(LinkedAdder, APulledLinkFollowsThePointer) {
    editor.world_pointer = {2, 5};
    editor.grab = grab::DragLink{link.first, x, std::nullopt};
    auto links = link_instances(editor);
    ASSERT_FALSE(links.empty());
    EXPECT_NEAR(links.front().start_position.x, -2.1f, 1e-5f);
    EXPECT_NEAR(links.back().end_position.x, 2.0f, 1e-5f);
    EXPECT_NEAR(links.back().end_position.y, 5.0f, 1e-5f);
    EXPECT_EQ(links.size(), LinkCurveSegments(link_curve({-2.1f, 0}, {2, 5})).size());
}

TEST_F(LinkedAdder, ALinkFromAnOutputIsDrawnAfterTheGraphsLinks) {
    std::size_t graph_segments = link_instances(editor).size();
    editor.world_pointer = {4, -4};
    editor.grab = grab::LinkFromOutput{add, std::nullopt};
    auto links = link_instances(editor);
    std::size_t extra = LinkCurveSegments(link_curve({0.9f, 0}, {4, -4})).size();
    ASSERT_GT(extra, 0u);
    ASSERT_EQ(links.size(), graph_segments + extra);
    EXPECT_NEAR(links[graph_segments].start_position.x, 0.9f, 1e-5f);
    EXPECT_NEAR(links.back().end_position.y, -4.0f, 1e-5f);
}

TEST(GraphPrimitiveBuild, CarriesTheEditorsPreviewShader) {
    EditorGraph editor = fresh_editor();
    editor.preview_shader =
        std::make_shared<PreviewShader>(PreviewShader{ShaderVersion{kT0, 3}, "fn x() {}"});
    GraphPrimitive primitive = graph_primitive(editor, at(1));
    EXPECT_EQ(primitive.preview_shader, editor.preview_shader);
    EXPECT_EQ(primitive.nodes.size(), 1u);
    EXPECT_EQ(primitive.sockets.size(), 1u);
    EXPECT_EQ(primitive.previews.size(), 1u);
    EXPECT_TRUE(primitive.links.empty());
}

}  // namespace
}  // namespace gf::nodes
