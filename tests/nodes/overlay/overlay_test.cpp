// The node editor overlay through the calls it makes on a recording canvas, on an injected clock: which
// elements show in which editor states, what their texts say and where they stand, and the banner's
// timeline. Screen positions are worked out by hand from the editor's default camera.
#include "nodes/overlay/node_editor_overlay.h"

#include "recording_canvas.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gf::nodes {
namespace {

using test::FillCommand;
using test::RecordingCanvas;
using test::RectangleCommand;
using test::StrokeCommand;

// The fixed clock every test starts from. Editors are created at it and most draws pass it as
// `now`, so no time has passed unless a test adds an offset; the banner tests also use it as the
// finish time of the run.
const Instant kT0{std::chrono::seconds(1000)};
// A 1920 by 1080 draw area. The hand-worked `screen` mapping below takes its centre (960, 540) and
// half-width 960 from these bounds.
const Rect kBounds{0, 0, 1920, 1080};

// The default camera: zoom 5.5 on a 16:9 area, pan (-10/11, 2/11); s = 5.5 × 16/9.
constexpr float kAspect = 16.0f / 9.0f;
// About 9.7778 world units span half the width. Expected sizes are therefore written as pixel
// figures over kS, for example 180 × 2 / kS ≈ 36.8 px for a literal's text.
constexpr float kS = 5.5f * kAspect;
// Maps a world point to a pixel: one world unit is 960 / kS ≈ 98.18 px, the pan shifts x by 960 ×
// (−10/11) / (16/9) ≈ −490.9 px, and y is flipped. World (0, 0) lands at about (469.1, 441.8), and
// world (0, 1) lands 98.18 px higher.
gf::Vec2 screen(Vec2 w) {
    return {960.0f + 960.0f * w.x / kS + 960.0f * (-10.0f / 11.0f / kAspect),
            540.0f - (540.0f * (2.0f / 11.0f) + 960.0f * w.y / kS)};
}

// Allows 0.05 px on each axis, enough for float rounding through the camera. The label names which
// position failed.
void expect_near(gf::Vec2 actual, gf::Vec2 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 0.05f) << what;
    EXPECT_NEAR(actual.y, expected.y, 0.05f) << what;
}

// An empty editor whose graph and creation time both sit at kT0. The graph still has its output
// node, which shows one number in later tests.
EditorGraph fresh_editor() {
    EditorGraph editor;
    editor.graph = ShaderNodeGraph::create(kT0);
    editor.created = kT0;
    return editor;
}

// Draws once into kBounds and hands back the recording, so a test can inspect the commands in the
// order they were issued.
RecordingCanvas draw(const OverlayInputs& inputs) {
    RecordingCanvas canvas;
    NodeEditorOverlay::draw(inputs, canvas, kBounds);
    return canvas;
}

// The frame that `node_labels` needs, built for the same bounds and clock the draws use.
OverlayFrame default_frame(const EditorGraph& editor) {
    return NodeEditorOverlay::frame_for(editor, kBounds, kT0);
}

// --- Socket highlight ------------------------------------------------------------------------------

TEST(SocketHighlight, FollowsTheGrabState) {
    // The same node 5 hit in two ways: on its input socket 2 and on its body. Only the socket hit
    // should focus a literal.
    NodeHit socket{NodePart::InputSocket, 2, {}, 5, ShaderFunction::Add};
    NodeHit body{NodePart::Body, 0, {}, 5, ShaderFunction::Add};
    struct Case {
        GrabState grab;
        SocketHighlight expected;
    };
    // One row per kind of grab. A hover focuses the hit's node and socket. A literal drag focuses
    // its first and third fields, so node 7, socket 1. Link drags give a link target only while
    // they hold one; `nullopt` gives no highlight.
    const Case cases[] = {
        {grab::HoverNode{socket}, highlight::LiteralFocus{5, 2}},
        {grab::HoverNode{body}, highlight::None{}},
        {grab::DragLiteral{7, 0.5f, 1, {}}, highlight::LiteralFocus{7, 1}},
        {grab::DragLink{3, 1, SocketTarget{4, 0}}, highlight::LinkTarget{4, 0}},
        {grab::DragLink{3, 1, std::nullopt}, highlight::None{}},
        {grab::LinkFromOutput{1, SocketTarget{6, 3}}, highlight::LinkTarget{6, 3}},
        {grab::LinkFromOutput{1, std::nullopt}, highlight::None{}},
        {grab::Idle{}, highlight::None{}},
        {grab::RubberBand{}, highlight::None{}},
    };
    // `index()` tells which alternative of the grab variant failed.
    for (const Case& c : cases) {
        EXPECT_EQ(socket_highlight(c.grab), c.expected) << "grab index " << c.grab.index();
    }
}

// --- Literal numbers -------------------------------------------------------------------------------

