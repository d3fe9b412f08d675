// A stack: children on top of each other, the first at the bottom. Events reach the topmost first.
#pragma once

#include "platform/ui/widget.h"

#include <vector>

namespace gf::ui::widget {

// Stack lays every child out in the same limits and sizes itself to cover the widest and the
// tallest of them. The children keep the positions their own layouts give. draw goes through the
// children in order, so later ones paint over earlier ones.
template <typename M>
class Stack final : public Widget<M> {
  public:
    Stack() = default;
    explicit Stack(std::vector<Element<M>> children) : children_(std::move(children)) {}

    Stack&& push(Element<M> child) && {
        children_.push_back(std::move(child));
        return std::move(*this);
    }
    Stack&& width(Length length) && {
        width_ = length;
        return std::move(*this);
    }
    Stack&& height(Length length) && {
        height_ = length;
        return std::move(*this);
    }

    Length width() const override { return width_; }
    Length height() const override { return height_; }
    std::span<Element<M>> children() override { return children_; }

    LayoutNode layout(Tree& tree, const Limits& limits, LayoutContext& context) override {
        Limits l = limits.width(width_).height(height_);
        // Children see the stack's own size when it has one, else the room it was given.
        Size room = l.resolve(width_, height_, {});
        // A shrink axis passes the stack's maximum through, while a fixed or fill axis passes the
        // resolved size as each child's maximum. The minimum stays at its default.
        Limits child_limits{{},
                            {width_.kind == Length::Kind::Shrink ? l.max.width : room.width,
                             height_.kind == Length::Kind::Shrink ? l.max.height : room.height}};
        LayoutNode node;
        Size content;
        for (std::size_t i = 0; i < children_.size(); ++i) {
            node.children.push_back(children_[i]->layout(tree.children[i], child_limits, context));
            // Content is the largest width and the largest height over all children, which may
            // come from different children; with no children it stays the default size.
            content.width = std::max(content.width, node.children.back().bounds.width);
            content.height = std::max(content.height, node.children.back().bounds.height);
        }
        Size size = l.resolve(width_, height_, content);
        node.bounds = {0, 0, size.width, size.height};
        return node;
    }

    void draw(const Tree& tree, const LayoutNode& layout, DrawContext& context,
              const DrawStyle& style) const override {
        draw_children<M>(children_, tree, layout, context, style);
    }

  private:
    std::vector<Element<M>> children_;
    Length width_ = Length::shrink();
    Length height_ = Length::shrink();
};

}  // namespace gf::ui::widget
