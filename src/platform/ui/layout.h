// Layout: every element gets bounds in logical pixels from the limits its parent gives it.
//
// A length is Shrink (as small as its content), Fill (a share of what is left, by portion) or Fixed.
// Columns and rows lay their children out along one axis with spacing, padding and alignment on the
// other axis; `flex` does that for both. A layout node's bounds are relative to its parent while the
// layout runs and absolute (window coordinates) once `place` has run over the finished tree.
#pragma once

#include "platform/ui/geometry.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace gf::ui {

struct Length {
    enum class Kind : std::uint8_t { Shrink, Fill, Fixed };
    Kind kind = Kind::Shrink;
    float value = 0;  // the portion of a Fill, the pixels of a Fixed

    static constexpr Length shrink() { return {Kind::Shrink, 0}; }
    static constexpr Length fill(float portion = 1) { return {Kind::Fill, portion}; }
    static constexpr Length fixed(float pixels) { return {Kind::Fixed, pixels}; }
    bool is_fill() const { return kind == Kind::Fill; }
    friend bool operator==(Length, Length) = default;
};

enum class Alignment : std::uint8_t { Start, Centre, End };

struct Padding {
    float top = 0;
    float right = 0;
    float bottom = 0;
    float left = 0;
    static constexpr Padding all(float p) { return {p, p, p, p}; }
    static constexpr Padding symmetric(float vertical, float horizontal) {
        return {vertical, horizontal, vertical, horizontal};
    }
    float horizontal() const { return left + right; }
    float vertical() const { return top + bottom; }
};

inline constexpr float kUnbounded = std::numeric_limits<float>::infinity();

struct Limits {
    Size min;
    Size max{kUnbounded, kUnbounded};

    static Limits exactly(Size size) { return {size, size}; }

    Limits loose() const { return {{}, max}; }
    Limits width(Length length) const {
        Limits l = *this;
        if (length.kind == Length::Kind::Fixed) {
            float w = std::clamp(length.value, min.width, max.width);
            l.min.width = l.max.width = w;
        }
        return l;
    }
    Limits height(Length length) const {
        Limits l = *this;
        if (length.kind == Length::Kind::Fixed) {
            float h = std::clamp(length.value, min.height, max.height);
            l.min.height = l.max.height = h;
        }
        return l;
    }
    Limits shrink(Padding padding) const {
        return {{std::max(min.width - padding.horizontal(), 0.0f),
                 std::max(min.height - padding.vertical(), 0.0f)},
                {std::max(max.width - padding.horizontal(), 0.0f),
                 std::max(max.height - padding.vertical(), 0.0f)}};
    }
    // The size of an element with these lengths whose content measures `intrinsic`.
    Size resolve(Length w, Length h, Size intrinsic) const {
        auto one = [](Length length, float content, float lo, float hi) {
            switch (length.kind) {
                case Length::Kind::Fill:
                    return hi < kUnbounded ? hi : std::max(content, lo);
                case Length::Kind::Fixed:
                    return std::clamp(length.value, lo, hi);
                case Length::Kind::Shrink:
                    break;
            }
            return std::clamp(content, lo, hi);
        };
        return {one(w, intrinsic.width, min.width, max.width),
                one(h, intrinsic.height, min.height, max.height)};
    }
};

struct LayoutNode {
    Rect bounds;
    std::vector<LayoutNode> children;

    static LayoutNode leaf(Size size) { return {{0, 0, size.width, size.height}, {}}; }
};

// Turns the parent-relative bounds of a finished layout into window coordinates.
void place(LayoutNode& node, Vec2 origin = {});

inline float align_offset(Alignment alignment, float space, float content) {
    switch (alignment) {
        case Alignment::Start:
            return 0;
        case Alignment::Centre:
            return (space - content) / 2;
        case Alignment::End:
            return space - content;
    }
    return 0;
}

enum class Axis : std::uint8_t { Horizontal, Vertical };

struct FlexOptions {
    Axis axis = Axis::Vertical;
    Length width = Length::shrink();
    Length height = Length::shrink();
    Padding padding;
    float spacing = 0;
    Alignment align_items = Alignment::Start;  // on the cross axis
};

// Lays out `count` children along the axis. `main_length(i)` gives child i's length on the main axis;
// `layout_child(i, limits)` lays it out. Children that fill share what the others leave.
template <typename MainLength, typename LayoutChild>
LayoutNode flex(const FlexOptions& options, const Limits& limits, std::size_t count, MainLength main_length,
                LayoutChild layout_child) {
    const bool vertical = options.axis == Axis::Vertical;
    Limits inner = limits.width(options.width).height(options.height).shrink(options.padding);
    auto main_of = [&](Size s) { return vertical ? s.height : s.width; };
    auto cross_of = [&](Size s) { return vertical ? s.width : s.height; };
    auto make_size = [&](float main, float cross) {
        return vertical ? Size{cross, main} : Size{main, cross};
    };

    const float max_main = main_of(inner.max);
    const float max_cross = cross_of(inner.max);
    float spacing = options.spacing * static_cast<float>(count > 0 ? count - 1 : 0);
    float remaining = std::max(max_main - spacing, 0.0f);
    float cross = 0;
    float total_portion = 0;

    std::vector<LayoutNode> children(count);
    for (std::size_t i = 0; i < count; ++i) {
        Length length = main_length(i);
        if (length.is_fill()) {
            total_portion += std::max(length.value, 0.0f);
            continue;
        }
        Limits child{{}, make_size(remaining, max_cross)};
        children[i] = layout_child(i, child);
        Size size = children[i].bounds.size();
        remaining = std::max(remaining - main_of(size), 0.0f);
        cross = std::max(cross, cross_of(size));
    }
    if (total_portion > 0) {
        float share_unit = remaining < kUnbounded ? remaining / total_portion : 0;
        for (std::size_t i = 0; i < count; ++i) {
            Length length = main_length(i);
            if (!length.is_fill())
                continue;
            float share = share_unit * std::max(length.value, 0.0f);
            Limits child{make_size(share, 0), make_size(share, max_cross)};
            children[i] = layout_child(i, child);
            cross = std::max(cross, cross_of(children[i].bounds.size()));
        }
    }

    // The cross extent: the widest child, or all the room when the flex itself fills or is fixed.
    Length cross_length = vertical ? options.width : options.height;
    float cross_extent =
        cross_length.kind == Length::Kind::Shrink || max_cross == kUnbounded ? cross : max_cross;
    float main = 0;
    for (std::size_t i = 0; i < count; ++i) {
        Rect& b = children[i].bounds;
        float offset = align_offset(options.align_items, cross_extent, cross_of(b.size()));
        if (vertical) {
            b.x = options.padding.left + offset;
            b.y = options.padding.top + main;
        } else {
            b.x = options.padding.left + main;
            b.y = options.padding.top + offset;
        }
        main += main_of(b.size()) + (i + 1 < count ? options.spacing : 0);
    }
    Size content = make_size(main, cross_extent);
    Size size = limits.width(options.width)
                    .height(options.height)
                    .resolve(options.width, options.height,
                             {content.width + options.padding.horizontal(),
                              content.height + options.padding.vertical()});
    return {{0, 0, size.width, size.height}, std::move(children)};
}

}  // namespace gf::ui
