// The text layer: font selection by family and nearest weight, shaping and line layout (breaks,
// wrapping at spaces, trailing spaces), the shaping cache, and the glyph atlas rasterising each glyph
// once per size.
#include "platform/text/font_database.h"
#include "platform/text/glyph_atlas.h"
#include "platform/text/text_layout.h"

#include <gtest/gtest.h>

#include "assets/fonts.h"
#include "platform/embed/embedded_file.h"

namespace gf::text {
namespace {

// The bytes of the game's embedded face of that family and weight.
std::vector<char> read(std::string_view family, FontWeight weight) {
    // Returns the first embedded face whose family and weight both match exactly. An empty vector
    // means no match or an unembedded file, and SetUp treats that as a fatal failure.
    for (const GameFont& font : GAME_FONTS) {
        if (font.family != family || font.weight != weight)
            continue;
        if (auto bytes = embed::find(font.file)) {
            auto chars = reinterpret_cast<const char*>(bytes->data());
            return {chars, chars + bytes->size()};
        }
    }
    return {};
}

// Each test gets a fresh FontDatabase with three faces, loaded in the order light, title, bold,
// plus a layouter bound to it. lay() sets the line height to 1.2 times the size, so a 20 px layout
// has 24 px lines.
class TextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        light_bytes = read("Inconsolata", FontWeight::Light);
        bold_bytes = read("Inconsolata", FontWeight::Bold);
        title_bytes = read("Major Mono Display", FontWeight::Normal);
        ASSERT_FALSE(light_bytes.empty() || bold_bytes.empty() || title_bytes.empty());
        auto l = fonts.load(std::as_bytes(std::span(light_bytes)), "Inconsolata", Weight::Light);
        auto t = fonts.load(std::as_bytes(std::span(title_bytes)), "Major Mono Display", Weight::Normal);
        auto b = fonts.load(std::as_bytes(std::span(bold_bytes)), "Inconsolata", Weight::Bold);
        ASSERT_TRUE(l && t && b);
        light = *l;
        title = *t;
        bold = *b;
    }
    TextLayout lay(std::string_view content, float size, std::optional<float> wrap = std::nullopt) {
        TextLayout out;
        layouter.layout(
            {.content = content, .font = light, .size = size, .line_height = size * 1.2f, .wrap_width = wrap},
            out);
        return out;
    }

    std::vector<char> light_bytes, bold_bytes, title_bytes;
    FontDatabase fonts;
    TextLayouter layouter{fonts};
    FontId light = 0, title = 0, bold = 0;
};

