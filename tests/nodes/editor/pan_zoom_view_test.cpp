// The editor camera: eased transitions, the level screen's bound placements and resizing.
#include "nodes/editor/pan_zoom_view.h"

#include <gtest/gtest.h>

namespace gf::nodes {
namespace {

using namespace std::chrono_literals;

const ViewInstant kT0{std::chrono::seconds(100)};

// Where a world point lands in view coordinates (x from -a to a, y from -1 to 1).
Vec2 to_view(PanZoom pz, Vec2 w) {
    return {w.x / pz.zoom + pz.pan.x, w.y / pz.zoom + pz.pan.y};
}
// The pixel of a view coordinate inside `bounds`.
Vec2 view_to_pixel(const ViewBounds& b, Vec2 v) {
    return {(v.x + b.width / b.height) * b.height / 2.0f, (1.0f - v.y) * b.height / 2.0f};
}

TEST(PanZoomView, EditorViewStartsFree) {
    PanZoomView view = PanZoomView::for_editor();
    EXPECT_EQ(view.bounds, (ViewBounds{0, 0, 1920, 1080}));
    ASSERT_NE(view.free_placement(), nullptr);
    EXPECT_EQ(view.free_placement()->pan, (Vec2{-0.90909094f, 0.18181819f}));
    EXPECT_EQ(view.free_placement()->zoom, 5.5f);
    EXPECT_EQ(view.min_zoom, 3.0f);
    EXPECT_EQ(view.duration, 3.0f);
    EXPECT_FALSE(view.target);
    ViewTransform t = view.current(kT0);
    EXPECT_FLOAT_EQ(t.pan.x, -0.90909094f / (1920.0f / 1080.0f));
    EXPECT_FLOAT_EQ(t.pan.y, 0.18181819f);
    EXPECT_FLOAT_EQ(t.scale, 5.5f * 1920.0f / 1080.0f);
}

TEST(PanZoomView, AnEmptyWindowAreaKeepsTheLastRealOne) {
    PanZoomView view = PanZoomView::for_editor();
    for (ViewBounds empty :
         {ViewBounds{0, 0, 0, 1080}, ViewBounds{0, 0, 1920, 0}, ViewBounds{0, 0, -5, -5}}) {
        view.resize(empty);
        EXPECT_EQ(view.bounds, (ViewBounds{0, 0, 1920, 1080}));
    }
    view.resize(ViewBounds{0, 0, 1280, 720});
    EXPECT_EQ(view.bounds, (ViewBounds{0, 0, 1280, 720}));
}

TEST(PanZoomView, TheEditorIsAtLeastOnePixelWide) {
    // 1920 − 896 − 160 = 864 in a landscape window; a portrait window narrower than the square
    // still leaves one pixel, never zero or less.
    EXPECT_EQ(level_screen_layout(ViewBounds{0, 0, 1920, 1080}).editor_width, 864.0f);
    EXPECT_EQ(level_screen_layout(ViewBounds{0, 0, 1080, 1920}).editor_width, 24.0f);
    EXPECT_EQ(level_screen_layout(ViewBounds{0, 0, 900, 1080}).editor_width, 1.0f);
    EXPECT_EQ(level_screen_layout(ViewBounds{0, 0, 0, 0}).editor_width, 1.0f);
}

TEST(PanZoomView, TransitionsEaseWithSmoothstep) {
    PanZoomView view(ViewBounds{0, 0, 1920, 1080}, view_mode::Free{{0, 0}, 4.0f}, 3.0f, 3.0f);
    view.start_transition(view_mode::EditorArea{4.5f, {-1.5f, 0.0f}}, false, kT0);
    PanZoom from = view.effective(kT0);
    PanZoom to = effective_pan_zoom(*view.target, view.bounds);
    struct Case {
        std::chrono::milliseconds at;
        float t;
    };
    const Case cases[] = {{0ms, 0.0f}, {750ms, 0.15625f}, {1500ms, 0.5f}, {3000ms, 1.0f}, {4000ms, 1.0f}};
    for (const Case& c : cases) {
        EXPECT_EQ(view.transition_progress(kT0 + c.at), c.t) << c.at.count();
        PanZoom now = view.effective(kT0 + c.at);
        EXPECT_FLOAT_EQ(now.zoom, from.zoom * (1 - c.t) + to.zoom * c.t) << c.at.count();
        EXPECT_FLOAT_EQ(now.pan.x, from.pan.x * (1 - c.t) + to.pan.x * c.t) << c.at.count();
    }
    // A clock that went backwards counts as the start.
    EXPECT_EQ(view.effective(kT0 - 1s), from);
}

TEST(PanZoomView, TransitionEndsOnlyAfterItsDuration) {
    PanZoomView view = PanZoomView::for_editor();
    view.start_transition(view_mode::EditorArea{4.5f, {-1.5f, 0.0f}}, true, kT0);
    view.tick(kT0 + 3s);  // not yet: the end is strictly after the duration
    ASSERT_TRUE(view.target);
    // Past the duration the target is already shown, before the tick ends the transition.
    PanZoom target = effective_pan_zoom(*view.target, view.bounds);
    EXPECT_EQ(view.effective(kT0 + 3s), target);
    view.tick(kT0 + 3s + 1ms);
    EXPECT_FALSE(view.target);
    EXPECT_TRUE(std::holds_alternative<view_mode::EditorArea>(view.placement.mode));
    EXPECT_EQ(view.free_placement(), nullptr);
    EXPECT_EQ(view.effective(kT0 + 10s), target);
}

TEST(PanZoomView, UnlockedTransitionLeavesAFreeViewShowingTheSamePicture) {
    PanZoomView view = PanZoomView::for_editor();
    view.start_transition(view_mode::EditorArea{4.5f, {-1.5f, 0.0f}}, false, kT0);
    ViewTransform before = view.current(kT0 + 5s);
    view.tick(kT0 + 5s);
    ASSERT_NE(view.free_placement(), nullptr);
    EXPECT_EQ(view.current(kT0 + 6s), before);
}

TEST(PanZoomView, RestartingATransitionStartsFromThePlacementInForce) {
    PanZoomView view = PanZoomView::for_editor();
    PanZoom home = view.effective(kT0);
    view.start_transition(view_mode::EditorArea{4.5f, {-1.5f, 0.0f}}, false, kT0);
    view.start_transition(view_mode::EditorArea{2.0f, {3.0f, 1.0f}}, false, kT0 + 2s);
    EXPECT_EQ(view.effective(kT0 + 2s), home);
}

TEST(LevelScreenLayout, SceneSquareDoublesOnlyAbove1952Pixels) {
    struct Case {
        float height, side;
    };
    const Case cases[] = {{1080, 896}, {1952, 896}, {1952.9f, 896}, {1953, 1792}, {2160, 1792}};
    for (const Case& c : cases) {
        ViewBounds bounds{0, 0, 3840, c.height};
        LevelScreenLayout layout = level_screen_layout(bounds);
        EXPECT_EQ(layout.scene_side, c.side) << c.height;
        EXPECT_EQ(layout.editor_width, 3840 - c.side - 160) << c.height;

        // The scene square stands 80 pixels from the right and top edges; bound to it, the view shows
        // its centre there and one world unit to each side of it.
        PanZoomView view(bounds, view_mode::SceneSquare{{0.5f, 0.5f}}, 1.0f, 1.0f);
        PanZoom pz = view.effective(kT0);
        Vec2 top_right = view_to_pixel(bounds, to_view(pz, {1.5f, 1.5f}));
        Vec2 bottom_left = view_to_pixel(bounds, to_view(pz, {-0.5f, -0.5f}));
        EXPECT_NEAR(top_right.x, 3840 - 80, 0.05f) << c.height;
        EXPECT_NEAR(top_right.y, 80, 0.05f) << c.height;
        EXPECT_NEAR(bottom_left.x, 3840 - 80 - c.side, 0.05f) << c.height;
        EXPECT_NEAR(bottom_left.y, 80 + c.side, 0.05f) << c.height;
    }
}

TEST(PanZoomView, BoundEditorAreaFollowsTheWindow) {
    PanZoomView view = PanZoomView::for_editor();
    view.start_transition(view_mode::EditorArea{4.5f, {-1.5f, 0.0f}}, true, kT0);
    view.tick(kT0 + 4s);
    for (ViewBounds bounds :
         {ViewBounds{0, 0, 1920, 1080}, ViewBounds{0, 0, 2560, 1440}, ViewBounds{0, 0, 3840, 2160}}) {
        view.resize(bounds);
        float editor_width = level_screen_layout(bounds).editor_width;
        PanZoom pz = view.effective(kT0 + 5s);
        Vec2 centre = view_to_pixel(bounds, to_view(pz, {-1.5f, 0.0f}));
        EXPECT_NEAR(centre.x, editor_width / 2, 0.05f) << bounds.width;
        EXPECT_NEAR(centre.y, bounds.height / 2, 0.05f) << bounds.width;
        Vec2 left = view_to_pixel(bounds, to_view(pz, {-1.5f - 4.5f, 0.0f}));
        Vec2 right = view_to_pixel(bounds, to_view(pz, {-1.5f + 4.5f, 0.0f}));
        EXPECT_NEAR(right.x - left.x, editor_width, 0.05f) << bounds.width;
    }
}

TEST(PanZoomView, FreeViewKeepsPanAndZoomWhenResized) {
    PanZoomView view = PanZoomView::for_editor();
    PanZoom before = view.effective(kT0);
    view.resize(ViewBounds{0, 0, 2560, 1080});
    EXPECT_EQ(view.effective(kT0), before);
    // The same world height is shown; the wider window shows more at its sides.
    ViewTransform t = view.current(kT0);
    EXPECT_FLOAT_EQ(t.scale, 5.5f * 2560.0f / 1080.0f);
}

TEST(PanZoomView, ResizeRefitsARunningTransitionsTarget) {
    PanZoomView view = PanZoomView::for_editor();
    view.start_transition(view_mode::EditorArea{4.5f, {-1.5f, 0.0f}}, true, kT0);
    view.resize(ViewBounds{0, 0, 2560, 1440});
    EXPECT_EQ(*view.target, fit_placement(view_mode::EditorArea{4.5f, {-1.5f, 0.0f}}, view.bounds));
}

TEST(PanZoomView, WorldToScreenPlacesTheViewCentre) {
    PanZoomView view(ViewBounds{0, 0, 1920, 1080}, view_mode::Free{{0, 0}, 2.0f}, 1.0f, 1.0f);
    // The world origin sits at the view centre; one zoom unit up is the top edge.
    Vec2 origin = view.world_to_screen({0, 0}, 1920, 1080, 960, 540, 1.0f, kT0);
    EXPECT_FLOAT_EQ(origin.x, 960);
    EXPECT_FLOAT_EQ(origin.y, 540);
    Vec2 top = view.world_to_screen({0, 2.0f}, 1920, 1080, 960, 540, 1.0f, kT0);
    EXPECT_FLOAT_EQ(top.x, 960);
    EXPECT_FLOAT_EQ(top.y, 0);
    Vec2 halved = view.world_to_screen({0, 2.0f}, 1920, 1080, 480, 270, 2.0f, kT0);
    EXPECT_FLOAT_EQ(halved.y, 0);
}

}  // namespace
}  // namespace gf::nodes