// An adder at (-1, 1): socket 0 fed by x, socket 1 open with 3.14159; the output's socket open with -2.5.
class LabelledGraph : public ::testing::Test {
  protected:
    // Builds an input node at (−4, 1) wired into the adder's socket 0, a literal on the adder's
    // socket 1 and a literal on the output's socket 0. The ASSERT ends the test early if the
    // connection is refused.
    void SetUp() override {
        editor = fresh_editor();
        x = editor.graph.add_node(ShaderFunction::InputX, -4, 1, kT0);
        add = editor.graph.add_node(ShaderFunction::Add, -1, 1, kT0);
        ASSERT_TRUE(editor.graph.connect(x, add, 0).has_value());
        editor.graph.set_literal(add, 1, 3.14159f);
        editor.graph.set_literal(editor.graph.output, 0, -2.5f);
    }
    // Labels of the adder alone, with no highlight unless one is passed.
    std::vector<ui::Text> adder_labels(SocketHighlight highlight = highlight::None{}) {
        return NodeEditorOverlay::node_labels(add, *editor.graph.dag.node_weight(add), editor,
                                              default_frame(editor), highlight, kT0);
    }
    // Reset by SetUp for each test; the indices stay 0 until SetUp assigns them.
    EditorGraph editor;
    NodeIndex x = 0, add = 0;
};

// Socket 0 is fed by the link, so only socket 1's literal yields a label.
TEST_F(LabelledGraph, ALinkedSocketShowsNoNumber) {
    auto labels = adder_labels();
    ASSERT_EQ(labels.size(), 1u);
    const ui::Text& t = labels[0];
    // 3.14159 rounds to two decimals.
    EXPECT_EQ(t.content, "3.14");
    // The text is right-aligned to a point 0.03 world units (about 2.9 px) right of socket 1's
    // anchor.
    expect_near(t.position,
                screen(Vec2{-1, 1} + input_socket_anchor(ShaderFunction::Add, 1) + Vec2{0.03f, 0}),
                "just right of the socket");
    EXPECT_EQ(t.horizontal_alignment, ui::HorizontalAlignment::Right);
    EXPECT_EQ(t.vertical_alignment, ui::VerticalAlignment::Centre);
    // 180 × 2 / 9.7778 ≈ 36.82 px.
    EXPECT_NEAR(t.size, 180.0f * 2.0f / kS, 1e-3f);
    EXPECT_EQ(t.colour, ui::Colour::black());
    EXPECT_EQ(t.font, (text::Font{"Inconsolata", text::Weight::Light}));
    // Inputs have no fields and so no numbers.
    EXPECT_TRUE(NodeEditorOverlay::node_labels(x, *editor.graph.dag.node_weight(x), editor,
                                               default_frame(editor), highlight::None{}, kT0)
                    .empty());
}

// Only the held target's own socket loses its number. Socket 0 is linked and has no number anyway,
// so socket 1 still shows; the same socket index on the output node leaves the adder untouched.
TEST_F(LabelledGraph, AHeldLinksTargetLosesItsNumberUntilTheLinkMovesOn) {
    EXPECT_TRUE(adder_labels(highlight::LinkTarget{add, 1}).empty());
    EXPECT_EQ(adder_labels(highlight::LinkTarget{add, 0}).size(), 1u);
    EXPECT_EQ(adder_labels(highlight::LinkTarget{editor.graph.output, 1}).size(), 1u);
}

// Focus changes the weight and locking changes the colour, independently of each other.
TEST_F(LabelledGraph, FocusedLiteralsAreBoldAndLockedOnesWhite) {
    auto focused = adder_labels(highlight::LiteralFocus{add, 1});
    ASSERT_EQ(focused.size(), 1u);
    EXPECT_EQ(focused[0].font, (text::Font{"Inconsolata", text::Weight::Bold}));
    editor.graph.dag.node_weight(add)->fields[1].locked = true;
    // With no highlight passed, the font is Light again; the colour alone turns white.
    EXPECT_EQ(adder_labels()[0].colour, ui::Colour::white());
}

// Half-way cases depend on the float value actually stored, not on the decimal as written.
TEST(TwoDecimals, KeepsTheSignAndRounds) {
    EXPECT_EQ(two_decimals(3.14159f), "3.14");
    EXPECT_EQ(two_decimals(0.5f), "0.50");
    EXPECT_EQ(two_decimals(-2.5f), "-2.50");
    EXPECT_EQ(two_decimals(123.0f), "123.00");
    EXPECT_EQ(two_decimals(0.005f), "0.00");  // 0.005f is 0.00499999988...
    // 0.006f lies above 0.005, so it rounds up.
    EXPECT_EQ(two_decimals(0.006f), "0.01");
}

// Numbers come node by node in slot order: the output node first, then the adder. The input node
// adds none.
TEST_F(LabelledGraph, DrawShowsEveryLiveNodesNumbersInSlotOrder) {
    auto canvas = draw(OverlayInputs{.editor = editor, .now = kT0});
    auto texts = canvas.texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].content, "-2.50");  // the output, slot 0
    EXPECT_EQ(texts[1].content, "3.14");
}

// --- Help button and information panel ---------------------------------------------------------------

