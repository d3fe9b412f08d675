/*
 * Defines the test scene's app. update turns messages into an exit, or into presses and typed text
 * that it records and prints. view stacks a centred column of title, label and buttons, a canvas
 * of shapes and texts, and a corner of credit links. subscription turns frames into ticks and
 * Escape into a quit. Text typed over the canvas arrives as SceneTyped from SceneCanvas::update,
 * buttons send ScenePressed with their label, and each recorded event is printed and flushed at
 * once for the window test to read.
 */
#include "test_scene.h"

#include "platform/ui/widgets/button.h"
#include "platform/ui/widgets/canvas.h"
#include "platform/ui/widgets/container.h"
#include "platform/ui/widgets/flex.h"
#include "platform/ui/widgets/stack.h"
#include "platform/ui/widgets/text.h"
#include "test_fonts.h"

#include <cstdio>
#include <numbers>

namespace gf::test {

namespace {

using namespace ui;
using M = SceneMessage;

constexpr Colour kPink{1.0f, 0.097f, 0.774f, 1.0f};

// Paths, fills, strokes and texts as the game's overlays use them; it also takes typed text.
struct SceneCanvas : CanvasProgram<M> {
    // Only a key press that carries text yields a message, and every other event returns an empty
    // action.
    ProgramAction<M> update(State&, const Event& event, const Rect&, Cursor) const override {
        const auto* key = std::get_if<KeyboardEvent>(&event);
        // pressed stays null unless the event is a keyboard KeyPressed, and checking key first
        // avoids calling get_if on null.
        const auto* pressed = key != nullptr ? std::get_if<keyboard::KeyPressed>(key) : nullptr;
        if (pressed == nullptr || pressed->text.empty())
            return {};
        return ProgramAction<M>::capture(M{SceneTyped{pressed->text}});
    }

