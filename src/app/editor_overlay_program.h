// The level screen's flat layer over the node editor: the overlay of the editor (numbers, panels, toast,
// palette counts, the level-complete banner) on the GUI canvas, with the editor texts drawn as the
// tutorial's text elements and the level's dialogue drawn beside the walker. Reads the game, keeps
// nothing, takes no event.
#pragma once

#include "app/message.h"
#include "game/dialogue/text_canvas.h"
#include "game/game.h"
#include "game/tutorial/text_reveal.h"
#include "nodes/overlay/overlay_canvas.h"
#include "platform/ui/clock.h"
#include "platform/ui/widgets/canvas.h"

namespace gf::app {

class EditorOverlayProgram final : public ui::CanvasProgram<Message> {
  public:
    EditorOverlayProgram(const game::Game& game, const ui::Clock& clock, game::LetterSource& letters)
        : game_(game), clock_(clock), letters_(letters) {}

    void draw(const State&, ui::Frame& frame, const Rect& bounds, ui::Cursor) const override;
    // The same drawing on two canvases: `texts` takes the editor texts and the dialogue, `canvas` the
    // rest of the overlay (both are the frame in the game).
    void draw_on(game::TextCanvas& texts, nodes::OverlayCanvas& canvas, const Rect& bounds) const;

  private:
    const game::Game& game_;
    const ui::Clock& clock_;
    game::LetterSource& letters_;
};

}  // namespace gf::app
