// The tutorial's layer over the level screen: its texts, and the arrow that blinks (0.4 s shown, 0.4 s
// hidden) above the part of the screen it points at while the tutorial waits for a click. Any mouse
// press while the arrow shows continues the tutorial; the press is not kept, so it also reaches the
// editor below. `TutorialOverlayProgram` puts the overlay on the GUI canvas for an application whose
// message wraps the game's.
#pragma once

#include "game/tutorial/tutorial_state.h"
#include "platform/ui/clock.h"
#include "platform/ui/widgets/canvas.h"

#include <functional>

namespace gf::game {

// Where the arrow's tip points for each anchor, on the level screen's area.
Vec2 arrow_anchor(TextBaseline anchor, const TextLayoutArea& area);

class TutorialOverlay {
  public:
    TutorialOverlay(const TutorialState& state, const ui::Clock& clock, LetterSource& letters)
        : state_(state), clock_(clock), letters_(letters) {}

    void draw(TextCanvas& canvas) const;
    ui::ProgramAction<world::GameMessage> update(const ui::Event& event) const;

  private:
    const TutorialState& state_;
    const ui::Clock& clock_;
    LetterSource& letters_;
};

template <typename M>
class TutorialOverlayProgram final : public ui::CanvasProgram<M> {
  public:
    using State = typename ui::CanvasProgram<M>::State;
    TutorialOverlayProgram(TutorialOverlay overlay, std::function<M(world::GameMessage)> wrap)
        : overlay_(overlay), wrap_(std::move(wrap)) {}

    void draw(const State&, ui::Frame& frame, const Rect&, ui::Cursor) const override {
        FrameCanvas canvas(frame);
        overlay_.draw(canvas);
    }
    ui::ProgramAction<M> update(State&, const ui::Event& event, const Rect&, ui::Cursor) const override {
        ui::ProgramAction<world::GameMessage> action = overlay_.update(event);
        ui::ProgramAction<M> out{.status = action.status};
        if (action.message)
            out.message = wrap_(std::move(*action.message));
        return out;
    }

  private:
    TutorialOverlay overlay_;
    std::function<M(world::GameMessage)> wrap_;
};

}  // namespace gf::game
