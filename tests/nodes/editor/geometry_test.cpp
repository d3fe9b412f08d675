// Hit testing of node parts and the curves and tube segments of links.
#include "nodes/editor/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace gf::nodes {
namespace {

// Every graph and node in these tests is created at this one instant, so no result depends on time
// passing.
const Instant kT0{};

// Probes are written as offsets from a node position or a socket anchor, so each case reads as a
// distance from that part.
Vec2 at(Vec2 origin, float dx, float dy) {
    return {origin.x + dx, origin.y + dy};
}

// Anchors are offsets from the node's position: an adder's second socket sits 0.6 below its first,
// and one-input kinds and the output node share a single anchor. The line step's four anchors are
// computed, so they are compared within 1e-4.
TEST(InputSocketAnchor, SitsWhereEachKindDrawsItsSockets) {
    EXPECT_EQ(input_socket_anchor(ShaderFunction::Add, 0), (Vec2{-0.9f, 0.3f}));
    EXPECT_EQ(input_socket_anchor(ShaderFunction::Atan2, 1), (Vec2{-0.9f, 0.3f - 0.6f}));
    EXPECT_EQ(input_socket_anchor(ShaderFunction::Sin, 0), (Vec2{-0.96f, -0.02f}));
    EXPECT_EQ(input_socket_anchor(ShaderFunction::Output, 0), (Vec2{-0.96f, -0.02f}));
    const Vec2 line_step[] = {
        {-1.0001f, 0.2994f}, {-1.0001f, -0.2994f}, {-0.7566f, -0.8465f}, {-0.3116f, -1.2472f}};
    for (std::size_t k = 0; k < 4; ++k) {
        Vec2 anchor = input_socket_anchor(ShaderFunction::LineStep, k);
        EXPECT_NEAR(anchor.x, line_step[k].x, 1e-4) << k;
        EXPECT_NEAR(anchor.y, line_step[k].y, 1e-4) << k;
    }
}

// The expected widths fit a 0.7 base for one integer digit, plus 0.18 for each further digit and
// 0.1 for a minus sign, with the fraction adding nothing: 123 gives 0.7 + 2 × 0.18 = 1.06 and
// -12.5 gives 0.7 + 0.18 + 0.1 = 0.98. NaN gets the base width.
TEST(LiteralLabelWidth, GrowsWithDigitsAndSign) {
    EXPECT_FLOAT_EQ(literal_label_width(0.0f), 0.7f);
    EXPECT_FLOAT_EQ(literal_label_width(9.5f), 0.7f);
    EXPECT_FLOAT_EQ(literal_label_width(-12.5f), 0.98f);
    EXPECT_FLOAT_EQ(literal_label_width(123.0f), 1.06f);
    EXPECT_FLOAT_EQ(literal_label_width(-5.0f), 0.8f);
    EXPECT_FLOAT_EQ(literal_label_width(std::numeric_limits<float>::quiet_NaN()), 0.7f);
}

// An adder at (2, 1) fed by nothing, beside the output node at (4, 0) far enough away.
struct LoneAdder : ::testing::Test {
    // The graph comes with its output node, which the output-node test probes at (4, 0).
    ShaderNodeGraph graph = ShaderNodeGraph::create(kT0);
    // With x at -3, the output node is 7 units to the right, so none of its parts can answer
    // probes around the adder.
    Vec2 origin{-3.0f, 1.0f};
    NodeIndex adder = graph.add_node(ShaderFunction::Add, origin.x, origin.y, kT0);

