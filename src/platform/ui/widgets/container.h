// A container: one child with padding, aligned inside, on an optional background with rounded
// corners; it can set the text colour its content inherits.
#pragma once

#include "platform/ui/widget.h"

namespace gf::ui::widget {

// Container lays out its one child in the limits left after padding and sizes itself from its own
// width and height, with the child plus padding as content. It places the child with align_offset
// in the space inside the padding. draw fills the ContainerStyle background first, then draws the
// child with the style's text colour, when given, replacing the inherited one. Space, also here,
// is an empty leaf whose size comes only from its lengths and the limits.
struct ContainerStyle {
    std::optional<Colour> text_colour;
    std::optional<Colour> background;
    float radius = 0;
};

template <typename M>
class Container final : public Widget<M> {
  public:
    explicit Container(Element<M> content) { children_[0] = std::move(content); }

    Container&& width(Length length) && {
        width_ = length;
        return std::move(*this);
    }
    Container&& height(Length length) && {
        height_ = length;
        return std::move(*this);
    }
    Container&& padding(Padding padding) && {
        padding_ = padding;
        return std::move(*this);
    }
    Container&& align_x(Alignment a) && {
        align_x_ = a;
        return std::move(*this);
    }
    Container&& align_y(Alignment a) && {
        align_y_ = a;
        return std::move(*this);
    }
    Container&& centre() && {
        align_x_ = align_y_ = Alignment::Centre;
        return std::move(*this);
    }
    Container&& style(ContainerStyle style) && {
        style_ = style;
        return std::move(*this);
    }

    Length width() const override { return width_; }
    Length height() const override { return height_; }
    std::span<Element<M>> children() override { return children_; }

    LayoutNode layout(Tree& tree, const Limits& limits, LayoutContext& context) override {
        Limits l = limits.width(width_).height(height_);
        Limits inner = l.shrink(padding_).loose();
        LayoutNode child = children_[0]->layout(tree.children[0], inner, context);
        Size content{child.bounds.width + padding_.horizontal(), child.bounds.height + padding_.vertical()};
        // Content is the child's size plus padding, so shrink lengths wrap the child: a 60 by 20
        // child with padding 10 on every side gives 80 by 40.
        Size size = l.resolve(width_, height_, content);
        // Alignment works within the size minus padding, and the result is shifted by the left or
        // top padding so the child's bounds are relative to the container's origin.
        float space_x = size.width - padding_.horizontal();
        float space_y = size.height - padding_.vertical();
        child.bounds.x = padding_.left + align_offset(align_x_, space_x, child.bounds.width);
        child.bounds.y = padding_.top + align_offset(align_y_, space_y, child.bounds.height);
        LayoutNode node{{0, 0, size.width, size.height}, {}};
        node.children.push_back(std::move(child));
        return node;
    }

    void draw(const Tree& tree, const LayoutNode& layout, DrawContext& context,
              const DrawStyle& style) const override {
        // A background with zero alpha is skipped rather than painted.
        if (style_.background && style_.background->a > 0) {
            context.painter.fill_rounded_rectangle(layout.bounds, style_.radius, *style_.background);
        }
        DrawStyle inner = style;
        if (style_.text_colour)
            inner.text_colour = *style_.text_colour;
        draw_children<M>(children_, tree, layout, context, inner);
    }

  private:
    Element<M> children_[1];
    Length width_ = Length::shrink();
    Length height_ = Length::shrink();
    Padding padding_;
    Alignment align_x_ = Alignment::Start;
    Alignment align_y_ = Alignment::Start;
    ContainerStyle style_;
};

template <typename M>
class Space final : public Widget<M> {
  public:
    Space(Length width = Length::shrink(), Length height = Length::shrink())
        : width_(width), height_(height) {}
    Length width() const override { return width_; }
    Length height() const override { return height_; }
    LayoutNode layout(Tree&, const Limits& limits, LayoutContext&) override {
        // No content size is given, so a shrink Space takes whatever resolve gives for empty
        // content.
        return LayoutNode::leaf(limits.width(width_).height(height_).resolve(width_, height_, {}));
    }
    void draw(const Tree&, const LayoutNode&, DrawContext&, const DrawStyle&) const override {}

  private:
    Length width_;
    Length height_;
};

}  // namespace gf::ui::widget
