// Turning flattened paths into triangles of the draw list: fills (convex polygons as fans, others by
// ear clipping) and strokes (quads per segment with joins and caps, after cutting dashes). Works in
// physical pixels; the draw list's multisampled pass smooths the edges. Each subpath of a fill is filled
// on its own, so a path's inner subpath adds to it rather than cutting a hole.
#pragma once

#include "platform/ui/draw_list.h"
#include "platform/ui/paint.h"
#include "platform/ui/path.h"

namespace gf::ui {

// The colour and paint word of a shape's vertices.
struct VertexPaint {
    std::uint32_t colour = 0;
    std::uint32_t paint = 0;
};

// Scratch storage reused between calls so that tessellating does not allocate once warm.
struct TessellationScratch {
    Polylines dashed;
    std::vector<std::uint32_t> ring;
    std::vector<float> dash_lengths;
};

void tessellate_fill(const Polylines& polylines, VertexPaint paint, DrawList& out,
                     TessellationScratch& scratch);
// `width`, the dash lengths and offset are physical pixels here.
void tessellate_stroke(const Polylines& polylines, float width, LineCap cap, LineJoin join,
                       const std::vector<float>& dashes, float dash_offset, VertexPaint paint, DrawList& out,
                       TessellationScratch& scratch);

}  // namespace gf::ui
