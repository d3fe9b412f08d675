// The real program under Xvfb draws its title in Major Mono Display and its buttons in Inconsolata
// Light. The faces are told apart on the screen itself: each of the game's four embedded files is
// rasterised here with FreeType alone (not through the game's text layer) and laid over the ink that
// the screenshot shows where the layout puts the text. The named face must cover that ink best, and by
// a clear margin over the other three: Major Mono Display's wide cells and its letter shapes against
// the narrow Inconsolata and the proportional Baumans, and Light's thin strokes against Bold's thick
// ones in the same cells.
#include "app/title_screen.h"
#include "assets/fonts.h"
#include "platform/embed/embedded_file.h"
#include "platform/ui/test_fonts.h"
#include "support/app_view.h"
#include "support/game_window.h"
#include "support/paths.h"
#include "support/png.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace gf::app::test {
namespace {

// Coverage in [0, 1] per pixel, row by row.
struct Mask {
    int width = 0;
    int height = 0;
    std::vector<float> coverage;
    float at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return 0;
        return coverage[static_cast<std::size_t>(y * width + x)];
    }
};

// The smallest rectangle holding every pixel of at least half coverage: x, y, width, height.
struct Ink {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
Ink ink_of(const Mask& m) {
    int left = m.width, top = m.height, right = -1, bottom = -1;
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x)
            if (m.at(x, y) >= 0.5f) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0)
        return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

// `content` in one face at `pixels` per em, drawn by FreeType with its own advances on one baseline.
Mask rasterise(FT_Library library, const GameFont& font, std::string_view content, int pixels) {
    Mask mask;
    const auto bytes = embed::find(font.file);
    EXPECT_TRUE(bytes) << font.file;
    if (!bytes)
        return mask;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes->data()),
                           static_cast<FT_Long>(bytes->size()), 0, &face) != 0) {
        ADD_FAILURE() << font.file << " does not open";
        return mask;
    }
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels));
    const int margin = pixels;
    mask.width = static_cast<int>(content.size()) * pixels * 2 + 2 * margin;
    mask.height = pixels * 3;
    mask.coverage.assign(static_cast<std::size_t>(mask.width * mask.height), 0.0f);
    const int baseline = pixels * 2;
    long pen = margin * 64;  // 26.6 fixed point
    for (char c : content) {
        if (FT_Load_Char(face, static_cast<unsigned char>(c), FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0)
            continue;
        const FT_GlyphSlot g = face->glyph;
        const int left = static_cast<int>(pen / 64) + g->bitmap_left;
        const int top = baseline - g->bitmap_top;
        for (unsigned row = 0; row < g->bitmap.rows; ++row)
            for (unsigned column = 0; column < g->bitmap.width; ++column) {
                const int x = left + static_cast<int>(column), y = top + static_cast<int>(row);
                if (x < 0 || y < 0 || x >= mask.width || y >= mask.height)
                    continue;
                float& cell = mask.coverage[static_cast<std::size_t>(y * mask.width + x)];
                cell = std::min(1.0f, cell + g->bitmap.buffer[row * g->bitmap.pitch + column] / 255.0f);
            }
        pen += g->advance.x;
    }
    FT_Done_Face(face);
    return mask;
}

float linear(std::uint8_t v) {
    const float s = v / 255.0f;
    return s <= 0.04045f ? s / 12.92f : std::pow((s + 0.055f) / 1.055f, 2.4f);
}
float luminance(const std::array<std::uint8_t, 4>& p) {
    return 0.2126f * linear(p[0]) + 0.7152f * linear(p[1]) + 0.0722f * linear(p[2]);
}

// The text's coverage inside `area` of the screenshot: the background is the colour at the area's
// top-left corner (inside a button's padding, clear of its label), full ink the pixel furthest from it,
// both in linear light, where the text is blended.
Mask coverage_in(const gpu::Image& shot, Rect area) {
    Mask mask;
    const int x0 = static_cast<int>(std::floor(area.x)), y0 = static_cast<int>(std::floor(area.y));
    mask.width = static_cast<int>(std::ceil(area.width));
    mask.height = static_cast<int>(std::ceil(area.height));
    const float background =
        luminance(shot.at(static_cast<std::uint32_t>(x0 + 2), static_cast<std::uint32_t>(y0 + 2)));
    float furthest = 0;
    std::vector<float> difference;
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x) {
            const float d = std::fabs(
                luminance(shot.at(static_cast<std::uint32_t>(x0 + x), static_cast<std::uint32_t>(y0 + y))) -
                background);
            difference.push_back(d);
            furthest = std::max(furthest, d);
        }
    // Nothing drawn but a flat background (a button not yet shown) is no ink at all.
    constexpr float kNoInk = 0.05f;
    for (float d : difference)
        mask.coverage.push_back(furthest > kNoInk ? d / furthest : 0.0f);
    return mask;
}

