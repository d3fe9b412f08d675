/*
 * Keeps loaded fonts as faces that each hold their file bytes, plus a FreeType face and a HarfBuzz
 * font over those same bytes. Faces are indexed by position, so a FontId is a face's index. load
 * appends faces in order and makes the first one the default. find and select pick a face by
 * case-insensitive family and nearest weight, and the accessors reach a face through face_at,
 * which rejects ids that were never handed out. The FreeType library is started in the constructor
 * and released after all faces in the destructor.
 */
#include "platform/text/font_database.h"

#include "base/fault.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <strings.h>

namespace gf::text {

struct FontDatabase::Face {
    std::string family;
    Weight weight = Weight::Normal;
    std::vector<std::byte> bytes;  // FreeType and HarfBuzz read the file in place
    FT_Face freetype = nullptr;
    hb_font_t* harfbuzz = nullptr;
    FaceMetrics metrics;
    float units_per_em = 1000;

    // The HarfBuzz font is destroyed before the FreeType face; both read the bytes member, which
    // is destroyed only after this body runs.
    ~Face() {
        if (harfbuzz != nullptr)
            hb_font_destroy(harfbuzz);
        if (freetype != nullptr)
            FT_Done_Face(freetype);
    }
};

FontDatabase::FontDatabase() {
    // A failed start leaves library_ null, and load then reports that as an error instead of using
    // it.
    if (FT_Init_FreeType(&library_) != 0)
        library_ = nullptr;
}

FontDatabase::~FontDatabase() {
    // Faces are destroyed first because their FreeType faces belong to the library released below.
    faces_.clear();
    if (library_ != nullptr)
        FT_Done_FreeType(library_);
}

Result<FontId, std::string> FontDatabase::load(std::span<const std::byte> bytes, std::string family,
                                               Weight weight) {
    if (library_ == nullptr)
        return Err(std::string("the font rasteriser could not start"));
    auto face = std::make_unique<Face>();
    face->family = std::move(family);
    face->weight = weight;
    // The bytes are copied first, so the face owns them for as long as FreeType and HarfBuzz read
    // from them.
    face->bytes.assign(bytes.begin(), bytes.end());
    FT_Error error = FT_New_Memory_Face(library_, reinterpret_cast<const FT_Byte*>(face->bytes.data()),
                                        static_cast<FT_Long>(face->bytes.size()), 0, &face->freetype);
    if (error != 0) {
        face->freetype = nullptr;
        return Err("the font \"" + face->family + "\" could not be read (FreeType error " +
                   std::to_string(error) + ")");
    }
    // Bitmap-only fonts are refused; returning drops the face, whose destructor closes the
    // FreeType face.
    if (!FT_IS_SCALABLE(face->freetype))
        return Err("the font \"" + face->family + "\" has no outlines");

    hb_blob_t* blob =
        hb_blob_create(reinterpret_cast<const char*>(face->bytes.data()),
                       static_cast<unsigned>(face->bytes.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* hb_face = hb_face_create(blob, 0);
    hb_blob_destroy(blob);
    face->harfbuzz = hb_font_create(hb_face);
    hb_face_destroy(hb_face);
    // Shaping in font units: positions scale linearly to every size.
    int upem = static_cast<int>(face->freetype->units_per_EM);
    if (upem <= 0)
        upem = 1000;
    hb_font_set_scale(face->harfbuzz, upem, upem);
    face->units_per_em = static_cast<float>(upem);
    // Metrics become fractions of the em: an ascender of 800 in a 1000-unit em gives 0.8.
    face->metrics.ascender = static_cast<float>(face->freetype->ascender) / face->units_per_em;
    face->metrics.descender = static_cast<float>(face->freetype->descender) / face->units_per_em;

    // Ids are vector indices and faces are never removed, so an id stays valid for the database's
    // lifetime.
    FontId id = static_cast<FontId>(faces_.size());
    faces_.push_back(std::move(face));
    if (!default_)
        default_ = id;
    return id;
}

std::optional<FontId> FontDatabase::find(const Font& font) const {
    std::optional<FontId> best;
    int best_distance = 0;
    for (FontId id = 0; id < faces_.size(); ++id) {
        const Face& face = *faces_[id];
        // The family must match in length and, ignoring case, in every byte; a string_view need
        // not be null-terminated, hence the bounded compare.
        if (face.family.size() != font.family.size() ||
            strncasecmp(face.family.data(), font.family.data(), font.family.size()) != 0) {
            continue;
        }
        // When 500 is asked for among faces at 400 and 600, both are 100 away, and the tie goes to
        // the 600 face.
        int distance = std::abs(static_cast<int>(face.weight) - static_cast<int>(font.weight));
        bool heavier_tie = best && distance == best_distance && face.weight > faces_[*best]->weight;
        if (!best || distance < best_distance || heavier_tie) {
            best = id;
            best_distance = distance;
        }
    }
    return best;
}

std::optional<FontId> FontDatabase::select(const Font& font) const {
    if (auto found = find(font))
        return found;
    return default_;
}

// A font that cannot be found leaves the default as it was.
void FontDatabase::set_default(const Font& font) {
    if (auto found = find(font))
        default_ = found;
}

const FontDatabase::Face& FontDatabase::face_at(FontId id) const {
    // Ids come only from load; any other is a programming fault.
    fault_unless(id < faces_.size(), "FontDatabase: unknown font id");
    return *faces_[id];
}

const FaceMetrics& FontDatabase::metrics(FontId id) const {
    return face_at(id).metrics;
}
float FontDatabase::units_per_em(FontId id) const {
    return face_at(id).units_per_em;
}
FT_FaceRec_* FontDatabase::freetype_face(FontId id) const {
    return face_at(id).freetype;
}
hb_font_t* FontDatabase::harfbuzz_font(FontId id) const {
    return face_at(id).harfbuzz;
}

}  // namespace gf::text
