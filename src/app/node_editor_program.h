// The level screen's shader widget: the node editor, the scene square in the top-right corner and the
// three editor buttons beside it. `NodeEditorProgram` turns pointer, button, wheel, key and window
// events into `Message::Game` (a game message and, for presses and moves, a second one about the scene
// square or the buttons), chooses the cursor, and every frame builds the one `ActiveLevelPrimitive`
// that the renderer draws the whole screen from.
//
//   ui::widget::Shader<Message, NodeEditorProgram>(NodeEditorProgram(game, clock))
//
// It reads the running game and keeps nothing of its own: all editor state lives in the game's
// `EditorGraph`. No event is captured, so the overlays above and the key subscription still see them.
#pragma once

#include "app/message.h"
#include "game/game.h"
#include "nodes/editor/action.h"
#include "platform/ui/clock.h"
#include "platform/ui/widgets/shader.h"
#include "scene/composite/active_level_primitive.h"

#include <optional>

namespace gf::app {

// Where the scene square and the editor buttons lie in a widget rectangle, in logical pixels.
struct LevelScreenGeometry {
    float side = 896;  // S: 1792 on windows 1953 pixels tall or more
    float left = 0;    // L = w - S - 80
    float top = 80;
    Vec2 centre;       // of the scene square
    float half = 448;  // H = S / 2, the unit the buttons are measured in

    // Left and top edges inside, right and bottom edges outside.
    bool in_scene(Vec2 p) const;
    // The centre of the scene pixel under p (inside the square) at R pixels per side.
    Vec2 pixel_centre(Vec2 p, std::uint32_t resolution) const;
    // The editor button under p; Start before Reset before LevelSelect where they overlap.
    nodes::EditorButton button_at(Vec2 p) const;
};

LevelScreenGeometry level_screen_geometry(const Rect& bounds);

class NodeEditorProgram final : public ui::ShaderProgram<Message> {
  public:
    NodeEditorProgram(const game::Game& game, const ui::Clock& clock) : game_(game), clock_(clock) {}

    ui::ProgramAction<Message> update(State&, const ui::Event& event, const Rect& bounds,
                                      ui::Cursor cursor) const override {
        return ui::ProgramAction<Message>{ui::EventStatus::Ignored, message_for(event, bounds, cursor)};
    }
    ui::MouseCursor mouse_interaction(const State&, const Rect& bounds, ui::Cursor cursor) const override {
        return cursor_for(bounds, cursor);
    }
    std::unique_ptr<ui::Primitive> draw(const State&, ui::Cursor, const Rect& bounds) const override;

    // The message for one event, as `update` publishes it.
    std::optional<Message> message_for(const ui::Event& event, const Rect& bounds, ui::Cursor cursor) const;
    ui::MouseCursor cursor_for(const Rect& bounds, ui::Cursor cursor) const;
    // This frame's primitive.
    scene::ActiveLevelPrimitive primitive(const Rect& bounds) const;

  private:
    const game::Game& game_;
    const ui::Clock& clock_;
};

}  // namespace gf::app
