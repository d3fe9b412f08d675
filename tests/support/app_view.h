// The application as the window's runner sees it, for tests that lay out or draw its view headless,
// and where the title screen's column puts its items: laid out here exactly as the program lays it out.
#pragma once

#include "app/app_harness.h"
#include "app/glimmerfen.h"
#include "base/rect.h"
#include "base/vec2.h"
#include "platform/ui/runner.h"
#include "platform/ui/runtime.h"

#include <cstddef>

namespace gf::app::test {

struct ViewApp {
    using Message = app::Message;
    Glimmerfen* app;
    ui::Task<Message> update(Message m) { return app->update(std::move(m)); }
    ui::Element<Message> view() const { return app->view(); }
    ui::Subscription<Message> subscription() const { return app->subscription(); }
};

// The bounds of the title screen's column item `index` (0 the title, 1 the version line, 2 "Continue"
// with a save or the save line without, 3 "New game", 4 "Quit") once everything has loaded.
inline Rect title_item_bounds(ui::TextSystem& text, bool with_save, std::size_t index, Size window) {
    Harness h;
    h.load_everything(with_save);
    ui::ManualRuntime runtime;
    ui::Runner<ViewApp> runner(ViewApp{&*h.app}, runtime, *h.clock, text);
    runner.resize(window, 1.0f);
    return runner.layout().children.at(0).children.at(0).children.at(index).bounds;
}

inline Vec2 centre_of(const Rect& b) {
    return {b.x + b.width / 2, b.y + b.height / 2};
}

// Where the title screen with a save draws "Continue".
inline Vec2 continue_button(ui::TextSystem& text, Size window) {
    return centre_of(title_item_bounds(text, true, 2, window));
}

}  // namespace gf::app::test
