// The painter: what widgets and canvas programs draw with. It writes triangles into the frame's draw
// list, in logical pixels that it scales to physical ones, with an offset for the canvas it draws.
#pragma once

#include "platform/ui/draw_list.h"
#include "platform/ui/paint.h"
#include "platform/ui/path.h"
#include "platform/ui/tessellate.h"
#include "platform/ui/text_system.h"

#include <optional>
#include <string>

namespace gf::ui {

enum class VerticalAlignment : std::uint8_t { Top, Centre, Bottom };
enum class HorizontalAlignment : std::uint8_t { Left, Centre, Right };

// One text of a canvas.
struct Text {
    std::string content;
    Vec2 position;  // the point the alignment refers to
    Colour colour = Colour::black();
    float size = 16;
    LineHeight line_height = LineHeight::relative(1.2f);
    text::Font font{"", text::Weight::Normal};  // empty family: the default font
    HorizontalAlignment horizontal_alignment = HorizontalAlignment::Left;
    VerticalAlignment vertical_alignment = VerticalAlignment::Top;
    std::optional<float> max_width;  // wrap width
};

class Painter {
  public:
    Painter(DrawList& list, TextSystem& text) : list_(list), text_(text) {}

    DrawList& list() { return list_; }
    TextSystem& text_system() { return text_; }
    float scale() const { return list_.scale(); }

    // Everything drawn inside is moved by `offset` (logical pixels).
    Vec2 offset() const { return offset_; }
    void set_offset(Vec2 offset) { offset_ = offset; }

    void fill(const Path& path, const Fill& fill);
    void stroke(const Path& path, const Stroke& stroke);
    void fill_rectangle(Vec2 top_left, Size size, const Fill& fill);
    void fill_rounded_rectangle(const Rect& rect, float radius, Colour colour);
    void draw_text(const Text& text);
    // Height and width of a text in logical pixels, as draw_text would lay it out.
    Size measure_text(std::string_view content, const text::Font& font, float size, LineHeight line_height,
                      std::optional<float> max_width);

  private:
    VertexPaint vertex_paint(const Paint& paint);

    DrawList& list_;
    TextSystem& text_;
    Vec2 offset_{};
    Polylines polylines_;
    TessellationScratch scratch_;
};

}  // namespace gf::ui
