// Screen texts through the canvas's recorded commands: the scrambled reveal of `wrap_text`, a text
// element's timeline (scramble, typing at 30 ms a byte, the fade with its 2.2 power), its anchors and
// wrap widths at 1× and 2× window height, and the overlay's blinking arrow.
#include "game/tutorial/text_element.h"
#include "game/dialogue/recording_canvas.h"
#include "game/tutorial/tutorial_overlay.h"
#include "platform/ui/test_fonts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>

namespace gf::game {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

// Whether `scrambled` has the shape of `text`: the same separators in the same places, letters elsewhere.
bool same_shape_in_letters(std::string_view text, std::string_view scrambled) {
    // Both strings must be the same length in bytes, since the scramble swaps each byte for one
    // letter and never changes the length; two empty strings pass.
    if (text.size() != scrambled.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a space or a newline counts as a separator and must be copied unchanged. Every
        // other byte must come out as an alphabetic letter, including digits, punctuation and each
        // byte of a multi-byte UTF-8 character. The cast to unsigned char keeps bytes above 127
        // from reaching std::isalpha as negative values, which is undefined.
        const bool separator = text[i] == ' ' || text[i] == '\n';
        if (separator ? scrambled[i] != text[i] : !std::isalpha(static_cast<unsigned char>(scrambled[i])))
            return false;
    }
    return true;
}

TEST(WrapTextTest, RevealsWholeWordsWhoseEndLiesBelowTheCount) {
    // Word ends in "ab cd\nef": "ab" at 2, "cd" at 3 + 2 = 5, "ef" at 6 + 2 = 8. A scrambled letter can
    // match the letter it stands for, so words of digits show a word copied too early: in "12 345\n6"
    // "12" ends at 2, "345" at 3 + 3 = 6 and "6" at 7 + 1 = 8; in "1  2" the empty word between the two
    // spaces still counts its space, so "2" ends at 3 + 1 = 4.
    struct Row {
        std::string_view text;
        std::size_t revealed;
        std::string_view kept;  // the prefix copied as it is
    };
    const Row rows[] = {
        {"ab cd\nef", 0, ""},
        {"ab cd\nef", 2, ""},
        {"ab cd\nef", 3, "ab "},
        {"ab cd\nef", 5, "ab "},
        {"ab cd\nef", 6, "ab cd\n"},
        {"ab cd\nef", 8, "ab cd\n"},
        {"ab cd\nef", 9, "ab cd\nef"},
        {"12 345\n6", 0, ""},
        {"12 345\n6", 2, ""},  // the count reaches the end of "12" but has not passed it
        {"12 345\n6", 3, "12 "},
        {"12 345\n6", 4, "12 "},  // past the start of "345", not its end
        {"12 345\n6", 6, "12 "},
        {"12 345\n6", 7, "12 345\n"},
        {"12 345\n6", 8, "12 345\n"},
        {"12 345\n6", 9, "12 345\n6"},
        {"1  2", 4, "1  "},
        {"1  2", 5, "1  2"},
    };
    // A fixed seed of 7 makes the run repeatable. The one source is shared by every row, so each
    // row draws fresh letters, and no row may depend on particular letters.
    LetterSource letters(7);
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << '"' << row.text << "\" at " << row.revealed);
        std::string out = wrap_text(row.text, row.revealed, letters);
        // Whatever the count, the output has exactly as many bytes as the input, which lets the
        // prefix and shape checks below line up byte for byte.
        ASSERT_EQ(out.size(), row.text.size());
        EXPECT_EQ(out.substr(0, row.kept.size()), row.kept);
        // After the kept prefix only the shape can be checked, because the letters are random.
        EXPECT_TRUE(same_shape_in_letters(row.text.substr(row.kept.size()), out.substr(row.kept.size())))
            << out;
    }
}

TEST(WrapTextTest, LettersComeFromTheSeededSourceOnePerByte) {
    // a and b share seed 42 and must agree; c differs by one seed and must give other letters for
    // this text.
    LetterSource a(42), b(42), c(43);
    // 10 bytes: "Zo", the two bytes of ë, two spaces, "runs". That is why the shape below is four
    // letters, two spaces, four letters.
    const std::string text = "Zoë  runs";  // two bytes for the ë, two spaces
    std::string first = wrap_text(text, 0, a);
    EXPECT_EQ(first, wrap_text(text, 0, b)) << "the same seed gives the same letters";
    EXPECT_NE(first, wrap_text(text, 0, c));
    EXPECT_TRUE(same_shape_in_letters("abcd  abcd", first)) << first;
    // a has already given up letters for the first call, so the same text at the same count
    // scrambles differently on a second call.
    EXPECT_NE(first, wrap_text(text, 0, a)) << "letters change from frame to frame";
}

