// Columns and rows: children one after another, with spacing, padding and alignment across.
#pragma once

#include "platform/ui/widget.h"

#include <vector>

namespace gf::ui::widget {

// Flex keeps its children in order and fixes its axis by the template parameter; Column and Row
// are the vertical and horizontal forms. layout hands the shared flex routine the options and two
// callbacks: one gives each child's length along the axis, and the other lays a child out in the
// limits the routine chose. draw then draws the children where that layout put them.
template <typename M, Axis kAxis>
class Flex final : public Widget<M> {
  public:
    Flex() = default;
    explicit Flex(std::vector<Element<M>> children) : children_(std::move(children)) {}

    Flex&& push(Element<M> child) && {
        children_.push_back(std::move(child));
        return std::move(*this);
    }
    // Unlike push, add changes the flex in place, for building children in a loop.
    void add(Element<M> child) { children_.push_back(std::move(child)); }
    Flex&& spacing(float pixels) && {
        options_.spacing = pixels;
        return std::move(*this);
    }
    Flex&& padding(Padding padding) && {
        options_.padding = padding;
        return std::move(*this);
    }
    Flex&& width(Length length) && {
        options_.width = length;
        return std::move(*this);
    }
    Flex&& height(Length length) && {
        options_.height = length;
        return std::move(*this);
    }
    Flex&& align_items(Alignment alignment) && {
        options_.align_items = alignment;
        return std::move(*this);
    }

    Length width() const override { return options_.width; }
    Length height() const override { return options_.height; }
    std::span<Element<M>> children() override { return children_; }

    LayoutNode layout(Tree& tree, const Limits& limits, LayoutContext& context) override {
        FlexOptions options = options_;
        // The axis is set on a copy each time, so it always matches kAxis and options_ stays
        // untouched.
        options.axis = kAxis;
        return flex(
            options, limits, children_.size(),
            [&](std::size_t i) {
                return kAxis == Axis::Vertical ? children_[i]->height() : children_[i]->width();
            },
            [&](std::size_t i, const Limits& child) {
                // Child i is laid out against tree.children[i], so the tree's children must follow
                // children_ in order.
                return children_[i]->layout(tree.children[i], child, context);
            });
    }

    void draw(const Tree& tree, const LayoutNode& layout, DrawContext& context,
              const DrawStyle& style) const override {
        draw_children<M>(children_, tree, layout, context, style);
    }

  private:
    std::vector<Element<M>> children_;
    FlexOptions options_;
};

template <typename M>
using Column = Flex<M, Axis::Vertical>;
template <typename M>
using Row = Flex<M, Axis::Horizontal>;

}  // namespace gf::ui::widget
