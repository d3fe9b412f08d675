/*
 * Fits each view mode to the level screen's layout for the current rectangle, turns a fitted
 * placement into the pan and zoom that put the mode's centre at the layout centre, and eases from
 * `placement` to `target`. Reading the view never changes it. Only tick ends a transition, and
 * resize refits both placements so that bound views follow the window.
 */
#include "nodes/editor/pan_zoom_view.h"

#include <algorithm>

#include <cmath>

namespace gf::nodes {
namespace {

// Elapsed seconds as a 32-bit float, whole seconds plus nanoseconds; zero when the clock went backwards.
float elapsed_seconds(ViewInstant start, ViewInstant now) {
    if (now < start)
        return 0.0f;
    auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(now - start).count();
    auto seconds = elapsed / 1'000'000'000;
    auto nanos = elapsed % 1'000'000'000;
    return static_cast<float>(seconds) + static_cast<float>(nanos) / 1e9f;
}

float progress(float elapsed, float duration) {
    // The result is clamped to [0, 1]. A negative u (a negative duration) becomes 0, and a
    // positive elapsed time over a zero duration gives infinity, clamped to 1. Example: 1.5 of 3
    // seconds gives 0.5.
    float u = elapsed / duration;
    // 0/0 (a zero duration at its start) counts as not started.
    if (!(u >= 0.0f))
        u = 0.0f;
    return u > 1.0f ? 1.0f : u;
}

// Written as a·(1 − t) + b·t so that t = 1 lands exactly on b.
Vec2 mix(Vec2 a, Vec2 b, float t) {
    return {a.x * (1.0f - t) + b.x * t, a.y * (1.0f - t) + b.y * t};
}

}  // namespace

LevelScreenLayout level_screen_layout(const ViewBounds& bounds) {
    LevelScreenLayout layout;
    // Example: a 1920 by 1080 rectangle gets S = 896 and E = 1920 - 896 - 160 = 864.
    layout.scene_side = std::trunc(bounds.height) >= 1953.0f ? 1792.0f : 896.0f;
    // At least one pixel: a window narrower than the scene square (a portrait screen, a minimised
    // window) must not send dragged nodes to infinity through a zero-width editor.
    layout.editor_width = std::max(1.0f, std::trunc(bounds.width) - layout.scene_side - 160.0f);
    return layout;
}

ViewPlacement fit_placement(ViewMode mode, const ViewBounds& bounds) {
    ViewPlacement placement{std::move(mode), {}, 1.0f};
    LevelScreenLayout layout = level_screen_layout(bounds);
    if (auto* area = std::get_if<view_mode::EditorArea>(&placement.mode)) {
        placement.layout_centre = {layout.editor_width * 0.5f, bounds.height * 0.5f + bounds.y};
        placement.layout_scale = layout.editor_width / area->half_width;
    } else if (std::holds_alternative<view_mode::SceneSquare>(placement.mode)) {
        float s = layout.scene_side;
        // The square spans from width - S - 80 to width - 80, and from 80 down to 80 + S; on 1920
        // by 1080 its centre is (1392, 528).
        placement.layout_centre = {bounds.width - s - 80.0f + s * 0.5f, 80.0f + s * 0.5f};
        placement.layout_scale = s;
    }
    return placement;
}

PanZoom effective_pan_zoom(const ViewPlacement& placement, const ViewBounds& bounds) {
    if (const auto* free = std::get_if<view_mode::Free>(&placement.mode))
        return {free->pan, free->zoom};
    Vec2 centre = std::holds_alternative<view_mode::EditorArea>(placement.mode)
                      ? std::get<view_mode::EditorArea>(placement.mode).centre
                      : std::get<view_mode::SceneSquare>(placement.mode).centre;
    float h = bounds.height;
    float a = bounds.width / h;
    // Pixel x maps to view x as 2x/h - a, and pixel y, which grows downward, maps as 1 - 2y/h. The
    // pan solves centre / z + pan = that point for layout_centre, so a layout centre at the
    // rectangle's middle with centre (0, 0) gives pan (0, 0).
    float z = h / placement.layout_scale;
    Vec2 pan{2.0f * placement.layout_centre.x / h - a - centre.x / z,
             1.0f - 2.0f * placement.layout_centre.y / h - centre.y / z};
    return {pan, z};
}

PanZoomView::PanZoomView(ViewBounds bounds_, ViewMode mode, float min_zoom_, float duration_)
    : bounds(bounds_),
      min_zoom(min_zoom_),
      duration(duration_),
      placement(fit_placement(std::move(mode), bounds_)) {}

PanZoomView PanZoomView::for_editor() {
    return PanZoomView(ViewBounds{0, 0, 1920, 1080}, view_mode::Free{{-10.0f / 11.0f, 2.0f / 11.0f}, 5.5f},
                       3.0f, 3.0f);
}

float PanZoomView::transition_progress(ViewInstant now) const {
    if (!target)
        return 0.0f;
    return ease(progress(elapsed_seconds(transition_start, now), duration));
}

PanZoom PanZoomView::effective(ViewInstant now) const {
    PanZoom from = effective_pan_zoom(placement, bounds);
    if (!target)
        return from;
    PanZoom to = effective_pan_zoom(*target, bounds);
    float t = transition_progress(now);
    // Both ends are recomputed from the current bounds on every call, and pan and zoom share the
    // same eased t.
    return {mix(from.pan, to.pan, t), from.zoom * (1.0f - t) + to.zoom * t};
}

ViewTransform PanZoomView::current(ViewInstant now) const {
    PanZoom pz = effective(now);
    float a = aspect_ratio();
    // Dividing pan.x by a and scaling zoom by a turns x from [-a, a] into clip space [-1, 1] and
    // leaves y as it was.
    return {{pz.pan.x / a, pz.pan.y}, pz.zoom * a};
}

void PanZoomView::start_transition(ViewMode target_mode, bool lock, ViewInstant now) {
    // A running target is replaced and the clock restarts; interpolation still starts from
    // `placement`, which only tick changes.
    target = fit_placement(std::move(target_mode), bounds);
    lock_after = lock;
    transition_start = now;
}

void PanZoomView::tick(ViewInstant now) {
    if (!target)
        return;
    if (!(elapsed_seconds(transition_start, now) > duration))
        return;
    if (lock_after) {
        // Unlocked, the view becomes Free at the reached pan and zoom, so its owner pans on from
        // where the transition ended.
        placement = *target;
    } else {
        PanZoom reached = effective_pan_zoom(*target, bounds);
        placement = ViewPlacement{view_mode::Free{reached.pan, reached.zoom}, {}, 1.0f};
    }
    target.reset();
}

void PanZoomView::resize(ViewBounds rectangle) {
    // A minimised window reports an empty area; keep the last real one.
    if (!(rectangle.width > 0.0f && rectangle.height > 0.0f))
        return;
    bounds = rectangle;
    placement = fit_placement(placement.mode, bounds);
    if (target)
        target = fit_placement(target->mode, bounds);
}

Vec2 PanZoomView::world_to_screen(Vec2 w, float wt, float ht, float x, float y, float g,
                                  ViewInstant now) const {
    ViewTransform t = current(now);
    // Clip coordinates times half the target width give the pixel offset from the centre, divided
    // by g. y is subtracted because pixels grow downward, and its factor wt/2/scale equals
    // ht/2·a/scale when the target shares the view's aspect ratio.
    return {x + (wt / 2.0f * (w.x / t.scale) + wt / 2.0f * t.pan.x) / g,
            y - (ht / 2.0f * t.pan.y + wt / 2.0f * w.y / t.scale) / g};
}

}  // namespace gf::nodes
