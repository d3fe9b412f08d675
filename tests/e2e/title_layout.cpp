// Prints where the title screen of a first start (no save) puts "New game", in window pixels, laid out
// exactly as the program lays it out: the scripted run under Xvfb clicks there.
#include "app_harness.h"
#include "platform/ui/runner.h"
#include "platform/ui/runtime.h"
#include "platform/ui/test_fonts.h"

#include <cstdlib>
#include <string>

namespace {

struct ViewApp {
    using Message = gf::app::Message;
    gf::app::Glimmerfen* app;
    gf::ui::Task<Message> update(Message m) { return app->update(std::move(m)); }
    gf::ui::Element<Message> view() const { return app->view(); }
    gf::ui::Subscription<Message> subscription() const { return app->subscription(); }
};

// The column's item for "New game" when there is no save to continue.
constexpr std::size_t kNewGame = 3;

}  // namespace

int main(int argc, char** argv) {
    const float width = argc > 2 ? std::strtof(argv[1], nullptr) : 1920.0f;
    const float height = argc > 2 ? std::strtof(argv[2], nullptr) : 1080.0f;
    gf::ui::TextSystem text;
    if (std::string error = gf::test::load_game_fonts(text); !error.empty()) {
        gf::print_line(error);
        return 1;
    }
    gf::app::test::Harness h;
    h.load_everything(false);
    gf::ui::ManualRuntime runtime;
    gf::ui::Runner<ViewApp> runner(ViewApp{&*h.app}, runtime, *h.clock, text);
    runner.resize(gf::Size{width, height}, 1.0f);
    const gf::Rect b = runner.layout().children.at(0).children.at(0).children.at(kNewGame).bounds;
    gf::print_line(std::to_string(static_cast<int>(b.x + b.width / 2)) + " " +
                   std::to_string(static_cast<int>(b.y + b.height / 2)));
    return 0;
}
