/*
 * Puts the level select on screen as two stacked layers, both reading the running game's
 * level-select state through a reference. The shader program routes pointer events into the map's
 * update and turns its answers into application messages. The canvas program draws the flat texts
 * above the map, using the same clock.
 */
#include "app/level_select_program.h"

#include "game/dialogue/text_canvas.h"
#include "game/level_select/level_select_overlay.h"
#include "game/level_select/render/level_select_primitive.h"
#include "platform/ui/widgets/stack.h"

namespace gf::app {

ui::ProgramAction<Message> LevelSelectProgram::update(State&, const ui::Event& event, const Rect& bounds,
                                                      ui::Cursor cursor) const {
    // With no cursor, the map receives no pointer position.
    const std::optional<Vec2> pointer =
        cursor.available ? std::optional<Vec2>(cursor.position) : std::nullopt;
    auto out = game_.level_select.update(event, bounds, pointer);
    if (!out)
        return {};
    // A link answer becomes an OpenUrl message; any other answer is taken as a game message with
    // no second.
    if (auto* link = std::get_if<game::OpenUrl>(&*out)) {
        return ui::ProgramAction<Message>::publish(Message{message::OpenUrl{link->url}});
    }
    return ui::ProgramAction<Message>::publish(
        Message{message::Game{std::get<world::GameMessage>(std::move(*out)), std::nullopt}});
}

ui::MouseCursor LevelSelectProgram::mouse_interaction(const State&, const Rect&, ui::Cursor) const {
    return game_.level_select.cursor();
}

std::unique_ptr<ui::Primitive> LevelSelectProgram::draw(const State&, ui::Cursor, const Rect& bounds) const {
    // One instant for both the map's drawing and its primitive, so the two stay in step.
    const ui::Instant now = clock_.now();
    return std::make_unique<game::LevelSelectPrimitive>(
        game::draw_level_select(game_.level_select, bounds, now), now);
}

void LevelSelectOverlayProgram::draw(const State&, ui::Frame& frame, const Rect&, ui::Cursor) const {
    game::FrameCanvas canvas(frame);
    game::LevelSelectOverlay::draw(game_.level_select, canvas, clock_.now());
}

ui::Element<Message> level_select_layers(const game::Game& game, const ui::Clock& clock) {
    using namespace ui::widget;
    // Pushed in this order, so the overlay's texts lie above the map.
    return Stack<Message>()
        .width(ui::Length::fill())
        .height(ui::Length::fill())
        .push(Shader<Message, LevelSelectProgram>(LevelSelectProgram(game, clock)))
        .push(Canvas<Message, LevelSelectOverlayProgram>(LevelSelectOverlayProgram(game, clock)));
}

}  // namespace gf::app
