// The level screen's shader widget, headless on the embedded world with a hand-moved clock: where the
// scene square and the buttons lie in a 1920 by 1080 window, the messages each event gives (the scene
// square's edges, the pixel under the pointer, presses over the square and the buttons that must not
// grab what lies beneath, the press that leaves a completed level), the cursor, and the frame's
// primitive placed on the same square.
#include "app/node_editor_program.h"

#include "game/game_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gf::app {
namespace {

namespace gm = world::game_message;
namespace act = nodes::node_editor_action;
using nodes::EditorButton;

// Tests how the level screen's node editor program turns window events into game messages, using a
// fixture game and a clock that only the test moves. Each helper builds a fresh NodeEditorProgram
// from the current game and clock, so a message reflects the game's state at that moment, and
// apply() feeds the game any change the test wants to keep. Geometry checks pin the scene square
// at left 944, top 80 and side 896 in the 1920 by 1080 window below. The other checks cover the
// pixel reported under the pointer, which presses grab nodes, and which cursor is shown.
constexpr Rect kWindow{0, 0, 1920, 1080};

class NodeEditorProgramTest : public test::GameFixture {
  protected:
    // The editor flag is set only after the base fixture has built the game, and only if that
    // setup has not already failed.
    void SetUp() override {
        test::GameFixture::SetUp();
        if (HasFatalFailure())
            return;
        game->in_editor = true;
    }

    // A new program is made on each call, so it always sees state changed by apply() or written
    // directly into the game.
    NodeEditorProgram program() const { return NodeEditorProgram(*game, clock); }

    // Every event is judged against the full window, so the geometry here matches the geometry
    // tests.
    std::optional<Message> event(const ui::Event& e, ui::Cursor cursor) const {
        return program().message_for(e, kWindow, cursor);
    }
    std::optional<Message> move_to(Vec2 p) const {
        return event(ui::MouseEvent{ui::mouse::CursorMoved{p}}, ui::Cursor::at(p));
    }
    std::optional<Message> press(ui::MouseButton b, Vec2 p) const {
        return event(ui::MouseEvent{ui::mouse::ButtonPressed{b}}, ui::Cursor::at(p));
    }

