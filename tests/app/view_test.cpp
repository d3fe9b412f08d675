// The application view: which screen shows in which state, the layers of the level screen, and the
// title screen's buttons and links sending their messages when clicked where they are laid out.
#include "app/title_screen.h"
#include "app_harness.h"
#include "intro/intro_view.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/runner.h"
#include "platform/ui/runtime.h"
#include "platform/ui/test_fonts.h"
#include "support/app_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace gf::app::test {
namespace {

using Lines = std::vector<std::string>;

Lines view_leaves(const Glimmerfen& app) {
    auto root = app.view();
    return leaves(root);
}

TEST(ViewTest, EachStateShowsItsScreen) {
    Harness h;
    h.boot();
    // The title: title, version and the two status lines over the credits (two links and a row of
    // "fonts:" with three links).
    const Lines credits{"button", "button", "text", "button", "button", "button"};
    Lines title{"text", "text", "text", "text"};
    title.insert(title.end(), credits.begin(), credits.end());
    EXPECT_EQ(view_leaves(*h.app), title);

    h.load_everything(false);
    Lines buttons{"text", "text", "space", "button", "button"};
    buttons.insert(buttons.end(), credits.begin(), credits.end());
    EXPECT_EQ(view_leaves(*h.app), buttons);

    h.app->state = state::Failed{};
    EXPECT_EQ(view_leaves(*h.app), (Lines{"text", "text", "text"}));
}

// What a view draws at 1920 by 1080 at the clock's instant: every vertex, and where each custom
// primitive (the intro's 3-D scene is one) lies.
struct Drawn {
    std::vector<std::tuple<float, float, std::uint32_t, float, float, std::uint32_t>> vertices;
    std::vector<std::tuple<float, float, float, float>> primitives;
    friend bool operator==(const Drawn&, const Drawn&) = default;
};

template <typename App>
Drawn draw_view(App app, const ui::Clock& clock, ui::TextSystem& text) {
    ui::ManualRuntime runtime;
    ui::Runner<App> runner(std::move(app), runtime, clock, text);
    runner.resize({1920, 1080}, 1.0f);
    ui::DrawList list;
    runner.draw(list, clock.now());
    Drawn drawn;
    for (const ui::Vertex& v : list.vertices())
        drawn.vertices.emplace_back(v.x, v.y, v.colour, v.u, v.v, v.paint);
    for (const ui::PrimitiveCommand& p : list.primitives())
        drawn.primitives.emplace_back(p.bounds.x, p.bounds.y, p.bounds.width, p.bounds.height);
    return drawn;
}

// The intro's own view and nothing else, for comparison.
struct IntroAlone {
    using Message = app::Message;
    const IntroState* intro;
    const ui::Clock* clock;
    ui::Task<Message> update(Message) { return {}; }
    ui::Element<Message> view() const {
        return intro::intro_view<Message>(*intro, clock->now(), black_background(), [](std::string name) {
            return Message{message::NameEntered{name}};
        });
    }
    ui::Subscription<Message> subscription() const { return {}; }
};

TEST(ViewTest, TheIntroCoversEveryOtherScreen) {
    ui::TextSystem text;
    ASSERT_EQ(gf::test::load_game_fonts(text), "");
    // Over the title: New game pressed, two seconds into the story.
    Harness title;
    title.load_everything(true);
    title.send(message::NewGame{});
    title.clock->advance(2s);
    ASSERT_TRUE(title.app->intro);
    const Drawn over_title = draw_view(ViewApp{&*title.app}, *title.clock, text);
    // Over the level screen: F12 in a level, the same two seconds in.
    Harness game;
    game.play();
    game.script->in_editor = true;
    game.send(message::ResetGame{});
    game.clock->advance(2s);
    ASSERT_TRUE(game.app->intro);
    const Drawn over_game = draw_view(ViewApp{&*game.app}, *game.clock, text);
    const Drawn alone = draw_view(IntroAlone{&*title.app->intro, &*title.clock}, *title.clock, text);

    ASSERT_FALSE(alone.vertices.empty());
    // One primitive, the 3-D scene over the whole 16:9 window.
    EXPECT_EQ(alone.primitives, (std::vector<std::tuple<float, float, float, float>>{{0, 0, 1920, 1080}}));
    EXPECT_TRUE(over_title == alone) << "the title drew " << over_title.vertices.size() << " vertices and "
                                     << over_title.primitives.size() << " primitives, the intro alone "
                                     << alone.vertices.size() << " and " << alone.primitives.size();
    EXPECT_TRUE(over_game == alone) << "the level screen drew " << over_game.vertices.size()
                                    << " vertices and " << over_game.primitives.size() << " primitives";
    // The game is still there under it.
    game.app->intro.reset();
    EXPECT_EQ(view_leaves(*game.app).front(), "level select");
}

TEST(ViewTest, PlayShowsTheLevelSelectAloneOrWithTheEditorsLayersOverIt) {
    Harness h;
    h.play();
    h.script->in_editor = false;
    EXPECT_EQ(view_leaves(*h.app), Lines{"level select"});

    h.script->in_editor = true;
    EXPECT_EQ(view_leaves(*h.app),
              (Lines{"level select", "editor shader", "editor overlay", "space", "text"}))
        << "no tutorial: an empty layer; the level's name on top";
    h.script->has_tutorial = true;
    EXPECT_EQ(view_leaves(*h.app),
              (Lines{"level select", "editor shader", "editor overlay", "tutorial overlay", "text"}));
    // A completed run hides the tutorial and the name.
    h.script->completed = true;
    EXPECT_EQ(view_leaves(*h.app),
              (Lines{"level select", "editor shader", "editor overlay", "space", "space"}));
}

// The real view laid out at 1920 by 1080 in the game's faces, clicked where its widgets are.
class TitleClickTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error = gf::test::load_game_fonts(text);
        ASSERT_TRUE(error.empty()) << error;
    }

    // The centre of the column's item `index` (0 and 1 are the title and the version line).
    static gf::Vec2 centre_of_item(const ui::LayoutNode& root, std::size_t index) {
        const ui::LayoutNode& column = root.children.at(0).children.at(0);
        const gf::Rect& b = column.children.at(index).bounds;
        return {b.x + b.width / 2, b.y + b.height / 2};
    }

    static void click(ui::Runner<ViewApp>& runner, gf::Vec2 at) {
        runner.handle_event(ui::MouseEvent{ui::mouse::CursorMoved{at}});
        runner.handle_event(ui::MouseEvent{ui::mouse::ButtonPressed{ui::MouseButton::Left}});
        runner.handle_event(ui::MouseEvent{ui::mouse::ButtonReleased{ui::MouseButton::Left}});
    }

    ui::TextSystem text;
    ui::ManualRuntime runtime;
};