TEST_F(LabelledGraph, HelpButtonFilledOnTheCornerAndRingedElsewhere) {
    // The help button's centre sits at node + (1.05, 0.3) in world units; its radius is 55 × 2 /
    // kS ≈ 11.25 px.
    const gf::Vec2 p = screen(Vec2{-1, 1} + Vec2{1.05f, 0.3f});
    const float r = 55.0f * 2.0f / kS;

    // A hover on the body gives the ringed form of the button.
    editor.grab = grab::HoverNode{NodeHit{NodePart::Body, 0, {-1, 1}, add, ShaderFunction::Add}};
    auto ringed = draw(OverlayInputs{.editor = editor, .now = kT0});
    auto strokes = ringed.all<StrokeCommand>();
    ASSERT_EQ(strokes.size(), 1u);
    // The arc is read from the path's second segment.
    expect_near(strokes[0].path.segments()[1].arc.centre, p, "ring centre");
    EXPECT_NEAR(strokes[0].path.segments()[1].arc.radius, r, 1e-3f);
    // 15 / 9.7778 ≈ 1.53 px.
    EXPECT_NEAR(strokes[0].stroke.width, 15.0f / kS, 1e-4f);
    const ui::Text* mark = ringed.find_text("?");
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->colour, ui::Colour::white());
    EXPECT_NEAR(mark->size, 120.0f * 2.0f / kS, 1e-3f);
    // No RectangleCommand means no information panel was drawn.
    EXPECT_TRUE(ringed.all<RectangleCommand>().empty()) << "no panel off the corner";

    // A hover on the corner zone swaps the ring for a white disc and turns the question mark
    // black.
    editor.grab = grab::HoverNode{NodeHit{NodePart::CornerZone, 0, {-1, 1}, add, ShaderFunction::Add}};
    auto filled = draw(OverlayInputs{.editor = editor, .now = kT0});
    EXPECT_TRUE(filled.all<StrokeCommand>().empty());
    ASSERT_NE(filled.find_text("?"), nullptr);
    EXPECT_EQ(filled.find_text("?")->colour, ui::Colour::black());
    auto discs = filled.all<FillCommand>();
    ASSERT_EQ(discs.size(), 1u);
    EXPECT_EQ(std::get<ui::Colour>(discs[0].fill.paint), ui::Colour::white());
}

// The panel hangs from the same anchor as the help button.
TEST_F(LabelledGraph, CornerPanelShowsTitleDescriptionAndSocketLabels) {
    editor.grab = grab::HoverNode{NodeHit{NodePart::CornerZone, 0, {-1, 1}, add, ShaderFunction::Add}};
    auto canvas = draw(OverlayInputs{.editor = editor, .now = kT0});
    const gf::Vec2 p = screen(Vec2{-1, 1} + Vec2{1.05f, 0.3f});
    auto panels = canvas.all<RectangleCommand>();
    ASSERT_EQ(panels.size(), 1u);
    // The anchor is far from the right edge: the panel is 500 wide. The fake measure gives 24 px per line.
    const float wp = 500;
    // The recording canvas measures 10 px per character, wraps at wp − 20 = 480 px and gives 24 px
    // per line, with at least one line. A 30-character title gives 300 / 480 → 1 line → 24 px; a
    // 100-character description gives 1000 / 480 → 3 lines → 72 px.
    const float ht = 24.0f * std::max(1.0f, std::ceil(10.0f * title(ShaderFunction::Add).size() / (wp - 20)));
    const float hd =
        24.0f * std::max(1.0f, std::ceil(10.0f * description(ShaderFunction::Add).size() / (wp - 20)));
    // The title block sits above the anchor, so the panel starts ht + 10 px up and 15 px right of
    // it.
    expect_near(panels[0].top_left, {p.x + 15, p.y - 10 - ht}, "panel corner");
    EXPECT_FLOAT_EQ(panels[0].size.width, wp);
    // Both text blocks plus 20 px of padding.
    EXPECT_FLOAT_EQ(panels[0].size.height, ht + hd + 20);
    EXPECT_EQ(std::get<ui::Colour>(panels[0].fill.paint), (ui::Colour{0, 0, 0, 0.8f}));

    const ui::Text* heading = canvas.find_text(title(ShaderFunction::Add));
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->vertical_alignment, ui::VerticalAlignment::Bottom);
    EXPECT_EQ(heading->font.family, "Major Mono Display");
    // The heading wraps at the same inner width the height formula assumes.
    ASSERT_TRUE(heading->max_width);
    EXPECT_FLOAT_EQ(*heading->max_width, wp - 20);
    const ui::Text* body = canvas.find_text(description(ShaderFunction::Add));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->vertical_alignment, ui::VerticalAlignment::Top);
    // The description starts at the anchor's height, 30 px right of it, and reads downwards.
    expect_near(body->position, {p.x + 30, p.y}, "description");

    // Kinds with no socket labels skip this check.
    auto labels = input_labels(ShaderFunction::Add);
    if (labels) {
        for (std::size_t i = 0; i < labels->size(); ++i) {
            const ui::Text* label = canvas.find_text((*labels)[i]);
            ASSERT_NE(label, nullptr) << (*labels)[i];
            // Each label stands 0.2 world units left of its socket anchor and 0.25 above it.
            expect_near(
                label->position,
                screen(Vec2{-1, 1} + input_socket_anchor(ShaderFunction::Add, i) + Vec2{-0.2f, 0.25f}),
                "socket label");
        }
    }
}

