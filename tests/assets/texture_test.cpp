// The embedded textures: the numerals' distance fields reconstruct, under linear filtering, to a zero
// with one hole and a one without, fading to "outside" before the image's edge; the tape label is grey
// paper with a dark word on each of its four strips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "assets/media_files.h"
#include "platform/embed/embedded_file.h"

namespace {

struct Decoded {
    int width = 0;
    int height = 0;
    int channels_in_file = 0;
    std::vector<unsigned char> pixels;  // `channels` per texel
};

// Asks stb for `channels` per texel whatever the file holds; `channels_in_file` still reports the
// file's own count, which the tests check separately.
std::optional<Decoded> decode(std::string_view name, int channels) {
    const auto file = gf::embed::find(name);
    if (!file)
        return std::nullopt;
    Decoded d;
    unsigned char* data =
        stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(file->data()), static_cast<int>(file->size()),
                              &d.width, &d.height, &d.channels_in_file, channels);
    if (!data)
        return std::nullopt;
    // Copies width × height × channels bytes, then frees stb's buffer, so `Decoded` owns its
    // pixels.
    d.pixels.assign(data, data + static_cast<std::size_t>(d.width) * d.height * channels);
    stbi_image_free(data);
    return d;
}

// Median of three values: for (0.2, 0.9, 0.5), the min of a and b is 0.2, the max is 0.9, min(0.9,
// 0.5) is 0.5, and the max of 0.2 and 0.5 is 0.5.
double median3(double a, double b, double c) {
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// The median of the channels sampled the way the game samples: bilinear, clamped to the edge.
double sampled_median(const Decoded& d, double u, double v) {
    // Texel centres sit at (i + 0.5) / width, hence the 0.5 shift. At u = 0.5 on 32 texels, x =
    // 15.5, x0 = 15 and fx = 0.5, which averages texels 15 and 16.
    const double x = u * d.width - 0.5, y = v * d.height - 0.5;
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    auto texel = [&](int tx, int ty, int c) {
        // Clamping repeats the border texel for samples beyond the image, the case that
        // `FadesToOutsideBeforeTheEdge` guards.
        tx = std::clamp(tx, 0, d.width - 1);
        ty = std::clamp(ty, 0, d.height - 1);
        // Indexes three bytes per texel, so `d` must have been decoded with three channels.
        return d.pixels[(static_cast<std::size_t>(ty) * d.width + tx) * 3 + c] / 255.0;
    };
    double ch[3];
    for (int c = 0; c < 3; ++c) {
        const double top = texel(x0, y0, c) * (1 - fx) + texel(x0 + 1, y0, c) * fx;
        const double bottom = texel(x0, y0 + 1, c) * (1 - fx) + texel(x0 + 1, y0 + 1, c) * fx;
        ch[c] = top * (1 - fy) + bottom * fy;
    }
    return median3(ch[0], ch[1], ch[2]);
}

// Number of 4-connected regions of cells equal to `value`.
int regions(const std::vector<bool>& inside, int size, bool value) {
    // Depth-first fill with an explicit stack. Cells are marked when pushed, so each is pushed
    // once. Diagonal neighbours do not join, so two cells touching only at a corner count as two
    // regions.
    std::vector<bool> seen(inside.size(), false);
    int count = 0;
    for (int start = 0; start < size * size; ++start) {
        if (seen[start] || inside[start] != value)
            continue;
        ++count;
        std::vector<int> stack{start};
        seen[start] = true;
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            const int x = i % size, y = i / size;
            const int next[4][2] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
            for (const auto& n : next) {
                if (n[0] < 0 || n[1] < 0 || n[0] >= size || n[1] >= size)
                    continue;
                const int j = n[1] * size + n[0];
                if (!seen[j] && inside[j] == value) {
                    seen[j] = true;
                    stack.push_back(j);
                }
            }
        }
    }
    return count;
}

struct NumeralCase {
    std::string_view file;
    int ink_regions;
    int paper_regions;  // the outside, plus one per hole
};

class Numeral : public testing::TestWithParam<NumeralCase> {};

