// The running dialogue on a hand-set clock: the priority queue, the typing timeline with its scroll and
// slide-in, the boxes behind the lines, the typing blips, and the drawing of labels and lines.
#include "base/utf8.h"
#include "game/dialogue/dialogue_state.h"
#include "game/dialogue/message_boxes.h"
#include "game/dialogue/recording_canvas.h"
#include "platform/ui/test_fonts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

namespace gf::game {
namespace {

using namespace std::chrono_literals;
using world::Dialogue;
using world::DialogueMessage;
using world::DialogueStore;

// Every list in these tests starts timing at this instant, so the times in rows and checks are
// offsets from it.
const ui::Instant kStart = ui::Instant{} + 100s;

class DialogueTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The game fonts go into the shared text system before any test, since push_message and
        // column_height both measure with it; a non-empty string is the load error.
        std::string error = test::load_game_fonts(text);
        ASSERT_TRUE(error.empty()) << error;
    }

    // Height of a stored line as the text layer lays it out in the dialogue column.
    float column_height(std::string_view content) {
        // Size 30, line height 1.1 and wrap width 340 give the same height push_message stores
        // (checked in the multi-byte test), so expected strides and box sizes can be derived from
        // this.
        return text.measure(content, test::kLight, 30, ui::LineHeight::relative(1.1f), 340.0f).height;
    }

    ShownDialogue list_of(std::vector<DialogueMessage> lines, std::string_view name = "Mo") {
        // The list starts at kStart, so a layout at kStart + t is t into the first line.
        ShownDialogue shown{.shown_since = kStart};
        for (const auto& line : lines)
            DialogueState::push_message(shown, line, name, text);
        return shown;
    }

    ui::TextSystem text;
};

// A one-line dialogue spoken by Rodedad with the given priority; the line's text serves as its
// label in the order checks.
Dialogue dialogue(std::string first_line, std::uint32_t priority) {
    return Dialogue{{DialogueMessage{std::move(first_line), world::DialogueCharacter::Rodedad}}, priority};
}

DialogueStore store_of(std::vector<std::pair<std::string, Dialogue>> entries) {
    DialogueStore store;
    for (auto& [id, d] : entries)
        store.store.emplace(id, d);
    return store;
}

std::string first_line(const std::optional<ShownDialogue>& shown) {
    if (!shown || shown->messages.empty())
        return "<none>";
    return shown->messages.front().content;
}

// Creating the state queues the dialogue stored as "start" at once, leaves every other stored
// dialogue in unqueued, and has taken nothing yet.
TEST_F(DialogueTest, NewStateHasStartQueuedAndEverythingElseUnqueued) {
    DialogueState state =
        DialogueState::create(store_of({{"start", dialogue("s", 1000)}, {"a", dialogue("a", 1)}}));
    EXPECT_EQ(state.store.size(), 2u);
    ASSERT_EQ(state.pending.size(), 1u);
    EXPECT_EQ(state.pending[0].messages[0].content, "s");
    EXPECT_EQ(state.unqueued.size(), 1u);
    EXPECT_TRUE(state.unqueued.contains("a"));
    EXPECT_TRUE(state.taken.empty());
}

TEST_F(DialogueTest, HighestPriorityFirstAndAmongEqualsTheOneQueuedLast) {
    DialogueState state = DialogueState::create(store_of({{"start", dialogue("start", 1000)},
                                                          {"a", dialogue("a", 5)},
                                                          {"b", dialogue("b", 5)},
                                                          {"c", dialogue("c", 9)},
                                                          {"d", dialogue("d", 5)}}));
    std::vector<std::string> first{"a", "b", "c"};
    // One call queues several ids; b comes out before a, so within a call a later id counts as
    // queued later.
    state.take_dialogues(first);
    // A later call with an equal priority still goes after the earlier ones of that priority.
    state.take_dialogues("d");

    std::vector<std::string> order;
    // With no delay each advance pops one dialogue until the queue is empty, and each dialogue
    // shown joins taken.
    while (auto shown = state.advance(text, "Mo", 0s, kStart))
        order.push_back(first_line(shown));
    // start (1000), then c (9), then among the three at 5 the most recently queued first: d from
    // the second call, then b, then a.
    EXPECT_THAT(order, ::testing::ElementsAre("start", "c", "d", "b", "a"));
    EXPECT_EQ(state.taken.size(), 5u);
    EXPECT_TRUE(state.pending.empty());
}

