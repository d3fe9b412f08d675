// The shader widget: a program turns events into an optional message, chooses the cursor, and each
// frame draws one custom primitive (see primitive.h) that renders with the GPU inside the widget's
// bounds. The program's own state lives with the widget across views.
#pragma once

#include "platform/ui/primitive.h"
#include "platform/ui/widgets/canvas.h"

#include <memory>

namespace gf::ui {

template <typename M, typename S = std::monostate>
class ShaderProgram {
public:
    using State = S;
    virtual ~ShaderProgram() = default;
    virtual State initial_state() const { return State{}; }
    virtual ProgramAction<M> update(State&, const Event&, const Rect& /*bounds*/, Cursor) const { return {}; }
    virtual MouseCursor mouse_interaction(const State&, const Rect& /*bounds*/, Cursor) const { return MouseCursor::None; }
    // The primitive of this frame; nothing draws nothing.
    virtual std::unique_ptr<Primitive> draw(const State& state, Cursor cursor, const Rect& bounds) const = 0;
};

namespace widget {

template <typename M, typename P>
class Shader final : public Widget<M> {
public:
    using State = typename P::State;
    explicit Shader(P program) : program_(std::move(program)) {}

    Shader&& width(Length length) && { width_ = length; return std::move(*this); }
    Shader&& height(Length length) && { height_ = length; return std::move(*this); }

    Length width() const override { return width_; }
    Length height() const override { return height_; }
    std::any initial_state() const override { return program_.initial_state(); }

    LayoutNode layout(Tree&, const Limits& limits, LayoutContext&) override {
        return LayoutNode::leaf(limits.width(width_).height(height_).resolve(width_, height_, {}));
    }

    EventStatus on_event(Tree& tree, const Event& event, const LayoutNode& layout, Cursor cursor, Shell<M>& shell) override {
        ProgramAction<M> action = program_.update(tree.get<State>(), event, layout.bounds, cursor);
        if (action.message) shell.publish(std::move(*action.message));
        return action.status;
    }

    MouseCursor mouse_interaction(const Tree& tree, const LayoutNode& layout, Cursor cursor) const override {
        return program_.mouse_interaction(tree.get<State>(), layout.bounds, cursor);
    }

    void draw(const Tree& tree, const LayoutNode& layout, DrawContext& context, const DrawStyle&) const override {
        if (auto primitive = program_.draw(tree.get<State>(), context.cursor, layout.bounds)) {
            context.painter.list().add_primitive(std::move(primitive), layout.bounds);
        }
    }

private:
    P program_;
    Length width_ = Length::fill();
    Length height_ = Length::fill();
};

}  // namespace widget
}  // namespace gf::ui
