// The naming prompt's editing, key by key, and the intro's texts through a recording canvas: which
// lines show when, where and how large, the name's fade and blinking cursor, and the title typed in.
#include "intro/intro_text.h"
#include "game/dialogue/recording_canvas.h"
#include "platform/ui/test_fonts.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gf::intro {
namespace {

using namespace std::chrono_literals;

// Every drawn or edited instant is an offset from this start, so `kStart + t` stays well away from
// the clock's zero.
const Instant kStart = Instant{} + 1000s;

// The second field of the press is left empty; `text` is what the press typed, and it is empty for
// keys such as Backspace.
ui::Event press(ui::NamedKey key, std::string text = {}) {
    return ui::KeyboardEvent{ui::keyboard::KeyPressed{key, {}, std::move(text)}};
}
ui::Event typed(std::string text) {
    return press(ui::NamedKey::Character, std::move(text));
}

// Each row starts from `before` and sends one event through `edit_name` in phase 2, the prompt.
// The limit counts bytes, not letters: a letter is taken only while the buffer is under 16 bytes,
// so a two-byte letter at 15 bytes ends at 17. Backspace removes a whole UTF-8 sequence.
TEST(NameEditingTest, KeyPressesAtThePrompt) {
    struct Row {
        const char* what;
        std::string before;
        ui::Event event;
        std::string after;
    };
    // Fifteen one-byte letters, one short of the 16-byte limit the rows probe.
    const std::string fifteen = "abcdefghijklmno";
    const Row rows[] = {
        {"a letter is appended", "rodedad", typed("x"), "rodedadx"},
        {"15 bytes take one more", fifteen, typed("p"), fifteen + "p"},
        {"16 bytes take none", fifteen + "p", typed("q"), fifteen + "p"},
        {"a two-byte letter may pass 16 bytes", fifteen, typed("é"), fifteen + "é"},
        {"a composed text arrives whole", "ab", press(ui::NamedKey::Unidentified, "ñø"), "abñø"},
        {"backspace takes one letter", "rodedad", press(ui::NamedKey::Backspace), "rodeda"},
        {"backspace takes a whole sequence", "zoé", press(ui::NamedKey::Backspace), "zo"},
        {"backspace takes a four-byte character", "a🦎", press(ui::NamedKey::Backspace), "a"},
        {"backspace on nothing", "", press(ui::NamedKey::Backspace), ""},
        // The press carries its typed space too: it must land once.
        {"a space arrives once", "ro", press(ui::NamedKey::Space, " "), "ro "},
        {"no space past 16 bytes", fifteen + "p", press(ui::NamedKey::Space, " "), fifteen + "p"},
        {"other named keys do nothing", "ro", press(ui::NamedKey::ArrowLeft), "ro"},
        {"delete does nothing", "ro", press(ui::NamedKey::Delete), "ro"},
        {"a tab is not a name", "ro", press(ui::NamedKey::Unidentified, "\t"), "ro"},
        {"broken bytes are not taken", "ro", typed("\xff"), "ro"},
        {"a key release does nothing", "ro",
         ui::KeyboardEvent{ui::keyboard::KeyReleased{ui::NamedKey::Character, {}}}, "ro"},
        {"the mouse does nothing", "ro", ui::MouseEvent{ui::mouse::ButtonPressed{}}, "ro"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::string buffer = row.before;
        // Phase 2 is the only phase in which keys edit the buffer.
        const EditOutcome outcome = edit_name(2, buffer, row.event);
        EXPECT_EQ(buffer, row.after);
        EXPECT_EQ(outcome, EditOutcome{}) << "only Enter is captured or sends anything";
    }
}

// Enter returns the buffer as the name without clearing it, and an empty buffer still sends an
// empty name.
TEST(NameEditingTest, EnterSendsTheBufferEvenWhenEmpty) {
    std::string buffer = "brisk";
    EXPECT_EQ(edit_name(2, buffer, press(ui::NamedKey::Enter)), (EditOutcome{true, "brisk"}));
    EXPECT_EQ(buffer, "brisk");
    buffer.clear();
    EXPECT_EQ(edit_name(2, buffer, press(ui::NamedKey::Enter)), (EditOutcome{true, ""}));
}

TEST(NameEditingTest, KeysOutsideThePromptChangeNothing) {
    // Outside the prompt every key, Enter included, gives the default outcome and leaves the
    // buffer as it was.
    for (std::uint8_t phase : {1, 3, 4}) {
        SCOPED_TRACE(int(phase));
        std::string buffer = "rodedad";
        for (const ui::Event& event : {typed("x"), press(ui::NamedKey::Backspace),
                                       press(ui::NamedKey::Space, " "), press(ui::NamedKey::Enter)}) {
            EXPECT_EQ(edit_name(phase, buffer, event), EditOutcome{});
        }
        EXPECT_EQ(buffer, "rodedad");
    }
}

TEST(StoryLinesTest, LinesHaveTheirLengthsAndTheNameLineNamesTheCharacterOnce) {
    // Sizes are in bytes of each line's text.
    EXPECT_EQ(kFirstPassageLines[0].text.size(), 52u);
    EXPECT_EQ(kFirstPassageLines[1].text.size(), 24u);
    EXPECT_EQ(kFirstPassageLines[2].text.size(), 18u);
    EXPECT_EQ(kSecondPassageLines[1].text.size(), 39u);
    EXPECT_EQ(kSecondPassageLines[2].text.size(), 28u);
    const std::string line = named_line("brisk");
    // The first and last matches being equal, and not `npos`, means the name occurs exactly once;
    // the absent `{}` shows the placeholder was replaced.
    EXPECT_EQ(line.find("brisk"), line.rfind("brisk"));
    EXPECT_NE(line.find("brisk"), std::string::npos);
    EXPECT_EQ(line.find("{}"), std::string::npos);
}

TEST(TitleTest, LettersAppearOnePerHundredFiftyMillisecondsFromSixAndAHalf) {
    struct Row {
        std::chrono::milliseconds t;
        std::size_t letters;
    };
    // Worked: 6650 ms gives (6650 − 6500) / 150 = 1 letter, and 7850 ms gives 1350 / 150 = 9. From
    // 8000 ms the count stays at 10, the whole title.
    const Row rows[] = {{0ms, 0},    {6499ms, 0}, {6500ms, 0},  {6650ms, 1},  {6799ms, 1},
                        {7850ms, 9}, {7999ms, 9}, {8000ms, 10}, {11000ms, 10}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.t.count());
        EXPECT_EQ(title_letters(row.t), row.letters);
    }
}

TEST(TitleTest, FadesAndCursorFollowTheirClocks) {
    // Each fade's midpoint gives 0.5 raised to 2.2, about 0.218: 1.4 s for the name at the prompt,
    // 0.4 s for leaving, and 10.75 s for the title.
    EXPECT_EQ(name_alpha_at_prompt(999ms), 0.0f);
    EXPECT_NEAR(name_alpha_at_prompt(1400ms), std::pow(0.5f, 2.2f), 1e-6f);
    EXPECT_EQ(name_alpha_at_prompt(5s), 1.0f);
    EXPECT_EQ(name_alpha_leaving(0ms), 1.0f);
    EXPECT_NEAR(name_alpha_leaving(400ms), std::pow(0.5f, 2.2f), 1e-6f);
    EXPECT_EQ(name_alpha_leaving(800ms), 0.0f);
    EXPECT_EQ(title_alpha(10s), 1.0f);
    EXPECT_NEAR(title_alpha(10750ms), std::pow(0.5f, 2.2f), 1e-6f);
    EXPECT_EQ(title_alpha(11500ms), 0.0f);
    // The cursor shows while the fraction of the second is above one half.
    EXPECT_FALSE(cursor_visible(0ms));
    EXPECT_FALSE(cursor_visible(500ms));
    EXPECT_TRUE(cursor_visible(501ms));
    EXPECT_TRUE(cursor_visible(999ms));
    EXPECT_FALSE(cursor_visible(1200ms));
    // 7.7 s has a fraction of 0.7, so the cursor shows; 1.2 s has 0.2, so it does not.
    EXPECT_TRUE(cursor_visible(7700ms));
}

class IntroTextDrawTest : public ::testing::Test {
  protected:
    // Texts are measured with the game's own fonts, so a font that fails to load stops the test
    // before any drawing.
    void SetUp() override {
        std::string error = test::load_game_fonts(text);
        ASSERT_TRUE(error.empty()) << error;
    }