    // The probe runs against the whole graph, so any node added near the adder can change these
    // results.
    NodeHit hit(float dx, float dy) const { return hit_test(graph, at(origin, dx, dy)); }
    // Socket 0 sits at (-3.9, 1.3) and socket 1 at (-3.9, 0.7).
    Vec2 socket(std::size_t k) const {
        return at(origin, input_socket_anchor(ShaderFunction::Add, k).x,
                  input_socket_anchor(ShaderFunction::Add, k).y);
    }
};

TEST_F(LoneAdder, PartsAroundTheNode) {
    struct Case {
        float dx, dy;
        NodePart part;
    };
    // Offsets are measured from the adder's position. The output socket lies 1.15 to the right on
    // the centre line, a corner zone lies just above it, and 1.35 to the right is already past
    // both.
    const Case cases[] = {
        {1.15f, 0.0f, NodePart::OutputSocket}, {1.05f, 0.3f, NodePart::CornerZone},
        {1.35f, 0.1f, NodePart::Nothing},      {0.0f, 0.0f, NodePart::Body},
        {0.4f, 0.45f, NodePart::Body},    // inside the disc on the body's upper right
        {1.5f, 0.0f, NodePart::Nothing},  // outside the candidate box
        {0.0f, -0.3f, NodePart::Nothing},
    };
    for (const Case& c : cases) {
        NodeHit h = hit(c.dx, c.dy);
        EXPECT_EQ(h.part, c.part) << c.dx << ", " << c.dy;
        // When nothing is hit, only the part is compared.
        if (c.part != NodePart::Nothing) {
            EXPECT_EQ(h.node, adder);
            EXPECT_EQ(h.function, ShaderFunction::Add);
            EXPECT_EQ(h.position, origin);
        }
    }
}

TEST_F(LoneAdder, UnlinkedSocketIsHitAlongItsLiteralLabel) {
    // Literal 0: the label reaches 0.7 to the left of the anchor, its rounded end 0.3464 further.
    Vec2 s0 = socket(0);
    // With literal 0 the label plus its rounded end reaches 0.7 + 0.3464 = 1.0464 left of the
    // anchor, so -0.69 is inside and -1.1 is past it.
    NodeHit inside = hit_test(graph, at(s0, -0.69f, 0.0f));
    EXPECT_EQ(inside.part, NodePart::InputSocket);
    EXPECT_EQ(inside.socket, 0u);
    EXPECT_EQ(hit_test(graph, at(s0, -1.1f, 0.0f)).part, NodePart::Nothing);
    // The probe is 0.1 above socket 1 but still 0.5 below socket 0, so it lands on socket 1.
    NodeHit lower = hit_test(graph, at(socket(1), -0.3f, 0.1f));
    EXPECT_EQ(lower.part, NodePart::InputSocket);
    EXPECT_EQ(lower.socket, 1u);

    // A longer, negative literal makes a wider label: -12.5 reaches 0.98.
    EXPECT_EQ(hit_test(graph, at(s0, -1.15f, 0.0f)).part, NodePart::Nothing);
    // The hit test reads the current literal, so the new label width applies at once: 0.98 +
    // 0.3464 = 1.3264 now reaches past -1.15.
    graph.set_literal(adder, 0, -12.5f);
    EXPECT_EQ(hit_test(graph, at(s0, -1.15f, 0.0f)).part, NodePart::InputSocket);
}

TEST_F(LoneAdder, LinkedSocketIsHitOnlyNearItsAnchor) {
    NodeIndex x = graph.add_node(ShaderFunction::InputX, -8.0f, 1.0f, kT0);
    ASSERT_TRUE(graph.connect(x, adder, 0).has_value());
    // Once linked, only a small area around the anchor counts; -0.25 is inside it.
    EXPECT_EQ(hit_test(graph, at(socket(0), -0.25f, 0.0f)).part, NodePart::InputSocket);
    // Where the literal label would be, a linked socket has nothing.
    EXPECT_EQ(hit_test(graph, at(socket(0), -0.5f, 0.0f)).part, NodePart::Nothing);
}

TEST_F(LoneAdder, LocksMakeSocketsLockedInputs) {
    NodeIndex x = graph.add_node(ShaderFunction::InputX, -8.0f, 1.0f, kT0);
    ASSERT_TRUE(graph.connect(x, adder, 0).has_value());
    // The only incoming link of the adder is the one from x into socket 0, so this locks that link
    // rather than the field.
    graph.dag.edge_weight(*graph.dag.incoming(adder).begin())->locked = true;
    graph.dag.node_weight(adder)->fields[1].locked = true;

    NodeHit linked = hit_test(graph, socket(0));
    EXPECT_EQ(linked.part, NodePart::LockedInput);  // the field itself is unlocked
    EXPECT_EQ(linked.socket, 0u);
    // An unlinked socket whose own field is locked reports LockedInput across its whole label,
    // here 0.6 along it.
    NodeHit label = hit_test(graph, at(socket(1), -0.6f, 0.0f));
    EXPECT_EQ(label.part, NodePart::LockedInput);
    EXPECT_EQ(label.socket, 1u);
}

TEST(HitTest, LineStepHasFourArcSocketsAndALobe) {
    ShaderNodeGraph graph = ShaderNodeGraph::create(kT0);
    // The node sits at the origin, so world positions equal anchor offsets.
    NodeIndex step = graph.add_node(ShaderFunction::LineStep, 0.0f, 0.0f, kT0);
    NodeHit lowest = hit_test(graph, input_socket_anchor(ShaderFunction::LineStep, 3));
    EXPECT_EQ(lowest.part, NodePart::InputSocket);
    EXPECT_EQ(lowest.socket, 3u);
    EXPECT_EQ(lowest.node, step);
    // Below and left of the body, inside the lobe's sector; an adder has nothing there.
    EXPECT_EQ(hit_test(graph, {-0.2f, -0.9f}).part, NodePart::Body);
    // The adder is placed at the same relative offset as the lobe probe, which shows the lobe
    // belongs to the line step's shape alone. Both indices are printed if the check fails.
    NodeIndex adder = graph.add_node(ShaderFunction::Add, 10.0f, 0.0f, kT0);
    NodeHit beside = hit_test(graph, {9.8f, -0.9f});
    EXPECT_EQ(beside.part, NodePart::Nothing) << beside.node << " " << adder;
}

TEST(HitTest, LowestSlotWinsWhereNodesOverlap) {
    ShaderNodeGraph graph = ShaderNodeGraph::create(kT0);
    // Both nodes share one position, so the hit has to choose between them.
    NodeIndex first = graph.add_node(ShaderFunction::Abs, 0.0f, 0.0f, kT0);
    NodeIndex second = graph.add_node(ShaderFunction::Sin, 0.0f, 0.0f, kT0);
    EXPECT_EQ(hit_test(graph, {0.0f, 0.0f}).node, first);
    // A node added later into the vacated lower slot wins over the older one above it.
    ASSERT_EQ(graph.delete_node(first), EditorError::NoError);
    // The 0.1 offset makes the reported position identify the new node.
    NodeIndex reused = graph.add_node(ShaderFunction::Sqrt, 0.1f, 0.0f, kT0);
    ASSERT_LT(reused, second);
    NodeHit hit = hit_test(graph, {0.0f, 0.0f});
    EXPECT_EQ(hit.node, reused);
    EXPECT_EQ(hit.function, ShaderFunction::Sqrt);
    EXPECT_EQ(hit.position, (Vec2{0.1f, 0.0f}));
}

TEST(HitTest, OutputNodeHasOutputSocketAndCornerZonesToo) {
    ShaderNodeGraph graph = ShaderNodeGraph::create(kT0);
    EXPECT_EQ(hit_test(graph, {4.0f + 1.15f, 0.0f}).part, NodePart::OutputSocket);
    EXPECT_EQ(hit_test(graph, {4.0f + 1.05f, 0.3f}).part, NodePart::CornerZone);
    // A miss far from every node returns a default NodeHit, not just a Nothing part.
    EXPECT_EQ(hit_test(graph, {-40.0f, 0.0f}), NodeHit{});
}

// Compares both axes within an absolute tolerance, which is 1e-5 by default.
void expect_near(Vec2 actual, Vec2 expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

TEST(LinkCurves, CurveFromAnAdderToAnAbs) {
    ShaderNodeGraph graph = ShaderNodeGraph::create(kT0);
    NodeIndex adder = graph.add_node(ShaderFunction::Add, 0.0f, 0.0f, kT0);
    NodeIndex abs = graph.add_node(ShaderFunction::Abs, 3.0f, 1.0f, kT0);
    ASSERT_TRUE(graph.connect(adder, abs, 0).has_value());

    std::vector<LinkCurve> curves = graph_link_curves(graph);
    ASSERT_EQ(curves.size(), 1u);
    const LinkCurve& curve = curves[0];
    // The curve starts at the adder's output socket at +0.9 and ends at the abs input anchor, (3,
    // 1) + (-0.96, -0.02) = (2.04, 0.98), giving a chord of (1.14, 0.98). The coefficients match
    // 1.2 and 0 times the chord's x for c1, -0.6 and 3 times it for c2, and 0.4 and -2 times it
    // for c3. They sum to the chord, so point(1) lands on the end, and the derivative at both ends
    // is (1.368, 0), horizontal.
    expect_near(curve.p0, {0.9f, 0.0f});
    expect_near(curve.c1, {1.368f, 0.0f});
    expect_near(curve.c2, {-0.684f, 2.94f});
    expect_near(curve.c3, {0.456f, -1.96f});
    // The chord length is about 1.503; across the cases here counts run near ten per unit (1.05 →
    // 10, 2 → 20, 5 → 50).
    EXPECT_EQ(curve.segments, 15.0f);
    EXPECT_EQ(curve.radius, 0.05f);
    expect_near(curve.point(1.0f), {2.04f, 0.98f});

    LinkCurveSegments segments(curve);
    ASSERT_EQ(segments.size(), 15u);
    std::vector<LinkInstance> all(segments.begin(), segments.end());
    expect_near(all.front().start_position, curve.p0);
    expect_near(all.back().end_position, {2.04f, 0.98f});
    expect_near(all.front().start_direction, {1.0f, 0.0f});
    // Exact equality of each joint means the tube has neither gaps nor kinks between segments.
    for (std::size_t i = 0; i + 1 < all.size(); ++i) {
        EXPECT_EQ(all[i].end_position, all[i + 1].start_position);
        EXPECT_EQ(all[i].end_direction, all[i + 1].start_direction);
    }
    for (const LinkInstance& s : all) {
        EXPECT_EQ(s.colour[0], 1.0f);
        EXPECT_EQ(s.colour[1], 0.31057268f);
        EXPECT_EQ(s.colour[2], 0.20484582f);
        EXPECT_EQ(s.radius, 0.05f);
        EXPECT_NEAR(std::hypot(s.start_direction.x, s.start_direction.y), 1.0f, 1e-5);
    }
}

TEST(LinkCurves, SegmentCounts) {
    struct Case {
        Vec2 start, end;
        std::uint32_t segments;
    };
    const Case cases[] = {
        {{0.9f, 0.0f}, {0.95f, 0.05f}, 0},  // ends less than 0.1 apart: nothing drawn
        {{0.0f, 0.0f}, {1.05f, 0.0f}, 10},
        {{0.0f, 0.0f}, {-3.0f, 4.0f}, 50},
        {{0.0f, 0.0f}, {1000.0f, 0.0f}, kMaxLinkSegments},  // a far node cannot flood the link buffer
        {{0.0f, 0.0f}, {std::numeric_limits<float>::infinity(), 0.0f}, 0},
        {{0.0f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}, 0},
    };
    for (const Case& c : cases) {
        // Ends less than 0.1 apart, and infinite or NaN ends, all yield zero segments instead of a
        // huge or undefined count.
        LinkCurve curve = link_curve(c.start, c.end);
        EXPECT_EQ(LinkCurveSegments(curve).size(), c.segments) << c.end.x << ", " << c.end.y;
    }
}

TEST(LinkCurves, LongLinkStillReachesBothEnds) {
    LinkCurve curve = link_curve({0.0f, 0.0f}, {1000.0f, 40.0f});
    std::vector<LinkInstance> segments;
    // The cap lowers the segment count but still spans the whole curve. The looser 1e-2 tolerance
    // allows for float error at a distance of 1000.
    append_link_segments(curve, segments);
    ASSERT_EQ(segments.size(), kMaxLinkSegments);
    expect_near(segments.front().start_position, {0.0f, 0.0f});
    expect_near(segments.back().end_position, {1000.0f, 40.0f}, 1e-2f);
}

TEST(LinkCurves, EndsAtTheSameXPointAlongTheChord) {
    // With no horizontal offset, the curve runs straight along the chord, so every direction must
    // stay finite and point along +y. Two units give 20 segments.
    LinkCurve curve = link_curve({1.0f, 0.0f}, {1.0f, 2.0f});
    LinkCurveSegments segments(curve);
    ASSERT_EQ(segments.size(), 20u);
    for (LinkInstance s : segments) {
        ASSERT_TRUE(std::isfinite(s.start_direction.x) && std::isfinite(s.start_direction.y));
        ASSERT_TRUE(std::isfinite(s.end_direction.x) && std::isfinite(s.end_direction.y));
        expect_near(s.start_direction, {0.0f, 1.0f});
        expect_near(s.end_direction, {0.0f, 1.0f});
    }
}

TEST(LinkCurves, OneCurvePerLiveLinkInSlotOrder) {
    ShaderNodeGraph graph = ShaderNodeGraph::create(kT0);
    NodeIndex x = graph.add_node(ShaderFunction::InputX, -4.0f, 0.0f, kT0);
    NodeIndex adder = graph.add_node(ShaderFunction::Add, 0.0f, 0.0f, kT0);
    ASSERT_TRUE(graph.connect(x, adder, 0).has_value());             // link 0
    ASSERT_TRUE(graph.connect(x, adder, 1).has_value());             // link 1
    ASSERT_TRUE(graph.connect(adder, graph.output, 0).has_value());  // link 2
    // Removing a link leaves its slot empty, and the curves keep the original link indices 0 and
    // 2.
    graph.remove_link(1);

    std::vector<LinkCurve> curves = graph_link_curves(graph);
    ASSERT_EQ(curves.size(), 2u);
    EXPECT_EQ(curves[0].link, 0u);
    EXPECT_EQ(curves[1].link, 2u);
    // The first curve runs from x's output socket, (-4, 0) + 0.9, to adder socket 0 at (-0.9,
    // 0.3). The second ends at the output node's single-input anchor.
    expect_near(curves[0].p0, {-3.1f, 0.0f});
    expect_near(curves[0].point(1.0f), {-0.9f, 0.3f});
    expect_near(curves[1].point(1.0f), {4.0f - 0.96f, -0.02f});
}

}  // namespace
}  // namespace gf::nodes