TEST_F(TextTest, FacesAreChosenByFamilyAndNearestWeight) {
    struct Case {
        Font font;
        std::optional<FontId> found;
    };
    // Nearest weight: Thin falls to Light, the only lighter face, and Black falls to Bold. Medium
    // lies between Light and Bold, and the tie goes to the heavier. The lowercase case shows that
    // family matching ignores case. Baumans was never loaded, so find returns nothing.
    std::vector<Case> cases{
        {{"Inconsolata", Weight::Light}, light},
        {{"Inconsolata", Weight::Bold}, bold},
        {{"inconsolata", Weight::Bold}, bold},
        {{"Inconsolata", Weight::Thin}, light},
        {{"Inconsolata", Weight::Black}, bold},
        {{"Inconsolata", Weight::Medium}, bold},  // a tie goes to the heavier
        {{"Major Mono Display", Weight::Bold}, title},
        {{"Baumans", Weight::Normal}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fonts.find(c.font), c.found) << c.font.family << " " << int(c.font.weight);
    // Unlike find, select falls back to the default face: light here, until set_default makes it
    // the title face.
    EXPECT_EQ(fonts.select({"Baumans", Weight::Normal}), light)
        << "an unknown family falls back to the default";
    fonts.set_default({"Major Mono Display", Weight::Normal});
    EXPECT_EQ(fonts.select({"Nowhere", Weight::Normal}), title);
}

TEST_F(TextTest, BrokenFontBytesAreAnErrorValue) {
    // Two hundred identical bytes are not a font. The error names the family, and the count
    // staying at 3 shows that a failed load adds no face.
    std::vector<std::byte> junk(200, std::byte{7});
    auto loaded = fonts.load(junk, "Junk", Weight::Normal);
    ASSERT_FALSE(loaded);
    EXPECT_NE(loaded.error().find("Junk"), std::string::npos);
    EXPECT_EQ(fonts.size(), 3u);
}

TEST_F(TextTest, AnEmptyDatabaseLaysOutNothing) {
    FontDatabase empty;
    TextLayouter none(empty);
    TextLayout out;
    // Font id 0 names no face in an empty database, so layout yields no glyphs and does not fail.
    none.layout({.content = "hello", .font = 0, .size = 20}, out);
    EXPECT_TRUE(out.glyphs.empty());
    EXPECT_FALSE(empty.select({"Inconsolata", Weight::Light}));
}

TEST_F(TextTest, LinesBreakAtNewlinesAndWrapAtSpaces) {
    // A monospace face: every glyph has the same advance.
    TextLayout one = lay("abcd", 20);
    ASSERT_EQ(one.lines.size(), 1u);
    // The four glyphs have equal advances, so width / 4 is one advance; the wrap widths below are
    // multiples of it.
    float advance = one.width / 4;
    EXPECT_GT(advance, 5);

    TextLayout broken = lay("ab\ncd\n", 20);
    EXPECT_EQ(broken.lines.size(), 3u) << "a final line break ends with an empty line";
    // Three lines of 20 × 1.2 = 24 give a height of 72. glyphs[2] is the first glyph of the second
    // line, so the newline produces no glyph.
    EXPECT_FLOAT_EQ(broken.height, 3 * 24);
    EXPECT_FLOAT_EQ(broken.glyphs[2].y - broken.glyphs[0].y, 24)
        << "the second line's baseline is one line lower";

    // "aaa bbb ccc" in a width of 8 advances: "aaa bbb" fits (7), "ccc" wraps.
    TextLayout wrapped = lay("aaa bbb ccc", 20, advance * 8);
    ASSERT_EQ(wrapped.lines.size(), 2u);
    EXPECT_NEAR(wrapped.lines[0].width, advance * 7, 0.01f) << "the space before the break takes no width";
    EXPECT_NEAR(wrapped.lines[1].width, advance * 3, 0.01f);
    // The wrapped line starts again at x 0.
    EXPECT_FLOAT_EQ(wrapped.glyphs[wrapped.lines[1].first_glyph].x, 0);

    // A word longer than the width stays whole on its line.
    TextLayout long_word = lay("abcdefghij k", 20, advance * 4);
    ASSERT_EQ(long_word.lines.size(), 2u);
    // Eleven glyphs: the ten letters and the space after them, which takes no width. 'k' starts
    // the second line.
    EXPECT_EQ(long_word.lines[0].glyph_count, 11u);
}

// The count of shaped runs stays flat across a new size and a wrap width, so one shaping of the
// text serves all of them. After two end_frame calls with no use, the entry is gone and the next
// layout shapes once more.
TEST_F(TextTest, AParagraphIsShapedOnceForEverySize) {
    lay("shared words", 20);
    std::uint64_t shaped = layouter.shaped_runs();
    lay("shared words", 48);
    lay("shared words", 12, 30);
    EXPECT_EQ(layouter.shaped_runs(), shaped);
    layouter.end_frame();
    layouter.end_frame();  // unused for a whole frame: forgotten
    lay("shared words", 20);
    EXPECT_EQ(layouter.shaped_runs(), shaped + 1);
}

TEST_F(TextTest, TheAtlasRasterisesEachGlyphOncePerSize) {
    // The arguments act as width, starting height and largest height: the atlas built with (128,
    // 32, 64) never exceeds 64 rows, and the one built with (256, 64, 256) grows to 256.
    GlyphAtlas atlas(256, 64, 256);
    TextLayout laid = lay("aa", 20);
    auto first = atlas.glyph(fonts, light, laid.glyphs[0].glyph, 20);
    ASSERT_TRUE(first);
    EXPECT_GT(first->width, 0);
    // 20.1 falls in the same quarter pixel as 20, so the stored entry comes back at the same x
    // with no new rasterisation. A size of 40 and the bold face each count as new glyphs.
    auto again = atlas.glyph(fonts, light, laid.glyphs[1].glyph, 20.1f);  // the same quarter pixel
    EXPECT_EQ(atlas.rasterised_glyphs(), 1u);
    EXPECT_EQ(again->x, first->x);
    atlas.glyph(fonts, light, laid.glyphs[0].glyph, 40);
    atlas.glyph(fonts, bold, laid.glyphs[0].glyph, 20);
    EXPECT_EQ(atlas.rasterised_glyphs(), 3u);
    // take_dirty_rows hands over the rows changed since the last take and clears them, so a second
    // take at once is empty.
    DirtyRows dirty = atlas.take_dirty_rows();
    EXPECT_GT(dirty.count, 0u);
    EXPECT_EQ(atlas.take_dirty_rows().count, 0u) << "taken once";
}

// Each size from 21 upward places a new glyph until the atlas, grown from 32 rows to its 64-row
// limit, has no room, and the refusal comes back as an empty result. A generation of at least 1
// shows that it grew. The first glyph's pixels are compared before and after to show that growing
// copies what was placed.
TEST_F(TextTest, AFullAtlasGrowsThenRefusesWithoutCorruptingPlacedGlyphs) {
    GlyphAtlas atlas(128, 32, 64);
    TextLayout laid = lay("M", 20);
    std::uint32_t glyph = laid.glyphs[0].glyph;
    auto first = atlas.glyph(fonts, light, glyph, 20);
    ASSERT_TRUE(first);
    // Copies the first glyph's rectangle row by row: one byte per texel, with rows width() bytes
    // apart.
    auto glyph_pixels = [&] {
        std::vector<std::uint8_t> pixels;
        for (std::uint32_t y = first->y; y < first->y + first->height; ++y) {
            auto row = atlas.pixels().begin() + y * atlas.width();
            pixels.insert(pixels.end(), row + first->x, row + first->x + first->width);
        }
        return pixels;
    };
    std::vector<std::uint8_t> before = glyph_pixels();
    int placed = 1;
    bool refused = false;
    for (int size = 21; size < 60 && !refused; ++size) {
        if (atlas.glyph(fonts, light, glyph, static_cast<float>(size))) {
            ++placed;
        } else {
            refused = true;
        }
    }
    EXPECT_TRUE(refused);
    EXPECT_EQ(atlas.height(), 64u);
    EXPECT_GE(atlas.generation(), 1u);
    EXPECT_EQ(glyph_pixels(), before) << "growing keeps what was placed";
    EXPECT_GT(placed, 2);
}

// The coverage image of a glyph's rectangle, row by row.
std::vector<std::uint8_t> image(const GlyphAtlas& atlas, const AtlasGlyph& g) {
    std::vector<std::uint8_t> pixels;
    for (std::uint32_t y = g.y; y < g.y + g.height; ++y) {
        auto row = atlas.pixels().begin() + static_cast<std::ptrdiff_t>(y) * atlas.width();
        pixels.insert(pixels.end(), row + g.x, row + g.x + g.width);
    }
    return pixels;
}

bool overlap(const AtlasGlyph& a, const AtlasGlyph& b) {
    // Rectangles are half-open, so two glyphs that share only an edge do not overlap.
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST_F(TextTest, ZoomingForManyFramesKeepsEveryGlyphOfTheFrameAndFreesOldOnes) {
    // Ten digits a frame, a quarter pixel larger every frame, as a zoom in does: 240 frames reach 68 px
    // digits (two shelves of under 60 rows a frame), far more than 256 × 256 pixels can hold at once.
    GlyphAtlas atlas(256, 64, 256);
    const TextLayout digits = lay("0123456789", 10);
    ASSERT_EQ(digits.glyphs.size(), 10u);
    std::uint64_t rasterised = 0;
    for (int frame = 0; frame < 240; ++frame) {
        // Frame 0 is 8 px and frame 239 is 8 + 0.25 × 239 = 67.75 px. Each frame's size is new, so
        // all ten digits are rasterised every frame.
        const float size = 8.0f + 0.25f * static_cast<float>(frame);
        // A roomy atlas made fresh each frame rasterises each digit anew. Its image is what the
        // crowded atlas must still hold after growing and evicting.
        GlyphAtlas reference(1024, 512, 512);
        std::vector<AtlasGlyph> placed;
        for (const LaidGlyph& digit : digits.glyphs) {
            auto g = atlas.glyph(fonts, light, digit.glyph, size);
            ASSERT_TRUE(g) << "frame " << frame << " digit " << digit.glyph;
            ASSERT_GT(g->width, 0);
            EXPECT_LE(g->x + g->width, atlas.width());
            EXPECT_LE(g->y + g->height, atlas.height());
            for (const AtlasGlyph& other : placed)
                EXPECT_FALSE(overlap(*g, other)) << "frame " << frame;
            placed.push_back(*g);
        }
        rasterised += 10;
        // Asked again after the whole frame was placed: the same places, untouched by the later digits.
        for (std::size_t d = 0; d < digits.glyphs.size(); ++d) {
            auto again = atlas.glyph(fonts, light, digits.glyphs[d].glyph, size);
            ASSERT_TRUE(again);
            EXPECT_EQ(again->x, placed[d].x);
            EXPECT_EQ(again->y, placed[d].y);
            auto fresh = reference.glyph(fonts, light, digits.glyphs[d].glyph, size);
            ASSERT_TRUE(fresh);
            EXPECT_EQ(image(atlas, *again), image(reference, *fresh)) << "frame " << frame << " digit " << d;
        }
        // Exactly ten per frame: the second round of requests is served from the atlas.
        EXPECT_EQ(atlas.rasterised_glyphs(), rasterised) << "each digit once per frame";
        atlas.end_frame();
    }
    EXPECT_EQ(atlas.height(), 256u);
    EXPECT_LE(atlas.generation(), 2u) << "64 to 256 rows is two growths";
    EXPECT_GT(atlas.evicted_glyphs(), 0u);
    // 8 px is frame 0's size; drawing it again shows those digits were evicted.
    atlas.glyph(fonts, light, digits.glyphs[0].glyph, 8.0f);
    EXPECT_EQ(atlas.rasterised_glyphs(), rasterised + 1) << "the first frame's digits were freed";
}

// After 120 frames of growing sizes have filled the atlas, one size asked for frame after frame
// must be served as it stands: no rasterising, no evictions, and no dirty rows.
TEST_F(TextTest, AFrameDrawnAgainAndAgainCostsNothing) {
    GlyphAtlas atlas(256, 64, 128);
    const TextLayout digits = lay("0123456789", 10);
    for (int frame = 0; frame < 120; ++frame) {  // fill the atlas with older sizes first
        for (const LaidGlyph& digit : digits.glyphs)
            atlas.glyph(fonts, light, digit.glyph, 20.0f + 0.25f * frame);
        atlas.end_frame();
    }
    for (const LaidGlyph& digit : digits.glyphs)
        atlas.glyph(fonts, light, digit.glyph, 30.0f);
    atlas.end_frame();
    // Clears the rows dirtied during setup, so only changes in the 50 repeat frames would be
    // counted.
    atlas.take_dirty_rows();
    const std::uint64_t rasterised = atlas.rasterised_glyphs();
    const std::uint64_t evicted = atlas.evicted_glyphs();
    for (int frame = 0; frame < 50; ++frame) {
        for (const LaidGlyph& digit : digits.glyphs)
            ASSERT_TRUE(atlas.glyph(fonts, light, digit.glyph, 30.0f));
        atlas.end_frame();
    }
    EXPECT_EQ(atlas.rasterised_glyphs(), rasterised);
    EXPECT_EQ(atlas.evicted_glyphs(), evicted);
    EXPECT_EQ(atlas.take_dirty_rows().count, 0u) << "nothing to upload";
}

// The first refused size stays refused, with no new rasterisation, for the rest of that frame.
// After end_frame the same request succeeds.
TEST_F(TextTest, AGlyphRefusedByAFullFrameIsDrawnOnceRoomIsFreed) {
    GlyphAtlas atlas(128, 32, 64);
    std::uint32_t glyph = lay("M", 20).glyphs[0].glyph;
    int refused_size = 0;
    for (int size = 20; size < 60 && refused_size == 0; ++size) {
        if (!atlas.glyph(fonts, light, glyph, static_cast<float>(size)))
            refused_size = size;
    }
    ASSERT_NE(refused_size, 0) << "one frame of large glyphs overfills 128 × 64 pixels";
    const std::uint64_t rasterised = atlas.rasterised_glyphs();
    EXPECT_FALSE(atlas.glyph(fonts, light, glyph, static_cast<float>(refused_size)));
    EXPECT_EQ(atlas.rasterised_glyphs(), rasterised) << "not retried in the frame that refused it";
    atlas.end_frame();
    auto later = atlas.glyph(fonts, light, glyph, static_cast<float>(refused_size));
    ASSERT_TRUE(later) << "missing for one frame, not for good";
    EXPECT_GT(later->width, 0);
    EXPECT_LE(later->y + later->height, atlas.height());
    // The height stays at 64, so the room came from freeing glyphs, not from growing.
    EXPECT_EQ(atlas.height(), 64u);
}
}  // namespace
}  // namespace gf::text
