// The intro's view: the 3-D scene's shader widget with the story texts' canvas on top, in the largest
// 16:9 area that fits the window, centred on black.
//
//   auto view = gf::intro::intro_view<Message>(intro, clock.now(), black_background(),
//                                              [](std::string name) { return Message{NameEntered{name}}; });
//
// The canvas keeps the name being edited as its own state (starting from "rodedad" whenever it
// appears) and sends the message made by `on_name` when Enter is pressed at the prompt. Both programs
// draw the state as it stands at the instant the view was built, which is every frame.
#pragma once

#include "game/dialogue/text_canvas.h"
#include "intro/intro_frame.h"
#include "intro/intro_primitive.h"
#include "intro/intro_text.h"
#include "platform/ui/widgets/canvas.h"
#include "platform/ui/widgets/container.h"
#include "platform/ui/widgets/mouse_area.h"
#include "platform/ui/widgets/shader.h"
#include "platform/ui/widgets/stack.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace gf::intro {

// The 16:9 area of a window of `width` by `height`: the full height when the window is wider than
// 16:9, else the full width.
Size letterbox(float width, float height);

template <typename M>
using NameMessage = std::function<M(std::string name)>;

// The 3-D scene under the texts.
template <typename M>
class IntroProgram final : public ui::ShaderProgram<M> {
  public:
    IntroProgram(IntroState intro, Instant now) : intro_(std::move(intro)), now_(now) {}

    std::unique_ptr<ui::Primitive> draw(const std::monostate&, ui::Cursor,
                                        const Rect& bounds) const override {
        auto frame = intro_frame(intro_, bounds.width, bounds.height, now_);
        if (!frame)
            return nullptr;
        return std::make_unique<IntroPrimitive>(*frame);
    }

  private:
    IntroState intro_;
    Instant now_;
};

// The story texts and the naming prompt; its state is the edit buffer.
template <typename M>
class IntroTextProgram final : public ui::CanvasProgram<M, std::string> {
  public:
    IntroTextProgram(IntroState intro, Instant now, NameMessage<M> on_name)
        : intro_(std::move(intro)), now_(now), on_name_(std::move(on_name)) {}

    std::string initial_state() const override { return kStartingName; }

    ui::ProgramAction<M> update(std::string& buffer, const ui::Event& event, const Rect&,
                                ui::Cursor) const override {
        EditOutcome outcome = edit_name(intro_.phase, buffer, event);
        if (outcome.entered)
            return ui::ProgramAction<M>::capture(on_name_(std::move(*outcome.entered)));
        if (outcome.captured)
            return ui::ProgramAction<M>::capture();
        return {};
    }

    void draw(const std::string& buffer, ui::Frame& frame, const Rect&, ui::Cursor) const override {
        game::FrameCanvas canvas(frame);
        // New random letters about thirty times a second while a line scrambles in.
        const auto tick = intro_.in_phase(now_) / std::chrono::milliseconds(33);
        game::LetterSource letters(static_cast<std::uint32_t>(tick) * 2654435761u + intro_.phase);
        draw_intro_text(canvas, intro_, buffer, now_, letters);
    }

  private:
    IntroState intro_;
    Instant now_;
    NameMessage<M> on_name_;
};

// The letterboxed stack for a room of `room`, centred in a container of `style` that fills it.
template <typename M>
ui::Element<M> intro_area(const IntroState& intro, Instant now, Size room, ui::widget::ContainerStyle style,
                          NameMessage<M> on_name) {
    using namespace ui::widget;
    const Size area = letterbox(room.width, room.height);
    auto stack =
        Stack<M>()
            .width(ui::Length::fixed(area.width))
            .height(ui::Length::fixed(area.height))
            .push(Shader<M, IntroProgram<M>>(IntroProgram<M>(intro, now)))
            .push(Canvas<M, IntroTextProgram<M>>(IntroTextProgram<M>(intro, now, std::move(on_name))));
    return Container<M>(ui::Element<M>(std::move(stack)))
        .width(ui::Length::fill())
        .height(ui::Length::fill())
        .centre()
        .style(style);
}

// IntroState::view: the intro filling the window.
template <typename M>
ui::Element<M> intro_view(const IntroState& intro, Instant now, ui::widget::ContainerStyle style,
                          NameMessage<M> on_name) {
    return ui::Element<M>(ui::widget::Responsive<M>(
        [intro, now, style, on_name](Size room) { return intro_area<M>(intro, now, room, style, on_name); }));
}

}  // namespace gf::intro
