// The level screen of the first level drawn offscreen on the GPU at 1920 by 1080 through the
// application (the real game, the level screen's layers, the renderer with its primitive), against
// its golden image: the starting graph, the scene square, a refusal toast and the palette. A few
// pixels that the level's graph fixes whatever the golden says are checked as well, and the frame
// must pass without one validation error. Over the map beneath it, the whole window against a golden
// too, and the map at each instant against the map drawn alone at that instant.
#include "app/app_harness.h"
#include "game/game.h"
#include "game/level_select/render/level_select_pipeline.h"
#include "game/level_select/render/level_select_primitive.h"
#include "game/stand_in_validator.h"
#include "game/world/documents.h"
#include "platform/gpu/error_scope.h"
#include "platform/gpu/offscreen.h"
#include "platform/ui/runner.h"
#include "platform/ui/runtime.h"
#include "platform/ui/widgets/stack.h"
#include "support/golden.h"
#include "support/paths.h"
#include "support/temp_dir.h"
#include "support/ui_render_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace gf::app::test {
namespace {

constexpr WGPUColor kBackground{0.002, 0.002, 0.004, 1.0};
const std::filesystem::path kGolden = gf::test::source_path("tests/app/golden/level_screen.png");
const std::filesystem::path kMapGolden = gf::test::source_path("tests/app/golden/level_screen_over_map.png");

// The level screen's own layers from the real game, without the level select beneath them (whose
// picture is its own screen's golden), so that this golden shows this screen alone.
struct LevelScreenApp {
    using Message = app::Message;
    Glimmerfen* app;
    ui::Task<Message> update(Message m) { return app->update(std::move(m)); }
    ui::Element<Message> view() const {
        const auto* playing = std::get_if<state::Playing>(&app->state);
        if (playing == nullptr || !playing->game->in_editor())
            return app->view();
        const GameSession& game = *playing->game;
        return ui::widget::Stack<Message>()
            .width(ui::Length::fill())
            .height(ui::Length::fill())
            .push(game.editor_shader_widget())
            .push(game.editor_overlay())
            .push(game.tutorial_overlay());
    }
    ui::Subscription<Message> subscription() const { return app->subscription(); }
};

// The whole window as the game draws it.
struct WholeWindowApp {
    using Message = app::Message;
    Glimmerfen* app;
    ui::Task<Message> update(Message m) { return app->update(std::move(m)); }
    ui::Element<Message> view() const { return app->view(); }
    ui::Subscription<Message> subscription() const { return app->subscription(); }
};

class LevelScreenGpuTest : public gf::test::UiRenderTest {
  protected:
    void SetUp() override {
        gf::test::GpuTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ::setenv("XDG_DATA_HOME", data.path().c_str(), 1);
        validator = std::make_shared<gpu::DeviceWgslValidator>(gpu());
        set_up_renderer(validator.get());
        if (HasFatalFailure())
            return;
        target = make_target(1920, 1080, "Level Screen Test Target");
        ASSERT_TRUE(target);
    }

    // The game booted on the embedded world, continued from a new save of "Mo"'s.
    void continue_a_new_save(Harness& h) {
        h.services.make_game =
            game_factory(std::make_shared<const GameContext>(GameContext{validator, &text, h.clock}));
        h.boot();
        auto world = world::World::from_notation(world::world_document());
        ASSERT_TRUE(world);
        auto store = world::load_dialogue_store();
        ASSERT_TRUE(store);
        h.send(message::WorldLoaded{std::move(*world)});
        h.send(message::DialogueLoaded{std::move(*store)});
        h.send(message::ProgressLoaded{PlayerProgress::create("Mo")});
        h.send(message::ContinueGame{});
        EXPECT_NE(h.session(), nullptr);
    }