TEST_F(TitleClickTest, TheButtonsSendTheirMessages) {
    for (float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        {
            Harness h;
            h.load_everything(true);
            ui::Runner<ViewApp> runner(ViewApp{&*h.app}, runtime, *h.clock, text);
            runner.resize({1920, 1080}, scale);
            click(runner, centre_of_item(runner.layout(), 2));
            EXPECT_EQ(h.script->seeds.size(), 1u) << "Continue starts the game";
        }
        {
            Harness h;
            h.load_everything(true);
            ui::Runner<ViewApp> runner(ViewApp{&*h.app}, runtime, *h.clock, text);
            runner.resize({1920, 1080}, scale);
            click(runner, centre_of_item(runner.layout(), 3));
            EXPECT_TRUE(h.app->intro) << "New game starts the intro";
        }
        {
            Harness h;
            h.load_everything(false);
            ui::Runner<ViewApp> runner(ViewApp{&*h.app}, runtime, *h.clock, text);
            runner.resize({1920, 1080}, scale);
            click(runner, centre_of_item(runner.layout(), 4));
            EXPECT_TRUE(runner.exit_requested()) << "Quit";
        }
    }
}

TEST_F(TitleClickTest, TheTitleIsCentredAndTheCreditLinksOpenTheirPages) {
    Harness h;
    h.load_everything(false);
    ui::Runner<ViewApp> runner(ViewApp{&*h.app}, runtime, *h.clock, text);
    runner.resize({1920, 1080}, 1.0f);
    const ui::LayoutNode& root = runner.layout();
    gf::Vec2 title = centre_of_item(root, 0);
    EXPECT_NEAR(title.x, 960, 1);

    // The credits: a column at the bottom-right corner holding two links and the fonts' row.
    const ui::LayoutNode& credits = root.children.at(1).children.at(0);
    EXPECT_NEAR(credits.bounds.right(), 1920, 0.5);
    EXPECT_NEAR(credits.bounds.bottom(), 1080, 0.5);
    std::vector<gf::Vec2> links;
    for (std::size_t i = 0; i < 2; ++i) {
        const gf::Rect& b = credits.children.at(i).bounds;
        links.push_back({b.x + b.width / 2, b.y + b.height / 2});
    }
    const ui::LayoutNode& fonts = credits.children.at(2);
    for (std::size_t i = 1; i < 4; ++i) {
        const gf::Rect& b = fonts.children.at(i).bounds;
        links.push_back({b.x + b.width / 2, b.y + b.height / 2});
    }
    for (gf::Vec2 at : links)
        click(runner, at);
    EXPECT_EQ(h.opened_urls, (Lines{std::string(kAuthorLink.address), std::string(kComposerLink.address),
                                    std::string(kFontLinks[0].address), std::string(kFontLinks[1].address),
                                    std::string(kFontLinks[2].address)}));
}

}  // namespace
}  // namespace gf::app::test