TEST_F(DialogueTest, RepeatedAndUnknownIdsAreIgnoredAndAnEmptyQueueGivesNothing) {
    DialogueState state =
        DialogueState::create(store_of({{"start", dialogue("start", 1000)}, {"a", dialogue("a", 5)}}));
    // A duplicate, an id not in the store, and start, already queued by create, change nothing;
    // only the first a is added.
    std::vector<std::string> ids{"a", "a", "missing", "start"};
    state.take_dialogues(ids);
    ASSERT_EQ(state.pending.size(), 2u) << "start was queued when the state was made; a is queued once";

    EXPECT_EQ(first_line(state.advance(text, "Mo", 0s, kStart)), "start");
    EXPECT_EQ(first_line(state.advance(text, "Mo", 0s, kStart)), "a");
    // A dialogue in taken is not queued again, so the empty queue yields no value.
    state.take_dialogues("a");  // shown already: never again
    EXPECT_FALSE(state.advance(text, "Mo", 0s, kStart).has_value());
}

TEST_F(DialogueTest, AdvanceStartsTheTimingAfterTheDelayAndPutsTheNameIn) {
    DialogueStore store =
        store_of({{"start", Dialogue{{{"hi CHARACTER_NAME", world::DialogueCharacter::Rodedad},
                                      {"yes", world::DialogueCharacter::Player}},
                                     1}}});
    DialogueState state = DialogueState::create(std::move(store));
    // A 2 s delay sets the list's start 2 s after now; until then layout reports the state before
    // the first line.
    auto shown = state.advance(text, "Mo", 2s, kStart);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->shown_since, kStart + 2s);
    EXPECT_FALSE(shown->scroll_override);
    ASSERT_EQ(shown->messages.size(), 2u);
    // The placeholder is replaced with the name passed to advance, while each line keeps its own
    // author.
    EXPECT_EQ(shown->messages[0].content, "hi Mo");
    EXPECT_EQ(shown->messages[0].author, world::DialogueCharacter::Rodedad);
    EXPECT_EQ(shown->messages[1].author, world::DialogueCharacter::Player);
    // Before its start the list is at its very beginning.
    DialogueLayout early = DialogueState::layout(*shown, 1080, kStart + 1s);
    EXPECT_EQ(early.typing_index, 0u);
    EXPECT_EQ(early.visible_length, 0u);
    EXPECT_EQ(early.progress, 0.0f);
}

TEST_F(DialogueTest, ReplacesEveryPlaceholder) {
    EXPECT_EQ(replace_character_name("CHARACTER_NAME and CHARACTER_NAME!", "Zoë"), "Zoë and Zoë!");
    EXPECT_EQ(replace_character_name("no name here", "Zoë"), "no name here");
    // Only the whole token is replaced; a truncated one stays as written.
    EXPECT_EQ(replace_character_name("CHARACTER_NAM", "Zoë"), "CHARACTER_NAM");
    // An empty name removes the token, leaving an empty line.
    EXPECT_EQ(replace_character_name("CHARACTER_NAME", ""), "");
}

