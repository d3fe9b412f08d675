/*
 * Builds the tape label texture one strip at a time. For each layout strip, the font renders the
 * strip's word as a coverage mask the size of the strip. Each texel then blends noisy paper toward
 * noisy ink by that coverage. All noise comes from a fixed integer hash, with seeds offset by the
 * strip index so each strip's grain differs.
 */
#include "tape_label.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tape_label_layout.h"

namespace gf::textures {
namespace {

// Base lightness on a 0..1 scale; noise and edge wear shift it slightly.
constexpr double kPaper = 0.80;
constexpr double kInk = 0.10;
constexpr float kTextPixelHeight = 46.0f;

// A fixed hash of a texel and a seed, 0 to 1: the paper's grain is the same in every build.
double hash01(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    std::uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    // Keeping 24 bits lets the division map exactly onto 0..1 inclusive.
    return (h & 0xffffffu) / double(0xffffff);
}

// Smooth value noise on a grid of `cell` texels.
double value_noise(double x, double y, double cell, std::uint32_t seed) {
    const double gx = x / cell, gy = y / cell;
    const auto ix = static_cast<std::uint32_t>(std::floor(gx));
    const auto iy = static_cast<std::uint32_t>(std::floor(gy));
    const double fx = gx - std::floor(gx), fy = gy - std::floor(gy);
    // Smoothstep weights (fx 0.5 gives 0.5, ends flatten) hide the grid's cell borders.
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double a = hash01(ix, iy, seed), b = hash01(ix + 1, iy, seed);
    const double c = hash01(ix, iy + 1, seed), d = hash01(ix + 1, iy + 1, seed);
    // Bilinear blend of the four corner hashes.
    return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}

}  // namespace

std::vector<unsigned char> tape_label_image(const Font& font) {
    const int size = TAPE_LABEL_SIZE;
    std::vector<unsigned char> image(static_cast<std::size_t>(size) * size * 4);
    for (std::size_t s = 0; s < TAPE_LABEL_STRIPS.size(); ++s) {
        const TapeLabelStrip& strip = TAPE_LABEL_STRIPS[s];
        // Example: v_top 0.25 and v_bottom 0.5 give rows 64 to 128, so the strip is 64 rows tall.
        const int top = static_cast<int>(std::lround(strip.v_top * size));
        const int bottom = static_cast<int>(std::lround(strip.v_bottom * size));
        const int strip_height = bottom - top;
        const std::vector<unsigned char> ink =
            font.render_centred(strip.word, kTextPixelHeight, size, strip_height);
        for (int y = 0; y < strip_height; ++y) {
            for (int x = 0; x < size; ++x) {
                const int iy = top + y;
                // Paper: fibres running along the tape, a little blotchiness, and edges worn darker.
                const double fibres =
                    value_noise(x, iy, 9.0, 11 + s) * 0.5 + value_noise(x * 0.25, iy, 1.5, 23 + s) * 0.5;
                const double blotches = value_noise(x, iy, 37.0, 41 + s);
                // Distance from the texel centre to the strip's nearest border. At x = 0 it is
                // 0.5, so wear is 0.06·e^-0.2 ≈ 0.049.
                const double edge = std::min({y + 0.5, strip_height - y - 0.5, x + 0.5, size - x - 0.5});
                const double wear = 0.06 * std::exp(-edge / 2.5);
                const double paper = kPaper + 0.05 * (fibres - 0.5) + 0.04 * (blotches - 0.5) - wear;
                // Ink soaks in unevenly, like a felt pen on paper.
                const double coverage = ink[static_cast<std::size_t>(y) * size + x] / 255.0;
                const double ink_tone = kInk + 0.06 * value_noise(x, iy, 3.0, 71 + s);
                const double l = std::clamp(paper * (1 - coverage) + ink_tone * coverage, 0.0, 1.0);
                const auto grey = static_cast<unsigned char>(std::lround(l * 255.0));
                unsigned char* texel = &image[(static_cast<std::size_t>(iy) * size + x) * 4];
                texel[0] = texel[1] = texel[2] = grey;
                texel[3] = 255;
            }
        }
    }
    return image;
}

}  // namespace gf::textures
