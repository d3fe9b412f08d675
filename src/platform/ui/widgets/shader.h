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
    virtual MouseCursor mouse_interaction(const State&, const Rect& /*bounds*/, Cursor) const {
        return MouseCursor::None;
    }
    // The primitive of this frame; nothing draws nothing.
    virtual std::unique_ptr<Primitive> draw(const State& state, Cursor cursor, const Rect& bounds) const = 0;
};

namespace widget {

template <typename M, typename P>
class Shader final : public ProgramWidget<M, P, Shader<M, P>> {
  public:
    using State = typename P::State;
    using ProgramWidget<M, P, Shader<M, P>>::ProgramWidget;

    void draw(const Tree& tree, const LayoutNode& layout, DrawContext& context,
              const DrawStyle&) const override {
        if (auto primitive = this->program().draw(tree.get<State>(), context.cursor, layout.bounds)) {
            context.painter.list().add_primitive(std::move(primitive), layout.bounds);
        }
    }
};

}  // namespace widget
}  // namespace gf::ui