// The panel's width is the room to the right edge clamped to 300..500: 100 and 299 give 300, 400
// gives 400, and 500 and 900 give 500.
TEST(InformationPanel, WidthFollowsTheRoomToTheRightEdge) {
    struct Case {
        float room;  // pixels from the anchor to the right edge
        float width;
    };
    for (Case c : {Case{100, 300}, Case{299, 300}, Case{400, 400}, Case{500, 500}, Case{900, 500}}) {
        EditorGraph editor = fresh_editor();
        // A palette entry whose anchor (entry + (1.05, 0.3)) lies `room` pixels left of the right edge.
        float anchor_x = (1920.0f - c.room - 960.0f - 960.0f * (-10.0f / 11.0f / kAspect)) * kS / 960.0f;
        // The entry sits 1.05 world units left of its anchor, as a node does.
        editor.grab = grab::HoverPalette{{anchor_x - 1.05f, 0.0f}, ShaderFunction::Sin};
        RecordingCanvas canvas;
        NodeEditorOverlay::draw(OverlayInputs{.editor = editor, .now = kT0}, canvas, kBounds);
        auto panels = canvas.all<RectangleCommand>();
        ASSERT_EQ(panels.size(), 1u);
        EXPECT_NEAR(panels[0].size.width, c.width, 0.05f) << c.room;
        EXPECT_NE(canvas.find_text(title(ShaderFunction::Sin)), nullptr);
        EXPECT_EQ(canvas.find_text("?"), nullptr) << "a palette entry has no help button";
    }
}

// The hover still names the deleted index, so the panel has no node to describe.
TEST_F(LabelledGraph, AVanishedNodeShowsNoPanel) {
    NodeIndex gone = editor.graph.add_node(ShaderFunction::Sin, 3, 3, kT0);
    ASSERT_EQ(editor.graph.delete_node(gone), EditorError::NoError);
    editor.grab = grab::HoverNode{NodeHit{NodePart::CornerZone, 0, {3, 3}, gone, ShaderFunction::Sin}};
    auto canvas = draw(OverlayInputs{.editor = editor, .now = kT0});
    EXPECT_TRUE(canvas.all<RectangleCommand>().empty());
    // The output's number and the adder's number.
    EXPECT_EQ(canvas.texts().size(), 2u) << "the numbers still show";
}

// --- Values, selection, delete strip, toast, palette -------------------------------------------------

TEST_F(LabelledGraph, NodeValuesShowOnlyWhileAPixelIsMarked) {
    // 0.256 shows as "0.26" once a value is shown at all.
    editor.graph.dag.node_weight(add)->inspector_value = 0.256f;
    EXPECT_EQ(draw(OverlayInputs{.editor = editor, .now = kT0}).find_text("0.26"), nullptr);
    // Marking a pixel is what makes inspector values appear.
    editor.strong_marker = Vec2{0.5f, 0.5f};
    auto canvas = draw(OverlayInputs{.editor = editor, .now = kT0});
    const ui::Text* value = canvas.find_text("0.26");
    ASSERT_NE(value, nullptr);
    // The value stands at node + (0.9, −0.08).
    expect_near(value->position, screen(Vec2{-1, 1} + Vec2{0.9f, -0.08f}), "value");
    // 120 / kS ≈ 12.27 px, a third of a literal's size.
    EXPECT_NEAR(value->size, 120.0f / kS, 1e-3f);
    EXPECT_EQ(value->colour, (ui::Colour{0.5f, 0.5f, 1.0f, 1.0f}));
}

// The band runs from its anchor (0, 0) to the pointer (−3, 2). The first fill is the faint area
// and each later fill is one dash.
TEST(RubberBand, FilledFaintlyThenOutlinedInDashes) {
    EditorGraph editor = fresh_editor();
    editor.grab = grab::RubberBand{{0, 0}};
    editor.world_pointer = {-3, 2};
    auto canvas = draw(OverlayInputs{.editor = editor, .now = kT0});
    auto fills = canvas.all<FillCommand>();
    ASSERT_GE(fills.size(), 2u);
    gf::Vec2 a = screen({0, 0});
    gf::Vec2 b = screen({-3, 2});
    const auto& area = fills[0].path.segments();
    // The area's first and third path points are its opposite corners.
    expect_near(area[0].a, {b.x, b.y}, "top-left corner");  // b is left of and above a
    expect_near(area[2].a, {a.x, a.y}, "bottom-right corner");
    EXPECT_EQ(std::get<ui::Colour>(fills[0].fill.paint), (ui::Colour{1, 1, 1, 0.02f}));
    // The outline is 2 (w + h) long; a dash starts every 200 px.
    float perimeter = 2 * ((a.x - b.x) + (a.y - b.y));
    EXPECT_EQ(fills.size() - 1, static_cast<std::size_t>(std::ceil(perimeter / 200)));
    for (std::size_t i = 1; i < fills.size(); ++i) {
        EXPECT_EQ(std::get<ui::Colour>(fills[i].fill.paint), (ui::Colour{1, 1, 1, 0.2f}));
    }
    EXPECT_TRUE(canvas.all<StrokeCommand>().empty())
        << "no stroke lays the translucent outline twice at joins";
}

