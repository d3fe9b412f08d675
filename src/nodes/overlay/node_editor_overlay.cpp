/*
 * Draws the flat layer over the node editor. NodeEditorOverlay::draw builds an OverlayFrame from
 * the bounds and the view's current scale. It then draws the level-complete banner when a
 * completed run is present, and the editor overlay otherwise. Screen ties the editor, the frame
 * and one instant together, so each element maps world positions to frame pixels through the same
 * view transform. Every element draws straight onto OverlayCanvas in call order, so later calls
 * paint over earlier ones; nothing is kept between draws.
 */
#include "nodes/overlay/node_editor_overlay.h"

#include "nodes/editor/geometry.h"
#include "nodes/overlay/dashed_outline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace gf::nodes {
namespace {

using ui::Colour;
using ui::HorizontalAlignment;
using ui::VerticalAlignment;

const text::Font kLight{"Inconsolata", text::Weight::Light};
const text::Font kBold{"Inconsolata", text::Weight::Bold};
const text::Font kTitleFace{"Major Mono Display", text::Weight::Normal};
const text::Font kNumberFace{"Baumans", text::Weight::Normal};

// Returns 0 when `to` is not after `from`, so elapsed times never go negative and every banner
// ramp starts from zero.
float seconds_between(Instant from, Instant to) {
    if (to <= from)
        return 0.0f;
    return std::chrono::duration<float>(to - from).count();
}

// Holds references only, so it must not outlive the editor and frame it was built from;
// draw_editor_overlay and node_labels build one per call.
struct Screen {
    const EditorGraph& editor;
    const OverlayFrame& frame;
    Instant now;
    // Uses the frame's centre as the view origin and a factor of 1, so the same world point lands
    // on the same pixel in every element of one draw.
    Vec2 operator()(Vec2 world) const {
        return editor.view.world_to_screen(world, frame.width, frame.height, frame.width / 2,
                                           frame.height / 2, 1.0f, now);
    }
};

// The line height is fixed at 1.2 so that texts built here match the heights the information panel
// measures with the same value.
ui::Text text(std::string content, Vec2 position, Colour colour, float size, text::Font font,
              HorizontalAlignment horizontal, VerticalAlignment vertical) {
    ui::Text t;
    t.content = std::move(content);
    t.position = position;
    t.colour = colour;
    t.size = size;
    t.line_height = ui::LineHeight::relative(1.2f);
    t.font = font;
    t.horizontal_alignment = horizontal;
    t.vertical_alignment = vertical;
    return t;
}

ui::Path circle(Vec2 centre, float radius) {
    return ui::Path().circle(centre, radius);
}

// --- The level-complete banner ---------------------------------------------------------------------

void draw_banner(const OverlayInputs& in, const OverlayFrame& f, OverlayCanvas& canvas) {
    // Dereferenced without a check: draw calls this only when `completed` holds a value.
    const CompletedRun& run = *in.completed;
    // The whole banner timeline keys off `e`: ring and disc grow over the first second, the
    // backdrop and outer ring over 1.2 to 2.2 s, bars from 1.4 s and texts from their own `from`.
    const float e = seconds_between(run.finished, in.now);
    const float wide = f.height * 16.0f / 9.0f;  // W': a 16:9 area of the frame's height
    // The x of the centre follows the frame width and its y follows `wide`, so the banner keeps
    // its place as the frame's aspect changes.
    const Vec2 c{0.272605f * f.width, 0.264697f * wide};
    // Quartic ease-in capped at 1: e = 0.5 gives 0.0625, so ring and disc stay small, then reach
    // full size at e = 1.
    const float a = std::pow(std::min(e, 1.0f), 4.0f);
    // `b` ramps 0 to 1 over e in [1.2, 2.2]; its fourth power sizes the dark backdrop, which is
    // radius 0 until e passes 1.2 and reaches 1.5 wide at e = 2.2.
    const float b = std::clamp(e - 1.2f, 0.0f, 1.0f);
    const float big = std::pow(b, 4.0f);
    // At least 1, so a zero scene resolution cannot divide by zero.
    const float r = static_cast<float>(std::max<std::uint32_t>(in.scene_resolution, 1));
    // The walker's frame pixel inside the scene square, whose top sits 80 px down; y is flipped so
    // larger walker_y is higher on screen. draw_dialogue uses the same y before negating it.
    const Vec2 walker{f.scene_left + f.scene_side * static_cast<float>(in.walker_x) / r,
                      80.0f + f.scene_side * (1.0f - static_cast<float>(in.walker_y) / r)};
    const Colour pink = overlay_colours::kBannerPink;
    const float ce = std::cos(e), se = std::sin(e);

    // Drawn first so the ring, disc, bars and texts all lie on the backdrop.
    canvas.fill(circle(c, 1.5f * wide * big), ui::Fill{Colour{0, 0, 0, 0.8f}});

    // The ring and the disc fly in from the walker, turning in opposite senses.
    Vec2 q = c + Vec2{-0.021555f, 0.014282f} * wide;
    // At e = 0, a = 0 and the rotation is identity, so ring_centre = q + d = walker; the offset
    // then swings and shrinks until a = 1 leaves the ring at q.
    Vec2 d = walker - q;
    // This rotates d by −e; the disc below rotates by +e, giving the opposite turning.
    Vec2 ring_centre = q + Vec2{d.x * ce + d.y * se, d.y * ce - d.x * se} * (1.0f - a);
    canvas.stroke(circle(ring_centre, 0.29f * wide * a),
                  ui::Stroke{.paint = pink, .width = 0.005f * wide * a});
    d = walker - c;
    // Same path for the disc, from the walker to c; its radius and the ring's stroke width are
    // zero at e = 0, so nothing shows until the fly-in starts.
    Vec2 disc_centre = c + Vec2{d.x * ce - d.y * se, d.x * se + d.y * ce} * (1.0f - a);
    canvas.fill(circle(disc_centre, 0.27f * wide * a), ui::Fill{pink});

    // The rightmost bar shows first.
    struct Bar {
        float offset;
        float after;
    };
    // Later bars sit further right and appear earlier: offset 0.57 shows after 1.4 s, offset 0
    // after 1.7 s. Each appears at once, with no fade.
    for (Bar bar : {Bar{0.0f, 1.7f}, Bar{0.19f, 1.6f}, Bar{0.38f, 1.5f}, Bar{0.57f, 1.4f}}) {
        if (e > bar.after) {
            canvas.fill(NodeEditorOverlay::bar_icon_path(c + Vec2{bar.offset * wide, 0}, wide),
                        ui::Fill{pink});
        }
    }
    // The outer ring grows only once the backdrop starts to grow.
    if (e > 1.2f) {
        // 1 − (b − 1)² eases out from 0 at b = 0 to 1 at b = 1, so the ring starts at the disc's
        // 0.27 wide and ends at about 0.61 wide.
        float grown = 0.27f + 0.33926097f * (1.0f - (b - 1.0f) * (b - 1.0f));
        canvas.stroke(circle(c, wide * grown), ui::Stroke{.paint = pink, .width = 0.005f * wide * a});
    }

    // Text sizes scale with `wide`, so the lettering keeps its size relative to the banner.
    const float w2 = wide / 1.35f;
    struct Line {
        std::string content;
        text::Font font;
        float size;
        float dx, dy;
        float from;
        HorizontalAlignment alignment;
    };
    // Offsets are fractions of `wide` from c; `from` is the second at which each line starts
    // fading in.
    const Line lines[] = {
        {"level", kTitleFace, 0.093f, -0.139424f, -0.212475f, 0.8f, HorizontalAlignment::Left},
        {"COMPLETE", kTitleFace, 0.123f, -0.100762f, -0.148503f, 1.0f, HorizontalAlignment::Left},
        {run_seconds(run.time), kNumberFace, 0.227f, 0.244781f, 0.069745f, 2.0f, HorizontalAlignment::Right},
        {"seconds", kTitleFace, 0.067f, -0.012893f, 0.150868f, 2.0f, HorizontalAlignment::Left},
        {std::to_string(run.active_nodes), kNumberFace, 0.227f, -0.031465f, -0.023729f, 1.8f,
         HorizontalAlignment::Right},
        {"nodes", kTitleFace, 0.075f, -0.039181f, 0.066572f, 1.8f, HorizontalAlignment::Right},
        {"huzzah!", kTitleFace, 0.046f, 0.718242f, 0.219808f, 2.8f, HorizontalAlignment::Right},
    };
    for (const Line& line : lines) {
        // Zero before `from`, so a line is drawn but invisible until then; it reaches full opacity
        // about 0.83 s later.
        float alpha = 1.2f * std::clamp(e - line.from, 0.0f, 1.0f);
        canvas.fill_text(text(line.content, c + Vec2{line.dx, line.dy} * wide, Colour{1, 1, 1, alpha},
                              line.size * w2, line.font, line.alignment, VerticalAlignment::Centre));
    }
}

// --- The editor overlay ----------------------------------------------------------------------------

void draw_help_button(const grab::HoverNode& hover, const Screen& screen, const OverlayFrame& f,
                      OverlayCanvas& canvas) {
    // Returns nullptr for a removed node, so a hover on a node that has vanished draws no button.
    const Node* node = screen.editor.graph.dag.node_weight(hover.hit.node);
    if (node == nullptr)
        return;
    // The same world offset anchors the information panel, so the panel opens beside the button.
    Vec2 p = screen(node->position + Vec2{1.05f, 0.3f});
    // For example W = 1920 gives k = 2, and at s = 1 the radius is 110 px.
    float r = 55.0f * f.k / f.view_scale;
    // When the corner zone is hovered, the disc is filled and the "?" is black; otherwise a white
    // ring surrounds a white "?".
    bool on_corner = hover.hit.part == NodePart::CornerZone;
    if (on_corner) {
        canvas.fill(circle(p, r), ui::Fill{Colour::white()});
    } else {
        canvas.stroke(circle(p, r), ui::Stroke{.paint = Colour::white(), .width = 15.0f / f.view_scale});
    }
    canvas.fill_text(text("?", p, on_corner ? Colour::black() : Colour::white(), 120.0f * f.k / f.view_scale,
                          kBold, HorizontalAlignment::Centre, VerticalAlignment::Centre));
}

// Shows title and description for a hovered palette kind, or for a node whose corner zone is
// hovered; any other grab state, or a node with no info, draws nothing.
void draw_information_panel(const Screen& screen, const OverlayFrame& f, OverlayCanvas& canvas) {
    const EditorGraph& editor = screen.editor;
    std::string_view title_text;
    std::string_view description_text;
    Vec2 anchor;
    const Node* node = nullptr;
    std::optional<std::span<const std::string_view>> labels;
    if (const auto* palette = std::get_if<grab::HoverPalette>(&editor.grab)) {
        title_text = title(palette->kind);
        description_text = description(palette->kind);
        anchor = palette->position + Vec2{1.05f, 0.3f};
    } else if (const auto* hover = std::get_if<grab::HoverNode>(&editor.grab);
               hover != nullptr && hover->hit.part == NodePart::CornerZone) {
        auto info = node_info(editor.graph, hover->hit.node);
        if (!info)
            return;
        node = info->node;
        title_text = info->title;
        description_text = info->description;
        labels = info->input_labels;
        anchor = node->position + Vec2{1.05f, 0.3f};
    } else {
        return;
    }
    Vec2 p = screen(anchor);
    // The room left to the frame's right edge, clamped to 300–500 px; with p.x = W − 100 the panel
    // is still 300 wide and runs past the edge.
    const float wp = std::clamp(f.width - p.x, 300.0f, 500.0f);
    const auto line_height = ui::LineHeight::relative(1.2f);
    // Both heights use the wrap width wp − 20, the same max_width given to the drawn texts, so the
    // box fits their wrapped lines.
    const float ht = canvas.measure_text(title_text, kTitleFace, 20, line_height, wp - 20).height;
    const float hd = canvas.measure_text(description_text, kLight, 20, line_height, wp - 20).height;
    // The title is bottom-aligned and the description top-aligned on p.y, so the box spans from ht
    // + 10 above that line to hd + 10 below it.
    canvas.fill_rectangle({p.x + 15, p.y - 10 - ht}, {wp, ht + hd + 20},
                          ui::Fill{overlay_colours::kPanelBlack});
    ui::Text description_line = text(std::string(description_text), {p.x + 30, p.y}, Colour::white(), 20,
                                     kLight, HorizontalAlignment::Left, VerticalAlignment::Top);
    description_line.max_width = wp - 20;
    canvas.fill_text(description_line);
    ui::Text title_line = text(std::string(title_text), {p.x + 30, p.y}, Colour::white(), 20, kTitleFace,
                               HorizontalAlignment::Left, VerticalAlignment::Bottom);
    title_line.max_width = wp - 20;
    canvas.fill_text(title_line);
    // Input labels only come from a node, never from a palette entry, and only when node_info
    // supplied them.
    if (node != nullptr && labels) {
        for (std::size_t i = 0; i < labels->size(); ++i) {
            // Each label sits left of its input socket, right-aligned, so its end points at the
            // socket.
            Vec2 at = screen(node->position + input_socket_anchor(node->function, i) + Vec2{-0.2f, 0.25f});
            canvas.fill_text(text(std::string((*labels)[i]), at, Colour::white(), 20, kLight,
                                  HorizontalAlignment::Right, VerticalAlignment::Centre));
        }
    }
}

// Scans every index up to node_bound and skips removed nodes and nodes with no inspector value.
void draw_node_values(const Screen& screen, const OverlayFrame& f, OverlayCanvas& canvas) {
    const auto& dag = screen.editor.graph.dag;
    for (NodeIndex n = 0; n < dag.node_bound(); ++n) {
        const Node* node = dag.node_weight(n);
        if (node == nullptr || !node->inspector_value)
            continue;
        canvas.fill_text(text(two_decimals(*node->inspector_value),
                              screen(node->position + Vec2{0.9f, -0.08f}), overlay_colours::kNodeValue,
                              120.0f / f.view_scale, kLight, HorizontalAlignment::Left,
                              VerticalAlignment::Top));
    }
}

// min and fabs normalise the two corners, so a drag in any direction gives a top-left and a
// non-negative size.
void draw_rubber_band(const grab::RubberBand& band, const Screen& screen, OverlayCanvas& canvas) {
    Vec2 a = screen(band.start);
    Vec2 b = screen(screen.editor.world_pointer);
    Vec2 top_left{std::min(a.x, b.x), std::min(a.y, b.y)};
    Size size{std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
    canvas.fill(ui::Path().rectangle(top_left, size), ui::Fill{Colour{1, 1, 1, 0.02f}});
    // Dashes of 100 px on and off, 3 px wide with round caps and joins, each filled once.
    for (const ui::Path& dash : dashed_rectangle_outline(top_left, size, 3.0f, {100.0f, 100.0f})) {
        canvas.fill(dash, ui::Fill{Colour{1, 1, 1, 0.2f}});
    }
}

void draw_delete_strip(const grab::DragNode& drag, const OverlayFrame& f, OverlayCanvas& canvas) {
    // Half the frame height in view-scaled units; H = 1080 at s = 1 gives 540 px.
    const float width = f.height / (2.0f * f.view_scale);
    ui::Fill fill;
    // Over the palette the strip turns a flat, stronger red; elsewhere a faint gradient fades from
    // the left edge.
    if (drag.over_palette) {
        fill.paint = Colour{1, 0, 0, 0.1f};
    } else {
        // The gradient's ends are in frame pixels from x = 0 to the strip's width, so it spans the
        // strip exactly.
        ui::LinearGradient gradient{{0, 0}, {width, 0}, {}};
        gradient.add_stop(0.0f, Colour{1, 0, 0, 0.05f}).add_stop(1.0f, Colour{1, 0, 0, 0.02f});
        fill.paint = gradient;
    }
    canvas.fill_rectangle({0, 0}, {width, f.height}, fill);
}

// The slot advances for every allowed kind, including skipped ones, matching
// for_each_palette_entry in the builders so each number lines up with its entry.
void draw_palette_counts(const Screen& screen, const OverlayFrame& f, OverlayCanvas& canvas) {
    std::uint32_t slot = 0;
    for (const auto& [kind, allowance] : screen.editor.allowed_nodes) {
        std::uint32_t k = slot++;
        // Only finite allowances with some left get a number; unlimited kinds and used-up ones
        // show none.
        if (allowance.kind != NodesAllowed::Kind::Finite || allowance.count == 0)
            continue;
        Vec2 entry = screen.editor.palette_entry_position(k, screen.now);
        ui::Text count =
            text(std::to_string(allowance.count), screen(entry + Vec2{1.0f, 0.0f}), Colour::white(),
                 240.0f / f.view_scale, kLight, HorizontalAlignment::Left, VerticalAlignment::Centre);
        count.max_width = f.width;
        canvas.fill_text(count);
    }
}

void draw_editor_overlay(const OverlayInputs& in, const OverlayFrame& f, OverlayCanvas& canvas) {
    const EditorGraph& editor = in.editor;
    const Screen screen{editor, f, in.now};
    // Computed once and handed to every node's labels, so the focused literal and hidden target
    // agree across nodes.
    const SocketHighlight highlight = socket_highlight(editor.grab);

    // A blurred editor hides the node-level elements; the toast, palette counts, editor texts and
    // dialogue are still drawn.
    if (!editor.blur) {
        const auto& dag = editor.graph.dag;
        for (NodeIndex n = 0; n < dag.node_bound(); ++n) {
            const Node* node = dag.node_weight(n);
            if (node == nullptr)
                continue;
            for (ui::Text& label : NodeEditorOverlay::node_labels(n, *node, editor, f, highlight, in.now)) {
                canvas.fill_text(label);
            }
        }
        if (const auto* hover = std::get_if<grab::HoverNode>(&editor.grab))
            draw_help_button(*hover, screen, f, canvas);
        draw_information_panel(screen, f, canvas);
        if (editor.strong_marker)
            draw_node_values(screen, f, canvas);
        if (const auto* band = std::get_if<grab::RubberBand>(&editor.grab))
            draw_rubber_band(*band, screen, canvas);
        if (const auto* drag = std::get_if<grab::DragNode>(&editor.grab))
            draw_delete_strip(*drag, f, canvas);
    }

    if (editor.error != EditorError::NoError) {
        // Anchored at the frame's bottom-right corner with right and bottom alignment, so the
        // toast grows up and to the left.
        canvas.fill_text(text(std::string(error_text(editor.error)), {f.width, f.height},
                              overlay_colours::kToast, 20, kLight, HorizontalAlignment::Right,
                              VerticalAlignment::Bottom));
    }
    draw_palette_counts(screen, f, canvas);

    // Each hook is an optional std::function; an empty one skips its part.
    if (in.draw_editor_text) {
        EditorDuration clock = in.now > editor.created ? in.now - editor.created : EditorDuration{};
        for (const EditorText& t : editor.texts) {
            in.draw_editor_text(
                EditorTextPlacement{.content = t.content,
                                    .shown_at = t.shown_at,
                                    .fade_out = t.fade_from,
                                    .position = screen(t.position),
                                    .clock = clock,
                                    .canvas = {f.scene_left, f.height},
                                    .margin = 40,
                                    .scene_square = {f.scene_left, 80, f.scene_side, f.scene_side}});
        }
    }
    if (in.draw_dialogue) {
        const float r = static_cast<float>(std::max<std::uint32_t>(in.scene_resolution, 1));
        const float x = static_cast<float>(in.walker_x) / r;
        const float y = static_cast<float>(in.walker_y) / r;
        // Starts 0.05 scene sides right of the walker at the walker's height; y is negated, to be
        // read back as (x, −y) by the hook.
        in.draw_dialogue({f.scene_left + f.scene_side * (x + 0.05f), -(80.0f + f.scene_side * (1.0f - y))});
    }
}

}  // namespace

// Tried in order: a hovered input socket, a dragged literal, then a held link of either kind with
// a target. A held link without a target gives None.
SocketHighlight socket_highlight(const GrabState& grab) {
    if (const auto* hover = std::get_if<grab::HoverNode>(&grab);
        hover && hover->hit.part == NodePart::InputSocket) {
        return highlight::LiteralFocus{hover->hit.node, hover->hit.socket};
    }
    if (const auto* literal = std::get_if<grab::DragLiteral>(&grab)) {
        return highlight::LiteralFocus{literal->node, literal->socket};
    }
    if (const auto* link = std::get_if<grab::DragLink>(&grab); link && link->target) {
        return highlight::LinkTarget{link->target->node, link->target->socket};
    }
    if (const auto* link = std::get_if<grab::LinkFromOutput>(&grab); link && link->target) {
        return highlight::LinkTarget{link->target->node, link->target->socket};
    }
    return highlight::None{};
}

// For example 3.14159 gives "3.14".
std::string two_decimals(float value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(value));
    return buffer;
}