    // `begin` sets the intro's start and the phase's start both to `kStart`, so `t` is the time
    // into the phase. `name` is the entered name and `buffer` the edit buffer; the returned texts
    // are in the order they were drawn.
    std::vector<ui::Text> draw(std::uint8_t phase, std::chrono::nanoseconds t, Size size = {1920, 1080},
                               std::string buffer = "rodedad", std::string name = "rodedad") {
        IntroState intro = IntroState::begin(kStart);
        intro.phase = phase;
        intro.typed_name = std::move(name);
        test::RecordingCanvas canvas(text, size);
        draw_intro_text(canvas, intro, buffer, kStart + t, letters);
        return canvas.texts();
    }

    ui::TextSystem text;
    game::LetterSource letters{3};
};

TEST_F(IntroTextDrawTest, FirstPassageLinesComeAndGoOnTheirTimes) {
    EXPECT_TRUE(draw(1, 100ms).empty()) << "nothing before 0.2 s";
    auto at3 = draw(1, 3s);
    ASSERT_EQ(at3.size(), 2u);
    EXPECT_EQ(at3[0].content, kFirstPassageLines[0].text);  // typed out by 0.2 + 0.4 + 52 × 0.03 s
    // 192 is 0.1 × 1920 and 216 is 0.2 × 1080, so positions are fractions of the canvas.
    EXPECT_EQ(at3[0].position, (Vec2{192, 216}));
    EXPECT_EQ(at3[0].size, 35.0f);
    EXPECT_EQ(at3[0].font.family, "Major Mono Display");
    EXPECT_EQ(at3[0].colour, (ui::Colour{1, 1, 1, 1}));
    EXPECT_EQ(at3[1].position, (Vec2{1152, 266}));
    ASSERT_TRUE(at3[0].max_width);
    EXPECT_EQ(*at3[0].max_width, 1920.0f - 192.0f) << "wraps at the canvas width minus its x";
    // Line 1 has faded by 5.8 s, line 2 by 6.0 s; line 3 shows from 6 s and is gone after 8.5 s.
    auto at7 = draw(1, 7s);
    ASSERT_EQ(at7.size(), 1u);
    EXPECT_EQ(at7[0].position, (Vec2{768, 756}));
    EXPECT_TRUE(draw(1, 8500ms).empty());
}

TEST_F(IntroTextDrawTest, PositionsAndSizesScaleWithTheCanvasHeight) {
    // Doubling the canvas doubles every position, (192, 216) becoming (384, 432), and the size
    // goes from 35 to 70.
    auto texts = draw(1, 3s, {3840, 2160});
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0].position, (Vec2{384, 432}));
    EXPECT_EQ(texts[0].size, 70.0f);
}

