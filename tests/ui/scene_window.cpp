// A small program on the GUI layer for the window test: the golden scene in a borderless fullscreen
// window. It prints what was typed and pressed, and ends on Escape, "Quit" or closing the window.
#include "platform/ui/application.h"
#include "test_fonts.h"
#include "test_scene.h"

#include <fstream>
#include <iterator>

int main() {
    using namespace gf;
    // The same four faces as the golden test, read from the same files.
    struct Face {
        const char* path;
        text::Font font;
    };
    const Face faces[] = {
        {"/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Light.ttf", test::kLight},
        {"/usr/share/fonts/opentype/league-mono/LeagueMono-WideLight.otf", test::kTitle},
        {"/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Bold.ttf", test::kBold},
        {"/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf", test::kNumbers},
    };
    std::vector<std::vector<char>> files;
    ui::Settings settings{.id = "GlimmerfenUiTest",
                          .default_font = test::kLight,
                          .default_text_size = 24,
                          .width = static_cast<int>(test::kSceneWidth),
                          .height = static_cast<int>(test::kSceneHeight),
                          .clear = {0.002, 0.002, 0.004, 1.0}};
    for (const Face& face : faces) {
        std::ifstream in(face.path, std::ios::binary);
        files.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        settings.fonts.push_back({std::as_bytes(std::span(files.back())), std::string(face.font.family), face.font.weight});
    }
    auto finished = ui::run_application<test::SceneApp>(
        settings, [] { return std::make_pair(test::SceneApp{}, ui::Task<test::SceneMessage>::none()); });
    return ui::exit_status(finished);
}
