// The frame's drawing, ready for the GPU: triangles of the UI in physical pixels (solid colours, glyphs
// from the atlas, linear gradients) and, between them, custom primitives in tree order. Its buffers keep
// their capacity from frame to frame, so drawing a frame does not allocate once they have grown.
#pragma once

#include "platform/ui/geometry.h"
#include "platform/ui/primitive.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace gf::ui {

// What fills a vertex's triangles.
enum class PaintKind : std::uint32_t { Solid = 0, Glyph = 1, Gradient = 2 };

struct Vertex {
    float x = 0;  // physical pixels
    float y = 0;
    std::uint32_t colour = 0;  // RGBA8, sRGB, straight alpha (red in the low byte)
    float u = 0;               // atlas coordinates of a glyph, in texels
    float v = 0;
    std::uint32_t paint = 0;  // PaintKind, and for gradients 2 + the gradient's index
};
static_assert(sizeof(Vertex) == 24);

inline constexpr std::size_t kMaxGradientStops = 8;

// A linear gradient as the shader reads it (physical pixels).
struct GradientRecord {
    float start[2];
    float end[2];
    std::uint32_t stop_count;
    std::uint32_t padding[3];
    float offsets[kMaxGradientStops];
    float colours[kMaxGradientStops][4];
};
static_assert(sizeof(GradientRecord) == 192);

// Channels outside 0 to 1 are clamped: a text alpha of 1.2 draws fully opaque.
std::uint32_t pack_colour(Colour colour);

struct GeometryCommand {
    std::uint32_t first_index = 0;
    std::uint32_t index_count = 0;
    ClipBounds clip;
};

struct PrimitiveCommand {
    std::unique_ptr<Primitive> primitive;
    Rect bounds;  // logical
    ClipBounds clip;
};

class DrawList {
  public:
    // Empties the list for a frame of this viewport.
    void reset(const Viewport& viewport);
    const Viewport& viewport() const { return viewport_; }
    float scale() const { return viewport_.scale_factor; }

    // Room for `vertices` more vertices; returns the index of the first. Indices given to `index` are
    // absolute.
    std::uint32_t reserve(std::size_t vertices, std::size_t indices);
    void vertex(const Vertex& v) { vertices_.push_back(v); }
    void index(std::uint32_t i) { indices_.push_back(i); }
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        indices_.push_back(a);
        indices_.push_back(b);
        indices_.push_back(c);
    }
    std::uint32_t vertex_count() const { return static_cast<std::uint32_t>(vertices_.size()); }

    std::uint32_t add_gradient(const GradientRecord& gradient);

    // Geometry after this call is clipped to the rectangle (logical), within any enclosing clip.
    void push_clip(const Rect& logical);
    void pop_clip();

    void add_primitive(std::unique_ptr<Primitive> primitive, const Rect& bounds);

    const std::vector<Vertex>& vertices() const { return vertices_; }
    const std::vector<std::uint32_t>& indices() const { return indices_; }
    const std::vector<GradientRecord>& gradients() const { return gradients_; }

    // The frame's layers in order: runs of geometry and primitives. Ends the open geometry run.
    struct Layer {
        bool is_primitive = false;
        std::uint32_t first_command = 0;  // into geometry() or primitives()
        std::uint32_t command_count = 0;
    };
    const std::vector<Layer>& layers();
    const std::vector<GeometryCommand>& geometry() const { return geometry_; }
    std::vector<PrimitiveCommand>& primitives() { return primitives_; }

  private:
    void close_geometry();
    ClipBounds current_clip() const;

    Viewport viewport_;
    std::vector<Vertex> vertices_;
    std::vector<std::uint32_t> indices_;
    std::vector<GradientRecord> gradients_;
    std::vector<Rect> clips_;  // physical
    std::vector<GeometryCommand> geometry_;
    std::vector<PrimitiveCommand> primitives_;
    std::vector<Layer> layers_;
    std::uint32_t open_from_ = 0;  // first index not yet in a geometry command
};

}  // namespace gf::ui