// The timing of a two-line list, 20 and 10 bytes, at chosen instants: a 0.5 s pause per line, then 20
// bytes a second; the first line ends 1.5 s in, the second 1.0 s later.
TEST_F(DialogueTest, LayoutTable) {
    const std::string twenty = "twenty bytes of text";
    const std::string ten = "ten bytes!";
    // Timing counts bytes, not characters, so the byte sizes are checked before anything is
    // derived from them.
    ASSERT_EQ(twenty.size(), 20u);
    ASSERT_EQ(ten.size(), 10u);
    ShownDialogue shown =
        list_of({{twenty, world::DialogueCharacter::Rodedad}, {ten, world::DialogueCharacter::Player}});
    const float h0 = column_height(twenty);
    const float h1 = column_height(ten);
    ASSERT_GT(h0, 0.0f);

    // One expected layout: typing index (none once every line is done), bytes visible, progress
    // and scroll, for a given viewport height.
    struct Row {
        std::chrono::milliseconds at;
        float height;  // viewport
        std::optional<std::size_t> typing;
        std::size_t visible;
        float progress;
        float scroll;
        const char* why;
    };
    // At H = 300: 200 × H/1080 = 55.5556, a stride is h + 40 + 7.5.
    const float top = 200.0f * 300 / 1080;
    // 47.5 is 40 plus 2.5 % of 300; at H = 1080 the same rule gives 40 + 27, the stride used in
    // the box and draw tests.
    const float stride0 = h0 + 47.5f;
    const float stride1 = h1 + 47.5f;
    // At H = 100 the finished list has to scroll: 2 × 200 × H/1080 = 37.037 and a stride is h + 42.5, so
    // with these one-line heights (33 each) the scroll is 37.037 + 2 × 75.5 − 100 = 88.037. A single
    // 200 × H/1080 would give 69.5, the strides without their 2.5 % 83.0, all but the last stride 12.5,
    // and H in place of H/1080 some 40 000.
    const float finished_at_100 = 2 * 200.0f * 100 / 1080 + (h0 + 42.5f) + (h1 + 42.5f) - 100;
    ASSERT_GT(finished_at_100, h1 + 42.5f)
        << "the finished list must scroll by more than a stride at H = 100";
    // Progress is time into a line divided by its typing time at 20 bytes a second: 0.6 s into the
    // 20-byte line gives 0.6, 0.2 s into the 10-byte one gives 0.4. Visible bytes are (t − 0.5) ×
    // 20 rounded down, so 0.55 s shows 1 and 1.499 s shows 19. While a line slides in, the scroll
    // is the top, the whole strides and the eased part of the current one, less H, plus 100,
    // floored at zero.
    const Row rows[] = {
        {0ms, 1080, 0, 0, 0.0f, 0.0f, "start: nothing typed, no scroll"},
        {499ms, 1080, 0, 0, 0.499f, 0.0f, "still in the pause"},
        {550ms, 1080, 0, 1, 0.55f, 0.0f, "the first byte after 0.55 s"},
        {1499ms, 1080, 0, 19, 1.499f, 0.0f, "one byte short"},
        {1500ms, 1080, 1, 0, 0.0f, 0.0f, "the 20-byte line is whole; the next begins"},
        // a = 0.9, e = 3(0.81) − 2(0.729) = 0.972
        {600ms, 300, 0, 2, 0.6f, std::max(top + stride0 * 0.972f - 300 + 100, 0.0f), "sliding in"},
        // second line, u = 0.2 s of 0.5 s: a = 0.6, e = 3(0.36) − 2(0.216) = 0.648
        {1700ms, 300, 1, 0, 0.4f, std::max(top + stride0 + stride1 * 0.648f - 300 + 100, 0.0f),
         "second line"},
        {2500ms, 300, std::nullopt, 0, 0.0f, std::max(2 * top + stride0 + stride1 - 300, 0.0f), "all done"},
        {60000ms, 300, std::nullopt, 0, 0.0f, std::max(2 * top + stride0 + stride1 - 300, 0.0f),
         "long after"},
        {2500ms, 100, std::nullopt, 0, 0.0f, finished_at_100, "all done in a column that must scroll"},
    };
    // SCOPED_TRACE adds the row's reason to any failure inside the loop.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        DialogueLayout at = DialogueState::layout(shown, row.height, kStart + row.at);
        EXPECT_EQ(at.typing_index, row.typing);
        EXPECT_EQ(at.visible_length, row.visible);
        EXPECT_NEAR(at.progress, row.progress, 1e-5);
        EXPECT_NEAR(at.scroll, row.scroll, 1e-3);
        // While a line is typed its author is reported; after the last line there is none.
        if (row.typing) {
            EXPECT_EQ(at.typing_author, shown.messages[*row.typing].author);
        } else {
            EXPECT_FALSE(at.typing_author);
        }
    }
    // The boxes at an instant take that instant's scroll. At H = 200 the column has to scroll while the
    // second line slides in: s = 200 / 1080, top 200 s, a stride is h + 40 + 5, and 1.7 s in the scroll
    // is top + stride0 + stride1 × 0.648 − 200 + 100 (more than 11 px whatever the line heights).
    const float s = 200.0f / 1080;
    const float scroll = 200 * s + (h0 + 45) + (h1 + 45) * 0.648f - 100;
    ASSERT_GT(scroll, 11.0f);
    auto boxes = message_boxes(shown, {1920, 200}, std::nullopt, 1.0f, kStart + 1700ms);
    ASSERT_EQ(boxes.size(), 2u);
    // The first box's top lies 200 s below the viewport's top in the y-up frame, raised by that
    // instant's scroll.
    const float y0 = -200 * s + scroll;  // y-up
    // Positions are normalised device coordinates: x becomes 2x/W − 1 and y becomes 2y/H + 1, so
    // the column's left edge at 300 s maps to 2 × 300 s / 1920 − 1.
    EXPECT_NEAR(boxes[0].position[0], 2 * 300 * s / 1920 - 1, 1e-6);
    EXPECT_NEAR(boxes[0].position[1], 2 * y0 / 200 + 1, 1e-4);
    // Heights map to 2h/H; by 1.7 s the first line has slid in fully, while the second box's
    // height below is scaled by the eased fraction 0.648.
    EXPECT_NEAR(boxes[0].dimensions[1], 2 * h0 / 200, 1e-5);
    EXPECT_NEAR(boxes[1].position[0], 2 * (300 * s + 40) / 1920 - 1, 1e-6);
    EXPECT_NEAR(boxes[1].position[1], 2 * (y0 - (h0 + 45)) / 200 + 1, 1e-4);
    EXPECT_NEAR(boxes[1].dimensions[1], 2 * h1 * 0.648f / 200, 1e-5);
    // The typing line's box opacity follows its progress, 0.4 at 0.2 s into the 10-byte line.
    EXPECT_NEAR(boxes[1].opacity, 0.4f, 1e-5);
}

