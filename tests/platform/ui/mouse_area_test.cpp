// Mouse areas inside a responsive area: entering, leaving, presses by button and the cursor shown,
// with the responsive content built for the room it gets.
#include "platform/ui/widgets/mouse_area.h"
#include "platform/ui/runner.h"
#include "platform/ui/widgets/container.h"

#include <gtest/gtest.h>

namespace gf::ui {
namespace {

using Message = std::string;

struct AreaApp {
    using Message = ui::Message;
    std::vector<std::string> heard;
    std::shared_ptr<Size> room = std::make_shared<Size>();

    Task<Message> update(Message message) {
        heard.push_back(std::move(message));
        return {};
    }
    Element<Message> view() const {
        auto seen = room;
        return widget::Responsive<Message>([seen](Size size) -> Element<Message> {
            *seen = size;
            // A 100 by 50 area at (20, 10).
            return widget::Container<Message>(
                       widget::MouseArea<Message>(
                           widget::Space<Message>(Length::fixed(100), Length::fixed(50)))
                           .on_press("press")
                           .on_right_press("right")
                           .on_release("release")
                           .on_enter("enter")
                           .on_exit("exit")
                           .interaction(MouseCursor::Grab))
                .padding(Padding{10, 0, 0, 20});
        });
    }
    Subscription<Message> subscription() const { return {}; }
};

TEST(MouseAreaTest, ReportsEnteringLeavingAndPressesOverIt) {
    ManualRuntime runtime;
    ManualClock clock;
    TextSystem text;
    Runner<AreaApp> runner(AreaApp{}, runtime, clock, text);
    runner.resize({640, 480}, 1);
    auto move = [&](float x, float y) { runner.handle_event(MouseEvent{mouse::CursorMoved{{x, y}}}); };
    auto press = [&](MouseButton b) { runner.handle_event(MouseEvent{mouse::ButtonPressed{b}}); };

    move(5, 5);
    press(MouseButton::Left);  // outside: nothing
    move(20, 10);              // the top-left corner is inside
    EXPECT_EQ(runner.layout().bounds.size(), (Size{640, 480}));
    EXPECT_EQ(*runner.app().room, (Size{640, 480}));
    press(MouseButton::Left);
    runner.handle_event(MouseEvent{mouse::ButtonReleased{MouseButton::Left}});
    press(MouseButton::Right);
    press(MouseButton::Middle);  // no message for it
    move(60, 30);                // still inside: no second enter
    runner.draw(*std::make_unique<DrawList>(), clock.now());
    EXPECT_EQ(runner.mouse_cursor(), MouseCursor::Grab);
    move(120, 30);  // the right edge is outside
    runner.handle_event(MouseEvent{mouse::CursorLeft{}});
    EXPECT_EQ(runner.app().heard, (std::vector<std::string>{"enter", "press", "release", "right", "exit"}));
    runner.draw(*std::make_unique<DrawList>(), clock.now());
    EXPECT_EQ(runner.mouse_cursor(), MouseCursor::None);
}

}  // namespace
}  // namespace gf::ui
