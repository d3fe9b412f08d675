// The 2-D canvas: a program draws paths, fills, strokes and texts into a frame the size of the widget,
// handles events (publishing an optional message) and chooses the cursor. The program's own state lives
// with the widget across views, starting from `initial_state` when the canvas first appears.
//
//   struct Overlay : ui::CanvasProgram<Message> {
//       void draw(const State&, ui::Frame& frame, Rect, ui::Cursor) const override { ... }
//   };
//   ui::widget::Canvas<Message, Overlay>(Overlay{...}).width(ui::Length::fill())
#pragma once

#include "platform/ui/widget.h"

#include <optional>
#include <variant>

namespace gf::ui {

// What a canvas or shader program did with an event.
template <typename M>
struct ProgramAction {
    EventStatus status = EventStatus::Ignored;
    std::optional<M> message;

    static ProgramAction capture(std::optional<M> message = std::nullopt) {
        return {EventStatus::Captured, std::move(message)};
    }
    static ProgramAction publish(M message) { return {EventStatus::Ignored, std::move(message)}; }
};

// The canvas's frame: drawing in coordinates with the origin at the canvas's top-left corner.
class Frame {
  public:
    Frame(Painter& painter, Size size) : painter_(painter), size_(size) {}

    Size size() const { return size_; }
    float width() const { return size_.width; }
    float height() const { return size_.height; }
    Vec2 centre() const { return {size_.width / 2, size_.height / 2}; }

    void fill(const Path& path, const Fill& fill) { painter_.fill(path, fill); }
    void fill(const Path& path, Colour colour) { painter_.fill(path, Fill{colour}); }
    void stroke(const Path& path, const Stroke& stroke) { painter_.stroke(path, stroke); }
    void fill_rectangle(Vec2 top_left, Size size, const Fill& fill) {
        painter_.fill_rectangle(top_left, size, fill);
    }
    void fill_text(const Text& text) { painter_.draw_text(text); }
    Size measure_text(std::string_view content, const text::Font& font, float size, LineHeight line_height,
                      std::optional<float> max_width) {
        return painter_.measure_text(content, font, size, line_height, max_width);
    }

  private:
    Painter& painter_;
    Size size_;
};

template <typename M, typename S = std::monostate>
class CanvasProgram {
  public:
    using State = S;
    virtual ~CanvasProgram() = default;
    virtual State initial_state() const { return State{}; }
    virtual ProgramAction<M> update(State&, const Event&, const Rect& /*bounds*/, Cursor) const { return {}; }
    virtual void draw(const State& state, Frame& frame, const Rect& bounds, Cursor cursor) const = 0;
    virtual MouseCursor mouse_interaction(const State&, const Rect& /*bounds*/, Cursor) const {
        return MouseCursor::None;
    }
};

namespace widget {

// What the canvas and shader widgets share: a program with its own state kept in the tree across
// views, the widget's size, and the program's say over events and the cursor. `Derived` is the widget,
// so that the size setters chain on it.
template <typename M, typename P, typename Derived>
class ProgramWidget : public Widget<M> {
  public:
    using State = typename P::State;
    explicit ProgramWidget(P program) : program_(std::move(program)) {}

    Derived&& width(Length length) && {
        width_ = length;
        return static_cast<Derived&&>(*this);
    }
    Derived&& height(Length length) && {
        height_ = length;
        return static_cast<Derived&&>(*this);
    }

    Length width() const override { return width_; }
    Length height() const override { return height_; }
    std::any initial_state() const override { return program_.initial_state(); }

    LayoutNode layout(Tree&, const Limits& limits, LayoutContext&) override {
        return LayoutNode::leaf(limits.width(width_).height(height_).resolve(width_, height_, {}));
    }

    EventStatus on_event(Tree& tree, const Event& event, const LayoutNode& layout, Cursor cursor,
                         Shell<M>& shell) override {
        ProgramAction<M> action = program_.update(tree.get<State>(), event, layout.bounds, cursor);
        if (action.message)
            shell.publish(std::move(*action.message));
        return action.status;
    }

    MouseCursor mouse_interaction(const Tree& tree, const LayoutNode& layout, Cursor cursor) const override {
        return program_.mouse_interaction(tree.get<State>(), layout.bounds, cursor);
    }

  protected:
    const P& program() const { return program_; }

  private:
    P program_;
    Length width_ = Length::fill();
    Length height_ = Length::fill();
};

template <typename M, typename P>
class Canvas final : public ProgramWidget<M, P, Canvas<M, P>> {
  public:
    using State = typename P::State;
    using ProgramWidget<M, P, Canvas<M, P>>::ProgramWidget;

    void draw(const Tree& tree, const LayoutNode& layout, DrawContext& context,
              const DrawStyle&) const override {
        Painter& painter = context.painter;
        Vec2 saved = painter.offset();
        painter.list().push_clip(layout.bounds);
        painter.set_offset(saved + layout.bounds.position());
        Frame frame(painter, layout.bounds.size());
        this->program().draw(tree.get<State>(), frame, layout.bounds, context.cursor);
        painter.set_offset(saved);
        painter.list().pop_clip();
    }
};

}  // namespace widget
}  // namespace gf::ui