class TextElementTest : public ::testing::Test {
  protected:
    // A fatal failure in SetUp stops the test body from running, so no test draws with fonts
    // missing.
    void SetUp() override {
        std::string error = test::load_game_fonts(text);
        ASSERT_TRUE(error.empty()) << error;
    }

    // The single text (and box, if any) an element draws at `t`.
    struct Drawn {
        std::vector<ui::Text> texts;
        std::vector<test::DrawnRectangle> boxes;
    };
    // Each call records onto a fresh canvas, so the result holds only this element's text and box.
    // The defaults are the 1× window, scaled offsets and the tutorial face.
    Drawn draw(const TextElement& element, milliseconds t, Vec2 size = {1920, 1080},
               OffsetUnits units = OffsetUnits::Scaled, TextFace face = TextFace::Tutorial) {
        test::RecordingCanvas canvas(text, {size.x, size.y});
        element.draw(canvas, t, TextLayoutArea::level_screen(size), face, units, letters);
        return {canvas.texts(), canvas.rectangles()};
    }

    ui::TextSystem text;
    LetterSource letters;
};

// The expected values follow from 30 ms per byte. Typing runs from 1.4 s for 10 × 30 = 300 ms, so
// at 1.52 s, 120 / 30 = 4 bytes ("ten ") are shown as they are. Alpha rises through the scramble,
// to 0.2 of full for white and 0.4 for black, and reaches 1 only once typing is done.
TEST_F(TextElementTest, TimelineScramblesTypesAndFades) {
    // 10 bytes, shown at 1 s: scrambled until 1.4 s, typed until 1.7 s, fading from 2 s to 2.8 s.
    TextElement white{.content = "ten bytes!", .shown_at = 1s, .background = true};
    // The black copy differs from the white one only in colour, so any change in alpha between
    // them comes from colour alone.
    TextElement black = white;
    black.colour = TextElement::colour_of(world::TextColour::Black);
    ASSERT_EQ(black.colour, (std::array<float, 4>{0, 0, 0, 1}));

    struct Row {
        milliseconds t;
        const TextElement* element;
        std::optional<std::string_view> kept;  // none: nothing drawn; else the prefix shown as it is
        float alpha;
        std::optional<float> box_alpha;
        const char* why;
    };
    const Row rows[] = {
        {999ms, &white, std::nullopt, 0, std::nullopt, "before it is shown"},
        {1000ms, &white, "", 0.0f, std::nullopt, "scrambled, from nothing"},
        {1200ms, &white, "", 0.1f, std::nullopt, "halfway in: 1 × 0.2 × 0.5"},
        {1200ms, &black, "", 0.2f, std::nullopt, "black stands back less: 0.4 × 0.5"},
        {1400ms, &white, "", 0.2f, 0.8f, "typing starts with the box"},
        {1520ms, &white, "ten ", 0.2f, 0.8f, "four bytes typed"},
        {1520ms, &black, "ten ", 0.4f, 0.8f, "four bytes typed, black"},
        {1700ms, &white, "ten bytes!", 1.0f, 0.8f, "typed"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        Drawn drawn = draw(*row.element, row.t);
        // Before it is shown, the element draws neither its text nor its box.
        if (!row.kept) {
            EXPECT_TRUE(drawn.texts.empty());
            EXPECT_TRUE(drawn.boxes.empty());
            continue;
        }
        ASSERT_EQ(drawn.texts.size(), 1u);
        const ui::Text& t = drawn.texts[0];
        const std::string& content = row.element->content;
        EXPECT_EQ(t.content.substr(0, row.kept->size()), *row.kept);
        // Once the whole content is kept, nothing is left to scramble, so the shape check applies
        // only while typing is unfinished.
        if (row.kept->size() < content.size()) {
            EXPECT_TRUE(same_shape_in_letters(std::string_view(content).substr(row.kept->size()),
                                              std::string_view(t.content).substr(row.kept->size())))
                << t.content;
        }
        EXPECT_NEAR(t.colour.a, row.alpha, 1e-6);
        // The text's red channel is the element's colour. The box takes the opposite, 1 − red, so
        // white text sits on a black box and black text on a white one.
        EXPECT_EQ(t.colour.r, row.element->colour[0]);
        ASSERT_EQ(drawn.boxes.size(), row.box_alpha ? 1u : 0u);
        if (row.box_alpha) {
            EXPECT_NEAR(drawn.boxes[0].colour.a, *row.box_alpha, 1e-6);
            // The box appears only from the start of typing (1.4 s), at 0.8 alpha, for either
            // colour.
            EXPECT_EQ(drawn.boxes[0].colour.r, 1 - row.element->colour[0]);
        }
    }

    // With fade_out at 2 s the fade lasts until 2.8 s, 800 ms. Halfway, at 2.4 s, the text's alpha
    // is 0.5^2.2 ≈ 0.2176, while the box fades linearly, 0.8 × 0.5 = 0.4.
    TextElement fading = white;
    fading.fade_out = 2s;
    Drawn start = draw(fading, 2000ms);
    ASSERT_EQ(start.texts.size(), 1u);
    EXPECT_EQ(start.texts[0].colour.a, 1.0f);
    Drawn half = draw(fading, 2400ms);
    ASSERT_EQ(half.texts.size(), 1u);
    EXPECT_EQ(half.texts[0].content, "ten bytes!");
    EXPECT_NEAR(half.texts[0].colour.a, 0.217638f, 1e-5) << "0.5 to the power 2.2";
    ASSERT_EQ(half.boxes.size(), 1u);
    EXPECT_NEAR(half.boxes[0].colour.a, 0.4f, 1e-6);
    // At exactly the fade's end the element draws nothing.
    EXPECT_TRUE(draw(fading, 2800ms).texts.empty()) << "gone once the fade is over";

    // A fade that begins while the text is still typing shows it whole.
    TextElement early = white;
    early.fade_out = 1450ms;
    // At 1.45 s typing would show only (1450 − 1400) / 30 = 1 byte, so the whole content proves
    // the fade overrides typing.
    Drawn whole = draw(early, 1450ms);
    ASSERT_EQ(whole.texts.size(), 1u);
    EXPECT_EQ(whole.texts[0].content, "ten bytes!");
}

// On a 1920 × 1080 canvas the scene square is 896 wide at x = 944, y = 80 (bottom 976); on 3840 × 2160
// it is 1792 wide at x = 1968 (bottom 1872) and editor texts are twice as large.
TEST_F(TextElementTest, AnchorAndWrapTable) {
    using B = world::TextBaseline;
    // wrap is the expected max_width and text_size the expected point size. The rows' arithmetic
    // names the margins: 25 on the right of the window, 50 before the editor's edge, and a further
    // 200 once a text's top lies below the scene's bottom less 300.
    struct Row {
        Vec2 size;
        B baseline;
        Vec2 position;
        gf::Vec2 top_left;
        float wrap;
        float text_size;
        const char* why;
    };
    const Row rows[] = {
        {{1920, 1080}, B::TopLeft, {10, 20}, {10, 20}, 1920 - 25 - 10, 35, "the whole width less the margin"},
        {{1920, 1080}, B::EditorTopLeft, {60, 160}, {60, 160}, 944 - 50 - 60, 35, "high in the editor"},
        {{1920, 1080}, B::EditorTopLeft, {60, 700}, {60, 700}, 944 - 50 - 200 - 60, 35, "below 976 - 300"},
        {{1920, 1080},
         B::EditorTopRight,
         {-300, 40},
         {644, 40},
         -50 + 300,
         35,
         "right anchor, negative offset"},
        {{1920, 1080}, B::EditorBottomLeft, {120, -160}, {120, 920}, 944 - 50 - 200 - 120, 35, "bottom left"},
        {{1920, 1080},
         B::EditorBottomCentre,
         {-400, -340},
         {72, 740},
         472 - 25 - 200 + 400,
         35,
         "bottom centre"},
        {{1920, 1080}, B::EditorBottomRight, {-300, -100}, {644, 980}, -50 + 300, 35, "bottom right"},
        {{1920, 1080}, B::SceneTopLeft, {0, 60}, {969, 140}, 896 - 50, 35, "scene top left"},
        {{1920, 1080}, B::SceneBottomLeft, {300, -490}, {1269, 486}, 896 - 50 - 300, 35, "scene bottom left"},
        {{1920, 1080}, B::SceneBottomRight, {-512, -440}, {1328, 536}, -50 + 512, 35, "scene bottom right"},
        {{1920, 1080},
         B::SceneBottomCentre,
         {-100, -50},
         {1292, 926},
         896 - 50 + 100,
         35,
         "scene bottom centre"},
        {{3840, 2160}, B::TopLeft, {10, 20}, {20, 40}, 3840 - 25 - 20, 70, "scaled offset and size"},
        {{3840, 2160}, B::EditorTopLeft, {60, 160}, {120, 320}, 1968 - 50 - 120, 70, "editor at 2x"},
        {{3840, 2160},
         B::EditorBottomCentre,
         {-400, -340},
         {184, 1480},
         984 - 25 + 800,
         70,
         "1480 is above 1872 - 300: no cut"},
        {{3840, 2160}, B::EditorBottomRight, {-300, -100}, {1368, 1960}, -50 + 600, 70, "bottom right at 2x"},
        {{3840, 2160}, B::SceneTopLeft, {0, 60}, {1993, 200}, 1792 - 50, 35, "scene texts keep size 35"},
        {{3840, 2160},
         B::SceneBottomRight,
         {-512, -440},
         {2736, 992},
         -50 + 512,
         35,
         "scene widths take the stored offset"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        TextElement element{.content = "x", .position = row.position, .baseline = row.baseline};
        // The test reads layout, not content, so the time only has to leave the one-byte text
        // drawn; the assertion below makes sure of that.
        Drawn drawn = draw(element, 10s, row.size);
        ASSERT_EQ(drawn.texts.size(), 1u);
        const ui::Text& t = drawn.texts[0];
        EXPECT_NEAR(t.position.x, row.top_left.x, 1e-3);
        EXPECT_NEAR(t.position.y, row.top_left.y, 1e-3);
        ASSERT_TRUE(t.max_width);
        EXPECT_NEAR(*t.max_width, row.wrap, 1e-3);
        EXPECT_EQ(t.size, row.text_size);
        // Every anchor in this face uses the light font with a line height of 1.2 × size, so 42 at
        // size 35.
        EXPECT_EQ(t.font, test::kLight);
        EXPECT_EQ(t.line_height.pixels(t.size), 1.2f * t.size);
    }
}

TEST_F(TextElementTest, RawOffsetsAndTheIntroFace) {
    TextElement element{.content = "x", .position = {10, 20}, .baseline = world::TextBaseline::TopLeft};
    // Raw offsets keep (10, 20) unscaled on the 2× window even though the intro face's size, 70,
    // is the doubled one, and this face uses the title font.
    Drawn drawn = draw(element, 10s, {3840, 2160}, OffsetUnits::Raw, TextFace::Intro);
    ASSERT_EQ(drawn.texts.size(), 1u);
    EXPECT_EQ(drawn.texts[0].position, (gf::Vec2{10, 20}));
    EXPECT_EQ(drawn.texts[0].size, 70.0f);
    EXPECT_EQ(drawn.texts[0].font, test::kTitle);
}

TEST_F(TextElementTest, BoxIsAsHighAsTheMeasuredText) {
    TextElement element{.content = "a box behind a text that is long enough to wrap over lines",
                        .position = {0, 60},
                        .background = true,
                        .baseline = world::TextBaseline::SceneTopLeft};
    Drawn drawn = draw(element, 10s);
    ASSERT_EQ(drawn.boxes.size(), 1u);
    // The box's expected height is the text system's own measure of the content at size 35, line
    // height 1.1 and the wrap width of 846 (896 − 50). measure_text must agree with it exactly.
    const float height =
        text.measure(element.content, test::kLight, 35, ui::LineHeight::relative(1.1f), 846.0f).height;
    // The box starts at the text's top left for this anchor and offset, (969, 140) as in the
    // anchor table.
    EXPECT_EQ(drawn.boxes[0].top_left, (gf::Vec2{969, 140}));
    EXPECT_EQ(drawn.boxes[0].size, (gf::Size{846, height}));
    EXPECT_EQ(drawn.boxes[0].colour, (ui::Colour{0, 0, 0, 0.8f}));
    EXPECT_EQ(measure_text(text, element.content, test::kLight, 35, 846), height);
}

std::vector<gf::Vec2> path_points(const ui::Path& path) {
    std::vector<gf::Vec2> points;
    // Close segments carry no point of their own, so a closed triangle yields just its three
    // corners in drawing order.
    for (const auto& segment : path.segments()) {
        if (segment.verb != ui::Path::Verb::Close)
            points.push_back(segment.a);
    }
    return points;
}

// The arrow blinks in 400 ms phases, shown while the whole number of phases since the start is
// even. So 399 ms is in phase 0 (shown), 400 ms in phase 1 (hidden), 800 ms in phase 2 (shown),
// and 1300 / 400 = 3 gives hidden.
TEST_F(TextElementTest, OverlayArrowBlinksOverItsAnchor) {
    TutorialState tutorial = TutorialState::create({}, ui::Instant{});
    tutorial.arrow = world::TextBaseline::EditorBottomCentre;
    tutorial.texts.push_back(TextElement{.content = "hello", .shown_at = 0s});
    ui::ManualClock clock;
    TutorialOverlay overlay(tutorial, clock, letters);

    struct Row {
        milliseconds since_start;
        bool arrow;
    };
    for (Row row : {Row{100ms, true}, Row{399ms, true}, Row{400ms, false}, Row{799ms, false},
                    Row{800ms, true}, Row{1300ms, false}}) {
        SCOPED_TRACE(row.since_start.count());
        clock.set(tutorial.start + row.since_start);
        test::RecordingCanvas canvas(text, {1920, 1080});
        overlay.draw(canvas);
        ASSERT_FALSE(canvas.commands.empty());
        // The arrow is recorded last, after the texts, so it is painted over them.
        EXPECT_TRUE(std::holds_alternative<ui::Text>(canvas.commands.front())) << "texts first, arrow on top";
        const auto* arrow = std::get_if<test::DrawnPath>(&canvas.commands.back());
        ASSERT_EQ(arrow != nullptr, row.arrow);
        if (arrow == nullptr)
            continue;
        EXPECT_EQ(arrow->colour, ui::Colour::white());
        // The anchor (472, 1080): the tip 40 above it, the base 60 above and 50 wide.
        EXPECT_THAT(path_points(arrow->path),
                    ::testing::ElementsAre(gf::Vec2{472, 1040}, gf::Vec2{447, 1020}, gf::Vec2{497, 1020}));
    }
}

// On the 1× screen the editor spans x 0 to 944 and the scene square 944 to 1840. The scene anchors
// sit 25 inside its left edge (969), at its centre 944 + 448 = 1392 and at its right edge, 1840.
// At 2× the scene's right edge is 1968 + 1792 = 3760 and the editor's centre is 1968 / 2 = 984.
TEST(ArrowAnchorTest, PointsAtEachAnchorOfTheLevelScreen) {
    using B = world::TextBaseline;
    const TextLayoutArea small = TextLayoutArea::level_screen({1920, 1080});
    const TextLayoutArea large = TextLayoutArea::level_screen({3840, 2160});
    struct Row {
        const TextLayoutArea* area;
        B anchor;
        gf::Vec2 at;
    };
    const Row rows[] = {
        {&small, B::TopLeft, {0, 0}},
        {&small, B::EditorTopLeft, {0, 0}},
        {&small, B::EditorTopRight, {944, 0}},
        {&small, B::EditorBottomLeft, {0, 1080}},
        {&small, B::EditorBottomCentre, {472, 1080}},
        {&small, B::EditorBottomRight, {944, 1080}},
        {&small, B::SceneTopLeft, {969, 80}},
        {&small, B::SceneBottomLeft, {969, 976}},
        {&small, B::SceneBottomRight, {1840, 976}},
        {&small, B::SceneBottomCentre, {1392, 976}},
        {&large, B::SceneBottomRight, {3760, 1872}},
        {&large, B::EditorBottomCentre, {984, 2160}},
    };
    for (const Row& row : rows) {
        // The anchor is printed as an integer, since gtest has no printer for the enum.
        EXPECT_EQ(arrow_anchor(row.anchor, *row.area), row.at) << static_cast<int>(row.anchor);
    }
}

}  // namespace
}  // namespace gf::game
