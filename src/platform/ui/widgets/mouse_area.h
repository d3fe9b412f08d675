// A mouse area: publishes messages for presses, releases, entering and leaving over its content, and
// sets the cursor shown over it.
#pragma once

#include "platform/ui/widget.h"

#include <functional>
#include <optional>

namespace gf::ui::widget {

// MouseArea wraps one child, reports the child's lengths as its own and passes the child's layout
// through. Each event goes to the child first. Only when the child does not capture it does the
// area track hovering in MouseAreaState, publishing on_enter or on_exit when that changes, and
// publish the matching press or release message over its bounds. The cursor shown is the child's
// unless that is None. Responsive, also here, builds its content at layout time from the room it
// is given.
struct MouseAreaState {
    bool hovered = false;
};

template <typename M>
class MouseArea final : public Widget<M> {
  public:
    explicit MouseArea(Element<M> content) { children_[0] = std::move(content); }

    MouseArea&& on_press(M m) && {
        on_press_ = std::move(m);
        return std::move(*this);
    }
    MouseArea&& on_release(M m) && {
        on_release_ = std::move(m);
        return std::move(*this);
    }
    MouseArea&& on_right_press(M m) && {
        on_right_press_ = std::move(m);
        return std::move(*this);
    }
    MouseArea&& on_middle_press(M m) && {
        on_middle_press_ = std::move(m);
        return std::move(*this);
    }
    MouseArea&& on_enter(M m) && {
        on_enter_ = std::move(m);
        return std::move(*this);
    }
    MouseArea&& on_exit(M m) && {
        on_exit_ = std::move(m);
        return std::move(*this);
    }
    MouseArea&& interaction(MouseCursor cursor) && {
        interaction_ = cursor;
        return std::move(*this);
    }

    Length width() const override { return children_[0]->width(); }
    Length height() const override { return children_[0]->height(); }
    std::any initial_state() const override { return MouseAreaState{}; }
    std::span<Element<M>> children() override { return children_; }

    LayoutNode layout(Tree& tree, const Limits& limits, LayoutContext& context) override {
        LayoutNode child = children_[0]->layout(tree.children[0], limits, context);
        LayoutNode node{child.bounds, {}};
        // The node takes the child's bounds and the child is moved to 0,0, so the child sits at
        // the area's origin and the area has exactly the child's size.
        child.bounds.x = child.bounds.y = 0;
        node.children.push_back(std::move(child));
        return node;
    }

    EventStatus on_event(Tree& tree, const Event& event, const LayoutNode& layout, Cursor cursor,
                         Shell<M>& shell) override {
        if (this->propagate(tree, event, layout, cursor, shell) == EventStatus::Captured)
            return EventStatus::Captured;
        auto& state = tree.get<MouseAreaState>();
        bool over = cursor.is_over(layout.bounds);
        const auto* mouse_event = std::get_if<MouseEvent>(&event);
        if (mouse_event == nullptr)
            return EventStatus::Ignored;
        // A leave is handled like a move: the hover flag follows cursor.is_over, and a message
        // goes out only when the flag changes. These events stay Ignored so other widgets see them
        // too.
        if (std::holds_alternative<mouse::CursorMoved>(*mouse_event) ||
            std::holds_alternative<mouse::CursorLeft>(*mouse_event)) {
            if (over != state.hovered) {
                state.hovered = over;
                const auto& message = over ? on_enter_ : on_exit_;
                if (message)
                    shell.publish(*message);
            }
            return EventStatus::Ignored;
        }
        // Presses and releases outside the bounds are not the area's.
        if (!over)
            return EventStatus::Ignored;
        const std::optional<M>* message = nullptr;
        if (const auto* pressed = std::get_if<mouse::ButtonPressed>(mouse_event)) {
            // Left, right and middle presses each have their own message; any other button maps to
            // none.
            message = pressed->button == MouseButton::Left     ? &on_press_
                      : pressed->button == MouseButton::Right  ? &on_right_press_
                      : pressed->button == MouseButton::Middle ? &on_middle_press_
                                                               : nullptr;
        } else if (const auto* released = std::get_if<mouse::ButtonReleased>(mouse_event)) {
            if (released->button == MouseButton::Left)
                message = &on_release_;
        }
        // The event is captured only when a message was set and published; a press with no
        // matching message passes on.
        if (message != nullptr && *message) {
            shell.publish(**message);
            return EventStatus::Captured;
        }
        return EventStatus::Ignored;
    }

    MouseCursor mouse_interaction(const Tree& tree, const LayoutNode& layout, Cursor cursor) const override {
        // The child's cursor wins; the area's own cursor shows only where the child reports none.
        MouseCursor inner = Widget<M>::mouse_interaction(tree, layout, cursor);
        if (inner != MouseCursor::None)
            return inner;
        return cursor.is_over(layout.bounds) ? interaction_ : MouseCursor::None;
    }

    void draw(const Tree& tree, const LayoutNode& layout, DrawContext& context,
              const DrawStyle& style) const override {
        draw_children<M>(children_, tree, layout, context, style);
    }

  private:
    Element<M> children_[1];
    std::optional<M> on_press_, on_release_, on_right_press_, on_middle_press_, on_enter_, on_exit_;
    MouseCursor interaction_ = MouseCursor::None;
};

// Responsive always fills both axes and creates its content in layout by calling view_ with the
// room given, so children() is empty until the first layout.
template <typename M>
class Responsive final : public Widget<M> {
  public:
    // `view` builds the content for the room the area gets.
    explicit Responsive(std::function<Element<M>(Size)> view) : view_(std::move(view)) {}

    Length width() const override { return Length::fill(); }
    Length height() const override { return Length::fill(); }
    std::span<Element<M>> children() override {
        return content_[0] ? std::span<Element<M>>(content_, 1) : std::span<Element<M>>();
    }
    // The content exists only once the room is known, so the node's child is matched at layout.
    void diff_children(Tree& tree) override { tree.children.resize(1); }

    LayoutNode layout(Tree& tree, const Limits& limits, LayoutContext& context) override {
        // Resolving fill lengths with no content gives the full room the limits allow.
        Size room = limits.resolve(Length::fill(), Length::fill(), {});
        content_[0] = view_(room);
        tree.children.resize(1);
        // The node is resized to one child and diffed against the freshly built widget before that
        // widget's layout reads it.
        diff(tree.children[0], content_[0].widget());
        // The content may use up to the room, with the default minimum.
        LayoutNode child = content_[0]->layout(tree.children[0], Limits{{}, room}, context);
        LayoutNode node{{0, 0, room.width, room.height}, {}};
        node.children.push_back(std::move(child));
        return node;
    }

    void draw(const Tree& tree, const LayoutNode& layout, DrawContext& context,
              const DrawStyle& style) const override {
        // Before the first layout there is no content, so nothing is drawn.
        if (content_[0])
            draw_children<M>(content_, tree, layout, context, style);
    }

  private:
    std::function<Element<M>(Size)> view_;
    Element<M> content_[1];
};

}  // namespace gf::ui::widget
