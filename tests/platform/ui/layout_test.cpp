// Layout of a title-screen-like tree (a centred column of texts and buttons in a stack, links in the
// corner) at scale factors 1 and 2, and the hover and press states of buttons as drawn.
#include "platform/ui/runner.h"
#include "platform/ui/widgets/button.h"
#include "platform/ui/widgets/container.h"
#include "platform/ui/widgets/flex.h"
#include "platform/ui/widgets/stack.h"
#include "platform/ui/widgets/text.h"
#include "test_fonts.h"

#include <gtest/gtest.h>

namespace gf::ui {
namespace {

// Message carrying the id of the button pressed; the view gives ids 1 to 3 to the column's buttons
// and 4 to the link.
struct Pressed {
    int button = 0;
};
using Message = std::variant<Pressed>;

// View and update are rebuilt from this state by the runner. The tests read presses through
// runner.app() and flip third_enabled before the first resize to change the Quit button.
struct TitleApp {
    using Message = ui::Message;
    std::vector<int> presses;
    bool third_enabled = true;

    // Records the pressed id and returns an empty task, so no further message follows from a
    // press.
    Task<Message> update(Message message) {
        presses.push_back(std::get<Pressed>(message).button);
        return {};
    }
    Element<Message> view() const {
        // A button built without on_press is the one the disabled test expects to send nothing and
        // to draw with the Disabled look.
        auto button = [](const char* label, ButtonStyle style, int id, bool enabled) -> Element<Message> {
            if (!enabled)
                return widget::Button<Message>(widget::Text<Message>(label)).style(style);
            return widget::Button<Message>(widget::Text<Message>(label)).style(style).on_press(Pressed{id});
        };
        // Children go in the order title, version, Continue, New game, Quit. child(i) in the tests
        // indexes them 0 to 4, so reordering these lines breaks every layout check.
        widget::Column<Message> column;
        column.add(widget::Text<Message>("glimmerfen").font(test::kTitle).size(72));
        // No size given; the test expects its height to be 24 × 1.3, the same factor as the
        // title's 72 × 1.3.
        column.add(widget::Text<Message>("demo version 0.0.9"));
        column.add(button("Continue", ButtonStyle::Primary, 1, true));
        column.add(button("New game", ButtonStyle::Secondary, 2, true));
        column.add(button("Quit", ButtonStyle::Danger, 3, third_enabled));
        widget::Column<Message> links;
        links.add(button("a link", ButtonStyle::Text, 4, true));
        // Stack layer 0 is the centred column and layer 1 is the corner links. The fixture and the
        // link check reach nodes through children[0] and children[1] in that order.
        return widget::Stack<Message>()
            .width(Length::fill())
            .height(Length::fill())
            .push(widget::Container<Message>(std::move(column).spacing(10).align_items(Alignment::Centre))
                      .width(Length::fill())
                      .height(Length::fill())
                      .centre())
            .push(widget::Container<Message>(std::move(links).align_items(Alignment::End))
                      .width(Length::fill())
                      .height(Length::fill())
                      .align_x(Alignment::End)
                      .align_y(Alignment::End));
    }
    Subscription<Message> subscription() const { return {}; }
};

// The runner takes runtime, clock and text by reference, so those members are declared above it
// and built first.
class LayoutTest : public ::testing::Test {
  protected:
    // Runs after the runner is constructed; every test resizes the runner only after this, with
    // the faces loaded.
    void SetUp() override {
        std::string error = test::load_game_fonts(text);
        ASSERT_TRUE(error.empty()) << error;
    }
    // The column's node: stack → container → column.
    const LayoutNode& column() { return runner.layout().children[0].children[0]; }
    // Indexes the column's five items in the order the view adds them.
    const LayoutNode& child(std::size_t i) { return column().children[i]; }

