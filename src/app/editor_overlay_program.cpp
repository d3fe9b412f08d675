/*
 * draw wraps the frame in the two canvas adapters and hands both to draw_on. draw_on gathers the
 * active level's editor, walker cell, scene resolution and finished run into OverlayInputs, and
 * NodeEditorOverlay draws from them. Editor texts come back through the draw_editor_text callback
 * and are drawn as tutorial text elements on the text canvas. A dialogue callback is set only when
 * the game shows a dialogue while in the editor.
 */
#include "app/editor_overlay_program.h"

#include "game/tutorial/text_element.h"
#include "nodes/overlay/node_editor_overlay.h"

namespace gf::app {

void EditorOverlayProgram::draw(const State&, ui::Frame& frame, const Rect& bounds, ui::Cursor) const {
    game::FrameCanvas texts(frame);
    nodes::FrameCanvas canvas(frame);
    draw_on(texts, canvas, bounds);
}

void EditorOverlayProgram::draw_on(game::TextCanvas& text_canvas, nodes::OverlayCanvas& canvas,
                                   const Rect& bounds) const {
    // The clock is read once, so the overlay and the dialogue share one instant.
    const ui::Instant now = clock_.now();
    const game::ActiveLevel& level = game_.active_level;
    std::optional<nodes::CompletedRun> completed;
    // completed stays empty unless the run state is Completed, so the banner's data exists only
    // for a finished run.
    if (const auto* done = std::get_if<game::run_state::Completed>(&level.run_state)) {
        completed = nodes::CompletedRun{done->finished, done->time.to_chrono(), done->active_nodes};
    }
    // Both callbacks capture locals by reference, so they are valid only during the draw call
    // below.
    nodes::OverlayInputs inputs{
        .editor = level.editor,
        .now = now,
        .completed = completed,
        .walker_x = level.walker.cell.x,
        .walker_y = level.walker.cell.y,
        .scene_resolution = level.scene_resolution,
        .draw_editor_text =
            [&](const nodes::EditorTextPlacement& placed) {
                // The element keeps its own copy of the text.
                game::TextElement element{.content = std::string(placed.content),
                                          .shown_at = placed.shown_at,
                                          .fade_out = placed.fade_out,
                                          .position = placed.position,
                                          .baseline = world::TextBaseline::EditorTopLeft};
                game::TextLayoutArea area{
                    {placed.canvas.width, placed.canvas.height}, placed.margin, placed.scene_square};
                element.draw(text_canvas, placed.clock, area, game::TextFace::Tutorial,
                             game::OffsetUnits::Raw, letters_);
            },
        .draw_dialogue = {},
    };
    if (const game::ShownDialogue* shown = game_.shown_dialogue(); shown != nullptr && game_.in_editor) {
        // Beside the walker the character's lines carry no name: the label stays empty.
        inputs.draw_dialogue = [&, shown](Vec2 origin) {
            game::DialogueState::draw(*shown, text_canvas, "", origin, 1.0f, now);
        };
    }
    nodes::NodeEditorOverlay::draw(inputs, canvas, bounds);
}

}  // namespace gf::app
