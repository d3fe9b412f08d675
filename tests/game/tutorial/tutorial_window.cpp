// A small program on the GUI layer for the tutorial's window test: the tutorial overlay over a mouse
// area that stands for the level screen, in a borderless fullscreen window. Its script adds a text,
// points the arrow and waits for a click, then adds a second text. It prints each thing that happens
// for the test to read, and ends on Escape.
#include "base/console.h"
#include "game/tutorial/tutorial_overlay.h"
#include "platform/ui/application.h"
#include "platform/ui/test_fonts.h"
#include "platform/ui/widgets/container.h"
#include "platform/ui/widgets/mouse_area.h"
#include "platform/ui/widgets/stack.h"

#include <string>
#include <variant>

namespace {

using namespace gf;
using namespace std::chrono_literals;

// Sent each frame with that frame's instant.
struct Tick {
    ui::Instant now;
};
// Wraps a game message emitted by the overlay's canvas.
struct Game {
    world::GameMessage message;
};
// Sent by the mouse area under the overlay, so a press that reaches it is printed as "pressed:
// below".
struct BelowPressed {};
// Sent on Escape; ends the application.
struct Quit {};
using Message = std::variant<Tick, Game, BelowPressed, Quit>;

std::vector<world::TutorialEvent> script() {
    namespace act = world::tutorial_action;
    // Every text gets a background box and takes its position, baseline and colour as given.
    auto add = [](std::string content, Vec2 position, world::TextBaseline baseline,
                  world::TextColour colour) {
        return act::AddText{.content = std::move(content),
                            .position = position,
                            .baseline = baseline,
                            .colour = colour,
                            .background = true};
    };
    // The name step is given replaces CHARACTER_NAME, so the first line prints as "click anywhere,
    // Mo". The arrow waits 200 ms after it, and the last text follows the continue with no delay.
    return {
        {Duration::from_millis(0), add("click anywhere, CHARACTER_NAME", {0, 60},
                                       world::TextBaseline::SceneTopLeft, world::TextColour::White)},
        {Duration::from_millis(200), act::WaitWithArrow{world::TextBaseline::SceneBottomCentre}},
        {Duration::from_millis(0), add("the click went through", {0, -60},
                                       world::TextBaseline::SceneBottomLeft, world::TextColour::Black)},
    };
}

struct TutorialApp {
    using Message = ::Message;

    game::TutorialState tutorial;
    ui::ManualClock clock;  // the last frame's instant: what the overlay draws at
    // Mutable so the const view can hand it to the overlay it builds.
    mutable game::LetterSource letters{1};
    // Whether the arrow was up on the previous tick, so "arrow" prints once each time it appears.
    bool was_waiting = false;
    // Makes "end" print only once while the finished runner keeps being stepped.
    bool ended = false;

    ui::Task<Message> update(Message message) {
        // Quit returns the exit task at once; the other messages are handled in the checks below.
        if (std::holds_alternative<Quit>(message))
            return ui::Task<Message>::exit();
        if (std::holds_alternative<BelowPressed>(message))
            print_line("pressed: below");
        // The overlay's ContinueTutorial becomes a check stamped with the last frame's instant.
        if (const auto* game = std::get_if<Game>(&message)) {
            if (std::holds_alternative<world::game_message::ContinueTutorial>(game->message)) {
                print_line("continue");
                tutorial.check(world::tutorial_check::ContinueTutorial{}, clock.now());
            }
        }
        if (const auto* tick = std::get_if<Tick>(&message)) {
            // The clock moves first, so the step and the following view both use this frame's
            // instant.
            clock.set(tick->now);
            // Taken before the step so a text added by this frame can be printed.
            const std::size_t texts = tutorial.texts.size();
            // The game would drop the runner here; this program keeps it and says so once.
            auto stepped = tutorial.step(tick->now, "Mo");
            if (stepped && std::holds_alternative<world::game_message::EndTutorial>(*stepped) && !ended) {
                print_line("end");
                ended = true;
            }
            if (tutorial.texts.size() > texts)
                print_line("text: " + tutorial.texts.back().content);
            if (tutorial.arrow && !was_waiting)
                print_line("arrow");
            was_waiting = tutorial.arrow.has_value();
        }
        return ui::Task<Message>::none();
    }

    // A fresh overlay is built on each view from the current state. The stack puts the full-size
    // mouse area below the overlay's canvas, and a press the overlay marks Ignored can still reach
    // the mouse area.
    ui::Element<Message> view() const {
        game::TutorialOverlay overlay(tutorial, clock, letters);
        return ui::widget::Stack<Message>()
            .width(ui::Length::fill())
            .height(ui::Length::fill())
            .push(ui::widget::MouseArea<Message>(ui::widget::Container<Message>(ui::widget::Stack<Message>())
                                                     .width(ui::Length::fill())
                                                     .height(ui::Length::fill()))
                      .on_press(Message{BelowPressed{}}))
            .push(ui::widget::Canvas<Message, game::TutorialOverlayProgram<Message>>(
                game::TutorialOverlayProgram<Message>(
                    overlay, [](world::GameMessage m) { return Message{Game{std::move(m)}}; })));
    }

    // One Tick per frame, plus Quit on Escape; every other key maps to no message.
    ui::Subscription<Message> subscription() const {
        return ui::Subscription<Message>::batch(
            ui::Subscription<Message>::frames([](ui::Instant now) { return Message{Tick{now}}; }),
            ui::Subscription<Message>::key_presses(
                [](ui::NamedKey key, ui::Modifiers) -> std::optional<Message> {
                    if (key == ui::NamedKey::Escape)
                        return Message{Quit{}};
                    return std::nullopt;
                }));
    }
};

}  // namespace

int main() {
    // The window test finds the window by this id.
    ui::Settings settings{.id = "GlimmerfenTutorialTest",
                          .fonts = test::game_font_files(),
                          .default_font = test::kLight,
                          .default_text_size = 24,
                          .width = 1920,
                          .height = 1080,
                          .clear = {0.002, 0.002, 0.004, 1.0}};
    window::name_application(settings.id);
    auto finished = ui::run_application<TutorialApp>(settings, [] {
        ui::SteadyClock steady;
        TutorialApp app;
        // Building at the steady clock's current instant makes the script start after the 1.5 s
        // lead-in.
        app.tutorial = game::TutorialState::create(script(), steady.now());
        // The overlay's clock starts at the same instant, so views drawn before the first Tick use
        // the build time.
        app.clock.set(steady.now());
        return std::make_pair(std::move(app), ui::Task<Message>::none());
    });
    return ui::exit_status(finished);
}