TEST_F(IntroTextDrawTest, PromptShowsTheNameFadingInWithItsBlinkingCursor) {
    // At 0.5 s the name is still at zero alpha, so only the prompt is recorded.
    auto early = draw(2, 500ms);
    ASSERT_EQ(early.size(), 1u) << "the name is still invisible before 1 s";
    EXPECT_EQ(early[0].position, (Vec2{576, 662}));

    auto fading_in = draw(2, 1400ms, {1920, 1080}, "brisk");
    ASSERT_EQ(fading_in.size(), 2u);
    EXPECT_EQ(fading_in[0].content, kPrompt);
    EXPECT_EQ(fading_in[1].content, "brisk") << "no cursor in the first half of a second";
    EXPECT_NEAR(fading_in[1].colour.a, std::pow(0.5f, 2.2f), 1e-6f);
    EXPECT_NEAR(fading_in[1].position.x, 0.38f * 1920, 1e-3f);
    EXPECT_NEAR(fading_in[1].position.y, 0.65f * 1080, 1e-3f);
    EXPECT_EQ(fading_in[1].size, 80.0f);

    // 2.7 s has a fraction of 0.7, so `|` follows the name. A height of 540 halves the 80-point
    // size to 40.
    auto blinking = draw(2, 2700ms, {1920, 540}, "brisk");
    ASSERT_EQ(blinking.size(), 2u);
    EXPECT_EQ(blinking[1].content, "brisk|");
    EXPECT_EQ(blinking[1].colour.a, 1.0f);
    EXPECT_EQ(blinking[1].size, 40.0f);
}

TEST_F(IntroTextDrawTest, SecondPassageNamesTheCharacterAndTypesTheTitle) {
    // At 0.4 s the prompt and the name are half faded out.
    auto leaving = draw(3, 400ms, {1920, 1080}, "ignored", "brisk");
    ASSERT_EQ(leaving.size(), 2u);
    EXPECT_EQ(leaving[1].content, "brisk") << "the entered name, not the edit buffer, and no cursor";
    EXPECT_NEAR(leaving[1].colour.a, std::pow(0.5f, 2.2f), 1e-6f);

    // 7 s into the passage gives (7000 − 6500) / 150 = 3.3 title letters, floored to 3. The
    // title's 135 is 0.125 × 1080.
    auto titled = draw(3, 7s, {1920, 1080}, "", "brisk");
    ASSERT_EQ(titled.size(), 4u);
    EXPECT_EQ(titled[0].content, named_line("brisk"));
    EXPECT_EQ(titled[0].position, (Vec2{192, 696}));
    EXPECT_EQ(titled[1].position, (Vec2{249.6f, 726}));
    EXPECT_EQ(titled[2].position, (Vec2{576, 756}));
    EXPECT_EQ(titled[3].content, "gli") << "three letters 0.5 s into the title";
    EXPECT_NEAR(titled[3].position.x, 0.2f * 1920, 1e-3f);
    EXPECT_NEAR(titled[3].position.y, 0.7f * 1080, 1e-3f);
    EXPECT_EQ(titled[3].size, 135.0f);

    // At 11 s the title is halfway through the 10 s to 11.5 s fade that `title_alpha` follows; at
    // 11.5 s its alpha is zero and nothing is drawn.
    auto last = draw(3, 11s, {1920, 1080}, "", "brisk");
    ASSERT_EQ(last.size(), 1u) << "only the title is left, fading";
    EXPECT_EQ(last[0].content, "glimmerfen");
    EXPECT_LT(last[0].colour.a, 1.0f);
    EXPECT_TRUE(draw(3, 11500ms).empty());
}

TEST_F(IntroTextDrawTest, FadeToTheGameDrawsNoText) {
    // Phase 4 draws no text at all, even at 0.1 s.
    EXPECT_TRUE(draw(4, 100ms).empty());
}

}  // namespace
}  // namespace gf::intro
