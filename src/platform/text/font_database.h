// The text layer: fonts, shaping, line layout and the glyph atlas (module gf_text).
//
//   text::FontDatabase fonts;
//   auto light = fonts.load(bytes, "Inconsolata", text::Weight::Light);   // Result<FontId, std::string>
//   text::TextLayouter layouter(fonts);
//   const text::TextLayout& laid = layouter.layout({.content = "New game", .font = *light, .size = 24});
//   auto glyph = atlas.glyph(fonts, *light, laid.glyphs[0].glyph, 24.0f);
//
// The program hands the database its font files' bytes (they are copied) and names each under the family
// and weight it asks for; selection is by family and nearest weight, falling back to the default font.
// HarfBuzz shapes in font units, so a shaped text serves every size; FreeType rasterises glyphs into
// an 8-bit coverage atlas once per glyph and pixel size. Loading a broken file is an error value; text in
// a font that cannot be found falls back to the default, and with no fonts at all lays out empty.
// Everything here runs on the main thread.
#pragma once

#include "base/result.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;
struct hb_font_t;

namespace gf::text {

// Weights as the numeric classes of type design.
enum class Weight : std::uint16_t {
    Thin = 100,
    ExtraLight = 200,
    Light = 300,
    Normal = 400,
    Medium = 500,
    SemiBold = 600,
    Bold = 700,
    ExtraBold = 800,
    Black = 900,
};

// What a text asks for. The family is looked up when the text is drawn; it need not outlive that.
struct Font {
    std::string_view family;
    Weight weight = Weight::Normal;
    friend bool operator==(const Font&, const Font&) = default;
};

using FontId = std::uint32_t;

// Vertical metrics of a face, as fractions of its em.
struct FaceMetrics {
    float ascender = 0.8f;
    float descender = -0.2f;  // below the baseline, negative
};

class FontDatabase {
  public:
    FontDatabase();
    ~FontDatabase();
    FontDatabase(const FontDatabase&) = delete;
    FontDatabase& operator=(const FontDatabase&) = delete;

    // Registers a TrueType or OpenType file under the given family and weight. The first font loaded is
    // the default until `set_default` names another.
    Result<FontId, std::string> load(std::span<const std::byte> bytes, std::string family, Weight weight);

    // The face of that family whose weight is nearest (ties go to the heavier), else nothing.
    std::optional<FontId> find(const Font& font) const;
    // As find, falling back to the default font; nothing only while the database is empty.
    std::optional<FontId> select(const Font& font) const;
    void set_default(const Font& font);

    std::size_t size() const { return faces_.size(); }
    const FaceMetrics& metrics(FontId id) const;
    float units_per_em(FontId id) const;
    FT_FaceRec_* freetype_face(FontId id) const;
    hb_font_t* harfbuzz_font(FontId id) const;

  private:
    struct Face;
    const Face& face_at(FontId id) const;
    FT_LibraryRec_* library_ = nullptr;
    std::vector<std::unique_ptr<Face>> faces_;
    std::optional<FontId> default_;
};

}  // namespace gf::text