// Carrying any node shows the delete strip.
TEST(DeleteStrip, GlowsWhileANodeIsCarriedAndBrightensOverThePalette) {
    EditorGraph editor = fresh_editor();
    editor.grab = grab::DragNode{false, 0, {}, {}, ShaderFunction::Output};
    auto canvas = draw(OverlayInputs{.editor = editor, .now = kT0});
    auto strips = canvas.all<RectangleCommand>();
    ASSERT_EQ(strips.size(), 1u);
    // 1080 / (2 × 9.7778) ≈ 55.2 px wide, spanning the full height.
    EXPECT_NEAR(strips[0].size.width, 1080.0f / (2 * kS), 1e-3f);
    EXPECT_FLOAT_EQ(strips[0].size.height, 1080.0f);
    const auto& gradient = std::get<ui::LinearGradient>(strips[0].fill.paint);
    ASSERT_EQ(gradient.stops.size(), 2u);
    EXPECT_EQ(gradient.stops[0].colour, (ui::Colour{1, 0, 0, 0.05f}));
    EXPECT_EQ(gradient.stops[1].colour, (ui::Colour{1, 0, 0, 0.02f}));
    // The gradient fades from the edge across exactly the strip's width.
    EXPECT_NEAR(gradient.end.x, 1080.0f / (2 * kS), 1e-3f);

    // Over the palette, the gradient gives way to a flat, stronger red.
    std::get<grab::DragNode>(editor.grab).over_palette = true;
    auto over = draw(OverlayInputs{.editor = editor, .now = kT0}).all<RectangleCommand>();
    ASSERT_EQ(over.size(), 1u);
    EXPECT_EQ(std::get<ui::Colour>(over[0].fill.paint), (ui::Colour{1, 0, 0, 0.1f}));
}

// Without an error, the output's number is the only text.
TEST(Toast, ShowsTheRefusalInTheBottomRightCornerUntilItChanges) {
    EditorGraph editor = fresh_editor();
    EXPECT_TRUE(draw(OverlayInputs{.editor = editor, .now = kT0}).texts().size() ==
                1u);  // the output's number
    editor.error = EditorError::WouldCycle;
    // Still shown an hour later, so the toast does not time out on the clock.
    for (Instant now : {kT0, kT0 + std::chrono::hours(1)}) {
        auto canvas = draw(OverlayInputs{.editor = editor, .now = now});
        const ui::Text* toast = canvas.find_text("Could not connect nodes, this would create a cycle!");
        ASSERT_NE(toast, nullptr);
        // Anchored by its bottom-right corner to the bounds' corner.
        expect_near(toast->position, {1920, 1080}, "corner");
        EXPECT_EQ(toast->horizontal_alignment, ui::HorizontalAlignment::Right);
        EXPECT_EQ(toast->vertical_alignment, ui::VerticalAlignment::Bottom);
        EXPECT_EQ(toast->colour, (ui::Colour{1.0f, 0.7f, 0.65f, 1.0f}));
        EXPECT_FLOAT_EQ(toast->size, 20);
    }
}

// Only finite counts above zero are written, yet every entry keeps its slot.
TEST(PaletteCounts, EachCountStandsBesideItsOwnSlot) {
    // Every entry takes a slot, shown count or not; slot k stands at (view left + 0.2, view bottom + 0.5 + k)
    // and its count 1 to the right. The default camera's left edge is (-16/9 + 10/11) × 5.5 = -4.7778 and
    // its bottom (-1 - 2/11) × 5.5 = -6.5: the count of slot k is at the world point (-3.5778, -6 + k),
    // which is the pixel (117.8, 1030.9 - 98.18 k).
    const float left = (-kAspect + 10.0f / 11.0f) * 5.5f;
    // The view's bottom edge in world units, −6.5.
    const float bottom = (-1.0f - 2.0f / 11.0f) * 5.5f;
    struct Count {
        const char* content;
        float slot;
    };
    struct Case {
        const char* why;
        AllowedNodes allowed;
        std::vector<Count> counts;
    };
    using F = ShaderFunction;
    // Each row pairs a palette with the counts it should show and each count's slot.
    const Case cases[] = {
        {"a finite entry, one used up, then an unlimited one",
         {{F::Add, NodesAllowed::finite(2)},
          {F::Multiply, NodesAllowed::finite(0)},
          {F::Divide, NodesAllowed::infinite()}},
         {{"2", 0}}},
        {"the first kind has none left, the second two",
         {{F::Add, NodesAllowed::finite(0)}, {F::Multiply, NodesAllowed::finite(2)}},
         {{"2", 1}}},
        {"an unlimited kind before a finite one",
         {{F::Add, NodesAllowed::infinite()}, {F::Multiply, NodesAllowed::finite(3)}},
         {{"3", 1}}},
        {"used up, unlimited, then two finite",
         {{F::Add, NodesAllowed::finite(0)},
          {F::Multiply, NodesAllowed::infinite()},
          {F::Divide, NodesAllowed::finite(1)},
          {F::Step, NodesAllowed::finite(5)}},
         {{"1", 2}, {"5", 3}}},
        {"slots follow the kinds' order, not the order of insertion",
         {{F::Sin, NodesAllowed::finite(4)}, {F::Add, NodesAllowed::infinite()}},
         {{"4", 1}}},
    };
    for (const Case& c : cases) {
        EditorGraph editor = fresh_editor();
        editor.allowed_nodes = c.allowed;
        auto canvas = draw(OverlayInputs{.editor = editor, .now = kT0});
        auto texts = canvas.texts();
        // The draw order puts the output's number first, then the counts by slot.
        ASSERT_EQ(texts.size(), 1 + c.counts.size()) << c.why;  // the output's number, then the counts
        for (std::size_t i = 0; i < c.counts.size(); ++i) {
            const ui::Text& count = texts[1 + i];
            EXPECT_EQ(count.content, c.counts[i].content) << c.why;
            // Counts stand one world unit right of their slot's entry.
            expect_near(count.position, screen({left + 0.2f + 1.0f, bottom + 0.5f + c.counts[i].slot}),
                        c.why);
            EXPECT_EQ(count.horizontal_alignment, ui::HorizontalAlignment::Left) << c.why;
            EXPECT_EQ(count.vertical_alignment, ui::VerticalAlignment::Centre) << c.why;
            EXPECT_EQ(count.font, (text::Font{"Inconsolata", text::Weight::Light})) << c.why;
            EXPECT_EQ(count.colour, ui::Colour::white()) << c.why;
            EXPECT_NEAR(count.size, 240.0f / kS, 1e-3f) << c.why;
            ASSERT_TRUE(count.max_width) << c.why;
            // The count may use the full width of the bounds.
            EXPECT_FLOAT_EQ(*count.max_width, 1920) << c.why;
        }
    }
}

