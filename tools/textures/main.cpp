// Writes the game's textures: the distance fields of the numerals 0 and 1 and the tape label.
//
//   gf_texture_tool <output folder> <numeral font> <label font>
//
// The numerals and the label's words come from the outlines of a font file; the same files give the same
// bytes. Exits with status 1 and a line on standard error when a font cannot be read or a file cannot be
// written.
#include <cstdio>
#include <string>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "glyph_outline.h"
#include "msdf.h"
#include "tape_label.h"
#include "tape_label_layout.h"

namespace {

using namespace gf::textures;

constexpr int kNumeralSize = 32;
// The numerals stand 20 texels high in the middle of their 32 by 32 images, so that the distance field
// has fallen to "outside" well before the image's edge (the game samples it clamped to the edge).
constexpr double kNumeralHeight = 20.0;

bool write_png(const std::string& path, int width, int height, int channels, const unsigned char* data) {
    if (!stbi_write_png(path.c_str(), width, height, channels, data, width * channels)) {
        std::fprintf(stderr, "Could not write %s\n", path.c_str());
        return false;
    }
    return true;
}

std::optional<Font> load_font(const std::string& path) {
    auto bytes = read_file(path);
    if (!bytes) {
        std::fprintf(stderr, "Could not read the font %s\n", path.c_str());
        return std::nullopt;
    }
    auto font = Font::from_bytes(std::move(*bytes));
    if (!font)
        std::fprintf(stderr, "Not a font: %s\n", path.c_str());
    return font;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <output folder> <numeral font> <label font>\n", argv[0]);
        return 1;
    }
    const std::string out = argv[1];
    const auto numeral_font = load_font(argv[2]);
    const auto label_font = load_font(argv[3]);
    if (!numeral_font || !label_font)
        return 1;

    // Both numerals share one scale, taken from the zero, so that they read as one typeface.
    const GlyphPlacement placement{
        .unit_height = numeral_font->box_height(U'0'),
        .height = kNumeralHeight,
        .centre_x = kNumeralSize / 2.0,
        .centre_y = kNumeralSize / 2.0,
    };
    if (placement.unit_height <= 0) {
        std::fprintf(stderr, "The numeral font has no zero\n");
        return 1;
    }
    const struct {
        char32_t character;
        const char* file;
    } numerals[] = {{U'0', "sdf_zero.png"}, {U'1', "sdf_one.png"}};
    for (const auto& numeral : numerals) {
        const Outline outline = numeral_font->outline(numeral.character, placement);
        const auto field = multi_channel_distance_field(outline, kNumeralSize, kNumeralSize);
        if (!write_png(out + "/" + numeral.file, kNumeralSize, kNumeralSize, 3, field.data()))
            return 1;
    }

    const auto label = tape_label_image(*label_font);
    if (!write_png(out + "/tape_label.png", TAPE_LABEL_SIZE, TAPE_LABEL_SIZE, 4, label.data()))
        return 1;
    return 0;
}