    // The first level as "Continue" opens it, a refusal toast shown, the editor's camera settled.
    gpu::Image render_level_screen() {
        Harness h;
        continue_a_new_save(h);

        ui::Runner<LevelScreenApp> runner(LevelScreenApp{&*h.app}, runtime, *h.clock, text);
        runner.resize({1920, 1080}, 1.0f);
        runner.dispatch(message::Game{world::game_message::OpenEditor{0}, std::nullopt});
        runner.handle_event(ui::WindowEvent{ui::window_event::RedrawRequested{}});
        runner.dispatch(message::Game{
            world::game_message::NodeAction{nodes::node_editor_action::BlockedAction{}}, std::nullopt});
        // The editor's camera flies in over three seconds.
        for (int i = 0; i < 8; ++i) {
            h.clock->advance(500ms);
            runner.dispatch(message::Tick{h.clock->now()});
        }
        runner.handle_event(ui::WindowEvent{ui::window_event::RedrawRequested{}});
        EXPECT_TRUE(h.session()->in_editor());

        ui::DrawList list;
        runner.draw(list, h.clock->now());
        return render_image(list, *target, kBackground);
    }

    // The game continued from a new save and flown into its first level from the map, the editor's
    // camera settled: the map drawn once before the flight, then the map's flight (3 s) and the
    // editor's camera (3 s) in ticks of half a second.
    void fly_into_first_level(Harness& h, ui::Runner<WholeWindowApp>& runner) {
        runner.resize({1920, 1080}, 1.0f);
        runner.handle_event(ui::WindowEvent{ui::window_event::RedrawRequested{}});
        (void)frame(runner, h.clock->now());
        const game::LevelSelectState& map = h.session()->state()->level_select;
        const nodes::LevelSelectNode* first = map.levels.node_weight(0);
        ASSERT_NE(first, nullptr);
        runner.dispatch(
            message::Game{world::game_message::LevelSelectInput{world::level_select_action::EnterLevel{
                              first->world_index, first->position, first->start, first->character_size}},
                          std::nullopt});
        play(h, runner, 8s);
        EXPECT_TRUE(h.session()->in_editor());
    }

    // `duration` of play in ticks of half a second, no frame drawn.
    static void play(Harness& h, ui::Runner<WholeWindowApp>& runner, std::chrono::milliseconds duration) {
        for (auto played = 0ms; played < duration; played += 500ms) {
            h.clock->advance(500ms);
            runner.dispatch(message::Tick{h.clock->now()});
        }
    }

    // The whole window's frame at `now`, as the game draws it.
    gpu::Image frame(ui::Runner<WholeWindowApp>& runner, ui::Instant now) {
        ui::DrawList list;
        runner.draw(list, now);
        return render_image(list, *target, kBackground);
    }