TEST_F(DialogueTest, BoxesFollowTheLinesAndGrowWithTheSlideIn) {
    const std::string twenty = "twenty bytes of text";
    ShownDialogue shown = list_of(
        {{twenty, world::DialogueCharacter::Rodedad}, {"ten bytes!", world::DialogueCharacter::Player}});
    const float h0 = column_height(twenty);
    const float h1 = column_height("ten bytes!");
    const float w = 1920, h = 1080;

    // 0.6 s in: only the first box, at (300, −200) of a y-up frame, height h0 × 0.972, opacity 0.6.
    auto typing = message_boxes(shown, {w, h}, std::nullopt, 1.0f, kStart + 600ms);
    ASSERT_EQ(typing.size(), 1u);
    EXPECT_NEAR(typing[0].position[0], 2 * 300 / w - 1, 1e-6);
    // 200 px down from the top of a y-up frame is −200, which maps to 2 × −200 / 1080 + 1.
    EXPECT_NEAR(typing[0].position[1], 2 * -200 / h + 1, 1e-6);
    EXPECT_NEAR(typing[0].dimensions[0], 800 / w, 1e-6);
    EXPECT_NEAR(typing[0].dimensions[1], 2 * h0 * 0.972f / h, 1e-5);
    // The first speaker's colour; the player's box below has another colour and a flip of 1.
    EXPECT_THAT(typing[0].colour, ::testing::ElementsAre(0.4f, 0.6f, 0.9f));
    EXPECT_NEAR(typing[0].opacity, 0.6f, 1e-6);
    EXPECT_EQ(typing[0].flip, 0.0f);

    // 1.7 s in at half strength: the first box whole, the player's 40 to the right and one stride lower.
    auto second = message_boxes(shown, {w, h}, std::nullopt, 0.5f, kStart + 1700ms);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_NEAR(second[0].dimensions[0], 400 / w, 1e-6);
    EXPECT_NEAR(second[0].dimensions[1], 2 * h0 / h, 1e-6);
    EXPECT_NEAR(second[0].opacity, 0.5f, 1e-6);
    EXPECT_NEAR(second[1].position[0], 2 * 340 / w - 1, 1e-6);
    // 27 is 2.5 % of 1080, the part of the stride that scales with the viewport.
    EXPECT_NEAR(second[1].position[1], 2 * (-200 - (h0 + 40 + 27)) / h + 1, 1e-5);
    EXPECT_NEAR(second[1].dimensions[1], 2 * h1 * 0.648f / h, 1e-5);
    EXPECT_NEAR(second[1].opacity, 0.5f * 0.4f, 1e-6);
    EXPECT_THAT(second[1].colour, ::testing::ElementsAre(1.0f, 0.3f, 1.0f));
    EXPECT_EQ(second[1].flip, 1.0f);

    // A given origin is taken as it is, without the scroll.
    auto placed = message_boxes(shown, {w, h}, Vec2{960, -540}, 1.0f, kStart + 600ms);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_NEAR(placed[0].position[0], 0.0f, 1e-6);
    EXPECT_NEAR(placed[0].position[1], 0.0f, 1e-6);

    // Once all is typed every box is there at full height.
    auto done = message_boxes(shown, {w, h}, std::nullopt, 1.0f, kStart + 10s);
    ASSERT_EQ(done.size(), 2u);
    EXPECT_NEAR(done[1].dimensions[1], 2 * h1 / h, 1e-6);
    EXPECT_EQ(done[1].opacity, 1.0f);

    // A zero-size viewport, where the mapping to 2x/W and 2y/H would divide by zero, yields no
    // boxes.
    EXPECT_TRUE(message_boxes(shown, {0, 0}, std::nullopt, 1.0f, kStart).empty()) << "no viewport, no boxes";
}

