/*
 * Loads a font with stb_truetype and turns glyphs into texel-space outlines of straight edges or
 * into an antialiased coverage bitmap. Font holds the file bytes and an opaque stbtt_fontinfo
 * buffer, which info_of reinterprets, so every other method depends on from_bytes having
 * initialised it. outline flattens each quadratic and cubic segment into a fixed number of
 * straight edges, marks the joints inside a curve as smooth, then closes the contours and drops
 * degenerate edges. render_centred lays a string out on a baseline and stamps each glyph into an
 * image centred on the text's ink box.
 */
#include "glyph_outline.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace gf::textures {
namespace {

// Cuts per curve: fine enough that the straight pieces stay within a hundredth of a texel of the curve
// at the sizes drawn here.
constexpr int kQuadraticCuts = 16;
constexpr int kCubicCuts = 24;

const stbtt_fontinfo* info_of(const std::vector<unsigned char>& storage) {
    return reinterpret_cast<const stbtt_fontinfo*>(storage.data());
}

}  // namespace

std::optional<std::vector<unsigned char>> read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    // Reads the whole file as raw bytes; an empty file gives an empty vector, not nullopt.
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), {});
}

std::optional<Font> Font::from_bytes(std::vector<unsigned char> bytes) {
    Font font;
    font.bytes_ = std::move(bytes);
    // stbtt_InitFont keeps a pointer into bytes_, so bytes_ is filled first and must not be
    // reallocated afterwards.
    font.info_.resize(sizeof(stbtt_fontinfo));
    auto* info = reinterpret_cast<stbtt_fontinfo*>(font.info_.data());
    // Index 0 picks the first font of a collection; a negative offset means the bytes are not a
    // recognised font.
    const int offset = stbtt_GetFontOffsetForIndex(font.bytes_.data(), 0);
    if (offset < 0 || !stbtt_InitFont(info, font.bytes_.data(), offset))
        return std::nullopt;
    return font;
}

double Font::box_height(char32_t character) const {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!stbtt_GetCodepointBox(info_of(info_), static_cast<int>(character), &x0, &y0, &x1, &y1))
        return 0.0;
    return y1 - y0;
}

Outline Font::outline(char32_t character, const GlyphPlacement& placement) const {
    const stbtt_fontinfo* info = info_of(info_);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // If the character has no box, the coordinates stay 0 and the font origin becomes the centre.
    stbtt_GetCodepointBox(info, static_cast<int>(character), &x0, &y0, &x1, &y1);
    // Example: a zero 1400 units high with a height of 20 gives a scale of 20/1400, which every
    // glyph drawn with this placement shares.
    const double scale = placement.height / placement.unit_height;
    const double mid_x = 0.5 * (x0 + x1);
    const double mid_y = 0.5 * (y0 + y1);
    // Font units grow upwards, texels downwards.
    auto place = [&](double x, double y) {
        return Point{placement.centre_x + (x - mid_x) * scale, placement.centre_y - (y - mid_y) * scale};
    };

    stbtt_vertex* vertices = nullptr;
    const int count = stbtt_GetCodepointShape(info, static_cast<int>(character), &vertices);
    Outline outline;
    Point pen;
    // The curve formulas need the start point in font units, because the control points arrive in
    // font units; pen holds the same point in texels.
    Point pen_units;
    for (int i = 0; i < count; ++i) {
        const stbtt_vertex& v = vertices[i];
        const Point to_units{double(v.x), double(v.y)};
        if (v.type == STBTT_vmove) {
            // A move opens a new contour and adds no edge; vertices that come before any move are
            // skipped.
            outline.contours.emplace_back();
        } else if (!outline.contours.empty()) {
            Contour& contour = outline.contours.back();
            if (v.type == STBTT_vline) {
                contour.push_back({pen, place(to_units.x, to_units.y), false});
            } else if (v.type == STBTT_vcurve) {
                Point previous = pen;
                for (int k = 1; k <= kQuadraticCuts; ++k) {
                    const double t = double(k) / kQuadraticCuts;
                    const double u = 1.0 - t;
                    const double x = u * u * pen_units.x + 2 * u * t * v.cx + t * t * to_units.x;
                    const double y = u * u * pen_units.y + 2 * u * t * v.cy + t * t * to_units.y;
                    const Point next = place(x, y);
                    // The first piece starts at the segment's start vertex, a real joint, so only
                    // the later joints are marked smooth.
                    contour.push_back({previous, next, k > 1});
                    previous = next;
                }
            } else if (v.type == STBTT_vcubic) {
                Point previous = pen;
                for (int k = 1; k <= kCubicCuts; ++k) {
                    const double t = double(k) / kCubicCuts;
                    const double u = 1.0 - t;
                    const double x = u * u * u * pen_units.x + 3 * u * u * t * v.cx + 3 * u * t * t * v.cx1 +
                                     t * t * t * to_units.x;
                    const double y = u * u * u * pen_units.y + 3 * u * u * t * v.cy + 3 * u * t * t * v.cy1 +
                                     t * t * t * to_units.y;
                    const Point next = place(x, y);
                    contour.push_back({previous, next, k > 1});
                    previous = next;
                }
            }
        }
        // The pen follows every vertex, moves included.
        pen_units = to_units;
        pen = place(to_units.x, to_units.y);
    }
    stbtt_FreeShape(info, vertices);

    // Close every contour, then drop edges of zero length (a font may repeat a point).
    for (Contour& contour : outline.contours) {
        if (!contour.empty()) {
            const Point first = contour.front().a;
            const Point last = contour.back().b;
            // The comparison is exact, so a closing edge is added whenever the last point differs
            // at all from the first.
            if (first.x != last.x || first.y != last.y)
                contour.push_back({last, first, false});
        }
        std::erase_if(contour, [](const OutlineEdge& e) { return e.a.x == e.b.x && e.a.y == e.b.y; });
    }
    // A contour with fewer than two edges encloses nothing.
    std::erase_if(outline.contours, [](const Contour& c) { return c.size() < 2; });
    return outline;
}