    ManualRuntime runtime;
    ManualClock clock;
    TextSystem text;
    Runner<TitleApp> runner{TitleApp{}, runtime, clock, text};
    // One list is reused for every draw in a test; each draw refills it before it is inspected.
    DrawList list;
};

// Logical viewport size plus the scale factor.
struct ViewportCase {
    float width;
    float height;
    float scale;
};

class TitleLayoutTest : public LayoutTest, public ::testing::WithParamInterface<ViewportCase> {};

TEST_P(TitleLayoutTest, ColumnIsCentredWithItsSpacingAndButtonsHugTheirLabels) {
    ViewportCase c = GetParam();
    // The root takes the logical size at any scale: at 960×540 with scale 2 it is still 960×540.
    runner.resize({c.width, c.height}, c.scale);
    const LayoutNode& root = runner.layout();
    EXPECT_EQ(root.bounds, (Rect{0, 0, c.width, c.height}));

    Rect col = column().bounds;
    // Half a pixel of slack allows for the centred column landing on a fractional position.
    EXPECT_NEAR(col.centre().x, c.width / 2, 0.5f);
    EXPECT_NEAR(col.centre().y, c.height / 2, 0.5f);
    ASSERT_EQ(column().children.size(), 5u);
    // The title at size 72 is 93.6 tall.
    EXPECT_FLOAT_EQ(child(0).bounds.height, 72 * 1.3f);
    EXPECT_FLOAT_EQ(child(1).bounds.height, 24 * 1.3f);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(child(i).bounds.centre().x, col.centre().x, 0.01f) << "item " << i;
        if (i > 0) {
            // Spacing 10 between items: the version text starts at the title's y + 93.6 + 10.
            EXPECT_FLOAT_EQ(child(i).bounds.y, child(i - 1).bounds.bottom() + 10) << "item " << i;
        }
    }
    // A button is its label plus padding 5 above and below and 10 beside.
    const LayoutNode& button = child(2);
    // The button's only child is its label text.
    const Rect& label = button.children[0].bounds;
    // 10 padding on each side gives +20 in width; 5 above and 5 below gives +10 in height.
    EXPECT_FLOAT_EQ(button.bounds.width, label.width + 20);
    EXPECT_FLOAT_EQ(button.bounds.height, label.height + 10);
    EXPECT_FLOAT_EQ(label.x, button.bounds.x + 10);
    // "Continue" in Inconsolata Light at 24: every glyph of the face advances 500 of its 1000 units
    // per em (its hmtx table), so eight of them are 8 × 24 × 0.5 = 96 wide.
    EXPECT_FLOAT_EQ(label.width, 8 * 24 * 0.5f) << "eight characters of Inconsolata's half-em cells";