std::string run_seconds(std::chrono::nanoseconds time) {
    // Whole seconds plus the rest as a 32-bit float, as the run's clock is kept.
    auto whole = std::chrono::duration_cast<std::chrono::seconds>(time);
    // Splitting off the whole seconds keeps the nanosecond remainder exact before the float
    // conversion; 12.34 s gives 12 + 0.34 and prints "12.3".
    auto nanos = (time - whole).count();
    float seconds = static_cast<float>(whole.count()) + static_cast<float>(nanos) / 1e9f;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(seconds));
    return buffer;
}

// For example 1920×1080: S = 896, since the height is below 1953, L = 1920 − 896 − 80 = 944 and k
// = 2.
OverlayFrame NodeEditorOverlay::frame_for(const EditorGraph& editor, const Rect& bounds, Instant now) {
    OverlayFrame f;
    f.width = bounds.width;
    f.height = bounds.height;
    f.scene_side = bounds.height >= 1953.0f ? 1792.0f : 896.0f;
    f.scene_left = f.width - f.scene_side - 80.0f;
    f.view_scale = editor.view.current(now).scale;
    f.k = 2.0f * f.width / 1920.0f;
    return f;
}

// One label per input field that has no incoming link and is not the held link's target; locked
// fields are white, others black, and the focused one is bold.
std::vector<ui::Text> NodeEditorOverlay::node_labels(NodeIndex index, const Node& node,
                                                     const EditorGraph& editor, const OverlayFrame& frame,
                                                     SocketHighlight highlight, Instant now) {
    std::vector<ui::Text> labels;
    const Screen screen{editor, frame, now};
    for (std::uint32_t i = 0; i < node.fields.size(); ++i) {
        if (editor.graph.input_link(index, i))
            continue;
        // Variant equality needs the same alternative and the same node and socket, so a
        // LiteralFocus never hides a label.
        if (highlight == SocketHighlight{highlight::LinkTarget{index, i}})
            continue;
        const Field& field = node.fields[i];
        bool focused = highlight == SocketHighlight{highlight::LiteralFocus{index, i}};
        Vec2 at = screen(node.position + input_socket_anchor(node.function, i) + Vec2{0.03f, 0.0f});
        labels.push_back(text(two_decimals(field.literal_value), at,
                              field.locked ? Colour::white() : Colour::black(),
                              180.0f * frame.k / frame.view_scale, focused ? kBold : kLight,
                              HorizontalAlignment::Right, VerticalAlignment::Centre));
    }
    return labels;
}

// Four corners given as fractions of d around c; the banner passes `wide` as d.
ui::Path NodeEditorOverlay::bar_icon_path(Vec2 c, float d) {
    return ui::Path()
        .move_to(c + Vec2{-0.024265f, 0.199777f} * d)
        .line_to(c + Vec2{0.169959f, -0.078336f} * d)
        .line_to(c + Vec2{0.332355f, -0.078336f} * d)
        .line_to(c + Vec2{0.138131f, 0.199777f} * d)
        .close();
}

// The banner replaces the editor overlay entirely while a run is completed.
void NodeEditorOverlay::draw(const OverlayInputs& inputs, OverlayCanvas& canvas, const Rect& bounds) {
    OverlayFrame frame = frame_for(inputs.editor, bounds, inputs.now);
    if (inputs.completed) {
        draw_banner(inputs, frame, canvas);
    } else {
        draw_editor_overlay(inputs, frame, canvas);
    }
}

}  // namespace gf::nodes