    void draw(const State&, Frame& frame, const Rect&, Cursor) const override {
        constexpr float pi = std::numbers::pi_v<float>;
        // A link curve with round caps.
        Path link;
        // A cubic from (60, 420) to (230, 300) whose control points make it leave and arrive
        // horizontally.
        link.move_to({60, 420}).bezier_curve_to({160, 420}, {120, 300}, {230, 300});
        frame.stroke(link, {.paint = Colour{0.9f, 0.6f, 0.2f, 1}, .width = 6, .cap = LineCap::Round});
        // A disc and a ring.
        Path disc;
        disc.circle({120, 140}, 50);
        frame.fill(disc, kPink);
        Path ring;
        ring.circle({120, 140}, 70);
        frame.stroke(ring, {.paint = kPink, .width = 4});
        // A half arc, and a closed bar leaning right.
        Path arc;
        // Half a circle of radius 40 around (300, 140), from angle pi to 2 pi, and the "0.50" text
        // below is centred on the same point.
        arc.arc({{300, 140}, 40, pi, 2 * pi});
        frame.stroke(arc, {.paint = Colour::white(), .width = 3, .cap = LineCap::Butt});
        // The same leaning bar as in the tessellation test, moved by (250, 210).
        frame.fill(Path::polygon({{250, 260}, {285, 210}, {315, 210}, {280, 260}}), kPink);
        // The selection rectangle: faint fill, dashed outline 100 on, 100 off.
        Path selection;
        selection.rectangle({600, 60}, {300, 160});
        frame.fill(selection, Colour{1, 1, 1, 0.02f});
        // The 920-long perimeter gets 100 on and 100 off, and each dash has round caps.
        frame.stroke(selection, {.paint = Colour{1, 1, 1, 0.6f},
                                 .width = 3,
                                 .cap = LineCap::Round,
                                 .join = LineJoin::Round,
                                 .dash = {.segments = {100, 100}, .offset = 0}});
        // The delete strip: a horizontal gradient.
        LinearGradient strip{{0, 0}, {40, 0}, {}};
        strip.add_stop(0, Colour{1, 0, 0, 0.6f}).add_stop(1, Colour{1, 0, 0, 0.1f});
        // The strip spans the frame's full height. Its width of 40 matches the gradient's end, so
        // alpha runs from 0.6 at the left edge to 0.1 at x = 40.
        frame.fill_rectangle({0, 0}, {40, frame.height()}, {strip});
        // A rounded panel and a downward arrow.
        Path panel;
        panel.rounded_rectangle({620, 260}, {260, 120}, 12);
        frame.fill(panel, Colour{0, 0, 0, 0.8f});
        frame.fill(Path::polygon({{480, 470}, {455, 450}, {505, 450}}), Colour::white());

        frame.fill_text({.content = "level",
                         .position = {640, 300},
                         .colour = Colour::white(),
                         .size = 30,
                         .font = kTitle,
                         .vertical_alignment = VerticalAlignment::Centre});
        frame.fill_text({.content = "12.3",
                         .position = {860, 340},
                         .colour = kPink,
                         .size = 40,
                         .font = kNumbers,
                         .horizontal_alignment = HorizontalAlignment::Right,
                         .vertical_alignment = VerticalAlignment::Centre});
        frame.fill_text({.content = "0.50",
                         .position = {300, 140},
                         .colour = Colour::white(),
                         .size = 20,
                         .font = kBold,
                         .horizontal_alignment = HorizontalAlignment::Centre,
                         .vertical_alignment = VerticalAlignment::Centre});
        // The text is anchored by its bottom 10 above the frame's lower edge and is limited to 220
        // wide.
        frame.fill_text({.content = "Could not connect nodes, this would create a cycle!",
                         .position = {50, frame.height() - 10},
                         .colour = Colour{1.0f, 0.7f, 0.65f, 1.0f},
                         .size = 16,
                         .font = kLight,
                         .vertical_alignment = VerticalAlignment::Bottom,
                         .max_width = 220});
    }
};

Element<M> label(std::string content) {
    return widget::Text<M>(std::move(content));
}

Element<M> link(std::string content) {
    // content is copied into the Text because it is still needed for the press message, so the
    // press reports exactly the words shown.
    return widget::Button<M>(widget::Text<M>(content).size(16))
        .style(ButtonStyle::Text)
        .on_press(M{ScenePressed{content}});
}

}  // namespace

Task<SceneMessage> SceneApp::update(SceneMessage message) {
    // Quit is handled first and ends the app, while ticks fall through to none.
    if (std::holds_alternative<SceneQuit>(message))
        return Task<M>::exit();
    if (auto* typed_text = std::get_if<SceneTyped>(&message)) {
        // typed keeps all the text so far, so each printed line shows everything received.
        typed += typed_text->text;
        // The window test reads what arrived from standard output.
        std::printf("typed: [%s]\n", typed.c_str());
        // The line is flushed at once so a reader on a pipe sees it without waiting for the buffer
        // to fill.
        std::fflush(stdout);
    }
    if (auto* button = std::get_if<ScenePressed>(&message)) {
        pressed.push_back(button->button);
        std::printf("pressed: %s\n", button->button.c_str());
        std::fflush(stdout);
    }
    return Task<M>::none();
}

Element<SceneMessage> SceneApp::view() const {
    widget::Column<M> column;
    column.add(widget::Text<M>("glimmerfen").font(kTitle).size(72));
    column.add(label("demo version 0.0.9"));
    column.add(widget::Button<M>(label("Continue"))
                   .style(ButtonStyle::Primary)
                   .on_press(M{ScenePressed{"Continue"}}));
    column.add(widget::Button<M>(label("New game"))
                   .style(ButtonStyle::Secondary)
                   .on_press(M{ScenePressed{"New game"}}));
    // Quit sends SceneQuit, not ScenePressed, so it is never added to pressed.
    column.add(widget::Button<M>(label("Quit")).style(ButtonStyle::Danger).on_press(M{SceneQuit{}}));

    widget::Row<M> fonts;
    fonts.add(widget::Text<M>("fonts:").size(16));
    // The comma is part of the link's text, and so it is part of its press message.
    fonts.add(link("major mono,"));
    fonts.add(link("baumans"));
    widget::Column<M> credits;
    credits.add(link("a game by someone"));
    credits.add(std::move(fonts).spacing(4).align_items(Alignment::Centre));

    return widget::Stack<M>()
        .width(Length::fill())
        .height(Length::fill())
        .push(widget::Container<M>(std::move(column).spacing(10).align_items(Alignment::Centre))
                  .width(Length::fill())
                  .height(Length::fill())
                  .centre()
                  .style({.text_colour = Colour::white(),
                          .background = Colour{17 / 255.0f, 17 / 255.0f, 17 / 255.0f, 1},
                          .radius = 2}))
        .push(widget::Canvas<M, SceneCanvas>(SceneCanvas{}))
        .push(widget::Container<M>(std::move(credits).align_items(Alignment::End))
                  .width(Length::fill())
                  .height(Length::fill())
                  .padding(Padding::symmetric(30, 10))
                  .align_x(Alignment::End)
                  .align_y(Alignment::End));
}

Subscription<SceneMessage> SceneApp::subscription() const {
    return Subscription<M>::batch(
        Subscription<M>::frames([](Instant now) { return M{SceneTick{now}}; }),
        Subscription<M>::key_presses([](NamedKey key, Modifiers) -> std::optional<M> {
            // Any other named key maps to no message.
            if (key == NamedKey::Escape)
                return M{SceneQuit{}};
            return std::nullopt;
        }));
}

}  // namespace gf::test
