/*
 * Lays out a request's text by splitting it at newlines, shaping each paragraph with one reused
 * HarfBuzz buffer and caching the run in ems under its font and content, so every size reuses it.
 * layout centres glyphs in their line boxes and hands each run to lay_paragraph, which breaks
 * lines at spaces and scales ems to pixels. end_frame drops runs not looked up since its previous
 * call.
 */
#include "platform/text/text_layout.h"

#include <hb.h>

#include <algorithm>
#include <cmath>

namespace gf::text {

// The buffer is made only on the first shaping, so a layouter that never shapes has nothing to
// destroy.
TextLayouter::~TextLayouter() {
    if (buffer_ != nullptr)
        hb_buffer_destroy(static_cast<hb_buffer_t*>(buffer_));
}

const TextLayouter::ShapedRun& TextLayouter::shaped(FontId font, std::string_view paragraph) {
    // The transparent hash and equality let a string_view key find a run without copying; only a
    // miss copies the paragraph into a Key.
    auto found = cache_.find(KeyView{font, paragraph});
    if (found != cache_.end()) {
        found->second.used = true;
        return found->second;
    }
    if (buffer_ == nullptr)
        buffer_ = hb_buffer_create();
    auto* buffer = static_cast<hb_buffer_t*>(buffer_);
    // Reset clears the last paragraph's glyphs and guessed properties, so direction and script are
    // guessed anew for each paragraph.
    hb_buffer_reset(buffer);
    hb_buffer_add_utf8(buffer, paragraph.data(), static_cast<int>(paragraph.size()), 0,
                       static_cast<int>(paragraph.size()));
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(fonts_.harfbuzz_font(font), buffer, nullptr, 0);
    ++shaped_runs_;

    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* position = hb_buffer_get_glyph_positions(buffer, &count);
    // Dividing by units per em keeps the run in ems: an advance of 1229 in a 2048-unit face is 0.6
    // em, which is 14.4 px at size 24.
    float em = 1.0f / fonts_.units_per_em(font);
    ShapedRun run;
    run.glyphs.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        run.glyphs.push_back({.glyph = info[i].codepoint,
                              .cluster = info[i].cluster,
                              .advance = static_cast<float>(position[i].x_advance) * em,
                              .x_offset = static_cast<float>(position[i].x_offset) * em,
                              .y_offset = static_cast<float>(position[i].y_offset) * em});
    }
    // Map references survive later insertions, so the returned run stays valid until end_frame
    // erases it.
    auto [inserted, _] = cache_.emplace(Key{font, std::string(paragraph)}, std::move(run));
    return inserted->second;
}

void TextLayouter::lay_paragraph(const ShapedRun& run, std::string_view paragraph,
                                 const LayoutRequest& request, float line_height, float baseline,
                                 TextLayout& out) {
    const float size = request.size;
    const auto& glyphs = run.glyphs;
    // Only an ASCII space at the first byte of a glyph's cluster counts as a break.
    auto is_space = [&](std::size_t g) {
        std::uint32_t c = glyphs[g].cluster;
        return c < paragraph.size() && paragraph[c] == ' ';
    };
    std::size_t start = 0;
    while (true) {
        // Find the end of this line: everything fits, or break after the last space that fits.
        std::size_t end = glyphs.size();
        if (request.wrap_width) {
            float pen = 0;
            std::optional<std::size_t> last_break;
            for (std::size_t g = start; g < glyphs.size(); ++g) {
                if (is_space(g)) {
                    // Breaking after the space keeps it on the line it ends. With glyphs of 30 px,
                    // "aa aa" and a wrap of 100, the space gives 3, and the fourth glyph (90 + 30
                    // > 100) ends the line there. A word with no earlier space is never split.
                    last_break = g + 1;
                } else if (pen + glyphs[g].advance * size > *request.wrap_width && last_break) {
                    end = *last_break;
                    break;
                }
                pen += glyphs[g].advance * size;
            }
        }
        // Lay the glyphs; trailing spaces take no width.
        TextLine line{.first_glyph = static_cast<std::uint32_t>(out.glyphs.size())};
        float pen = 0;
        float width = 0;
        for (std::size_t g = start; g < end; ++g) {
            const ShapedGlyph& s = glyphs[g];
            out.glyphs.push_back(
                {.glyph = s.glyph, .x = pen + s.x_offset * size, .y = baseline - s.y_offset * size});
            pen += s.advance * size;
            // Width follows only inked glyphs, so trailing spaces add nothing.
            if (!is_space(g))
                width = pen;
        }
        line.glyph_count = static_cast<std::uint32_t>(out.glyphs.size()) - line.first_glyph;
        line.width = width;
        out.lines.push_back(line);
        out.width = std::max(out.width, width);
        // The baseline is a copy; layout advances its own by the lines added.
        baseline += line_height;
        // An empty paragraph still lays one empty line, so blank lines take height.
        if (end >= glyphs.size())
            break;
        start = end;
    }
}

void TextLayouter::layout(const LayoutRequest& request, TextLayout& out) {
    out.glyphs.clear();
    out.lines.clear();
    out.width = 0;
    out.height = 0;
    out.font = request.font;
    out.size = request.size;
    out.line_height = request.line_height > 0 ? request.line_height : request.size * 1.3f;
    // A missing font still sets line_height but lays no lines.
    if (fonts_.size() == 0 || request.font >= fonts_.size())
        return;

    // The glyphs sit in the middle of their line box.
    const FaceMetrics& metrics = fonts_.metrics(request.font);
    float glyph_height = (metrics.ascender - metrics.descender) * request.size;
    // With a line of 31.2, ascender 0.9, descender -0.3 and size 24: (31.2 - 28.8) / 2 + 21.6 =
    // 22.8.
    float baseline = (out.line_height - glyph_height) / 2 + metrics.ascender * request.size;

    std::string_view rest = request.content;
    while (true) {
        std::size_t newline = rest.find('\n');
        // A trailing newline leaves an empty last paragraph, hence one more line.
        std::string_view paragraph = rest.substr(0, newline);
        std::size_t lines_before = out.lines.size();
        lay_paragraph(shaped(request.font, paragraph), paragraph, request, out.line_height, baseline, out);
        baseline += out.line_height * static_cast<float>(out.lines.size() - lines_before);
        if (newline == std::string_view::npos)
            break;
        rest = rest.substr(newline + 1);
    }
    out.height = out.line_height * static_cast<float>(out.lines.size());
}

void TextLayouter::end_frame() {
    // Runs shaped since the last call start as used, so they survive this call.
    std::erase_if(cache_, [](const auto& entry) { return !entry.second.used; });
    for (auto& [_, run] : cache_)
        run.used = false;
}

}  // namespace gf::text
