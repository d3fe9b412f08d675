// A glyph's outline as closed polygons, read from a TrueType or OpenType font with stb_truetype.
//
// Curves are cut into short straight edges; the joints inside one curve are marked smooth, so that the
// distance-field colouring only sees the outline's real corners. Coordinates are texels of the target
// image, y growing downwards.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace gf::textures {

struct Point {
    double x = 0.0;
    double y = 0.0;
};

struct OutlineEdge {
    Point a;
    Point b;
    bool smooth_start = false;  // the joint at `a` lies inside one curve of the font
};

using Contour = std::vector<OutlineEdge>;

struct Outline {
    std::vector<Contour> contours;
};

// Where a glyph lands in the image: `height` texels for the font-unit height `unit_height`, the centre of
// the glyph's box at (centre_x, centre_y).
struct GlyphPlacement {
    double unit_height = 1.0;
    double height = 1.0;
    double centre_x = 0.0;
    double centre_y = 0.0;
};

class Font {
  public:
    // Nothing when the bytes are not a font stb_truetype can read.
    static std::optional<Font> from_bytes(std::vector<unsigned char> bytes);

    // The height of a character's box in font units (0 for a character the font lacks).
    double box_height(char32_t character) const;
    Outline outline(char32_t character, const GlyphPlacement& placement) const;

    // Coverage (0 to 255) of a text drawn at `pixel_height`, a width by height image, row-major; the
    // text's box is centred in the image.
    std::vector<unsigned char> render_centred(std::string_view text, float pixel_height, int width,
                                              int height) const;

  private:
    std::vector<unsigned char> bytes_;
    std::vector<unsigned char> info_;  // stbtt_fontinfo, kept opaque
};

std::optional<std::vector<unsigned char>> read_file(const std::string& path);

}  // namespace gf::textures