// 1.4 s in, the 20-byte line is still typing (it ends at 1.5 s), but its progress is 1.4 since it
// counts from the start of the pause.
TEST_F(DialogueTest, TypingLineOpacityNeverExceedsOne) {
    ShownDialogue shown = list_of({{"twenty bytes of text", world::DialogueCharacter::Rodedad}});
    // 1.4 s in the progress is 1.4: past 1 in the line's last moments.
    DialogueLayout at = DialogueState::layout(shown, 1080, kStart + 1400ms);
    ASSERT_EQ(at.typing_index, 0u);
    EXPECT_NEAR(at.progress, 1.4f, 1e-5);
    auto boxes = message_boxes(shown, {1920, 1080}, std::nullopt, 1.0f, kStart + 1400ms);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].opacity, 1.0f);
    // The cap applies to strength times progress: 0.5 × 1.4 = 0.7 stays below 1.
    EXPECT_NEAR(message_boxes(shown, {1920, 1080}, std::nullopt, 0.5f, kStart + 1400ms)[0].opacity, 0.7f,
                1e-6);
    // A strength above 1 on a finished box is capped at 1 as well.
    EXPECT_EQ(message_boxes(shown, {1920, 1080}, std::nullopt, 3.0f, kStart + 10s)[0].opacity, 1.0f);
}

// An empty line has no typing time; its progress is 1 rather than a 0/0, and every scroll and box
// value must stay finite through its pause.
TEST_F(DialogueTest, EmptyLineIsTypedAtOnceWithoutNaN) {
    ShownDialogue shown =
        list_of({{"", world::DialogueCharacter::Rodedad}, {"abc", world::DialogueCharacter::Player}});
    for (auto at : {0ms, 200ms, 499ms}) {
        DialogueLayout layout = DialogueState::layout(shown, 400, kStart + at);
        ASSERT_EQ(layout.typing_index, 0u);
        EXPECT_EQ(layout.progress, 1.0f);
        EXPECT_EQ(layout.visible_length, 0u);
        EXPECT_TRUE(std::isfinite(layout.scroll));
        for (const MessageBoxInstance& box :
             message_boxes(shown, {800, 400}, std::nullopt, 1.0f, kStart + at)) {
            for (float v :
                 {box.position[0], box.position[1], box.dimensions[0], box.dimensions[1], box.opacity}) {
                EXPECT_TRUE(std::isfinite(v)) << debug_text(box);
            }
        }
    }
    // The empty line's slot is the pause alone.
    EXPECT_EQ(DialogueState::layout(shown, 400, kStart + 500ms).typing_index, 1u);
}