    gf::test::TempDir data;
    std::shared_ptr<gpu::DeviceWgslValidator> validator;
    std::optional<gpu::OffscreenTarget> target;
    ui::ManualRuntime runtime;
};

TEST_F(LevelScreenGpuTest, FirstLevelMatchesItsGolden) {
    gpu::Image image = render_level_screen();
    std::string mismatch =
        gf::test::compare_until_matching([&](std::string*) { return std::optional(image); }, kGolden, "gpu",
                                         {.max_difference = 48, .mean_difference = 1.0}, {});
    EXPECT_TRUE(mismatch.empty()) << mismatch;

    // The first level's graph is a step of y at 0.55: on the scene square (x 944..1840, y 80..976) the
    // picture changes between pure black and pure white at v = 0.55, i.e. at y = 80 + 0.45 * 896 = 483.2.
    using Pixel = std::array<std::uint8_t, 4>;
    const Pixel black{0, 0, 0, 255};
    const Pixel white{255, 255, 255, 255};
    for (std::uint32_t x : {1000u, 1300u, 1800u}) {
        const Pixel above = image.at(x, 470);
        const Pixel below = image.at(x, 496);
        EXPECT_TRUE(above == black || above == white) << x;
        EXPECT_TRUE(below == black || below == white) << x;
        EXPECT_NE(above, below) << x;
    }
    // Outside the square the editor's background is drawn, never the square's pure colours.
    EXPECT_NE(image.at(900, 600), black);
    EXPECT_NE(image.at(900, 600), white);
}

// The level screen over the map beneath it, as the game draws it, 40 s after the editor's camera
// settled: the map's strands show through the gaps the level screen leaves between its tiles, around
// the scene square and its buttons.
TEST_F(LevelScreenGpuTest, TheLevelScreenOverTheMapMatchesItsGolden) {
    Harness h;
    continue_a_new_save(h);
    ASSERT_NE(h.session(), nullptr);
    ASSERT_NE(h.session()->state(), nullptr);
    ui::Runner<WholeWindowApp> runner(WholeWindowApp{&*h.app}, runtime, *h.clock, text);
    fly_into_first_level(h, runner);
    ASSERT_FALSE(HasFatalFailure());
    play(h, runner, 40s);
    const gpu::Image image = frame(runner, h.clock->now());
    std::string mismatch =
        gf::test::compare_until_matching([&](std::string*) { return std::optional(image); }, kMapGolden,
                                         "gpu", {.max_difference = 48, .mean_difference = 1.0}, {});
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}

// Stands in for the map's primitive in a frame of the level screen: puts a picture of the map drawn
// beforehand into the frame, where the map's blit puts the map over the whole window.
class MapPicture final : public ui::Primitive {
  public:
    MapPicture(const gpu::OffscreenTarget& picture, const gpu::OffscreenTarget& frame)
        : picture_(picture), frame_(frame) {}
    void prepare(const ui::PrepareContext&, ui::Storage&, const Rect&, const ui::Viewport&) override {}
    void render(WGPUCommandEncoder encoder, const ui::Storage&, WGPUTextureView,
                const ui::ClipBounds&) override {
        const WGPUTexelCopyTextureInfo source{.texture = picture_.colour.get(),
                                              .mipLevel = 0,
                                              .origin = {0, 0, 0},
                                              .aspect = WGPUTextureAspect_All};
        const WGPUTexelCopyTextureInfo destination{.texture = frame_.colour.get(),
                                                   .mipLevel = 0,
                                                   .origin = {0, 0, 0},
                                                   .aspect = WGPUTextureAspect_All};
        const WGPUExtent3D size{frame_.width, frame_.height, 1};
        wgpuCommandEncoderCopyTextureToTexture(encoder, &source, &destination, &size);
    }

  private:
    const gpu::OffscreenTarget& picture_;
    const gpu::OffscreenTarget& frame_;
};

// How far two pictures of one size are apart: the pixels that differ by more than 2/255 in a channel,
// and the largest difference.
gf::test::PixelDifference apart(const gpu::Image& a, const gpu::Image& b) {
    return gf::test::pixel_difference(a, b, 2);
}

class LevelScreenOverTheMapGpuTest : public LevelScreenGpuTest {
  protected:
    // The map at `now` as the level select draws a frame of its own, by a set made for this frame
    // alone, so that nothing of an earlier frame reaches it: the window cleared, then the whole
    // frame of the set over it. The strands' clock runs from the game's start, `started`.
    std::optional<gpu::OffscreenTarget> map_alone(const game::LevelSelectScene& scene, ui::Instant now,
                                                  ui::Instant started) {
        auto picture = make_target(1920, 1080, "Map Alone Target");
        if (!picture)
            return std::nullopt;
        gpu::ErrorScope scope(gpu());
        game::LevelSelectPipeline set =
            game::LevelSelectPipeline::create(gpu().device, gpu().queue, gf::test::kWindowFormat);
        set.surfaces.resize(gpu().device, 1920, 1080);
        EXPECT_TRUE(set.update_previews(gpu().device, gpu().queue, scene.creation_time, scene.preview_shaders,
                                        validator.get()));
        const game::LevelSelectFrame data = game::level_select_frame(scene, 1920, 1080, now);
        // time = T · 0.01, T the seconds since the game started.
        EXPECT_NEAR(data.tubes.time, 0.01 * std::chrono::duration<double>(now - started).count(), 1e-6);
        EXPECT_TRUE(set.prepare(gpu().queue, data.uniforms, scene.nodes, scene.links, scene.messages,
                                data.character, data.bones, data.tubes, scene.running));
        auto drawn =
            gpu::render_offscreen(gpu(), *picture,
                                  {.label = "Map Alone Clear Pass",
                                   .clear = kBackground,
                                   .draw = [](WGPURenderPassEncoder) {},
                                   .after =
                                       [&](WGPUCommandEncoder encoder) {
                                           set.render(picture->colour_view.get(), encoder, {0, 0, 1920, 1080},
                                                      scene.ribbon_position.has_value());
                                       }});
        EXPECT_TRUE(drawn) << drawn.error();
        auto checked = scope.pop();
        EXPECT_TRUE(checked) << checked.error();
        return picture;
    }

