/*
 * Collects a frame's triangles, gradients and custom primitives, together with a clip stack in
 * physical pixels. Indices added since the last close form an open run. `close_geometry` turns
 * that run into a geometry command carrying the current clip, and it merges the run into the
 * previous command when the clip matches. Layers alternate between runs of geometry commands and
 * runs of primitives. Every call that changes the clip, adds a primitive or reads the layers
 * closes the open run first, so triangles keep the clip they were drawn under.
 */
#include "platform/ui/draw_list.h"

#include <algorithm>
#include <cmath>

namespace gf::ui {

std::uint32_t pack_colour(Colour colour) {
    auto channel = [](float v) {
        // Rounds after clamping: 0.5 gives 128 and 1.2 gives 255.
        return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return channel(colour.r) | channel(colour.g) << 8 | channel(colour.b) << 16 | channel(colour.a) << 24;
}

// `clear` keeps each vector's capacity, and `open_from_` returns to 0 to match the emptied
// indices.
void DrawList::reset(const Viewport& viewport) {
    viewport_ = viewport;
    vertices_.clear();
    indices_.clear();
    gradients_.clear();
    clips_.clear();
    geometry_.clear();
    primitives_.clear();
    layers_.clear();
    open_from_ = 0;
}

std::uint32_t DrawList::reserve(std::size_t vertices, std::size_t indices) {
    // Grows at least twofold. With capacity 100 and size 90, a request for 20 more reserves 200
    // rather than 110.
    if (vertices_.capacity() < vertices_.size() + vertices)
        vertices_.reserve(std::max(vertices_.capacity() * 2, vertices_.size() + vertices));
    if (indices_.capacity() < indices_.size() + indices)
        indices_.reserve(std::max(indices_.capacity() * 2, indices_.size() + indices));
    return static_cast<std::uint32_t>(vertices_.size());
}

std::uint32_t DrawList::add_gradient(const GradientRecord& gradient) {
    gradients_.push_back(gradient);
    return static_cast<std::uint32_t>(gradients_.size() - 1);
}

ClipBounds DrawList::current_clip() const {
    Rect frame{0, 0, static_cast<float>(viewport_.physical_width),
               static_cast<float>(viewport_.physical_height)};
    // The clip is cropped to the frame, then widened outward to whole pixels. For example, x 10.4
    // with right 20.2 gives x0 10 and width 11.
    Rect clip = clips_.empty() ? frame : clips_.back().intersection(frame);
    auto x0 = static_cast<std::uint32_t>(std::floor(clip.x));
    auto y0 = static_cast<std::uint32_t>(std::floor(clip.y));
    auto x1 = static_cast<std::uint32_t>(std::ceil(clip.right()));
    auto y1 = static_cast<std::uint32_t>(std::ceil(clip.bottom()));
    // An empty or inverted clip gets zero width or height instead of wrapping around in unsigned
    // arithmetic.
    return {x0, y0, x1 > x0 ? x1 - x0 : 0, y1 > y0 ? y1 - y0 : 0};
}

void DrawList::close_geometry() {
    auto end = static_cast<std::uint32_t>(indices_.size());
    if (end == open_from_)
        return;
    ClipBounds clip = current_clip();
    // A new run is merged into the last command only when it has the same clip, follows that
    // command directly and the last layer holds geometry.
    bool extends = !geometry_.empty() && geometry_.back().clip == clip &&
                   geometry_.back().first_index + geometry_.back().index_count == open_from_ &&
                   !layers_.empty() && !layers_.back().is_primitive;
    if (extends) {
        geometry_.back().index_count += end - open_from_;
    } else {
        geometry_.push_back({open_from_, end - open_from_, clip});
        // A layer is opened when there is none or the last one holds primitives; its first command
        // is the one just pushed.
        if (layers_.empty() || layers_.back().is_primitive) {
            layers_.push_back({false, static_cast<std::uint32_t>(geometry_.size() - 1), 0});
        }
        ++layers_.back().command_count;
    }
    open_from_ = end;
}

void DrawList::push_clip(const Rect& logical) {
    // Closing first keeps earlier triangles under the enclosing clip.
    close_geometry();
    Rect physical = logical.scaled(viewport_.scale_factor);
    clips_.push_back(clips_.empty() ? physical : clips_.back().intersection(physical));
}

void DrawList::pop_clip() {
    close_geometry();
    // A pop on an empty stack is ignored.
    if (!clips_.empty())
        clips_.pop_back();
}

void DrawList::add_primitive(std::unique_ptr<Primitive> primitive, const Rect& bounds) {
    close_geometry();
    // The bounds are pushed only to compute their clip within the enclosing clips and the frame;
    // the pop leaves the stack as it was.
    clips_.push_back(clips_.empty() ? bounds.scaled(viewport_.scale_factor)
                                    : clips_.back().intersection(bounds.scaled(viewport_.scale_factor)));
    ClipBounds clip = current_clip();
    clips_.pop_back();
    primitives_.push_back({std::move(primitive), bounds, clip});
    if (layers_.empty() || !layers_.back().is_primitive) {
        layers_.push_back({true, static_cast<std::uint32_t>(primitives_.size() - 1), 0});
    }
    ++layers_.back().command_count;
}

const std::vector<DrawList::Layer>& DrawList::layers() {
    // Closing here puts triangles drawn after the last clip change or primitive into the returned
    // layers.
    close_geometry();
    return layers_;
}

}  // namespace gf::ui