TEST_F(DialogueTest, MultiByteNameTypesOutWithoutBrokenCharacters) {
    // The name mixes two- and three-byte characters, so cutting the typed text at a raw byte count
    // could split one.
    const std::string name = "Ærøskøbing Ærøskøbing Ærøskøbing ✓✓";
    const std::string stored = "hi CHARACTER_NAME!";
    ShownDialogue shown = list_of({{stored, world::DialogueCharacter::Rodedad}}, name);
    const std::string full = "hi " + name + "!";
    ASSERT_EQ(shown.messages[0].content, full);
    // The stored height is measured on the stored text with the placeholder, not on the filled-in
    // line; the next assertion makes sure the two differ, so this check has something to tell
    // apart.
    EXPECT_EQ(shown.messages[0].height, column_height(stored));
    ASSERT_NE(column_height(full), column_height(stored))
        << "the name must change the line count for this test";

    test::RecordingCanvas canvas(text, {1920, 1080});
    std::size_t longest = 0;
    // Every 10 ms over 4 s: the filled-in line is 52 bytes, typed by 0.5 + 52/20 = 3.1 s, so the
    // sweep ends with it whole.
    for (auto at = 0ms; at < 4000ms; at += 10ms) {
        canvas.commands.clear();
        // texts[1] is the typed line; texts[0] is the speaker's label drawn before it.
        DialogueState::draw(shown, canvas, name, std::nullopt, 1.0f, kStart + at);
        auto texts = canvas.texts();
        ASSERT_EQ(texts.size(), 2u);
        const std::string& typed = texts[1].content;
        ASSERT_TRUE(is_valid_utf8(typed)) << "at " << at.count() << " ms: " << typed;
        // Each drawn prefix must be valid UTF-8 and a prefix of the full line, so a cut ends on a
        // character boundary instead of dropping or changing bytes.
        ASSERT_EQ(full.substr(0, typed.size()), typed);
        longest = std::max(longest, typed.size());
    }
    // Reaching the full size shows the line is drawn whole in the end.
    EXPECT_EQ(longest, full.size());
}

TEST_F(DialogueTest, TypingSpeakerBlipsOnlyOnFramesWhereTheLineGrew) {
    ShownDialogue shown =
        list_of({{"abcdef", world::DialogueCharacter::Rodedad}, {"xy", world::DialogueCharacter::Player}});
    TypingMemory memory;
    // typing_speaker keeps the previous frame's line and visible length in memory and reports the
    // author only when the visible text grew, so calls go in time order.
    auto at = [&](std::chrono::milliseconds t) {
        return DialogueState::typing_speaker(&shown, memory, kStart + t);
    };
    EXPECT_FALSE(at(100ms)) << "the pause shows nothing";
    EXPECT_EQ(at(550ms), world::DialogueCharacter::Rodedad);
    EXPECT_FALSE(at(560ms)) << "same length as the previous frame";
    // At 0.7 s the 6-byte line shows (0.7 − 0.5) × 20 = 4 bytes, three more than at 0.56 s, still
    // a single blip.
    EXPECT_EQ(at(700ms), world::DialogueCharacter::Rodedad) << "grew by three: one blip";
    // The 6-byte line ends at 0.8 s; 0.85 s falls in the second line's pause.
    EXPECT_FALSE(at(850ms)) << "the next line's pause";
    // 1.39 s is 0.09 s into typing the second line: one byte, growth on a new line.
    EXPECT_EQ(at(1390ms), world::DialogueCharacter::Player);
    EXPECT_EQ(memory.typing_index, 1u);
    // With no list in view there is no speaker, whatever the memory holds.
    EXPECT_FALSE(DialogueState::typing_speaker(nullptr, memory, kStart + 1450ms)) << "no list in this view";
}