// --- Blur, texts and dialogue --------------------------------------------------------------------------

TEST_F(LabelledGraph, BlurHidesTheEditorsOwnElementsButNotTheMessages) {
    // Blur set together with every editor element that could show, to see which survive it.
    editor.blur = true;
    editor.strong_marker = Vec2{0.5f, 0.5f};
    editor.graph.dag.node_weight(add)->inspector_value = 1.0f;
    editor.grab = grab::HoverNode{NodeHit{NodePart::CornerZone, 0, {-1, 1}, add, ShaderFunction::Add}};
    editor.error = EditorError::TutorialBlocked;
    editor.allowed_nodes = {{ShaderFunction::Sin, NodesAllowed::finite(4)}};
    // The text's second field is when it was shown, 1 s into the editor's clock.
    editor.texts.push_back(EditorText{"Wire me", std::chrono::seconds(1), std::nullopt, {2, 3}});

    std::vector<EditorTextPlacement> placed;
    std::vector<gf::Vec2> dialogue;
    OverlayInputs inputs{.editor = editor,
                         .now = kT0 + std::chrono::seconds(5),
                         .walker_x = 2,
                         .walker_y = 6,
                         .scene_resolution = 8,
                         .draw_editor_text = [&](const EditorTextPlacement& p) { placed.push_back(p); },
                         .draw_dialogue = [&](gf::Vec2 origin) { dialogue.push_back(origin); }};
    // The draw is 5 s after the editor was created.
    auto canvas = draw(inputs);

    auto texts = canvas.texts();
    // Only the tutorial toast and the palette count are drawn as texts. Node numbers, values, the
    // panel and the help button are gone.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].content, "Hold on, this action is disabled during the tutorial!");
    EXPECT_EQ(texts[1].content, "4");
    EXPECT_TRUE(canvas.all<RectangleCommand>().empty());
    EXPECT_TRUE(canvas.all<FillCommand>().empty());
    EXPECT_TRUE(canvas.all<StrokeCommand>().empty());

    // The editor texts still reach their callback while blurred.
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].content, "Wire me");
    EXPECT_EQ(placed[0].shown_at, std::chrono::seconds(1));
    // The clock is now − created = 5 s.
    EXPECT_EQ(placed[0].clock, std::chrono::seconds(5));
    expect_near(placed[0].position, screen({2, 3}), "text position");
    // The canvas is 944 px wide. The scene square is 896 px and starts at that same x, 80 px down.
    EXPECT_EQ(placed[0].canvas, (Size{944, 1080}));
    EXPECT_EQ(placed[0].scene_square, (Rect{944, 80, 896, 896}));
    EXPECT_FLOAT_EQ(placed[0].margin, 40);

    // The walker at cell (2, 6) of 8: the dialogue hangs 0.05 S to its right, y read upwards.
    ASSERT_EQ(dialogue.size(), 1u);
    // x = 944 + 896 × (0.25 + 0.05) = 1212.8; y = −(80 + 896 × 0.25) = −304.
    expect_near(dialogue[0], {944 + 896 * (2.0f / 8 + 0.05f), -(80 + 896 * (1 - 6.0f / 8))},
                "dialogue origin");
}

// Drawing 3 s before the editor was created clamps its clock to zero rather than making it
// negative.
TEST(EditorTexts, TheEditorsClockNeverRunsBackwards) {
    EditorGraph editor = fresh_editor();
    editor.texts.push_back(EditorText{"Hello", {}, std::chrono::seconds(2), {0, 0}});
    std::vector<EditorTextPlacement> placed;
    draw(OverlayInputs{.editor = editor,
                       .now = kT0 - std::chrono::seconds(3),
                       .draw_editor_text = [&](const EditorTextPlacement& p) { placed.push_back(p); }});
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].clock, EditorDuration{});
    // The text's fade-out passes through unchanged.
    EXPECT_EQ(placed[0].fade_out, std::optional<EditorDuration>(std::chrono::seconds(2)));
}

// --- The level-complete banner ---------------------------------------------------------------------------

