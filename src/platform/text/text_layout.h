// Shaping and line layout of one text block: HarfBuzz shapes each paragraph once in font units (the
// shaped run is cached under its font and content and serves every size), then lines are broken at
// spaces to fit an optional wrap width and glyphs get their pen positions in pixels.
#pragma once

#include "platform/text/font_database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace gf::text {

struct LayoutRequest {
    std::string_view content;  // "\n" breaks lines
    FontId font = 0;
    float size = 24;        // pixels per em
    float line_height = 0;  // pixels from one line's top to the next's; 0 means 1.3 × size
    std::optional<float> wrap_width;
};

// One glyph at its pen position: x from the block's left edge, y the baseline from the block's top.
struct LaidGlyph {
    std::uint32_t glyph = 0;
    float x = 0;
    float y = 0;
};

struct TextLine {
    std::uint32_t first_glyph = 0;
    std::uint32_t glyph_count = 0;
    float width = 0;
};

struct TextLayout {
    FontId font = 0;
    float size = 0;
    float line_height = 0;
    std::vector<LaidGlyph> glyphs;
    std::vector<TextLine> lines;
    float width = 0;   // the widest line
    float height = 0;  // lines × line height
};

class TextLayouter {
  public:
    explicit TextLayouter(const FontDatabase& fonts) : fonts_(fonts) {}

    // Lays the text out into `out`, reusing its storage. With an empty database the layout is empty.
    void layout(const LayoutRequest& request, TextLayout& out);

    // Forgets shaped runs that no layout used since the previous call; call once per frame.
    void end_frame();

    const FontDatabase& fonts() const { return fonts_; }
    std::uint64_t shaped_runs() const { return shaped_runs_; }

  private:
    struct ShapedGlyph {
        std::uint32_t glyph = 0;
        std::uint32_t cluster = 0;  // byte offset of its first character in the paragraph
        float advance = 0;          // ems
        float x_offset = 0;
        float y_offset = 0;
    };
    struct ShapedRun {
        std::vector<ShapedGlyph> glyphs;
        bool used = true;
    };
    struct Key {
        FontId font = 0;
        std::string content;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyView {
        FontId font = 0;
        std::string_view content;
    };
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(const KeyView& k) const {
            return std::hash<std::string_view>{}(k.content) * 31u + k.font;
        }
        std::size_t operator()(const Key& k) const { return (*this)(KeyView{k.font, k.content}); }
    };
    struct KeyEqual {
        using is_transparent = void;
        bool operator()(const Key& a, const Key& b) const { return a == b; }
        bool operator()(const KeyView& a, const Key& b) const {
            return a.font == b.font && a.content == b.content;
        }
        bool operator()(const Key& a, const KeyView& b) const {
            return b.font == a.font && b.content == a.content;
        }
    };

    const ShapedRun& shaped(FontId font, std::string_view paragraph);
    void lay_paragraph(const ShapedRun& run, std::string_view paragraph, const LayoutRequest& request,
                       float line_height, float baseline, TextLayout& out);

    const FontDatabase& fonts_;
    std::unordered_map<Key, ShapedRun, KeyHash, KeyEqual> cache_;
    void* buffer_ = nullptr;  // hb_buffer_t, reused
    std::uint64_t shaped_runs_ = 0;

  public:
    ~TextLayouter();
    TextLayouter(const TextLayouter&) = delete;
    TextLayouter& operator=(const TextLayouter&) = delete;
};

}  // namespace gf::text
