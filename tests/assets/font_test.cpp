// The game's four faces: in load order, each embedded file is the named face's own file (its size and
// the family it names itself), opens with FreeType, covers the printable ASCII the game's texts use,
// and the Light and Bold files of "Inconsolata" are what their weights say.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <iterator>
#include <string>
#include <string_view>

#include "assets/fonts.h"
#include "platform/embed/embedded_file.h"

namespace {

class FreeType : public testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(FT_Init_FreeType(&library_), 0); }
    void TearDown() override {
        if (library_)
            FT_Done_FreeType(library_);
    }
    // The face of an embedded file, or null (with a test failure) when it does not open.
    FT_Face open(const gf::GameFont& font) {
        const auto bytes = gf::embed::find(font.file);
        EXPECT_TRUE(bytes) << font.file << " is not embedded";
        if (!bytes)
            return nullptr;
        FT_Face face = nullptr;
        const FT_Error error = FT_New_Memory_Face(library_, reinterpret_cast<const FT_Byte*>(bytes->data()),
                                                  static_cast<FT_Long>(bytes->size()), 0, &face);
        EXPECT_EQ(error, 0) << font.file;
        return error == 0 ? face : nullptr;
    }
    int weight_class(FT_Face face) {
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        return os2 ? os2->usWeightClass : 0;
    }
    FT_Library library_ = nullptr;
};

TEST_F(FreeType, FacesAreInTheGameLoadOrder) {
    ASSERT_EQ(gf::GAME_FONTS.size(), 4u);
    const std::pair<std::string_view, gf::FontWeight> expected[] = {
        {"Inconsolata", gf::FontWeight::Light},
        {"Major Mono Display", gf::FontWeight::Normal},
        {"Inconsolata", gf::FontWeight::Bold},
        {"Baumans", gf::FontWeight::Normal},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(gf::GAME_FONTS[i].family, expected[i].first) << i;
        EXPECT_EQ(gf::GAME_FONTS[i].weight, expected[i].second) << i;
    }
    EXPECT_EQ(gf::DEFAULT_FONT.family, "Inconsolata");
    EXPECT_EQ(gf::DEFAULT_FONT.weight, gf::FontWeight::Light);
}

// The sizes of the four TrueType files the game names, and the family and style each file calls itself
// (its name table's typographic names where it has them, as FreeType reads them).
TEST_F(FreeType, TheEmbeddedFilesAreTheNamedFacesInLoadOrder) {
    struct Expected {
        std::size_t bytes;
        std::string_view family;
        std::string_view style;
    };
    const Expected expected[] = {
        {101'828, "Inconsolata", "Light"},
        {123'804, "Major Mono Display", "Regular"},
        {102'148, "Inconsolata", "Bold"},
        {49'024, "Baumans", "Regular"},
    };
    ASSERT_EQ(gf::GAME_FONTS.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const auto bytes = gf::embed::find(gf::GAME_FONTS[i].file);
        ASSERT_TRUE(bytes) << gf::GAME_FONTS[i].file;
        EXPECT_EQ(bytes->size(), expected[i].bytes) << gf::GAME_FONTS[i].file;
        FT_Face face = open(gf::GAME_FONTS[i]);
        if (!face)
            continue;
        EXPECT_EQ(std::string_view(face->family_name), expected[i].family) << i;
        EXPECT_EQ(std::string_view(face->style_name), expected[i].style) << i;
        FT_Done_Face(face);
    }
}

TEST_F(FreeType, EveryFaceOpensAndCoversPrintableAscii) {
    for (const gf::GameFont& font : gf::GAME_FONTS) {
        FT_Face face = open(font);
        if (!face)
            continue;
        EXPECT_TRUE(FT_IS_SCALABLE(face)) << font.file;
        for (char32_t c = 0x21; c < 0x7f; ++c)
            EXPECT_NE(FT_Get_Char_Index(face, c), 0u) << font.file << " lacks '" << char(c) << "'";
        FT_Done_Face(face);
    }
}

TEST_F(FreeType, InconsolataIsMonospacedAndItsLightIsLighterThanItsBold) {
    FT_Face light = open(gf::GAME_FONTS[0]);
    FT_Face bold = open(gf::GAME_FONTS[2]);
    ASSERT_TRUE(light && bold);
    EXPECT_TRUE(FT_IS_FIXED_WIDTH(light));
    EXPECT_TRUE(FT_IS_FIXED_WIDTH(bold));
    EXPECT_LT(weight_class(light), 400);
    EXPECT_GE(weight_class(bold), 700);
    FT_Done_Face(light);
    FT_Done_Face(bold);
}

}  // namespace