std::vector<unsigned char> Font::render_centred(std::string_view text, float pixel_height, int width,
                                                int height) const {
    const stbtt_fontinfo* info = info_of(info_);
    const float scale = stbtt_ScaleForPixelHeight(info, pixel_height);
    // Lay the text out on a baseline at 0 and find its ink box.
    struct Placed {
        int glyph;
        float x;
    };
    std::vector<Placed> placed;
    float pen = 0.0f;
    float ink_x0 = 1e9f, ink_x1 = -1e9f, ink_y0 = 1e9f, ink_y1 = -1e9f;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Each byte is looked up as one code point, so multibyte UTF-8 text is not decoded.
        const int glyph = stbtt_FindGlyphIndex(info, static_cast<unsigned char>(text[i]));
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(info, glyph, &advance, &bearing);
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        // The box is measured at the pen's fractional offset and added to its floor, matching how
        // the glyph is drawn later.
        stbtt_GetGlyphBitmapBoxSubpixel(info, glyph, scale, scale, pen - std::floor(pen), 0.0f, &x0, &y0, &x1,
                                        &y1);
        ink_x0 = std::min(ink_x0, std::floor(pen) + x0);
        ink_x1 = std::max(ink_x1, std::floor(pen) + x1);
        ink_y0 = std::min(ink_y0, float(y0));
        ink_y1 = std::max(ink_y1, float(y1));
        placed.push_back({glyph, pen});
        // The kerning between this glyph and the next is added after the advance; the last glyph
        // gets none.
        pen += advance * scale;
        if (i + 1 < text.size()) {
            const int next = stbtt_FindGlyphIndex(info, static_cast<unsigned char>(text[i + 1]));
            pen += stbtt_GetGlyphKernAdvance(info, glyph, next) * scale;
        }
    }
    // Centres the ink box using a whole-pixel shift, so each glyph keeps the subpixel offset it
    // was measured at. Example: width 64 and ink from 3 to 43 give round(12 - 3) = 9, moving the
    // ink to 12..52. An empty text keeps the sentinel box and yields a blank image.
    const float shift_x = std::round(0.5f * (width - (ink_x1 - ink_x0)) - ink_x0);
    const float shift_y = std::round(0.5f * (height - (ink_y1 - ink_y0)) - ink_y0);

    std::vector<unsigned char> image(static_cast<std::size_t>(width) * height, 0);
    for (const Placed& p : placed) {
        const float x = p.x + shift_x;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        const float sub_x = x - std::floor(x);
        stbtt_GetGlyphBitmapBoxSubpixel(info, p.glyph, scale, scale, sub_x, 0.0f, &x0, &y0, &x1, &y1);
        const int w = x1 - x0, h = y1 - y0;
        // Glyphs without ink, such as a space, still advanced the pen but draw nothing.
        if (w <= 0 || h <= 0)
            continue;
        std::vector<unsigned char> glyph(static_cast<std::size_t>(w) * h);
        stbtt_MakeGlyphBitmapSubpixel(info, glyph.data(), w, h, w, scale, scale, sub_x, 0.0f, p.glyph);
        const int left = static_cast<int>(std::floor(x)) + x0;
        // y0 is measured from the baseline and is negative above it, so the baseline lands on row
        // shift_y.
        const int top = static_cast<int>(shift_y) + y0;
        for (int gy = 0; gy < h; ++gy) {
            for (int gx = 0; gx < w; ++gx) {
                const int ix = left + gx, iy = top + gy;
                if (ix < 0 || iy < 0 || ix >= width || iy >= height)
                    continue;
                unsigned char& out = image[static_cast<std::size_t>(iy) * width + ix];
                // Overlapping glyphs combine by maximum coverage rather than by sum, so values
                // stay within 255.
                out = std::max(out, glyph[static_cast<std::size_t>(gy) * w + gx]);
            }
        }
    }
    return image;
}

}  // namespace gf::textures
