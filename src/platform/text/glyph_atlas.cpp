/*
 * Packs glyph coverage into a single-channel pixel buffer of fixed width using horizontal shelves,
 * and caches each glyph by font, glyph id and quarter-pixel size. glyph first checks the cache,
 * else rasterises with FreeType and asks place for room. place tries fit on an open or freed
 * shelf, then doubles the buffer up to max_height_, then frees the shelf used longest ago. Each
 * cache entry remembers its shelf's generation, so freeing a shelf makes its glyphs stale without
 * a search. Changed rows build up one dirty range, which take_dirty_rows hands out and clears.
 */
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
// Shelf heights come in steps of this many rows, so glyphs of nearby sizes share a shelf.
constexpr std::uint32_t kShelfStep = 4;
}  // namespace

GlyphAtlas::GlyphAtlas(std::uint32_t width, std::uint32_t initial_height, std::uint32_t max_height)
    : width_(width),
      height_(std::max(initial_height, 1u)),
      max_height_(std::max(max_height, height_)),
      pixels_(static_cast<std::size_t>(width) * height_, 0) {
    // The whole initial buffer counts as changed, so the first upload covers it.
    mark_dirty(0, height_);
}

void GlyphAtlas::mark_dirty(std::uint32_t first, std::uint32_t count) {
    // An empty range, with first equal to end, is replaced; otherwise the range widens to cover
    // both, so rows 4 to 8 plus 20 to 24 give 4 to 24, including the rows between.
    if (dirty_end_ == dirty_first_) {
        dirty_first_ = first;
        dirty_end_ = first + count;
    } else {
        dirty_first_ = std::min(dirty_first_, first);
        dirty_end_ = std::max(dirty_end_, first + count);
    }
}

DirtyRows GlyphAtlas::take_dirty_rows() {
    // This returns a first row and a count, not an end; with nothing marked since the last take
    // the count is 0.
    DirtyRows rows{dirty_first_, dirty_end_ - dirty_first_};
    dirty_first_ = dirty_end_ = 0;
    return rows;
}

std::uint32_t GlyphAtlas::open_shelf(std::uint32_t y, std::uint32_t height) {
    // Unused slots are reused before the vector grows, so the shelf indices held by cache entries
    // keep pointing at the same slots.
    auto spare = std::find_if(shelves_.begin(), shelves_.end(),
                              [](const Shelf& s) { return s.state == Shelf::State::Unused; });
    // The index is taken before emplace_back, which can invalidate spare; at the end iterator it
    // equals the new element's index.
    std::uint32_t index = static_cast<std::uint32_t>(spare - shelves_.begin());
    if (spare == shelves_.end())
        shelves_.emplace_back();
    Shelf& shelf = shelves_[index];
    shelf.y = y;
    shelf.height = height;
    shelf.filled = 0;
    shelf.glyphs = 0;
    shelf.last_used = frame_;
    shelf.state = Shelf::State::Used;
    // Freed rows still hold old glyphs; the padding around new ones must be empty.
    std::memset(&pixels_[static_cast<std::size_t>(y) * width_], 0, static_cast<std::size_t>(height) * width_);
    mark_dirty(y, height);
    return index;
}

std::optional<std::uint32_t> GlyphAtlas::fit(std::uint32_t width, std::uint32_t shelf_height) {
    // The free rows nearest the top that are tall enough: shelves then pack upwards and the free rows
    // stay in few large runs rather than many slivers.
    std::optional<std::uint32_t> best_free;
    for (std::uint32_t i = 0; i < shelves_.size(); ++i) {
        const Shelf& s = shelves_[i];
        // An open shelf of exactly this height with room left to its right is taken at once.
        if (s.state == Shelf::State::Used && s.height == shelf_height && s.filled + width <= width_)
            return i;
        if (s.state == Shelf::State::Free && s.height >= shelf_height &&
            (!best_free || s.y < shelves_[*best_free].y)) {
            best_free = i;
        }
    }
    if (best_free) {
        std::uint32_t y = shelves_[*best_free].y;
        std::uint32_t rest = shelves_[*best_free].height - shelf_height;
        // A free run that fits exactly is taken whole and its slot becomes unused; otherwise its
        // top part is cut off. A 24-row free run at y 40 asked for 8 rows opens a shelf at 40 and
        // leaves a 16-row run at 48.
        if (rest == 0) {
            shelves_[*best_free].state = Shelf::State::Unused;
        } else {
            shelves_[*best_free].y += shelf_height;
            shelves_[*best_free].height = rest;
        }
        return open_shelf(y, shelf_height);
    }
    // Failing that, rows above top_ that no shelf has touched yet are taken.
    if (top_ + shelf_height <= height_) {
        top_ += shelf_height;
        return open_shelf(top_ - shelf_height, shelf_height);
    }
    return std::nullopt;
}

