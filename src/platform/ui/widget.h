// Widgets and elements: the tree that `view` builds from the application state on every redraw.
//
// A widget lays itself out, draws through the painter, handles events (publishing messages through the
// shell) and names the cursor it wants. What a widget must remember between views (a button's press, a
// canvas program's own state) lives in a `Tree` node kept by the runner and matched to the new tree by
// position and widget type, so rebuilding the view every frame keeps it.
#pragma once

#include "platform/ui/clock.h"
#include "platform/ui/event.h"
#include "platform/ui/layout.h"
#include "platform/ui/painter.h"

#include <any>
#include <memory>
#include <span>
#include <typeinfo>
#include <utility>
#include <vector>

namespace gf::ui {

struct Tree {
    const std::type_info* tag = nullptr;
    std::any state;
    std::vector<Tree> children;

    template <typename T>
    T& get() {
        return *std::any_cast<T>(&state);
    }
    template <typename T>
    const T& get() const {
        return *std::any_cast<T>(&state);
    }
};

// What layout may ask: text measurement with the program's default font.
struct LayoutContext {
    TextSystem& text;
};

// What drawing is given besides the painter: the inherited text colour, the pointer and the instant.
struct DrawStyle {
    Colour text_colour = Colour::white();
};

struct DrawContext {
    Painter& painter;
    Cursor cursor;
    Instant now;
    Rect viewport;  // the window in logical pixels
};

// Collects the messages that widgets publish while handling one event.
template <typename M>
class Shell {
  public:
    explicit Shell(std::vector<M>& messages) : messages_(messages) {}
    void publish(M message) { messages_.push_back(std::move(message)); }
    void request_redraw() { redraw_ = true; }
    bool redraw_requested() const { return redraw_; }

  private:
    std::vector<M>& messages_;
    bool redraw_ = false;
};

template <typename M>
class Element;

template <typename M>
class Widget {
  public:
    virtual ~Widget() = default;

    virtual Length width() const { return Length::shrink(); }
    virtual Length height() const { return Length::shrink(); }

    // The state a new tree node starts with; empty for widgets without state.
    virtual std::any initial_state() const { return {}; }
    virtual std::span<Element<M>> children() { return {}; }
    // Brings the tree node's children in line with this widget's (see `diff`).
    virtual void diff_children(Tree& tree);

    virtual LayoutNode layout(Tree& tree, const Limits& limits, LayoutContext& context) = 0;
    virtual void draw(const Tree& tree, const LayoutNode& layout, DrawContext& context,
                      const DrawStyle& style) const = 0;
    virtual EventStatus on_event(Tree& tree, const Event& event, const LayoutNode& layout, Cursor cursor,
                                 Shell<M>& shell) {
        return propagate(tree, event, layout, cursor, shell);
    }
    virtual MouseCursor mouse_interaction(const Tree& tree, const LayoutNode& layout, Cursor cursor) const;

  protected:
    // Offers the event to the children, last (topmost) first, until one captures it.
    EventStatus propagate(Tree& tree, const Event& event, const LayoutNode& layout, Cursor cursor,
                          Shell<M>& shell);
};

// An owned widget of any kind.
template <typename M>
class Element {
  public:
    Element() = default;
    template <typename W>
    requires std::derived_from<std::decay_t<W>, Widget<M>> Element(W&& widget)
        : widget_(std::make_unique<std::decay_t<W>>(std::forward<W>(widget))) {}

    Widget<M>& widget() { return *widget_; }
    const Widget<M>& widget() const { return *widget_; }
    Widget<M>* operator->() { return widget_.get(); }
    const Widget<M>* operator->() const { return widget_.get(); }
    explicit operator bool() const { return widget_ != nullptr; }

  private:
    std::unique_ptr<Widget<M>> widget_;
};

template <typename M>
Tree make_tree(Widget<M>& widget) {
    Tree tree{&typeid(widget), widget.initial_state(), {}};
    widget.diff_children(tree);
    return tree;
}

// Keeps the node when the widget at this place is of the same type, else starts it anew.
template <typename M>
void diff(Tree& tree, Widget<M>& widget) {
    if (tree.tag == nullptr || *tree.tag != typeid(widget)) {
        tree = make_tree(widget);
        return;
    }
    widget.diff_children(tree);
}

template <typename M>
void Widget<M>::diff_children(Tree& tree) {
    std::span<Element<M>> kids = children();
    tree.children.resize(kids.size());
    for (std::size_t i = 0; i < kids.size(); ++i)
        diff(tree.children[i], kids[i].widget());
}

template <typename M>
EventStatus Widget<M>::propagate(Tree& tree, const Event& event, const LayoutNode& layout, Cursor cursor,
                                 Shell<M>& shell) {
    std::span<Element<M>> kids = children();
    for (std::size_t i = kids.size(); i-- > 0;) {
        if (i >= tree.children.size() || i >= layout.children.size())
            continue;
        if (kids[i]->on_event(tree.children[i], event, layout.children[i], cursor, shell) ==
            EventStatus::Captured) {
            return EventStatus::Captured;
        }
    }
    return EventStatus::Ignored;
}

template <typename M>
MouseCursor Widget<M>::mouse_interaction(const Tree& tree, const LayoutNode& layout, Cursor cursor) const {
    auto kids = const_cast<Widget<M>*>(this)->children();
    for (std::size_t i = kids.size(); i-- > 0;) {
        if (i >= tree.children.size() || i >= layout.children.size())
            continue;
        MouseCursor wanted = kids[i]->mouse_interaction(tree.children[i], layout.children[i], cursor);
        if (wanted != MouseCursor::None)
            return wanted;
    }
    return MouseCursor::None;
}

// Draws the children in order (bottom first).
template <typename M>
void draw_children(std::span<const Element<M>> kids, const Tree& tree, const LayoutNode& layout,
                   DrawContext& context, const DrawStyle& style) {
    for (std::size_t i = 0; i < kids.size(); ++i) {
        if (i >= tree.children.size() || i >= layout.children.size())
            continue;
        kids[i]->draw(tree.children[i], layout.children[i], context, style);
    }
}

}  // namespace gf::ui
