// The level screen's flat layer, headless on the embedded world: the level's dialogue hangs at the
// walker, just right of it, with the character's lines unnamed, and the dialogue boxes the shader widget
// draws start from the same point as the texts.
#include "app/editor_overlay_program.h"
#include "app/node_editor_program.h"

#include "game/dialogue/recording_canvas.h"
#include "game/game_fixture.h"
#include "nodes/overlay/recording_canvas.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace gf::app {
namespace {

using world::DialogueCharacter;
using namespace std::chrono_literals;

// A 1920 by 1080 window: the scene square is 896 wide with its left edge at 944 and its top at 80.
constexpr Rect kWindow{0, 0, 1920, 1080};
constexpr float kLeft = 944;
constexpr float kSide = 896;
constexpr float kTop = 80;

class EditorOverlayProgramTest : public test::GameFixture {
  protected:
    void SetUp() override {
        test::GameFixture::SetUp();
        if (HasFatalFailure())
            return;
        game->in_editor = true;
        game->progress.character_name = "Mo";
    }

    // Two whole lines, typed long ago: the character's, then the player's.
    void show_dialogue() {
        game::ShownDialogue shown{.shown_since = clock.now() - 60s};
        shown.messages.push_back({"only one for me?", 30, DialogueCharacter::Rodedad});
        shown.messages.push_back({"yes", 30, DialogueCharacter::Player});
        game->active_level.scene.shown_dialogue = std::move(shown);
    }

    // What the overlay's texts are, drawn on a 1920 by 1080 frame.
    std::vector<ui::Text> draw_texts() {
        test::RecordingCanvas texts(text, {kWindow.width, kWindow.height});
        nodes::test::RecordingCanvas rest;
        game::LetterSource letters(7);
        EditorOverlayProgram(*game, clock, letters).draw_on(texts, rest, kWindow);
        return texts.texts();
    }

    static const ui::Text* find(const std::vector<ui::Text>& texts, std::string_view content) {
        auto it =
            std::find_if(texts.begin(), texts.end(), [&](const ui::Text& t) { return t.content == content; });
        return it == texts.end() ? nullptr : &*it;
    }
};

TEST_F(EditorOverlayProgramTest, TheDialogueHangsRightOfTheWalkerAndTheCharactersLinesAreUnnamed) {
    show_dialogue();
    const std::uint32_t r = game->active_level.scene_resolution;
    ASSERT_GT(r, 0u);
    // Walker cells (x, y) with y counted upwards from the square's bottom edge.
    const std::pair<std::int32_t, std::int32_t> cells[] = {{0, 0}, {static_cast<std::int32_t>(r) / 4, 3}};
    for (auto [cx, cy] : cells) {
        SCOPED_TRACE(cx);
        game->active_level.walker.cell.x = cx;
        game->active_level.walker.cell.y = cy;
        // The anchor: 0.05 of the square right of the walker, at its height in the square (y down).
        const float ax = kLeft + kSide * (float(cx) / float(r) + 0.05f);
        const float ay = kTop + kSide * (1 - float(cy) / float(r));
        const auto texts = draw_texts();

        const ui::Text* line = find(texts, "only one for me?");
        ASSERT_NE(line, nullptr);
        EXPECT_NEAR(line->position.x, ax + 48, 0.01);
        EXPECT_NEAR(line->position.y, ay + 12.5f, 0.01);
        // The player's line one stride lower (30 + 40 + 0.025 × 1080), 52 further right.
        const ui::Text* reply = find(texts, "yes");
        ASSERT_NE(reply, nullptr);
        EXPECT_NEAR(reply->position.x, ax + 100, 0.01);
        EXPECT_NEAR(reply->position.y, ay + 97 + 12.5f, 0.01);
        const ui::Text* you = find(texts, "you");
        ASSERT_NE(you, nullptr);
        EXPECT_NEAR(you->position.y, ay + 97 + 10, 0.01);

        // The character's label: drawn, empty, never the character's name.
        EXPECT_EQ(find(texts, "Mo"), nullptr);
        const ui::Text* label = find(texts, "");
        ASSERT_NE(label, nullptr);
        EXPECT_NEAR(label->position.x, ax + 48, 0.01);
        EXPECT_NEAR(label->position.y, ay + 10, 0.01);
    }
}

TEST_F(EditorOverlayProgramTest, NoDialogueNoLinesAndOutsideTheLevelNoneEither) {
    auto without = draw_texts();
    EXPECT_EQ(find(without, "you"), nullptr);
    show_dialogue();
    EXPECT_NE(find(draw_texts(), "you"), nullptr);
    game->in_editor = false;
    EXPECT_EQ(find(draw_texts(), "you"), nullptr) << "the level select shows its own dialogue";
}

TEST_F(EditorOverlayProgramTest, TheBoxesStartWhereTheTextsDo) {
    show_dialogue();
    const std::uint32_t r = game->active_level.scene_resolution;
    game->active_level.walker.cell.x = static_cast<std::int32_t>(r) / 2;
    game->active_level.walker.cell.y = static_cast<std::int32_t>(r) / 4;
    const float ax = kLeft + kSide * (0.5f + 0.05f);
    const float ay = kTop + kSide * (1 - 0.25f);
    // The boxes in clip space: x from −1 at the left, y from 1 at the top.
    auto boxes = NodeEditorProgram(*game, clock).primitive(kWindow).messages;
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NEAR(boxes[0].position[0], 2 * ax / 1920 - 1, 1e-5);
    EXPECT_NEAR(boxes[0].position[1], 1 - 2 * ay / 1080, 1e-5);
    EXPECT_EQ(boxes[0].flip, 0.0f);
    EXPECT_NEAR(boxes[0].dimensions[1], 2 * 30.0f / 1080, 1e-6);
    // The player's 40 right and one stride lower, mirrored.
    EXPECT_NEAR(boxes[1].position[0], 2 * (ax + 40) / 1920 - 1, 1e-5);
    EXPECT_NEAR(boxes[1].position[1], 1 - 2 * (ay + 97) / 1080, 1e-5);
    EXPECT_EQ(boxes[1].flip, 1.0f);

    const auto texts = draw_texts();
    const ui::Text* line = find(texts, "only one for me?");
    ASSERT_NE(line, nullptr);
    EXPECT_NEAR(line->position.x - 48, ax, 0.01);
    EXPECT_NEAR(line->position.y - 12.5f, ay, 0.01);

    game->in_editor = false;
    EXPECT_TRUE(NodeEditorProgram(*game, clock).primitive(kWindow).messages.empty());
}

}  // namespace
}  // namespace gf::app
