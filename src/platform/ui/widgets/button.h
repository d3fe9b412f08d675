// A button: content on a styled background that publishes its message when pressed and released over
// it with the left button. Without a message it is disabled. Hover and press change its look.
#pragma once

#include "platform/ui/theme.h"
#include "platform/ui/widget.h"

#include <optional>

namespace gf::ui::widget {

// Wraps one content element, lays it out inside the padding and centres it, and draws a rounded
// background whose look comes from the theme's button_appearance for the chosen style and the
// current status. The pressed flag lives in ButtonState in the widget's tree node. on_event sets
// it on a left press over the bounds and clears it on a left release or when the cursor leaves,
// publishing the message only when the release is still over the button. status turns the message,
// the cursor and that flag into the look that draw uses, and the setters are rvalue-qualified so
// they chain on a temporary.
struct ButtonState {
    bool pressed = false;
};

template <typename M>
class Button final : public Widget<M> {
  public:
    explicit Button(Element<M> content) { children_[0] = std::move(content); }

    Button&& on_press(M message) && {
        on_press_ = std::move(message);
        return std::move(*this);
    }
    Button&& style(ButtonStyle style) && {
        style_ = style;
        return std::move(*this);
    }
    Button&& padding(Padding padding) && {
        padding_ = padding;
        return std::move(*this);
    }
    Button&& width(Length length) && {
        width_ = length;
        return std::move(*this);
    }
    Button&& height(Length length) && {
        height_ = length;
        return std::move(*this);
    }

    Length width() const override { return width_; }
    Length height() const override { return height_; }
    std::any initial_state() const override { return ButtonState{}; }
    std::span<Element<M>> children() override { return children_; }

    // Disabled is checked first, so a button without a message never looks hovered or pressed.
    // Pressed needs both the flag and the cursor over the bounds: dragging off after a press shows
    // Active, and coming back shows Pressed again.
    ButtonStatus status(const Tree& tree, const LayoutNode& layout, Cursor cursor) const {
        if (!on_press_)
            return ButtonStatus::Disabled;
        bool over = cursor.is_over(layout.bounds);
        if (over && tree.get<ButtonState>().pressed)
            return ButtonStatus::Pressed;
        if (over)
            return ButtonStatus::Hovered;
        return ButtonStatus::Active;
    }

    LayoutNode layout(Tree& tree, const Limits& limits, LayoutContext& context) override {
        Limits l = limits.width(width_).height(height_);
        LayoutNode child = children_[0]->layout(tree.children[0], l.shrink(padding_).loose(), context);
        // Shrink lengths take the child's size plus padding; for example, a 40-wide child with 20
        // of horizontal padding asks for 60.
        Size size = l.resolve(
            width_, height_,
            {child.bounds.width + padding_.horizontal(), child.bounds.height + padding_.vertical()});
        // Centres the child in the room inside the padding, relative to the button's own origin:
        // with width 100, left padding 10, horizontal padding 20 and a 40-wide child, x = 10 +
        // (100 - 20 - 40) / 2 = 30.
        child.bounds.x = padding_.left + (size.width - padding_.horizontal() - child.bounds.width) / 2;
        child.bounds.y = padding_.top + (size.height - padding_.vertical() - child.bounds.height) / 2;
        LayoutNode node{{0, 0, size.width, size.height}, {}};
        node.children.push_back(std::move(child));
        return node;
    }

    EventStatus on_event(Tree& tree, const Event& event, const LayoutNode& layout, Cursor cursor,
                         Shell<M>& shell) override {
        if (!on_press_)
            return EventStatus::Ignored;
        auto& state = tree.get<ButtonState>();
        const auto* mouse_event = std::get_if<MouseEvent>(&event);
        if (mouse_event == nullptr)
            return EventStatus::Ignored;
        if (const auto* pressed = std::get_if<mouse::ButtonPressed>(mouse_event)) {
            // A press outside the bounds, or with another mouse button, is left for other widgets.
            if (pressed->button == MouseButton::Left && cursor.is_over(layout.bounds)) {
                state.pressed = true;
                return EventStatus::Captured;
            }
        } else if (const auto* released = std::get_if<mouse::ButtonReleased>(mouse_event)) {
            // Only a release that follows a press here counts. The flag is cleared either way, and
            // releasing off the button cancels without publishing.
            if (released->button == MouseButton::Left && state.pressed) {
                state.pressed = false;
                if (cursor.is_over(layout.bounds))
                    shell.publish(*on_press_);
                return EventStatus::Captured;
            }
        } else if (std::holds_alternative<mouse::CursorLeft>(*mouse_event)) {
            // Clearing on leave means a later release will not publish; the event itself still
            // goes on as Ignored.
            state.pressed = false;
        }
        return EventStatus::Ignored;
    }

    MouseCursor mouse_interaction(const Tree&, const LayoutNode& layout, Cursor cursor) const override {
        return on_press_ && cursor.is_over(layout.bounds) ? MouseCursor::Pointer : MouseCursor::None;
    }

    void draw(const Tree& tree, const LayoutNode& layout, DrawContext& context,
              const DrawStyle& style) const override {
        ButtonAppearance look = button_appearance(palette(), style_, status(tree, layout, context.cursor));
        if (look.background)
            context.painter.fill_rounded_rectangle(layout.bounds, look.radius, *look.background);
        DrawStyle inner = style;
        inner.text_colour = look.text_colour;
        draw_children<M>(children_, tree, layout, context, inner);
    }

  private:
    Element<M> children_[1];
    std::optional<M> on_press_;
    ButtonStyle style_ = ButtonStyle::Primary;
    Padding padding_ = Padding::symmetric(5, 10);
    Length width_ = Length::shrink();
    Length height_ = Length::shrink();
};

}  // namespace gf::ui::widget