    // The whole window at `now` as the game composes it, with the map's primitive swapped for `picture`.
    gpu::Image over_picture(ui::Runner<WholeWindowApp>& runner, ui::Instant now,
                            const gpu::OffscreenTarget& picture) {
        ui::DrawList list;
        runner.draw(list, now);
        int maps = 0;
        for (ui::PrimitiveCommand& command : list.primitives()) {
            const auto* map = dynamic_cast<const game::LevelSelectPrimitive*>(command.primitive.get());
            if (map == nullptr)
                continue;
            ++maps;
            command.primitive = std::make_unique<MapPicture>(picture, *target);
        }
        EXPECT_EQ(maps, 1);
        return render_image(list, *target, kBackground);
    }

    // What the map's primitive draws at `now`.
    game::LevelSelectScene map_scene(ui::Runner<WholeWindowApp>& runner, ui::Instant now) {
        ui::DrawList list;
        runner.draw(list, now);
        for (ui::PrimitiveCommand& command : list.primitives()) {
            if (const auto* map = dynamic_cast<const game::LevelSelectPrimitive*>(command.primitive.get()))
                return map->scene();
        }
        ADD_FAILURE() << "no map beneath the level screen";
        return {};
    }
};

// Beneath the level screen the map is, at every instant, the frame the level select draws at that
// instant: the game's frames 20 s apart match, within 2/255, the level screen's layers composed over
// the map drawn alone at the same instant by a set of its own. And the strands do move in the gaps:
// the later frame over the earlier instant's map misses the game's later frame in many pixels.
TEST_F(LevelScreenOverTheMapGpuTest, TheMapBeneathIsDrawnAtEachInstant) {
    Harness h;
    continue_a_new_save(h);
    ASSERT_NE(h.session(), nullptr);
    ASSERT_NE(h.session()->state(), nullptr);
    const ui::Instant started = h.clock->now();
    ui::Runner<WholeWindowApp> runner(WholeWindowApp{&*h.app}, runtime, *h.clock, text);
    fly_into_first_level(h, runner);
    ASSERT_FALSE(HasFatalFailure());
    // The tutorial's first lines typed out: a line still being typed shows letters drawn at random,
    // new at every draw, where the two frames of one instant would differ.
    play(h, runner, 12s);

    const ui::Instant first = h.clock->now();
    const gpu::Image game_first = frame(runner, first);
    const auto map_first = map_alone(map_scene(runner, first), first, started);
    ASSERT_TRUE(map_first);
    const gpu::Image composed_first = over_picture(runner, first, *map_first);

    play(h, runner, 20s);
    const ui::Instant later = h.clock->now();
    const gpu::Image game_later = frame(runner, later);
    const auto map_later = map_alone(map_scene(runner, later), later, started);
    ASSERT_TRUE(map_later);
    const gpu::Image composed_later = over_picture(runner, later, *map_later);
    const gpu::Image frozen = over_picture(runner, later, *map_first);
    ASSERT_EQ(game_first.width, 1920u);

    const gf::test::PixelDifference at_first = apart(game_first, composed_first);
    const gf::test::PixelDifference at_later = apart(game_later, composed_later);
    EXPECT_EQ(at_first.pixels, 0u) << "largest difference " << at_first.largest;
    EXPECT_EQ(at_later.pixels, 0u) << "largest difference " << at_later.largest;
    // A map held at the first instant would show: the strands have moved by 20 s in the gaps.
    const gf::test::PixelDifference held = apart(game_later, frozen);
    std::printf(
        "against the map drawn alone: at most %d and %d apart; the map of 20 s before under the "
        "later frame: %zu pixels more than 2 apart, at most %d\n",
        at_first.largest, at_later.largest, held.pixels, held.largest);
    EXPECT_GT(held.pixels, 100u);
}

}  // namespace
}  // namespace gf::app::test
