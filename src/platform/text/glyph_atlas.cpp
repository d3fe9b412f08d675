#include "platform/text/glyph_atlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gf::text {

namespace {
// Empty pixels around every glyph so that bilinear sampling never bleeds in a neighbour.
constexpr std::uint32_t kPadding = 1;
}  // namespace

GlyphAtlas::GlyphAtlas(std::uint32_t width, std::uint32_t initial_height, std::uint32_t max_height)
    : width_(width), height_(initial_height), max_height_(std::max(max_height, initial_height)),
      pixels_(static_cast<std::size_t>(width) * initial_height, 0) {
    mark_dirty(0, height_);
}

void GlyphAtlas::mark_dirty(std::uint32_t first, std::uint32_t count) {
    if (dirty_end_ == dirty_first_) {
        dirty_first_ = first;
        dirty_end_ = first + count;
    } else {
        dirty_first_ = std::min(dirty_first_, first);
        dirty_end_ = std::max(dirty_end_, first + count);
    }
}

DirtyRows GlyphAtlas::take_dirty_rows() {
    DirtyRows rows{dirty_first_, dirty_end_ - dirty_first_};
    dirty_first_ = dirty_end_ = 0;
    return rows;
}

std::optional<AtlasGlyph> GlyphAtlas::place(std::uint32_t width, std::uint32_t height) {
    std::uint32_t w = width + kPadding;
    std::uint32_t h = height + kPadding;
    if (w > width_) return std::nullopt;
    if (row_x_ + w > width_) {  // start a new row
        row_top_ += row_height_;
        row_x_ = 0;
        row_height_ = 0;
    }
    while (row_top_ + h > height_) {
        if (height_ * 2 > max_height_) return std::nullopt;
        height_ *= 2;
        pixels_.resize(static_cast<std::size_t>(width_) * height_, 0);
        ++generation_;
        mark_dirty(0, height_);
    }
    AtlasGlyph placed{.x = static_cast<std::uint16_t>(row_x_), .y = static_cast<std::uint16_t>(row_top_)};
    row_x_ += w;
    row_height_ = std::max(row_height_, h);
    return placed;
}

std::optional<AtlasGlyph> GlyphAtlas::glyph(const FontDatabase& fonts, FontId font, std::uint32_t glyph_id, float pixel_size) {
    auto quarter = static_cast<std::uint32_t>(std::lround(std::clamp(pixel_size, 0.25f, 4096.0f) * 4));
    Key key{font, glyph_id, quarter};
    if (auto found = glyphs_.find(key); found != glyphs_.end()) return found->second;

    std::optional<AtlasGlyph> result;
    FT_Face face = fonts.freetype_face(font);
    ++rasterised_;
    if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(quarter) * 16, 72, 72) == 0 &&
        FT_Load_Glyph(face, glyph_id, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) == 0) {
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        AtlasGlyph glyph{.left = static_cast<std::int16_t>(face->glyph->bitmap_left),
                         .top = static_cast<std::int16_t>(face->glyph->bitmap_top)};
        if (bitmap.width == 0 || bitmap.rows == 0 || bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
            result = glyph;  // nothing to draw, but a valid glyph
        } else if (auto spot = place(bitmap.width, bitmap.rows)) {
            glyph.x = spot->x;
            glyph.y = spot->y;
            glyph.width = static_cast<std::uint16_t>(bitmap.width);
            glyph.height = static_cast<std::uint16_t>(bitmap.rows);
            for (unsigned row = 0; row < bitmap.rows; ++row) {
                const unsigned char* source = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
                std::memcpy(&pixels_[(static_cast<std::size_t>(glyph.y) + row) * width_ + glyph.x], source, bitmap.width);
            }
            mark_dirty(glyph.y, glyph.height);
            result = glyph;
        }
    }
    glyphs_.emplace(key, result);
    return result;
}

}  // namespace gf::text
