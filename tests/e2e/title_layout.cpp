// Prints the window pixels the scripted run under Xvfb points at, one "name x y" line each: where the
// title screen of a first start (no save) puts "New game", laid out exactly as the program lays it out;
// and on the first level, the floor Step's edge literal and the point 0.15 world units left of it under
// the editor's starting camera (pan (−10/11, 2/11), zoom 5.5), then the Start and level-select buttons.
#include "level_screen_buttons.h"
#include "nodes/editor/geometry.h"
#include "platform/ui/test_fonts.h"
#include "support/app_view.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

void print_point(const char* name, float x, float y) {
    gf::print_line(std::string(name) + " " + std::to_string(static_cast<int>(std::lround(x))) + " " +
                   std::to_string(static_cast<int>(std::lround(y))));
}

// A window pixel over editor world point w: n = w / z + p + (a, −1), pixel = (n.x, −n.y) · H / 2.
gf::Vec2 editor_pixel(gf::Vec2 w, float width, float height) {
    const gf::Vec2 pan{-10.0f / 11.0f, 2.0f / 11.0f};
    const float zoom = 5.5f;
    const gf::Vec2 n{w.x / zoom + pan.x + width / height, w.y / zoom + pan.y - 1.0f};
    return {n.x * height / 2.0f, -n.y * height / 2.0f};
}

}  // namespace

int main(int argc, char** argv) {
    const float width = argc > 2 ? std::strtof(argv[1], nullptr) : 1920.0f;
    const float height = argc > 2 ? std::strtof(argv[2], nullptr) : 1080.0f;
    gf::ui::TextSystem text;
    if (std::string error = gf::test::load_game_fonts(text); !error.empty()) {
        gf::print_line(error);
        return 1;
    }
    // "New game" is the column's fourth item when there is no save to continue.
    const gf::Vec2 new_game =
        gf::app::test::centre_of(gf::app::test::title_item_bounds(text, false, 3, gf::Size{width, height}));
    print_point("new_game", new_game.x, new_game.y);
    // The first level's Step sits at (0, 0).
    const gf::Vec2 literal = gf::nodes::input_socket_anchor(gf::nodes::ShaderFunction::Step, 0);
    const gf::Vec2 from = editor_pixel(literal, width, height);
    const gf::Vec2 to = editor_pixel(literal + gf::Vec2{-0.15f, 0.0f}, width, height);
    print_point("literal_from", from.x, from.y);
    print_point("literal_to", to.x, to.y);
    print_point("start", gf::test::kStartButton.x, gf::test::kStartButton.y);
    print_point("level_select", gf::test::kLevelSelectButton.x, gf::test::kLevelSelectButton.y);
    return 0;
}
