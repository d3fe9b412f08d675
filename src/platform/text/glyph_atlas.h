// The glyph atlas: 8-bit coverage images of glyphs rasterised by FreeType, packed into rows of one
// texture-sized image. Each glyph is rasterised once per font and pixel size (sizes are kept to a
// quarter pixel) and then found again by lookup. The renderer uploads the rows that changed.
#pragma once

#include "platform/text/font_database.h"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace gf::text {

struct AtlasGlyph {
    std::uint16_t x = 0;  // top-left corner in the atlas
    std::uint16_t y = 0;
    std::uint16_t width = 0;  // zero for glyphs without ink (spaces)
    std::uint16_t height = 0;
    std::int16_t left = 0;  // from the pen position to the image's left edge, pixels
    std::int16_t top = 0;   // from the baseline up to the image's top edge
};

// The rows of the atlas changed since the last upload (empty when height is 0).
struct DirtyRows {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
};

class GlyphAtlas {
public:
    // The atlas starts at `width` × `initial_height` and doubles its height when full, up to `max_height`.
    explicit GlyphAtlas(std::uint32_t width = 1024, std::uint32_t initial_height = 512, std::uint32_t max_height = 4096);

    // The glyph's place in the atlas, rasterising it on first use; nothing when the atlas is full or
    // the glyph cannot be rendered (the text then misses that glyph).
    std::optional<AtlasGlyph> glyph(const FontDatabase& fonts, FontId font, std::uint32_t glyph_id, float pixel_size);

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }

    // Rows written since the last call, which clears the record. A grown atlas reports all its rows.
    DirtyRows take_dirty_rows();
    // Counts texture size changes, so the renderer knows to recreate its texture.
    std::uint32_t generation() const { return generation_; }
    std::uint64_t rasterised_glyphs() const { return rasterised_; }

private:
    struct Key {
        FontId font;
        std::uint32_t glyph;
        std::uint32_t quarter_pixels;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            return (static_cast<std::size_t>(k.glyph) * 0x9E3779B1u) ^ (static_cast<std::size_t>(k.quarter_pixels) << 20) ^ k.font;
        }
    };
    std::optional<AtlasGlyph> place(std::uint32_t width, std::uint32_t height);
    void mark_dirty(std::uint32_t first, std::uint32_t count);

    std::uint32_t width_;
    std::uint32_t height_;
    std::uint32_t max_height_;
    std::vector<std::uint8_t> pixels_;
    std::unordered_map<Key, std::optional<AtlasGlyph>, KeyHash> glyphs_;
    // Shelf packing: the current row's top, height and filled width.
    std::uint32_t row_top_ = 0;
    std::uint32_t row_height_ = 0;
    std::uint32_t row_x_ = 0;
    std::uint32_t dirty_first_ = 0;
    std::uint32_t dirty_end_ = 0;
    std::uint32_t generation_ = 0;
    std::uint64_t rasterised_ = 0;
};

}  // namespace gf::text