// How badly `face` covers `screen`, laid with their inks' top-left corners together (give or take a
// pixel, for the pen's fractions): the coverage that differs over all the coverage of both, 0 for the
// same picture and 1 for no overlap.
float mismatch(const Mask& screen, const Mask& face) {
    const Ink a = ink_of(screen), b = ink_of(face);
    const int width = std::max(a.width, b.width) + 4, height = std::max(a.height, b.height) + 4;
    float best = 1.0f;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            float differs = 0, total = 0;
            for (int y = -2; y < height - 2; ++y)
                for (int x = -2; x < width - 2; ++x) {
                    const float s = screen.at(a.x + x, a.y + y), f = face.at(b.x + x + dx, b.y + y + dy);
                    differs += std::fabs(s - f);
                    total += s + f;
                }
            if (total > 0)
                best = std::min(best, differs / total);
        }
    return best;
}

class TitleFacesWindowTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(FT_Init_FreeType(&library_), 0); }
    void TearDown() override {
        if (library_)
            FT_Done_FreeType(library_);
    }

    // The mismatch of each of the four faces against the text drawn in `area`, in load order.
    std::vector<float> mismatches(const gpu::Image& shot, Rect area, std::string_view content, int pixels) {
        const Mask screen = coverage_in(shot, area);
        std::vector<float> scores;
        for (const GameFont& font : GAME_FONTS)
            scores.push_back(mismatch(screen, rasterise(library_, font, content, pixels)));
        return scores;
    }

    // The named face (its index in GAME_FONTS) fits best, and every other face fits at least
    // twice as badly.
    static void expect_drawn_in(const std::vector<float>& scores, std::size_t named, std::string_view what) {
        ASSERT_EQ(scores.size(), GAME_FONTS.size());
        std::string all;
        for (std::size_t i = 0; i < scores.size(); ++i)
            all += std::string(GAME_FONTS[i].file) + " " + std::to_string(scores[i]) + "; ";
        EXPECT_LT(scores[named], 0.25f)
            << what << " does not look like " << GAME_FONTS[named].file << ": " << all;
        for (std::size_t i = 0; i < scores.size(); ++i) {
            if (i != named) {
                EXPECT_GT(scores[i], 2.0f * scores[named])
                    << what << " looks as much like " << GAME_FONTS[i].file << ": " << all;
            }
        }
    }

    FT_Library library_ = nullptr;
};

TEST_F(TitleFacesWindowTest, TheTitleIsInMajorMonoDisplayAndTheButtonsInInconsolataLight) {
    gf::test::TempDir data;
    gf::test::GameWindow game;
    game.launch({.width = 1920, .height = 1080, .data_home = data.path()});
    if (HasFatalFailure())
        return;

    ui::TextSystem text;
    const std::string error = gf::test::load_game_fonts(text);
    ASSERT_TRUE(error.empty()) << error;
    const Rect title = title_item_bounds(text, false, 0, {1920, 1080});
    const Rect new_game = title_item_bounds(text, false, 3, {1920, 1080});
    const Rect quit = title_item_bounds(text, false, 4, {1920, 1080});

    // The buttons come with the loads' results, a few frames after the title's first one.
    std::optional<gpu::Image> shot;
    const bool buttons = gf::test::poll_until(
        [&] {
            std::string ignored;
            shot = game.screenshot(&ignored);
            if (!shot)
                return false;
            return ink_of(coverage_in(*shot, quit)).width > 0 &&
                   ink_of(coverage_in(*shot, new_game)).width > 0;
        },
        std::chrono::seconds(20));
    ASSERT_TRUE(buttons && shot) << "the title's buttons were never drawn";
    if (HasFailure())
        return;

    constexpr std::size_t kLight = 0, kMajorMono = 1;
    expect_drawn_in(mismatches(*shot, title, kTitle, 72), kMajorMono, "the title");
    expect_drawn_in(mismatches(*shot, new_game, "New game", 24), kLight, "\"New game\"");
    expect_drawn_in(mismatches(*shot, quit, "Quit", 24), kLight, "\"Quit\"");
    if (HasFailure())
        game.keep_screenshot("title-faces");
    game.keys({"Escape"});
}

}  // namespace
}  // namespace gf::app::test
