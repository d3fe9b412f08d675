// The running dialogue (module gf_dialogue): the queue of dialogues waiting to be shown, the lists of
// typed-out lines on screen, their timing, and their drawing with author labels.
//
//   auto dialogue = DialogueState::create(std::move(store));             // "start" queued
//   dialogue.take_dialogues(level.unlocks_dialogue);                      // after a completion
//   std::optional<ShownDialogue> shown = dialogue.advance(text, name, delay, now);
//   DialogueLayout at = DialogueState::layout(*shown, height, now);        // typing line, scroll
//   DialogueState::draw(*shown, canvas, name, std::nullopt, 1.0f, now);
//   auto boxes = message_boxes(*shown, {w, h}, std::nullopt, 1.0f, now);   // message_boxes.h
//
// A line occupies a slot of 0.5 s of pause plus 50 ms per byte; slots follow each other from the
// list's `shown_since`, so every line is typed in turn whether or not the list is on screen. Nothing
// here fails: unknown or already queued ids are skipped, an empty queue shows nothing new, and an
// empty line counts as typed at once. Every "now" is passed in, so the timing runs on any clock.
// Heights are measured once, when a line is added, with the text layer's Inconsolata Light at 30 in a
// box 340 wide, on the stored text (before the character's name is put in).
#pragma once

#include "base/vec2.h"
#include "game/dialogue/text_canvas.h"
#include "game/world/dialogue.h"
#include "platform/ui/clock.h"
#include "platform/ui/text_system.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gf::game {

using world::DialogueCharacter;

// Every "CHARACTER_NAME" in `text` replaced by `name`.
std::string replace_character_name(std::string_view text, std::string_view name);

struct ShownMessage {
    std::string content;  // the placeholder replaced
    float height = 0;     // of the stored text, laid out for the dialogue column
    DialogueCharacter author = DialogueCharacter::Player;
};

// A list of lines on screen, oldest first.
struct ShownDialogue {
    std::vector<ShownMessage> messages;
    std::optional<float> scroll_override;
    ui::Instant shown_since{};
};

// The timing of a list at one instant.
struct DialogueLayout {
    std::optional<std::size_t> typing_index;  // none once every line is typed
    std::size_t visible_length = 0;           // bytes of the typing line shown, on a character boundary
    float progress = 0;                       // time into the line over its typing time; past 1 near its end
    float scroll = 0;
    std::optional<DialogueCharacter> typing_author;
};

// What the typing blips compare with from one frame to the next.
struct TypingMemory {
    std::optional<std::size_t> typing_index;
    std::size_t visible_length = 0;
};

// Sizes of a dialogue line laid out in the column.
inline constexpr float kLineTextSize = 30;
inline constexpr float kLineWrapWidth = 340;
inline constexpr float kLineHeightFactor = 1.1f;
inline constexpr float kLabelHeightFactor = 1.3f;

struct DialogueState : world::DialogueStore {
    // The store with every dialogue unqueued, nothing pending or taken, then "start" queued.
    static DialogueState create(world::DialogueStore store);

    // Queues the dialogues named, in order; ids unknown or queued before are skipped.
    void take_dialogues(std::span<const std::string> ids);
    void take_dialogues(std::string_view id);

    // The waiting dialogue of highest priority (among equals the one queued last) as a new list whose
    // timing starts at now + delay; none when nothing waits.
    std::optional<ShownDialogue> advance(ui::TextSystem& text, std::string_view character_name,
                                         std::chrono::nanoseconds delay, ui::Instant now);

    // Appends one line, measured on its stored text, with the name put in.
    static void push_message(ShownDialogue& shown, const world::DialogueMessage& message,
                             std::string_view character_name, ui::TextSystem& text);
    // Adds a tutorial line to the level's list, making a list that starts now when there is none.
    static void add_message(std::optional<ShownDialogue>& place, const world::DialogueMessage& message,
                            std::string_view character_name, ui::TextSystem& text, ui::Instant now);

    // The timing of the list at `now` for a viewport `height` pixels high.
    static DialogueLayout layout(const ShownDialogue& shown, float height, ui::Instant now);

    // The author to blip for: the typing line's, when it grew since the previous call. The game passes
    // the list matching its view (the level's in the editor, else the level select's), or none.
    static std::optional<DialogueCharacter> typing_speaker(const ShownDialogue* shown, TypingMemory& memory,
                                                           ui::Instant now);

    // Draws the lines typed so far with their author labels, in white at `opacity`. `origin`, when
    // given, is (x, y) in a y-up frame; otherwise the column starts 300 × H/1080 from the left and
    // 200 × H/1080 from the top.
    static void draw(const ShownDialogue& shown, TextCanvas& canvas, std::string_view character_name,
                     std::optional<Vec2> origin, float opacity, ui::Instant now);
};

// The vertical room one line takes in the column: its height, a gap of 40 and 2.5 % of the viewport.
inline float line_stride(float height, float viewport_height) {
    return height + 40 + 0.025f * viewport_height;
}

// How far the typing line has slid in: eased over the first two thirds of its typing time.
inline float slide_in(float progress) {
    float a = progress < 0 ? 0 : (1.5f * progress < 1 ? 1.5f * progress : 1);
    return 3 * a * a - 2 * a * a * a;
}

}  // namespace gf::game