    // The link sits in the bottom-right corner.
    const Rect& link = runner.layout().children[1].children[0].children[0].bounds;
    // The button inside the End-aligned column touches the viewport's right and bottom edges.
    EXPECT_FLOAT_EQ(link.right(), c.width);
    EXPECT_FLOAT_EQ(link.bottom(), c.height);
}

// 16:9 at scales 1 and 2, a larger 16:9, and a wider 2560×1080.
INSTANTIATE_TEST_SUITE_P(Viewports, TitleLayoutTest,
                         ::testing::Values(ViewportCase{960, 540, 1}, ViewportCase{960, 540, 2},
                                           ViewportCase{1920, 1080, 1}, ViewportCase{2560, 1080, 1}));

TEST_F(LayoutTest, TheSameLayoutDrawsTwiceAsLargeAtScaleTwo) {
    // Resizes, draws, and returns the list's viewport with the largest vertex x and y. The test
    // expects these extents to double at scale 2, so vertex positions carry the scale while layout
    // bounds do not.
    auto extent = [&](float scale) {
        runner.resize({960, 540}, scale);
        runner.draw(list, clock.now());
        float right = 0;
        float bottom = 0;
        for (const Vertex& v : list.vertices()) {
            right = std::max(right, v.x);
            bottom = std::max(bottom, v.y);
        }
        return std::make_pair(list.viewport(), Size{right, bottom});
    };
    auto [viewport1, size1] = extent(1);
    // Copied by value, so the scale-1 bounds survive the second resize and can be compared.
    Rect column1 = column().bounds;
    auto [viewport2, size2] = extent(2);
    EXPECT_EQ(column().bounds, column1) << "layout stays in logical pixels";
    EXPECT_EQ(viewport1.physical_width, 960u);
    EXPECT_EQ(viewport2.physical_width, 1920u);
    EXPECT_EQ(viewport2.physical_height, 1080u);
    // Two pixels of slack allow for rounding of scaled positions.
    EXPECT_NEAR(size2.width, 2 * size1.width, 2.0f);
    EXPECT_NEAR(size2.height, 2 * size1.height, 2.0f);
}

// The colour of the button background drawn over the point, as packed in the draw list.
std::optional<std::uint32_t> background_at(const DrawList& list, Vec2 p) {
    // Walks the index list three at a time, one triangle each; i + 2 < size ignores a trailing
    // incomplete triple.
    for (std::size_t i = 0; i + 2 < list.indices().size(); i += 3) {
        const Vertex& a = list.vertices()[list.indices()[i]];
        const Vertex& b = list.vertices()[list.indices()[i + 1]];
        const Vertex& c = list.vertices()[list.indices()[i + 2]];
        // Only triangles with paint 0 are considered; any other paint is skipped.
        if (a.paint != 0)
            continue;
        // The point is inside when all three edge cross products share a sign, whichever way the
        // triangle winds. A zero counts as on the edge, and the first matching triangle in list
        // order decides.
        float d1 = cross(Vec2{b.x - a.x, b.y - a.y}, Vec2{p.x - a.x, p.y - a.y});
        float d2 = cross(Vec2{c.x - b.x, c.y - b.y}, Vec2{p.x - b.x, p.y - b.y});
        float d3 = cross(Vec2{a.x - c.x, a.y - c.y}, Vec2{p.x - c.x, p.y - c.y});
        if ((d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0))
            return a.colour;
    }
    // No paint-0 triangle covers the point, as for a Text-style link, which has no background.
    return std::nullopt;
}

// The packed colour a style and status should draw with; it dereferences background, so it suits
// only styles that have one.
std::uint32_t look(ButtonStyle style, ButtonStatus status) {
    return pack_colour(*button_appearance(palette(), style, status).background);
}

Event moved(Vec2 p) {
    return MouseEvent{mouse::CursorMoved{p}};
}
// Presses and releases carry no position, so the tests move the cursor first and the runner acts
// where that move left it.
Event press() {
    return MouseEvent{mouse::ButtonPressed{MouseButton::Left}};
}
Event release() {
    return MouseEvent{mouse::ButtonReleased{MouseButton::Left}};
}

TEST_F(LayoutTest, ButtonsShowHoverAndPressAndSendOnReleaseOverThem) {
    runner.resize({960, 540}, 1);
    Rect continue_button = child(2).bounds;
    // A point inside the background but off the label's glyphs.
    Vec2 inside{continue_button.x + 3, continue_button.y + 3};
    auto drawn = [&] {
        runner.draw(list, clock.now());
        return background_at(list, inside);
    };
    // Before any cursor move the button draws as Active.
    EXPECT_EQ(drawn(), look(ButtonStyle::Primary, ButtonStatus::Active));
    runner.handle_event(moved(inside));
    EXPECT_EQ(drawn(), look(ButtonStyle::Primary, ButtonStatus::Hovered));
    EXPECT_EQ(runner.mouse_cursor(), MouseCursor::Pointer);
    runner.handle_event(press());
    EXPECT_EQ(drawn(), look(ButtonStyle::Primary, ButtonStatus::Pressed));
    EXPECT_TRUE(runner.app().presses.empty()) << "a press alone sends nothing";
    runner.handle_event(release());
    // Press and release both over Continue send its id 1 once.
    EXPECT_EQ(runner.app().presses, std::vector<int>{1});
    // The cursor is still over the button, so the look returns to Hovered rather than Active.
    EXPECT_EQ(drawn(), look(ButtonStyle::Primary, ButtonStatus::Hovered));
}

TEST_F(LayoutTest, ReleasingAwayFromTheButtonOrPressingBesideItSendsNothing) {
    runner.resize({960, 540}, 1);
    Vec2 on = child(3).bounds.centre();
    // The top-left corner at 960×540 is clear of both the centred column and the bottom-right
    // link.
    Vec2 off{5, 5};
    // First a press on New game with the release away from it, then a press away with the release
    // on it; neither pair may send.
    runner.handle_event(moved(on));
    runner.handle_event(press());
    runner.handle_event(moved(off));
    runner.handle_event(release());
    runner.handle_event(press());
    runner.handle_event(moved(on));
    runner.handle_event(release());
    EXPECT_TRUE(runner.app().presses.empty());
}

TEST_F(LayoutTest, ADisabledButtonSendsNothingAndLooksDisabled) {
    // Set before resize, so the first view laid out already has Quit without on_press.
    runner.app().third_enabled = false;
    runner.resize({960, 540}, 1);
    Rect quit = child(4).bounds;
    Vec2 inside{quit.x + 3, quit.y + 3};
    runner.handle_event(moved(inside));
    runner.handle_event(press());
    runner.handle_event(release());
    EXPECT_TRUE(runner.app().presses.empty());
    // No Pointer cursor over a disabled button.
    EXPECT_NE(runner.mouse_cursor(), MouseCursor::Pointer);
    runner.draw(list, clock.now());
    EXPECT_EQ(background_at(list, inside), look(ButtonStyle::Danger, ButtonStatus::Disabled));
}

TEST(ButtonLookTest, LinksDimTheirTextWhenHoveredAndDisabled) {
    const Palette& p = palette();
    // Links have no background, which is why look() cannot be used for them.
    EXPECT_FALSE(button_appearance(p, ButtonStyle::Text, ButtonStatus::Active).background);
    EXPECT_FLOAT_EQ(button_appearance(p, ButtonStyle::Text, ButtonStatus::Active).text_colour.a, p.text.a);
    EXPECT_FLOAT_EQ(button_appearance(p, ButtonStyle::Text, ButtonStatus::Hovered).text_colour.a,
                    p.text.a * 0.8f);
    EXPECT_FLOAT_EQ(button_appearance(p, ButtonStyle::Text, ButtonStatus::Disabled).text_colour.a,
                    p.text.a * 0.5f);
}

}  // namespace
}  // namespace gf::ui
