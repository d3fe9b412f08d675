/*
 * Turns paths, rectangles and text given in logical pixels into triangles in the draw list. Each
 * point has the painter offset added and is then multiplied by the list's scale. Fills and strokes
 * flatten the path into the reused `polylines_` buffer and pass it to the tessellator with a
 * vertex paint. `vertex_paint` either packs a solid colour or appends a gradient record to the
 * list. Text goes through the `TextSystem`: pick a font, lay the text out into its shared scratch
 * layout, then emit one textured quad per glyph placed in the atlas.
 */
#include "platform/ui/painter.h"

#include <algorithm>
#include <cmath>

namespace gf::ui {

Size TextSystem::measure(std::string_view content, const text::Font& font, float size, LineHeight line_height,
                         std::optional<float> wrap_width) {
    // An empty family picks the default font. If no font can be selected, the result is zero wide
    // and one line's height tall.
    auto id = fonts.select(font.family.empty() ? default_font : font);
    if (!id)
        return {0, line_height.pixels(size)};
    // The layout runs at the unscaled size, so width and height come back in logical pixels. It
    // writes into the scratch layout that `draw_text` also uses, so the result is read at once.
    layouter.layout({.content = content,
                     .font = *id,
                     .size = size,
                     .line_height = line_height.pixels(size),
                     .wrap_width = wrap_width},
                    scratch);
    return {scratch.width, scratch.height};
}

// A solid colour is packed into the vertex colour. A gradient is appended to the list, and its
// record index is added to `PaintKind::Gradient`, so one u32 carries both the kind and the record.
VertexPaint Painter::vertex_paint(const Paint& paint) {
    if (const Colour* colour = std::get_if<Colour>(&paint))
        return {pack_colour(*colour), static_cast<std::uint32_t>(PaintKind::Solid)};
    const auto& gradient = std::get<LinearGradient>(paint);
    GradientRecord record{};
    // Gradient ends get the same offset-then-scale mapping as path points. The fragment shader
    // compares them with fragment positions in physical pixels.
    float s = scale();
    record.start[0] = (gradient.start.x + offset_.x) * s;
    record.start[1] = (gradient.start.y + offset_.y) * s;
    record.end[0] = (gradient.end.x + offset_.x) * s;
    record.end[1] = (gradient.end.y + offset_.y) * s;
    // Stops past `kMaxGradientStops` are ignored. The rest keep the order they were given in.
    std::size_t count = std::min(gradient.stops.size(), kMaxGradientStops);
    record.stop_count = static_cast<std::uint32_t>(count);
    for (std::size_t i = 0; i < count; ++i) {
        const ColourStop& stop = gradient.stops[i];
        record.offsets[i] = std::clamp(stop.offset, 0.0f, 1.0f);
        record.colours[i][0] = stop.colour.r;
        record.colours[i][1] = stop.colour.g;
        record.colours[i][2] = stop.colour.b;
        // Only alpha and the offsets are clamped to [0, 1]; the red, green and blue values pass
        // through as given.
        record.colours[i][3] = std::clamp(stop.colour.a, 0.0f, 1.0f);
    }
    std::uint32_t index = list_.add_gradient(record);
    // The vertex colour is white, so the shader's multiply by the gradient colour leaves the
    // gradient unchanged.
    return {pack_colour(Colour::white()), static_cast<std::uint32_t>(PaintKind::Gradient) + index};
}

void Painter::fill(const Path& path, const Fill& fill) {
    // `flatten` appends, so the reused buffer is emptied first.
    polylines_.clear();
    float s = scale();
    // Passing the offset already scaled gives `(p + offset) * s` for each point, the same mapping
    // `fill_rectangle` uses.
    flatten(path, s, offset_ * s, polylines_);
    tessellate_fill(polylines_, vertex_paint(fill.paint), list_, scratch_);
}

void Painter::stroke(const Path& path, const Stroke& stroke) {
    polylines_.clear();
    float s = scale();
    flatten(path, s, offset_ * s, polylines_);
    // Dash lengths, the width and the dash offset are all converted to physical pixels. The
    // scratch vector is reused across strokes.
    std::vector<float>& dashes = scratch_.dash_lengths;
    dashes.clear();
    for (float d : stroke.dash.segments)
        dashes.push_back(d * s);
    tessellate_stroke(polylines_, stroke.width * s, stroke.cap, stroke.join, dashes, stroke.dash.offset * s,
                      vertex_paint(stroke.paint), list_, scratch_);
}

void Painter::fill_rectangle(Vec2 top_left, Size size, const Fill& fill) {
    // Solid rectangles become one quad written straight into the list. Gradient fills go through a
    // path and the tessellator.
    if (std::holds_alternative<Colour>(fill.paint)) {
        // The common case without a path.
        float s = scale();
        Vec2 a = (top_left + offset_) * s;
        Vec2 b = a + Vec2{size.width * s, size.height * s};
        VertexPaint paint = vertex_paint(fill.paint);
        // `reserve` returns the index of the first new vertex. The corners run top-left,
        // top-right, bottom-right, bottom-left, split into triangles 0-1-2 and 0-2-3.
        std::uint32_t base = list_.reserve(4, 6);
        list_.vertex({a.x, a.y, paint.colour, 0, 0, paint.paint});
        list_.vertex({b.x, a.y, paint.colour, 0, 0, paint.paint});
        list_.vertex({b.x, b.y, paint.colour, 0, 0, paint.paint});
        list_.vertex({a.x, b.y, paint.colour, 0, 0, paint.paint});
        list_.triangle(base, base + 1, base + 2);
        list_.triangle(base, base + 2, base + 3);
        return;
    }
    Path path;
    path.rectangle(top_left, size);
    this->fill(path, fill);
}

void Painter::fill_rounded_rectangle(const Rect& rect, float radius, Colour colour) {
    // A radius of zero or less falls back to the plain quad. A positive radius is also capped by
    // `Path::rounded_rectangle` to half the shorter side.
    if (radius <= 0) {
        fill_rectangle(rect.position(), rect.size(), {colour});
        return;
    }
    Path path;
    path.rounded_rectangle(rect.position(), rect.size(), radius);
    fill(path, {colour});
}

Size Painter::measure_text(std::string_view content, const text::Font& font, float size,
                           LineHeight line_height, std::optional<float> max_width) {
    return text_.measure(content, font, size, line_height, max_width);
}

void Painter::draw_text(const Text& t) {
    // Empty content, zero or negative alpha, and a size that is not positive draw nothing. The
    // `!(size > 0)` form also rejects NaN.
    if (t.content.empty() || t.colour.a <= 0 || !(t.size > 0))
        return;
    auto id = text_.fonts.select(t.font.family.empty() ? text_.default_font : t.font);
    if (!id)
        return;
    const float s = scale();
    text::TextLayout& laid = text_.scratch;
    // The wrap width and font size are scaled, so glyph positions, line widths and the total
    // height come out in physical pixels.
    std::optional<float> wrap;
    if (t.max_width)
        wrap = *t.max_width * s;
    text_.layouter.layout({.content = t.content,
                           .font = *id,
                           .size = t.size * s,
                           .line_height = t.line_height.pixels(t.size) * s,
                           .wrap_width = wrap},
                          laid);
    // The layout height is already physical, so it is subtracted after scaling. For example, a 40
    // px tall layout aligned to Centre starts 20 px above the origin.
    Vec2 origin = (t.position + offset_) * s;
    switch (t.vertical_alignment) {
        case VerticalAlignment::Top:
            break;
        case VerticalAlignment::Centre:
            origin.y -= laid.height / 2;
            break;
        case VerticalAlignment::Bottom:
            origin.y -= laid.height;
            break;
    }
    const std::uint32_t colour = pack_colour(t.colour);
    const std::uint32_t paint = static_cast<std::uint32_t>(PaintKind::Glyph);
    // The base returned by `reserve` is not used, because skipped glyphs add no vertices. Each
    // quad takes its base from the current vertex count instead.
    list_.reserve(laid.glyphs.size() * 4, laid.glyphs.size() * 6);
    for (const text::TextLine& line : laid.lines) {
        float x = origin.x;
        if (t.horizontal_alignment == HorizontalAlignment::Centre)
            x -= line.width / 2;
        if (t.horizontal_alignment == HorizontalAlignment::Right)
            x -= line.width;
        // Pen positions on whole pixels keep the glyphs crisp.
        x = std::round(x);
        float y = std::round(origin.y);
        for (std::uint32_t g = line.first_glyph; g < line.first_glyph + line.glyph_count; ++g) {
            const text::LaidGlyph& glyph = laid.glyphs[g];
            // Glyphs are looked up at the laid-out physical size. A glyph with no atlas placement
            // or no width (a blank glyph) is skipped.
            auto placed = text_.atlas.glyph(text_.fonts, *id, glyph.glyph, laid.size);
            if (!placed || placed->width == 0)
                continue;
            // The pen position is rounded, then the bitmap's left bearing is added and its top
            // bearing is subtracted, because y grows downwards. u and v are texel coordinates in
            // the atlas, which the shader reads with `textureLoad`.
            float x0 = std::round(x + glyph.x) + static_cast<float>(placed->left);
            float y0 = std::round(y + glyph.y) - static_cast<float>(placed->top);
            float x1 = x0 + placed->width, y1 = y0 + placed->height;
            float u0 = placed->x, v0 = placed->y, u1 = u0 + placed->width, v1 = v0 + placed->height;
            std::uint32_t base = list_.vertex_count();
            list_.vertex({x0, y0, colour, u0, v0, paint});
            list_.vertex({x1, y0, colour, u1, v0, paint});
            list_.vertex({x1, y1, colour, u1, v1, paint});
            list_.vertex({x0, y1, colour, u0, v1, paint});
            list_.triangle(base, base + 1, base + 2);
            list_.triangle(base, base + 2, base + 3);
        }
    }
}

}  // namespace gf::ui
