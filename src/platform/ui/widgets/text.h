// A block of text: content, font, size, line height and colour (the inherited text colour unless
// given), aligned within its bounds; it wraps at the width its parent allows.
#pragma once

#include "platform/ui/widget.h"

#include <string>

namespace gf::ui::widget {

// Text measures its content through the layout context's text system, wrapping at the maximum
// width when that is bounded, keeps the measured size, and resolves its own bounds from its
// lengths. draw builds a ui::Text with the resolved font size, its own colour or the inherited
// one, and the horizontal alignment, anchored at the matching edge or centre. Vertical placement
// is worked out here from the stored measured height, and the painter always gets Top.
template <typename M>
class Text final : public Widget<M> {
  public:
    explicit Text(std::string content) : content_(std::move(content)) {}

    Text&& size(float pixels) && {
        size_ = pixels;
        return std::move(*this);
    }
    Text&& line_height(LineHeight height) && {
        line_height_ = height;
        return std::move(*this);
    }
    Text&& font(text::Font font) && {
        font_ = font;
        return std::move(*this);
    }
    Text&& colour(Colour colour) && {
        colour_ = colour;
        return std::move(*this);
    }
    Text&& width(Length length) && {
        width_ = length;
        return std::move(*this);
    }
    Text&& height(Length length) && {
        height_ = length;
        return std::move(*this);
    }
    Text&& align_x(HorizontalAlignment a) && {
        align_x_ = a;
        return std::move(*this);
    }
    Text&& align_y(VerticalAlignment a) && {
        align_y_ = a;
        return std::move(*this);
    }

    Length width() const override { return width_; }
    Length height() const override { return height_; }

    LayoutNode layout(Tree&, const Limits& limits, LayoutContext& context) override {
        Limits l = limits.width(width_).height(height_);
        std::optional<float> wrap;
        // An unbounded width means no wrapping.
        if (l.max.width < kUnbounded)
            wrap = l.max.width;
        Size measured =
            context.text.measure(content_, font_, resolved_size(context.text), line_height_, wrap);
        // draw reads this, so it holds the size from the latest layout; before any layout it is
        // the default size.
        measured_ = measured;
        return LayoutNode::leaf(l.resolve(width_, height_, measured));
    }

    void draw(const Tree&, const LayoutNode& layout, DrawContext& context,
              const DrawStyle& style) const override {
        const Rect& b = layout.bounds;
        ui::Text t;
        t.content = content_;
        t.size = resolved_size(context.painter.text_system());
        t.line_height = line_height_;
        t.font = font_;
        t.colour = colour_ ? *colour_ : style.text_colour;
        t.horizontal_alignment = align_x_;
        t.vertical_alignment = VerticalAlignment::Top;
        // A little slack so that rounding never wraps a line that fitted when measured.
        t.max_width = b.width + 0.5f;
        // The x anchor matches the alignment handed to the painter: the left edge, the centre or
        // the right edge.
        float x = align_x_ == HorizontalAlignment::Left     ? b.x
                  : align_x_ == HorizontalAlignment::Centre ? b.x + b.width / 2
                                                            : b.right();
        // With Centre, bounds 40 high and 16 of measured text, y = b.y + (40 - 16) / 2 = b.y + 12;
        // Bottom puts the text's last line on the bottom edge.
        float y = align_y_ == VerticalAlignment::Top      ? b.y
                  : align_y_ == VerticalAlignment::Centre ? b.y + (b.height - measured_.height) / 2
                                                          : b.bottom() - measured_.height;
        t.position = {x, y};
        context.painter.draw_text(t);
    }

  private:
    // Any size of 0 or below falls back to the text system's default size.
    float resolved_size(const TextSystem& system) const { return size_ > 0 ? size_ : system.default_size; }

    std::string content_;
    float size_ = 0;  // 0: the default size
    LineHeight line_height_ = LineHeight::relative(1.3f);
    text::Font font_{"", text::Weight::Normal};
    std::optional<Colour> colour_;
    Length width_ = Length::shrink();
    Length height_ = Length::shrink();
    HorizontalAlignment align_x_ = HorizontalAlignment::Left;
    VerticalAlignment align_y_ = VerticalAlignment::Top;
    Size measured_;
};

}  // namespace gf::ui::widget
