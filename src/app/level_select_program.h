// The level select's layers in the window: the shader widget that draws the map (machines, previews,
// tubes, strands, the character and the flight into a level) and turns the pointer into the map's
// messages, and above it the flat layer of level names, scores, dialogue and links.
//
//   stack.push(level_select_layers(game, clock));
//
// Both read the running game's `LevelSelectState` and keep nothing of their own. No event is captured,
// so the level screen stacked above still sees every event.
#pragma once

#include "app/message.h"
#include "game/game.h"
#include "platform/ui/clock.h"
#include "platform/ui/widgets/canvas.h"
#include "platform/ui/widgets/shader.h"

namespace gf::app {

class LevelSelectProgram final : public ui::ShaderProgram<Message> {
  public:
    LevelSelectProgram(const game::Game& game, const ui::Clock& clock) : game_(game), clock_(clock) {}

    ui::ProgramAction<Message> update(State&, const ui::Event& event, const Rect& bounds,
                                      ui::Cursor cursor) const override;
    ui::MouseCursor mouse_interaction(const State&, const Rect&, ui::Cursor) const override;
    std::unique_ptr<ui::Primitive> draw(const State&, ui::Cursor, const Rect& bounds) const override;

  private:
    const game::Game& game_;
    const ui::Clock& clock_;
};

class LevelSelectOverlayProgram final : public ui::CanvasProgram<Message> {
  public:
    LevelSelectOverlayProgram(const game::Game& game, const ui::Clock& clock) : game_(game), clock_(clock) {}

    void draw(const State&, ui::Frame& frame, const Rect& bounds, ui::Cursor) const override;

  private:
    const game::Game& game_;
    const ui::Clock& clock_;
};

// The map under its texts, filling the window.
ui::Element<Message> level_select_layers(const game::Game& game, const ui::Clock& clock);

}  // namespace gf::app