TEST_P(Numeral, Is32By32RgbAndReconstructsToItsShape) {
    const auto image = decode(GetParam().file, 3);
    ASSERT_TRUE(image) << GetParam().file << " is missing or does not decode";
    EXPECT_EQ(image->width, 32);
    EXPECT_EQ(image->height, 32);
    EXPECT_EQ(image->channels_in_file, 3);

    // Eight samples a texel: fine enough that a stray blob or a bridge between texels would show.
    constexpr int kSize = 256;
    std::vector<bool> inside(kSize * kSize);
    int ink = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Samples cell centres. A median above 0.5 counts as ink, the threshold the distance
            // field encodes.
            const bool in = sampled_median(*image, (x + 0.5) / kSize, (y + 0.5) / kSize) > 0.5;
            inside[static_cast<std::size_t>(y) * kSize + x] = in;
            ink += in;
        }
    EXPECT_EQ(regions(inside, kSize, true), GetParam().ink_regions);
    EXPECT_EQ(regions(inside, kSize, false), GetParam().paper_regions);
    // The ink must cover between 5% and 40% of the 65536 samples.
    const double ink_share = double(ink) / (kSize * kSize);
    EXPECT_GT(ink_share, 0.05);
    EXPECT_LT(ink_share, 0.40);
}

TEST_P(Numeral, FadesToOutsideBeforeTheEdge) {
    const auto image = decode(GetParam().file, 3);
    ASSERT_TRUE(image);
    // The game samples beyond the image (clamped to its edge): the edge must read as far outside.
    for (int i = 0; i < 32; ++i) {
        for (auto [x, y] : {std::pair{i, 0}, std::pair{i, 31}, std::pair{0, i}, std::pair{31, i}}) {
            const unsigned char* t = &image->pixels[(static_cast<std::size_t>(y) * 32 + x) * 3];
            // 26 is about a tenth of 255. Corner texels are checked twice, once in a row and once
            // in a column.
            EXPECT_LT(median3(t[0], t[1], t[2]), 26) << "texel (" << x << ", " << y << ")";
        }
    }
}

// A zero has one ink region and two paper regions, the outside and its hole; a one has one of
// each.
INSTANTIATE_TEST_SUITE_P(
    Digits, Numeral, testing::Values(NumeralCase{gf::SDF_ZERO_PNG, 1, 2}, NumeralCase{gf::SDF_ONE_PNG, 1, 1}),
    [](const auto& info) { return info.index == 0 ? std::string("Zero") : std::string("One"); });

TEST(TapeLabel, IsOpaqueGrey256By256) {
    const auto image = decode(gf::TAPE_LABEL_PNG, 4);
    ASSERT_TRUE(image) << "the tape label is missing or does not decode";
    EXPECT_EQ(image->width, 256);
    EXPECT_EQ(image->height, 256);
    EXPECT_EQ(image->channels_in_file, 4);
    for (std::size_t i = 0; i < image->pixels.size(); i += 4) {
        // ASSERT stops at the first bad texel instead of reporting up to 65536 failures.
        ASSERT_EQ(image->pixels[i + 3], 255) << "texel " << i / 4;
        // The game keeps one luminance channel: a colour would be lost.
        ASSERT_EQ(image->pixels[i], image->pixels[i + 1]) << "texel " << i / 4;
        ASSERT_EQ(image->pixels[i], image->pixels[i + 2]) << "texel " << i / 4;
    }
}

TEST(TapeLabel, EachStripIsPaleWithADarkWordInItsMiddle) {
    const auto image = decode(gf::TAPE_LABEL_PNG, 4);
    ASSERT_TRUE(image);
    std::vector<std::vector<bool>> words;
    for (int strip = 0; strip < 4; ++strip) {
        int pale = 0, dark = 0;
        double dark_x = 0, dark_y = 0;
        std::vector<bool> word;
        // Four strips of 64 rows each; the luminance is read from the red channel, which the
        // previous test shows equals green and blue.
        for (int y = strip * 64; y < strip * 64 + 64; ++y)
            for (int x = 0; x < 256; ++x) {
                const unsigned char l = image->pixels[(static_cast<std::size_t>(y) * 256 + x) * 4];
                pale += l > 160;
                const bool ink = l < 80;
                word.push_back(ink);
                if (ink) {
                    ++dark;
                    dark_x += x;
                    dark_y += y - strip * 64;
                }
            }
        // More than 60% of a strip's 16384 texels, that is 9830 or more, must be pale (above 160).
        EXPECT_GT(pale, 64 * 256 * 6 / 10) << "strip " << strip;
        ASSERT_GT(dark, 300) << "strip " << strip << " has no word";
        // The ink's centroid must lie within 20 texels of the middle column and within 8 rows of
        // the strip's middle row.
        EXPECT_NEAR(dark_x / dark, 128, 20) << "strip " << strip;
        EXPECT_NEAR(dark_y / dark, 32, 8) << "strip " << strip;
        words.push_back(word);
    }
    // The ink masks are compared whole, so each strip must carry a different word.
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
            EXPECT_NE(words[a], words[b]) << "strips " << a << " and " << b;
}

}  // namespace