void GlyphAtlas::free_shelf(std::uint32_t index) {
    Shelf& s = shelves_[index];
    evicted_ += s.glyphs;
    s.state = Shelf::State::Free;
    // Raising the generation makes every cache entry stored against this shelf stale.
    ++s.generation;
    s.filled = 0;
    s.glyphs = 0;
    // Free neighbours join it, so that a taller shelf can open there later.
    for (Shelf& other : shelves_) {
        if (&other == &s || other.state != Shelf::State::Free)
            continue;
        if (other.y + other.height == s.y) {
            s.y = other.y;
            s.height += other.height;
            other.state = Shelf::State::Unused;
        } else if (other.y == s.y + s.height) {
            s.height += other.height;
            other.state = Shelf::State::Unused;
        }
    }
    // A free run that ends at top_ goes back to the untouched area instead of staying a free
    // shelf.
    if (s.y + s.height == top_) {
        top_ = s.y;
        s.state = Shelf::State::Unused;
    }
}

void GlyphAtlas::forget_freed_glyphs() {
    std::erase_if(glyphs_, [&](const auto& item) {
        const Entry& entry = item.second;
        // Entries without a shelf are dropped once two frames pass without use, and shelf entries
        // go once their shelf's generation has moved on.
        if (entry.shelf == kNoShelf || entry.shelf == kNoRoom)
            return entry.last_used + 1 < frame_;
        return shelves_[entry.shelf].generation != entry.shelf_generation;
    });
}

std::optional<AtlasGlyph> GlyphAtlas::place(std::uint32_t width, std::uint32_t height, std::uint32_t& shelf) {
    const std::uint32_t w = width + kPadding;
    // Width gets padding; height gets padding and is rounded up to a multiple of 4, so a 10-row
    // glyph needs 11 rows and a 12-row shelf.
    const std::uint32_t h = (height + kPadding + kShelfStep - 1) / kShelfStep * kShelfStep;
    // A glyph wider than the atlas, or taller than the atlas may ever grow, is refused at once.
    if (w > width_ || h > max_height_)
        return std::nullopt;
    bool freed = false;
    std::optional<AtlasGlyph> placed;
    while (!placed) {
        if (auto index = fit(w, h)) {
            Shelf& s = shelves_[*index];
            placed =
                AtlasGlyph{.x = static_cast<std::uint16_t>(s.filled), .y = static_cast<std::uint16_t>(s.y)};
            s.filled += w;
            ++s.glyphs;
            s.last_used = frame_;
            shelf = *index;
            break;
        }
        // The shelf drawn longest ago, if it was not drawn in this frame.
        std::optional<std::uint32_t> oldest;
        for (std::uint32_t i = 0; i < shelves_.size(); ++i) {
            const Shelf& s = shelves_[i];
            if (s.state == Shelf::State::Used && s.last_used < frame_ &&
                (!oldest || s.last_used < shelves_[*oldest].last_used)) {
                oldest = i;
            }
        }
        // Grow rather than free glyphs the last frame drew too: the next one likely draws them again.
        bool can_grow = height_ * 2 <= max_height_;
        // The atlas grows when the shelf needs more rows than the whole buffer has, when no shelf
        // can be freed, or when the oldest shelf was used in the previous frame. With frame_ at
        // 10, a shelf last used at 9 makes the atlas double rather than lose that shelf.
        if (can_grow && (h > height_ || !oldest || shelves_[*oldest].last_used + 1 >= frame_)) {
            height_ *= 2;
            pixels_.resize(static_cast<std::size_t>(width_) * height_, 0);
            // generation_ records that the buffer's size changed, and the whole buffer is marked
            // for upload.
            ++generation_;
            mark_dirty(0, height_);
            continue;
        }
        if (!oldest)
            break;  // this frame alone fills the atlas: it draws what fits
        // After freeing, the loop retries fit, which can reuse the released rows merged with free
        // rows next to them.
        free_shelf(*oldest);
        freed = true;
    }
    // Stale cache entries are purged once, after the loop, rather than once per freed shelf.
    if (freed)
        forget_freed_glyphs();
    return placed;
}

