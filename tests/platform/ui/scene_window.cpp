// A small program on the GUI layer for the window test: the golden scene, in the game's embedded
// faces, in a borderless fullscreen window. It prints what was typed and pressed, and ends on Escape, "Quit"
// or closing the window.
#include "platform/ui/application.h"
#include "test_fonts.h"
#include "test_scene.h"

int main() {
    using namespace gf;
    ui::Settings settings{.id = "GlimmerfenUiTest",
                          .fonts = test::game_font_files(),
                          .default_font = test::kLight,
                          .default_text_size = 24,
                          .width = static_cast<int>(test::kSceneWidth),
                          .height = static_cast<int>(test::kSceneHeight),
                          .clear = {0.002, 0.002, 0.004, 1.0}};
    window::name_application(settings.id);
    auto finished = ui::run_application<test::SceneApp>(settings, [](const ui::Boot&) {
        return std::make_pair(test::SceneApp{}, ui::Task<test::SceneMessage>::none());
    });
    return ui::exit_status(finished);
}
