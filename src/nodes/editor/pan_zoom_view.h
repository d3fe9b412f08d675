// PanZoomView: the 2-D camera of the node editor and of the level-select map. It maps world points
// (the plane of nodes, links and level machines) to height-normalised view coordinates: x from -a at the
// left edge to +a at the right (a the aspect ratio), y from -1 at the bottom to +1 at the top.
//
// A view is Free (a pan and a zoom its owner changes directly) or bound to the level screen's editor
// area or scene square, following the layout when the window changes size. A transition eases from the
// placement in force to a target over `duration` seconds with 3u² - 2u³; when it ends the view stays
// bound (`lock_after`) or becomes Free at the reached placement. Time is always passed in. Nothing here
// fails; a zero or negative duration ends a transition at the next tick.
#pragma once

#include "base/vec2.h"
#include "nodes/editor/action.h"

#include <chrono>
#include <optional>
#include <variant>

namespace gf::nodes {

using ViewInstant = std::chrono::steady_clock::time_point;

// A widget rectangle in logical pixels, origin at the window's top-left corner.
using ViewBounds = Rect;

namespace view_mode {
// Shows 2 × half_width world units across the editor area, with `centre` at its centre.
struct EditorArea {
    float half_width = 1;
    Vec2 centre;
    friend bool operator==(const EditorArea&, const EditorArea&) = default;
};
// Shows `centre` at the centre of the scene square, one world unit per square side.
struct SceneSquare {
    Vec2 centre;
    friend bool operator==(const SceneSquare&, const SceneSquare&) = default;
};
struct Free {
    Vec2 pan;
    float zoom = 1;
    friend bool operator==(const Free&, const Free&) = default;
};
}  // namespace view_mode

using ViewMode = std::variant<view_mode::EditorArea, view_mode::SceneSquare, view_mode::Free>;

struct ViewPlacement {
    ViewMode mode;
    // For the bound modes, the layout of the rectangle the placement was last fitted to (pixels).
    Vec2 layout_centre;
    float layout_scale = 1;
    friend bool operator==(const ViewPlacement&, const ViewPlacement&) = default;
};

// The view's effective pan and zoom: world point W lands at W / zoom + pan in view coordinates.
struct PanZoom {
    Vec2 pan;
    float zoom = 1;
    friend bool operator==(const PanZoom&, const PanZoom&) = default;
};

// The form handed to shaders and drawing code: W lands in clip space at
// (W.x / scale + pan.x, W.y × a / scale + pan.y).
struct ViewTransform {
    Vec2 pan;
    float scale = 1;
    friend bool operator==(const ViewTransform&, const ViewTransform&) = default;
};

// The level screen's layout for a widget rectangle.
struct LevelScreenLayout {
    float scene_side = 896;  // S: 896, or 1792 on windows taller than 1952 pixels
    float editor_width = 0;  // E: the strip left of the scene square, 80 pixels clear of it
};
LevelScreenLayout level_screen_layout(const ViewBounds& bounds);

// The placement with its layout fitted to `bounds` (Free placements carry none).
ViewPlacement fit_placement(ViewMode mode, const ViewBounds& bounds);
PanZoom effective_pan_zoom(const ViewPlacement& placement, const ViewBounds& bounds);

// The smoothstep of the transitions.
constexpr float ease(float u) {
    return 3.0f * u * u - 2.0f * u * u * u;
}

class PanZoomView {
  public:
    ViewBounds bounds;
    ViewInstant transition_start{};
    std::optional<ViewPlacement> target;
    bool lock_after = false;
    float min_zoom = 0;
    float duration = 0;  // seconds
    ViewPlacement placement;

    PanZoomView(ViewBounds bounds, ViewMode mode, float min_zoom, float duration);
    // The node editor's camera: 1920 by 1080, Free at pan (-10/11, 2/11) and zoom 5.5, zoom at least 3,
    // transitions of 3 seconds.
    static PanZoomView for_editor();

    // The effective pan and zoom at `now`, interpolated while a transition runs.
    PanZoom effective(ViewInstant now) const;
    ViewTransform current(ViewInstant now) const;
    float aspect_ratio() const { return bounds.width / bounds.height; }

    void start_transition(ViewMode target_mode, bool lock_after, ViewInstant now);
    // Ends a transition whose time is up.
    void tick(ViewInstant now);
    void resize(ViewBounds rectangle);

    // Pixel position of world point W in a target of Wt by Ht pixels centred at (X, Y), pixel ratio g.
    Vec2 world_to_screen(Vec2 world, float target_width, float target_height, float centre_x, float centre_y,
                         float pixel_ratio, ViewInstant now) const;

    // The Free placement, or nullptr while the view is bound: owners pan and zoom only through this.
    view_mode::Free* free_placement() { return std::get_if<view_mode::Free>(&placement.mode); }
    const view_mode::Free* free_placement() const { return std::get_if<view_mode::Free>(&placement.mode); }

    // The eased progress of the running transition at `now` (0 when none runs).
    float transition_progress(ViewInstant now) const;
};

}  // namespace gf::nodes