class Banner : public ::testing::Test {
  protected:
    // A draw `seconds` after a 12.34 s run finished at kT0 with 7 nodes. Fractional seconds are
    // cut down to the clock's tick by `duration_cast`.
    RecordingCanvas at(double seconds) {
        OverlayInputs inputs{.editor = editor,
                             .now = kT0 + std::chrono::duration_cast<Instant::duration>(
                                              std::chrono::duration<double>(seconds)),
                             .completed = CompletedRun{kT0, std::chrono::milliseconds(12340), 7},
                             .walker_x = 4,
                             .walker_y = 2,
                             .scene_resolution = 8};
        return draw(inputs);
    }
    EditorGraph editor = fresh_editor();
    // W' = 1080 × 16/9 = 1920; the centre c = (0.272605 W, 0.264697 W').
    const float wide = 1920;
    // The banner centre in pixels, about (523.4, 508.2).
    const gf::Vec2 c{0.272605f * 1920, 0.264697f * 1920};
    // The walker's cell (4, 2) of 8 on screen: (L + S x / R, 80 + S (1 - y / R)).
    const gf::Vec2 walker{944 + 896 * 0.5f, 80 + 896 * 0.75f};
};

// At e = 0.5 s the ring and the pink disc are scaled by e⁴ and still flying in.
TEST_F(Banner, HalfASecondInTheRingAndDiscFlyFromTheWalker) {
    const double e = 0.5;
    auto canvas = at(e);
    // Disc, ring, disc, then the seven texts; no bars and no growing ring yet.
    ASSERT_EQ(canvas.commands.size(), 10u);
    auto fills = canvas.all<FillCommand>();
    auto strokes = canvas.all<StrokeCommand>();
    ASSERT_EQ(fills.size(), 2u);
    ASSERT_EQ(strokes.size(), 1u);
    // Both the scale and the remaining path to travel depend on this value.
    const float a = 0.0625f;  // 0.5⁴
    EXPECT_NEAR(fills[0].path.segments()[1].arc.radius, 0.0f, 1e-4f) << "the black disc waits for 1.2 s";

    const float ce = std::cos(0.5f), se = std::sin(0.5f);
    // The ring's offset from the walker is turned by e radians about a pivot q near c and shrunk
    // by 1 − a. The disc below turns the other way about c itself.
    gf::Vec2 q = c + gf::Vec2{-0.021555f, 0.014282f} * wide;
    gf::Vec2 d = walker - q;
    gf::Vec2 ring = q + gf::Vec2{d.x * ce + d.y * se, d.y * ce - d.x * se} * (1 - a);
    expect_near(strokes[0].path.segments()[1].arc.centre, ring, "ring centre");
    // 0.29 × 1920 × 0.0625 = 34.8 px.
    EXPECT_NEAR(strokes[0].path.segments()[1].arc.radius, 0.29f * wide * a, 1e-3f);
    EXPECT_NEAR(strokes[0].stroke.width, 0.005f * wide * a, 1e-4f);
    d = walker - c;
    gf::Vec2 disc = c + gf::Vec2{d.x * ce - d.y * se, d.x * se + d.y * ce} * (1 - a);
    expect_near(fills[1].path.segments()[1].arc.centre, disc, "disc centre");
    // 0.27 × 1920 × 0.0625 = 32.4 px.
    EXPECT_NEAR(fills[1].path.segments()[1].arc.radius, 0.27f * wide * a, 1e-3f);
    EXPECT_EQ(std::get<ui::Colour>(fills[1].fill.paint), (ui::Colour{1.0f, 0.097f, 0.774f, 1.0f}));
    // Every text is still fully transparent.
    for (const ui::Text& t : canvas.texts())
        EXPECT_FLOAT_EQ(t.colour.a, 0.0f) << t.content;
}

// In the cases shown, a bar appears every 0.1 s from 1.4 s, the rightmost first. Bars sit 0.19 W'
// apart, and all four are in by 1.75 s.
TEST_F(Banner, BarsComeInFromTheRight) {
    struct Case {
        double e;
        std::vector<float> offsets;  // of the bars drawn, in order, in units of W'
    };
    for (const Case& k : {Case{1.35, {}}, Case{1.45, {0.57f}}, Case{1.55, {0.38f, 0.57f}},
                          Case{1.75, {0.0f, 0.19f, 0.38f, 0.57f}}}) {
        // Each case draws anew at its own time.
        auto fills = at(k.e).all<FillCommand>();
        // Black disc and pink disc come first; the bars after them.
        ASSERT_EQ(fills.size(), 2 + k.offsets.size()) << k.e;
        for (std::size_t i = 0; i < k.offsets.size(); ++i) {
            gf::Vec2 first = fills[2 + i].path.segments()[0].a;
            // A bar's first path point is its lower-left corner. That corner lies at (−0.024265,
            // 0.199777) W' from the bar's base point, as `bar_icon_path` gives with d = W'.
            expect_near(first, c + gf::Vec2{k.offsets[i] * wide - 0.024265f * wide, 0.199777f * wide}, "bar");
        }
    }
}