    // Hands a message to the game the way the application does: the first, then the second.
    void apply(const std::optional<Message>& m) {
        // Asserting here instead of calling value() gives a readable failure when the program sent
        // nothing.
        ASSERT_TRUE(m.has_value());
        const auto& g = std::get<message::Game>(*m);
        // The first message must run before the second: a move's hover message needs the editor to
        // have handled the mouse move already, and run() carries out whatever work the update
        // returns.
        run(game->update(g.first));
        if (g.second)
            run(game->update(*g.second));
    }
    // The pointer inside the widget, as after any move over it.
    void enter() { apply(move_to({300, 300})); }
};

// Throws if the message is empty or is not a game message, which fails the test at the call site.
const message::Game& as_game(const std::optional<Message>& m) {
    return std::get<message::Game>(m.value());
}

template <typename A>
bool is_action(const world::GameMessage& m) {
    // get_if returns null for any message that is not a node action, so other messages count as
    // false instead of throwing.
    const auto* n = std::get_if<gm::NodeAction>(&m);
    return n != nullptr && std::holds_alternative<A>(n->action);
}

TEST(LevelScreenGeometry, PlacesTheSquareAndTheStartButtonInAFullHdWindow) {
    LevelScreenGeometry g = level_screen_geometry(kWindow);
    // The square ends at x 944 + 896 = 1840 and y 80 + 896 = 976, so its centre is (1392, 528),
    // the origin the primitive test expects.
    EXPECT_FLOAT_EQ(g.side, 896);
    EXPECT_FLOAT_EQ(g.left, 944);
    EXPECT_FLOAT_EQ(g.left + g.side, 1840);
    EXPECT_FLOAT_EQ(g.top + g.side, 976);
    // Start: centre (1392 - 1.30786 * 448, 528 + 0.873542 * 448), radius 0.200249 * 448.
    EXPECT_EQ(g.button_at({806.1f, 919.3f}), EditorButton::Start);
    // 89 pixels out is still inside the radius 0.200249 * 448 ≈ 89.7, while 90.5 is outside, both
    // along x and along y.
    EXPECT_EQ(g.button_at({806.1f + 89.0f, 919.3f}), EditorButton::Start);
    EXPECT_EQ(g.button_at({806.1f + 90.5f, 919.3f}), EditorButton::None);
    EXPECT_EQ(g.button_at({806.1f, 919.3f - 90.5f}), EditorButton::None);
    // A window 1953 pixels tall gets the large square; 1952.9 still the small one.
    EXPECT_FLOAT_EQ(level_screen_geometry({0, 0, 3840, 1953}).side, 1792);
    EXPECT_FLOAT_EQ(level_screen_geometry({0, 0, 3840, 1952.9f}).side, 896);
}

TEST(LevelScreenGeometry, FindsEachButtonByItsShape) {
    LevelScreenGeometry g = level_screen_geometry(kWindow);
    struct Case {
        Vec2 p;
        EditorButton expected;
        const char* why;
    };
    // Reset at (870.97, 769.77) r 58.34; LevelSelect at (888.99, 333.56), half sizes 20.16 by 64.77.
    const Case cases[] = {
        {{871.0f, 769.8f}, EditorButton::Reset, "Reset's centre"},
        {{871.0f + 57.5f, 769.8f}, EditorButton::Reset, "just inside Reset"},
        {{871.0f + 59.5f, 769.8f}, EditorButton::None, "just outside Reset"},
        {{889.0f, 333.6f}, EditorButton::LevelSelect, "LevelSelect's centre"},
        {{889.0f + 19.5f, 333.6f + 64.0f}, EditorButton::LevelSelect, "near LevelSelect's corner"},
        {{889.0f + 21.0f, 333.6f}, EditorButton::None, "right of LevelSelect: a rectangle, not a circle"},
        {{889.0f, 333.6f + 65.5f}, EditorButton::None, "below LevelSelect"},
        {{300.0f, 300.0f}, EditorButton::None, "the editor area"},
    };
    // Reset is tested as a circle, but LevelSelect is a rectangle: a point 21 pixels right of its
    // centre misses, while a corner point 64 down and 19.5 across still hits.
    for (const Case& c : cases)
        EXPECT_EQ(g.button_at(c.p), c.expected) << c.why;
}

TEST_F(NodeEditorProgramTest, SceneSquareEdgesLeftAndTopInsideRightAndBottomOutside) {
    struct Case {
        Vec2 p;
        bool inside;
    };
    // Pairs sit a tenth of a pixel apart on either side of each edge: x = 944 and y = 80 count as
    // inside, x = 1840 and y = 976 do not.
    const Case cases[] = {
        {{944.0f, 500.0f}, true},   {{943.9f, 500.0f}, false},  {{1000.0f, 80.0f}, true},
        {{1000.0f, 79.9f}, false},  {{1840.0f, 500.0f}, false}, {{1839.9f, 500.0f}, true},
        {{1000.0f, 976.0f}, false}, {{1000.0f, 975.9f}, true},
    };
    for (const Case& c : cases) {
        auto m = move_to(c.p);
        const auto& second = as_game(m).second;
        // A move always carries a hover message second, even off the square, where its uv is
        // simply empty.
        ASSERT_TRUE(second.has_value());
        const auto& hover = std::get<gm::SetMarkedPixelAndHover>(*second);
        EXPECT_EQ(hover.uv.has_value(), c.inside) << c.p.x << ", " << c.p.y;
        // A plain move never fixes the marked pixel; only a press over the square does.
        EXPECT_FALSE(hover.is_fixed);
    }
}

TEST_F(NodeEditorProgramTest, ReportsThePixelCentreUnderThePointerAtResolutionEight) {
    // At 8 pixels per side each scene pixel is 896 / 8 = 112 screen pixels wide, and uv is
    // reported at the pixel's centre, (index + 0.5) / 8.
    game->active_level.set_scene_resolution(8);
    // (954, 90): u = 10/896 gives column 0, v = 1 - 10/896 row 7; on the top edge v = 1 is held to row 7.
    for (Vec2 p : {Vec2{954, 90}, Vec2{954, 80}}) {
        auto m = move_to(p);
        const auto& hover = std::get<gm::SetMarkedPixelAndHover>(*as_game(m).second);
        ASSERT_TRUE(hover.uv.has_value());
        EXPECT_FLOAT_EQ(hover.uv->x, 0.0625f);
        EXPECT_FLOAT_EQ(hover.uv->y, 0.9375f);
    }
    // The bottom-right pixel: column 7, row 0.
    auto m = move_to({1839, 975});
    const auto& hover = std::get<gm::SetMarkedPixelAndHover>(*as_game(m).second);
    EXPECT_FLOAT_EQ(hover.uv->x, 0.9375f);
    EXPECT_FLOAT_EQ(hover.uv->y, 0.0625f);
}

TEST_F(NodeEditorProgramTest, AMoveNormalisesByTheHeightAndNamesTheButtonUnderIt) {
    // x divides by half the height: 960 * 2 / 1080 ≈ 1.78. The window's vertical middle, y = 540,
    // comes out as -1.
    auto m = move_to({960, 540});
    const auto& first = std::get<gm::NodeAction>(as_game(m).first);
    const auto& move = std::get<act::MoveMouse>(first.action);
    EXPECT_FLOAT_EQ(move.normalised_mouse_position.x, 960.0f * 2 / 1080);
    EXPECT_FLOAT_EQ(move.normalised_mouse_position.y, -1.0f);
    EXPECT_TRUE(move.active);
    // The right edge lies outside the widget.
    EXPECT_FALSE(
        std::get<act::MoveMouse>(std::get<gm::NodeAction>(as_game(move_to({1920, 540})).first).action)
            .active);

    // Over Start the hover names the button and gives no uv, because the button lies outside the
    // square.
    auto start_move = move_to({806.1f, 919.3f});
    const auto& over_start = std::get<gm::SetMarkedPixelAndHover>(*as_game(start_move).second);
    EXPECT_EQ(over_start.hovered_button, EditorButton::Start);
    EXPECT_FALSE(over_start.uv.has_value());

    // Without a cursor position nothing is under the pointer.
    auto blind = event(ui::MouseEvent{ui::mouse::CursorMoved{{806.1f, 919.3f}}}, ui::Cursor::unavailable());
    const auto& none = std::get<gm::SetMarkedPixelAndHover>(*as_game(blind).second);
    EXPECT_EQ(none.hovered_button, EditorButton::None);
    EXPECT_FALSE(none.uv.has_value());
}

TEST_F(NodeEditorProgramTest, SendsNothingBeforeThePointerHasEnteredOrForOtherKeys) {
    // Before enter() the pointer has not been reported inside the widget, so even a left press
    // yields no message.
    EXPECT_FALSE(press(ui::MouseButton::Middle, {300, 300}).has_value());
    EXPECT_FALSE(press(ui::MouseButton::Left, {300, 300}).has_value());
    EXPECT_FALSE(event(ui::MouseEvent{ui::mouse::WheelScrolled{{ui::WheelDelta::Unit::Lines, 0, 1}}},
                       ui::Cursor::at({300, 300})));
    EXPECT_FALSE(
        event(ui::KeyboardEvent{ui::keyboard::KeyPressed{ui::NamedKey::Delete}}, ui::Cursor::at({300, 300})));
    enter();
    // Backspace gives nothing, while Delete gives the Delete action, but only once the pointer is
    // inside.
    EXPECT_FALSE(event(ui::KeyboardEvent{ui::keyboard::KeyPressed{ui::NamedKey::Backspace}},
                       ui::Cursor::at({300, 300})));
    EXPECT_FALSE(press(ui::MouseButton::Other, {300, 300}).has_value());
    auto del =
        event(ui::KeyboardEvent{ui::keyboard::KeyPressed{ui::NamedKey::Delete}}, ui::Cursor::at({300, 300}));
    EXPECT_TRUE(is_action<act::Delete>(as_game(del).first));
    EXPECT_FALSE(as_game(del).second.has_value());
}

TEST_F(NodeEditorProgramTest, PressesAndReleasesMapToTheEditorsActions) {
    enter();
    struct Case {
        ui::MouseButton button;
        Vec2 at;
        bool (*first)(const world::GameMessage&);
        bool second_is_click;
        bool has_second;
    };
    // Only a left press in the editor area grabs, and it also sends a Click second so a button
    // under the pointer can react.
    const Case cases[] = {
        {ui::MouseButton::Left, {300, 300}, &is_action<act::Grab>, true, true},
        {ui::MouseButton::Right, {300, 300}, &is_action<act::CreateFixedPreview>, false, false},
        {ui::MouseButton::Middle, {300, 300}, &is_action<act::StartPan>, false, false},
        // A middle press over the square pans the editor; the square itself takes no middle press.
        {ui::MouseButton::Middle, {1000, 500}, &is_action<act::StartPan>, false, false},
    };
    for (const Case& c : cases) {
        auto m = press(c.button, c.at);
        EXPECT_TRUE(c.first(as_game(m).first));
        EXPECT_EQ(as_game(m).second.has_value(), c.has_second);
        if (c.second_is_click) {
            EXPECT_TRUE(std::holds_alternative<gm::Click>(*as_game(m).second));
        }
    }
    // Left and middle releases end the grab and the pan; a right release gives no message.
    auto up =
        event(ui::MouseEvent{ui::mouse::ButtonReleased{ui::MouseButton::Left}}, ui::Cursor::at({300, 300}));
    EXPECT_TRUE(is_action<act::ReleaseGrab>(as_game(up).first));
    auto mid_up =
        event(ui::MouseEvent{ui::mouse::ButtonReleased{ui::MouseButton::Middle}}, ui::Cursor::at({300, 300}));
    EXPECT_TRUE(is_action<act::EndPan>(as_game(mid_up).first));
    EXPECT_FALSE(
        event(ui::MouseEvent{ui::mouse::ButtonReleased{ui::MouseButton::Right}}, ui::Cursor::at({300, 300})));

    auto wheel = event(ui::MouseEvent{ui::mouse::WheelScrolled{{ui::WheelDelta::Unit::Pixels, 2, -3}}},
                       ui::Cursor::at({300, 300}));
    const auto& scroll = std::get<act::Scroll>(std::get<gm::NodeAction>(as_game(wheel).first).action);
    // Scroll passes the wheel delta on unchanged in pixel units, (2, -3).
    EXPECT_EQ(scroll.delta, (nodes::ScrollDelta{nodes::ScrollDelta::Unit::Pixels, {2, -3}}));
}

// A node may lie hidden under the square or a button; pressing there must not take hold of it, since a
// grab stops a running level.
TEST_F(NodeEditorProgramTest, APressOverTheSquareOrAButtonGrabsNothing) {
    enter();
    // A left press on the square fixes the marked pixel at the pointer and sends no grab, so no
    // node hidden under it is taken hold of.
    auto on_square = press(ui::MouseButton::Left, {1000, 500});
    const auto& fixed = std::get<gm::SetMarkedPixelAndHover>(as_game(on_square).first);
    EXPECT_TRUE(fixed.is_fixed);
    EXPECT_TRUE(fixed.uv.has_value());
    EXPECT_FALSE(as_game(on_square).second.has_value());

    // A right press on the square also fixes the marked pixel, but with no uv, which clears the
    // mark.
    auto right_on_square = press(ui::MouseButton::Right, {1000, 500});
    const auto& cleared = std::get<gm::SetMarkedPixelAndHover>(as_game(right_on_square).first);
    EXPECT_TRUE(cleared.is_fixed);
    EXPECT_FALSE(cleared.uv.has_value());

    // A left press on Start sends only a Click, with no grab; a right press there sends nothing.
    auto on_start = press(ui::MouseButton::Left, {806.1f, 919.3f});
    EXPECT_TRUE(std::holds_alternative<gm::Click>(as_game(on_start).first));
    EXPECT_FALSE(as_game(on_start).second.has_value());
    EXPECT_FALSE(press(ui::MouseButton::Right, {806.1f, 919.3f}).has_value());
}

TEST_F(NodeEditorProgramTest, ClickingStartRunsTheLevelAndClickingAgainStopsIt) {
    // The hover has to be applied before the press, since the Click acts on the button the game
    // currently has marked as hovered.
    apply(move_to({806.1f, 919.3f}));
    EXPECT_EQ(game->active_level.hovered_editor_button, EditorButton::Start);
    apply(press(ui::MouseButton::Left, {806.1f, 919.3f}));
    EXPECT_TRUE(std::holds_alternative<game::run_state::Running>(game->active_level.run_state));
    // 100 ms pass on the test's clock between the two presses, and the second Start click moves
    // the run from Running to Stopped.
    clock.advance(std::chrono::milliseconds(100));
    apply(press(ui::MouseButton::Left, {806.1f, 919.3f}));
    EXPECT_TRUE(std::holds_alternative<game::run_state::Stopped>(game->active_level.run_state));
}

TEST_F(NodeEditorProgramTest, APressAfterCompletionOnlyOpensTheLevelSelect) {
    enter();
    // The run state is written directly into the game; after completion a left press anywhere
    // (editor area, square or Start) only opens the level select.
    game->active_level.run_state = game::run_state::Completed{};
    for (Vec2 p : {Vec2{300, 300}, Vec2{1000, 500}, Vec2{806.1f, 919.3f}}) {
        auto m = press(ui::MouseButton::Left, p);
        EXPECT_TRUE(std::holds_alternative<gm::OpenLevelSelect>(as_game(m).first));
        EXPECT_FALSE(as_game(m).second.has_value());
    }
}

TEST_F(NodeEditorProgramTest, ARedrawResizesTheEditorUnlessTheAreaHasNoSize) {
    // A redraw sends Resize with the window's bounds, which the editor view needs before the
    // primitive test can map points.
    auto m = program().message_for(ui::WindowEvent{ui::window_event::RedrawRequested{}}, kWindow,
                                   ui::Cursor::unavailable());
    const auto& resize = std::get<act::Resize>(std::get<gm::NodeAction>(as_game(m).first).action);
    EXPECT_EQ(resize.bounds, kWindow);
    // Zero width, zero height and negative width all count as an empty area and give no message.
    for (Rect empty : {Rect{0, 0, 0, 1080}, Rect{0, 0, 1920, 0}, Rect{0, 0, -5, 1080}}) {
        EXPECT_FALSE(program().message_for(ui::WindowEvent{ui::window_event::RedrawRequested{}}, empty,
                                           ui::Cursor::unavailable()));
    }
}

TEST_F(NodeEditorProgramTest, ChoosesTheCursorBySquareButtonAndGrab) {
    EXPECT_EQ(program().cursor_for(kWindow, ui::Cursor::at({1000, 500})), ui::MouseCursor::Crosshair);
    EXPECT_EQ(program().cursor_for(kWindow, ui::Cursor::at({300, 300})), ui::MouseCursor::Crosshair);
    // With no cursor position and no grab, no cursor is shown.
    EXPECT_EQ(program().cursor_for(kWindow, ui::Cursor::unavailable()), ui::MouseCursor::None);
    game->active_level.hovered_editor_button = EditorButton::Reset;
    EXPECT_EQ(program().cursor_for(kWindow, ui::Cursor::at({871, 770})), ui::MouseCursor::Pointer);
    game->active_level.hovered_editor_button = EditorButton::None;
    // An active grab decides the cursor even when there is no position: a dragged node shows
    // grabbing, and a dragged literal shows horizontal resizing.
    game->active_level.editor.grab = nodes::grab::DragNode{};
    EXPECT_EQ(program().cursor_for(kWindow, ui::Cursor::unavailable()), ui::MouseCursor::Grabbing);
    game->active_level.editor.grab = nodes::grab::DragLiteral{};
    EXPECT_EQ(program().cursor_for(kWindow, ui::Cursor::at({300, 300})),
              ui::MouseCursor::ResizingHorizontally);
    game->active_level.editor.grab = nodes::grab::HoverNode{{.part = nodes::NodePart::LockedInput}};
    EXPECT_EQ(program().cursor_for(kWindow, ui::Cursor::at({300, 300})), ui::MouseCursor::NotAllowed);
    // A position outside the window gives no cursor, even while the hover points at a locked
    // input.
    EXPECT_EQ(program().cursor_for(kWindow, ui::Cursor::at({2000, 300})), ui::MouseCursor::None);
}

TEST_F(NodeEditorProgramTest, ThePrimitivePlacesTheSceneAndTheWorldPointsOnTheSameSquare) {
    // The resize has to be applied first, so that the view has the window's bounds before it maps
    // points.
    apply(program().message_for(ui::WindowEvent{ui::window_event::RedrawRequested{}}, kWindow,
                                ui::Cursor::unavailable()));
    game->active_level.set_scene_resolution(64);
    scene::ActiveLevelPrimitive p = program().primitive(kWindow);
    EXPECT_EQ(p.scene_bounds, (Rect{944, 80, 896, 896}));
    EXPECT_EQ(p.scene_resolution, 64u);
    EXPECT_TRUE(p.messages.empty());
    EXPECT_FALSE(p.nodes.nodes.empty());
    // The world points, taken back to pixels by the view's own forward mapping, land on the square.
    const nodes::PanZoomView& view = game->active_level.editor.view;
    // Maps through the same world-to-screen function the view uses, at the window's size and
    // centre, so the check does not depend on how the primitive itself was built.
    auto pixel = [&](Vec2 w) { return view.world_to_screen(w, 1920, 1080, 960, 540, 1.0f, clock.now()); };
    struct Case {
        Vec2 world;
        Vec2 pixel;
    };
    // The quadtree origin maps to the square's centre, and the scene's corners map to its
    // top-right (1840, 80) and bottom-left (944, 976) corners.
    for (const Case& c :
         {Case{p.uniforms.quadtree_origin, {1392, 528}}, Case{p.uniforms.scene_world_top_right, {1840, 80}},
          Case{p.uniforms.scene_world_bottom_left, {944, 976}}}) {
        Vec2 back = pixel(c.world);
        EXPECT_NEAR(back.x, c.pixel.x, 0.05f);
        EXPECT_NEAR(back.y, c.pixel.y, 0.05f);
    }
}

}  // namespace
}  // namespace gf::app
