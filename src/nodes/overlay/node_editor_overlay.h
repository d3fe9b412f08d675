// NodeEditorOverlay: the flat layer the level screen lays over the node editor's GPU drawing. While the
// level's run is completed it shows only the level-complete banner; otherwise the literal numbers on the
// sockets, the help button and information panel of the hovered node kind, the evaluated node values,
// the selection rectangle, the delete strip, the refusal toast, the palette counts, the editor texts and
// the level's dialogue.
//
//   NodeEditorOverlay::draw(inputs, canvas, bounds);   // inputs: the editor, the clock, the run and hooks
//
// It keeps no state: each draw builds the frame afresh from its inputs. The game state it reads comes in
// as plain values (`OverlayInputs`), and the two pieces drawn by other parts of the game, the editor
// texts (tutorial text elements) and the dialogue, are drawn through hooks with the placements worked
// out here. Nothing here fails; a hovered node that has vanished shows no panel.
#pragma once

#include "nodes/editor/editor_graph.h"
#include "nodes/overlay/overlay_canvas.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace gf::nodes {

// A finished run, as the banner shows it.
struct CompletedRun {
    Instant finished{};
    std::chrono::nanoseconds time{};
    std::uint64_t active_nodes = 0;
};

// Where and how one editor text is drawn: the tutorial's text element with these values, baseline
// "editor top-left", white, no box, in the tutorial font, laid out in `canvas` with `margin` around
// and the scene square kept free.
struct EditorTextPlacement {
    std::string_view content;
    EditorDuration shown_at{};
    std::optional<EditorDuration> fade_out;
    Vec2 position;           // frame pixels
    EditorDuration clock{};  // the editor's own time: now minus its creation, at least 0
    Size canvas;
    float margin = 40;
    Rect scene_square;
};

struct OverlayInputs {
    const EditorGraph& editor;
    Instant now{};
    // Present while the run state is Completed; the banner then replaces everything else.
    std::optional<CompletedRun> completed;
    std::int32_t walker_x = 0;
    std::int32_t walker_y = 0;
    std::uint32_t scene_resolution = 1;
    // Draws one editor text (the tutorial's text element).
    std::function<void(const EditorTextPlacement&)> draw_editor_text;
    // Draws the level's shown dialogue hanging at `origin` (read as the frame point (x, -y)); left empty
    // when the level shows none.
    std::function<void(Vec2 origin)> draw_dialogue;
};

namespace highlight {
// The literal the player hovers or drags: drawn in bold.
struct LiteralFocus {
    NodeIndex node = 0;
    std::uint32_t socket = 0;
    friend bool operator==(const LiteralFocus&, const LiteralFocus&) = default;
};
// The socket a held link would plug into: its number is hidden.
struct LinkTarget {
    NodeIndex node = 0;
    std::uint32_t socket = 0;
    friend bool operator==(const LinkTarget&, const LinkTarget&) = default;
};
struct None {
    friend bool operator==(const None&, const None&) = default;
};
}  // namespace highlight
using SocketHighlight = std::variant<highlight::LiteralFocus, highlight::LinkTarget, highlight::None>;

SocketHighlight socket_highlight(const GrabState& grab);

// The frame quantities every element is placed by.
struct OverlayFrame {
    float width = 0;         // W
    float height = 0;        // H
    float scene_side = 896;  // S
    float scene_left = 0;    // L
    float view_scale = 1;    // s: the editor view's zoom times its aspect ratio
    float k = 1;             // 2 W / 1920
};

namespace overlay_colours {
inline constexpr ui::Colour kBannerPink{1.0f, 0.097f, 0.774f, 1.0f};
inline constexpr ui::Colour kPanelBlack{0, 0, 0, 0.8f};
inline constexpr ui::Colour kToast{1.0f, 0.7f, 0.65f, 1.0f};
inline constexpr ui::Colour kNodeValue{0.5f, 0.5f, 1.0f, 1.0f};
}  // namespace overlay_colours

class NodeEditorOverlay {
  public:
    static void draw(const OverlayInputs& inputs, OverlayCanvas& canvas, const Rect& bounds);

    // The literal numbers of one live node, in socket order.
    static std::vector<ui::Text> node_labels(NodeIndex index, const Node& node, const EditorGraph& editor,
                                             const OverlayFrame& frame, SocketHighlight highlight,
                                             Instant now);

    // One bar of the banner: a parallelogram leaning right around centre c, of size d.
    static ui::Path bar_icon_path(Vec2 c, float d);

    static OverlayFrame frame_for(const EditorGraph& editor, const Rect& bounds, Instant now);
};

// "%.2f" and "%.1f" of the game's numbers.
std::string two_decimals(float value);
std::string run_seconds(std::chrono::nanoseconds time);

}  // namespace gf::nodes