TEST_F(DialogueTest, AddMessageMakesAListThatStartsNowOrAppends) {
    std::optional<ShownDialogue> place;
    // Into an empty place add_message makes a list that starts at the given instant; a later add
    // only appends, so the new line's timing follows the lines before it.
    DialogueState::add_message(place, {"first", world::DialogueCharacter::Rodedad}, "Mo", text, kStart);
    ASSERT_TRUE(place);
    EXPECT_EQ(place->shown_since, kStart);
    EXPECT_FALSE(place->scroll_override);
    DialogueState::add_message(place, {"CHARACTER_NAME!", world::DialogueCharacter::Player}, "Mo", text,
                               kStart + 5s);
    ASSERT_EQ(place->messages.size(), 2u);
    EXPECT_EQ(place->shown_since, kStart) << "a list keeps its timing";
    EXPECT_EQ(place->messages[1].content, "Mo!");
}

TEST_F(DialogueTest, DrawPlacesLabelsAboveLinesDownTheColumn) {
    const std::string first = "twenty bytes of text";
    ShownDialogue shown = list_of(
        {{first, world::DialogueCharacter::Rodedad}, {"ten bytes!", world::DialogueCharacter::Player}});
    const float h0 = column_height(first);
    test::RecordingCanvas canvas(text, {1920, 1080});
    // 0.7 s into the second line: four bytes typed.
    DialogueState::draw(shown, canvas, "Mo", std::nullopt, 0.5f, kStart + 2200ms);
    auto texts = canvas.texts();
    ASSERT_EQ(texts.size(), 4u);

    const ui::Text& label0 = texts[0];
    EXPECT_EQ(label0.content, "Mo");
    // The label sits 48 right of the column at x 300 and 10 below the 200 top; bottom alignment
    // puts it above its line, and its alpha takes the 0.5 strength.
    EXPECT_EQ(label0.position, (gf::Vec2{300 + 48, 200 + 10}));
    EXPECT_EQ(label0.vertical_alignment, ui::VerticalAlignment::Bottom);
    EXPECT_EQ(label0.font, test::kTitle);
    EXPECT_EQ(label0.size, 30.0f);
    EXPECT_EQ(label0.colour, (ui::Colour{1, 1, 1, 0.5f}));

    const ui::Text& line0 = texts[1];
    EXPECT_EQ(line0.content, first);
    // The line starts at the label's x, 2.5 below the label's anchor.
    EXPECT_EQ(line0.position, (gf::Vec2{348, 212.5f}));
    EXPECT_EQ(line0.vertical_alignment, ui::VerticalAlignment::Top);
    EXPECT_EQ(line0.font, test::kLight);
    EXPECT_EQ(line0.max_width, 340.0f);

    EXPECT_EQ(texts[2].content, "you");
    EXPECT_NEAR(texts[2].position.x, 400, 1e-4);
    // The second label is one stride lower, h0 + 40 + 27 at H = 1080.
    EXPECT_NEAR(texts[2].position.y, 210 + h0 + 40 + 27, 1e-3);
    EXPECT_EQ(texts[3].content, "ten ");

    // A given origin (x, y) of a y-up frame is the point (x, −y); a fixed scroll moves everything up.
    canvas.commands.clear();
    shown.scroll_override = 50.0f;
    DialogueState::draw(shown, canvas, "Mo", Vec2{10, -100}, 1.0f, kStart + 2200ms);
    // Origin (10, −100) becomes the point (10, 100); the label offset (48, 10) less the 50 of
    // scroll gives (58, 60).
    EXPECT_EQ(canvas.texts()[0].position, (gf::Vec2{58, 60}));
}

// debug_text names each field in declaration order, with whole values printed without a decimal
// point.
TEST(MessageBoxInstanceTest, DebugTextNamesEveryField) {
    MessageBoxInstance box{{0.5f, -1}, {0.25f, 2}, {1, 0.3f, 1}, 0.75f, 1};
    EXPECT_EQ(debug_text(box),
              "MessageBoxInstance { position: [0.5, -1], dimensions: [0.25, 2], colour: [1, 0.3, 1], "
              "opacity: 0.75, "
              "flip: 1 }");
}

}  // namespace
}  // namespace gf::game