// The growth is strict: at exactly 1.2 s the growing ring is still absent.
TEST_F(Banner, TheBlackDiscAndTheOuterRingGrowAfterOnePointTwoSeconds) {
    auto early = at(1.2);
    EXPECT_EQ(early.all<StrokeCommand>().size(), 1u) << "no growing ring at 1.2 s exactly";
    auto later = at(1.7);
    auto strokes = later.all<StrokeCommand>();
    ASSERT_EQ(strokes.size(), 2u);
    // b = e − 1.2 = 0.5. The outer ring's radius is 1920 × (0.27 + 0.33926 × 0.75) ≈ 1006.9 px.
    const float b = 0.5f;
    EXPECT_NEAR(strokes[1].path.segments()[1].arc.radius,
                wide * (0.27f + 0.33926097f * (1 - (b - 1) * (b - 1))), 1e-2f);
    // The black disc's radius is 1.5 W' × b⁴ = 1.5 × 1920 × 0.0625 = 180 px.
    EXPECT_NEAR(later.all<FillCommand>()[0].path.segments()[1].arc.radius, 1.5f * wide * 0.0625f, 1e-2f);
    // Fully grown after 2.2 s: about 0.609 W'.
    EXPECT_NEAR(at(3.0).all<StrokeCommand>()[1].path.segments()[1].arc.radius, 0.60926097f * wide, 1e-2f);
}

TEST_F(Banner, TextsFadeInInTurn) {
    auto canvas = at(2.5);
    struct Case {
        const char* content;
        float alpha;
    };
    // 1.2 × clamp(e − t0, 0, 1) at e = 2.5.
    for (Case k : {Case{"level", 1.2f}, Case{"COMPLETE", 1.2f}, Case{"12.3", 0.6f}, Case{"seconds", 0.6f},
                   Case{"7", 0.84f}, Case{"nodes", 0.84f}, Case{"huzzah!", 0.0f}}) {
        const ui::Text* t = canvas.find_text(k.content);
        ASSERT_NE(t, nullptr) << k.content;
        EXPECT_NEAR(t->colour.a, k.alpha, 1e-4f) << k.content;
        EXPECT_EQ(t->vertical_alignment, ui::VerticalAlignment::Centre);
    }
    const ui::Text* time = canvas.find_text("12.3");
    EXPECT_EQ(time->font, (text::Font{"Baumans", text::Weight::Normal}));
    EXPECT_EQ(time->horizontal_alignment, ui::HorizontalAlignment::Right);
    // 0.227 × 1920 / 1.35 ≈ 322.8 px.
    EXPECT_NEAR(time->size, 0.227f * wide / 1.35f, 1e-2f);
    // An offset of about (470.0, 133.9) px from c.
    expect_near(time->position, c + gf::Vec2{0.244781f, 0.069745f} * wide, "time");
    // 1.2 × (3.3 − 2.8) = 0.6.
    EXPECT_NEAR(at(3.3).find_text("huzzah!")->colour.a, 0.6f, 1e-3f);
}

// The error is set so that its toast would show if the editor overlay were still drawn.
TEST_F(Banner, ReplacesTheEditorOverlay) {
    editor.error = EditorError::WouldCycle;
    auto canvas = at(3.0);
    EXPECT_EQ(canvas.find_text("0.00"), nullptr);
    EXPECT_EQ(canvas.find_text("Could not connect nodes, this would create a cycle!"), nullptr);
    // Only the banner's seven texts remain.
    EXPECT_EQ(canvas.texts().size(), 7u);
}

// 2 s before the finish is drawn as e = 0.
TEST_F(Banner, AClockBeforeTheFinishCountsAsTheStart) {
    auto canvas = at(-2.0);
    auto strokes = canvas.all<StrokeCommand>();
    ASSERT_EQ(strokes.size(), 1u);
    // Scale 0 gives a ring of radius 0.
    EXPECT_NEAR(strokes[0].path.segments()[1].arc.radius, 0.0f, 1e-4f);
    // At e = 0 the ring starts at the walker (rotation by 0).
    expect_near(strokes[0].path.segments()[1].arc.centre, walker, "at the walker");
}

// One decimal, rounded: 59.96 s becomes "60.0" and 3600.05 s becomes "3600.1".
TEST(RunSeconds, OneDecimalOfTheRunsTime) {
    EXPECT_EQ(run_seconds(std::chrono::milliseconds(12340)), "12.3");
    EXPECT_EQ(run_seconds(std::chrono::milliseconds(59960)), "60.0");
    EXPECT_EQ(run_seconds(std::chrono::nanoseconds(0)), "0.0");
    EXPECT_EQ(run_seconds(std::chrono::seconds(3600) + std::chrono::milliseconds(50)), "3600.1");
}

TEST(BarIconPath, ALeaningParallelogram) {
    // With d = 1000, the corner offsets read directly as thousandths of d.
    ui::Path bar = NodeEditorOverlay::bar_icon_path({100, 200}, 1000);
    const auto& s = bar.segments();
    ASSERT_EQ(s.size(), 5u);  // four corners and the close
    expect_near(s[0].a, {100 - 24.265f, 200 + 199.777f}, "lower left");
    expect_near(s[1].a, {100 + 169.959f, 200 - 78.336f}, "upper left");
    expect_near(s[2].a, {100 + 332.355f, 200 - 78.336f}, "upper right");
    // The lower edge runs from −24.265 to 138.131, the same length as the upper one.
    expect_near(s[3].a, {100 + 138.131f, 200 + 199.777f}, "lower right");
    EXPECT_EQ(s[4].verb, ui::Path::Verb::Close);
    // Both horizontal edges are 0.162396 d long, the upper one shifted right.
    EXPECT_NEAR(s[2].a.x - s[1].a.x, 162.396f, 0.01f);
    EXPECT_NEAR(s[3].a.x - s[0].a.x, 162.396f, 0.01f);
}

}  // namespace
}  // namespace gf::nodes
