// The glyph atlas: 8-bit coverage images of glyphs rasterised by FreeType, packed into shelves of one
// texture-sized image. Each glyph is rasterised once per font and pixel size (sizes are kept to a
// quarter pixel) and then found again by lookup. The editor's zoom keeps asking for new sizes, so the
// atlas remembers the frame each shelf was last drawn in and, when a new glyph does not fit, frees the
// shelves drawn longest ago and reuses their rows. A glyph asked for since the last end_frame() is never
// freed. The renderer uploads the rows that changed and ends the frame.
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
    // The atlas starts at `width` × `initial_height` and doubles its height when the glyphs of the last
    // two frames no longer fit, up to `max_height`.
    explicit GlyphAtlas(std::uint32_t width = 1024, std::uint32_t initial_height = 512,
                        std::uint32_t max_height = 4096);

    // The glyph's place in the atlas, rasterising it on first use; nothing when the glyphs of this frame
    // already fill the largest atlas or the glyph cannot be rendered (the text then misses that glyph).
    // The place stays valid until the frame after next asks for new glyphs.
    std::optional<AtlasGlyph> glyph(const FontDatabase& fonts, FontId font, std::uint32_t glyph_id,
                                    float pixel_size);

    // Closes the frame: the glyphs asked for so far may be freed from the next frame on.
    void end_frame() { ++frame_; }

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }

    // Rows written since the last call, which clears the record. A grown atlas reports all its rows.
    DirtyRows take_dirty_rows();
    // Counts texture size changes, so the renderer knows to recreate its texture.
    std::uint32_t generation() const { return generation_; }
    std::uint64_t rasterised_glyphs() const { return rasterised_; }
    // Glyph images freed to make room, over the atlas's life.
    std::uint64_t evicted_glyphs() const { return evicted_; }

  private:
    struct Key {
        FontId font;
        std::uint32_t glyph;
        std::uint32_t quarter_pixels;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            return (static_cast<std::size_t>(k.glyph) * 0x9E3779B1u) ^
                   (static_cast<std::size_t>(k.quarter_pixels) << 20) ^ k.font;
        }
    };
    // A band of rows holding glyphs of one height class side by side, or free rows to reuse.
    struct Shelf {
        enum class State : std::uint8_t { Used, Free, Unused };  // Unused: a spare slot
        std::uint32_t y = 0;
        std::uint32_t height = 0;
        std::uint32_t filled = 0;  // width taken from the left
        std::uint64_t last_used = 0;
        std::uint32_t generation = 0;  // bumped on every free, so stale entries can be told apart
        std::uint32_t glyphs = 0;
        State state = State::Unused;
    };
    static constexpr std::uint32_t kNoShelf = ~0u;     // nothing to draw, or FreeType failed
    static constexpr std::uint32_t kNoRoom = ~0u - 1;  // no room in the frame it was asked in
    struct Entry {
        std::optional<AtlasGlyph> glyph;
        std::uint32_t shelf = kNoShelf;
        std::uint32_t shelf_generation = 0;
        std::uint64_t last_used = 0;
    };

    // A spot for a width × height image and the shelf holding it, freeing or growing as needed.
    std::optional<AtlasGlyph> place(std::uint32_t width, std::uint32_t height, std::uint32_t& shelf);
    std::optional<std::uint32_t> fit(std::uint32_t width, std::uint32_t shelf_height);
    std::uint32_t open_shelf(std::uint32_t y, std::uint32_t height);
    void free_shelf(std::uint32_t index);
    void forget_freed_glyphs();
    void mark_dirty(std::uint32_t first, std::uint32_t count);

    std::uint32_t width_;
    std::uint32_t height_;
    std::uint32_t max_height_;
    std::vector<std::uint8_t> pixels_;
    std::unordered_map<Key, Entry, KeyHash> glyphs_;
    std::vector<Shelf> shelves_;
    std::uint32_t top_ = 0;  // rows below this belong to shelves; the rest were never handed out
    std::uint64_t frame_ = 1;
    std::uint32_t dirty_first_ = 0;
    std::uint32_t dirty_end_ = 0;
    std::uint32_t generation_ = 0;
    std::uint64_t rasterised_ = 0;
    std::uint64_t evicted_ = 0;
};

}  // namespace gf::text