std::optional<AtlasGlyph> GlyphAtlas::glyph(const FontDatabase& fonts, FontId font, std::uint32_t glyph_id,
                                            float pixel_size) {
    // Sizes are keyed in quarter pixels, clamped to 0.25 to 4096, so 12.1 and 12.0 both give key
    // 48.
    auto quarter = static_cast<std::uint32_t>(std::lround(std::clamp(pixel_size, 0.25f, 4096.0f) * 4));
    Key key{font, glyph_id, quarter};
    if (auto found = glyphs_.find(key); found != glyphs_.end()) {
        Entry& entry = found->second;
        // An entry with no shelf holds a glyph that takes no atlas space, and it is returned as it
        // is.
        if (entry.shelf == kNoShelf) {
            entry.last_used = frame_;
            return entry.glyph;
        }
        // A glyph that found no room is not retried within the same frame; in a later frame it
        // falls through and is rasterised again.
        if (entry.shelf == kNoRoom) {
            if (entry.last_used == frame_)
                return std::nullopt;  // retried once the frame is over
        } else if (shelves_[entry.shelf].generation == entry.shelf_generation) {
            entry.last_used = frame_;
            shelves_[entry.shelf].last_used = frame_;
            return entry.glyph;
        }
    }

    Entry entry{.last_used = frame_};
    FT_Face face = fonts.freetype_face(font);
    ++rasterised_;
    // FreeType's char size is in 26.6 fixed point at 72 dpi, 64 units per pixel, so quarter * 16
    // is the pixel size: 48 quarters give 768, which is 12 pixels.
    if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(quarter) * 16, 72, 72) == 0 &&
        FT_Load_Glyph(face, glyph_id, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) == 0) {
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        AtlasGlyph glyph{.left = static_cast<std::int16_t>(face->glyph->bitmap_left),
                         .top = static_cast<std::int16_t>(face->glyph->bitmap_top)};
        std::uint32_t shelf = kNoShelf;
        // Empty bitmaps and bitmaps that are not 8-bit grey keep only their offsets and get no
        // atlas space.
        if (bitmap.width == 0 || bitmap.rows == 0 || bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
            entry.glyph = glyph;  // nothing to draw, but a valid glyph
        } else if (auto spot = place(bitmap.width, bitmap.rows, shelf)) {
            glyph.x = spot->x;
            glyph.y = spot->y;
            glyph.width = static_cast<std::uint16_t>(bitmap.width);
            glyph.height = static_cast<std::uint16_t>(bitmap.rows);
            for (unsigned row = 0; row < bitmap.rows; ++row) {
                // pitch is the source row stride in bytes and can differ from the width, so rows
                // are copied one at a time.
                const unsigned char* source = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
                std::memcpy(&pixels_[(static_cast<std::size_t>(glyph.y) + row) * width_ + glyph.x], source,
                            bitmap.width);
            }
            // Only the rows this glyph covers are queued for upload.
            mark_dirty(glyph.y, glyph.height);
            entry.glyph = glyph;
            entry.shelf = shelf;
            entry.shelf_generation = shelves_[shelf].generation;
        } else {
            entry.shelf = kNoRoom;  // not remembered as missing for good: later frames free room
        }
    }
    std::optional<AtlasGlyph> result = entry.glyph;
    // The entry is stored in every case, replacing any stale entry under the same key.
    glyphs_.insert_or_assign(key, entry);
    return result;
}

}  // namespace gf::text
