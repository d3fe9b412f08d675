// Node geometry of the editor plane (world units, y up, relative to a node's position): where each
// kind's sockets sit, which part of which node lies under a point, the curve of every link and how a
// curve is cut into tube segments for the GPU.
//
// Nothing here fails. A link whose ends share the same x has no tangent at its ends; its segments then
// point along the chord. A link is cut into at most `kMaxLinkSegments` segments however long it is, so
// one far-away node never overflows the link buffer; a non-finite length gives no segments.
#pragma once

#include "base/vec2.h"
#include "nodes/graph.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace gf::nodes {

// The output socket's offset from the node's position, the same for every kind.
inline constexpr Vec2 kOutputSocketAnchor{0.9f, 0.0f};

// Input socket k's offset from the node's position.
Vec2 input_socket_anchor(ShaderFunction kind, std::size_t socket);

// How far the literal label of an unlinked socket reaches to the left of its anchor.
float literal_label_width(float literal_value);

enum class NodePart : std::uint8_t {
    Body = 0,
    InputSocket = 1,  // an input socket or its literal label that the player may use
    OutputSocket = 2,
    CornerZone = 3,   // the round zone at the node's upper right
    LockedInput = 4,  // an input socket the player may not change
    Nothing = 5,
};

struct NodeHit {
    NodePart part = NodePart::Nothing;
    std::uint32_t socket = 0;  // meaningful for InputSocket and LockedInput
    Vec2 position;
    NodeIndex node = 0;
    ShaderFunction function = ShaderFunction::Add;
    friend bool operator==(const NodeHit&, const NodeHit&) = default;
};

// The part under `point` (editor world units); the lowest node slot wins where nodes overlap.
NodeHit hit_test(const ShaderNodeGraph& graph, Vec2 point);

// A cubic curve from an output socket to an input socket, in power form: the point at t in [0, 1] is
// p0 + c1 t + c2 t² + c3 t³.
struct LinkCurve {
    LinkIndex link = 0;
    Vec2 p0;
    Vec2 c1;
    Vec2 c2;
    Vec2 c3;
    float radius = 0.05f;
    // Tenths of the straight distance between the ends, truncated, and at most kMaxLinkSegments.
    float segments = 0.0f;

    Vec2 point(float t) const;
    Vec2 tangent(float t) const;
};

// The most segments one link is cut into: longer links get longer segments.
inline constexpr std::uint32_t kMaxLinkSegments = 128;

inline constexpr float kLinkRadius = 0.05f;

// The curve between two ends, with horizontal control arms of 0.4 times the ends' horizontal distance.
LinkCurve link_curve(Vec2 start, Vec2 end, LinkIndex link = 0, float radius = kLinkRadius);

// One curve per live link, in link-slot order.
std::vector<LinkCurve> graph_link_curves(const ShaderNodeGraph& graph);

// One segment of a tube along a curve; 48 bytes, the layout the link shader reads.
struct LinkInstance {
    float colour[3] = {0, 0, 0};
    Vec2 start_position;
    Vec2 end_position;
    Vec2 start_direction;
    Vec2 end_direction;
    float radius = 0;
};
static_assert(sizeof(LinkInstance) == 48);

// Every editor link and level-select connection is this orange.
inline constexpr float kLinkColour[3] = {1.0f, 0.31057268f, 0.20484582f};

// The segments of one curve, computed as they are read; neighbours share end points and directions.
class LinkCurveSegments {
  public:
    class iterator {
      public:
        using value_type = LinkInstance;
        using difference_type = std::ptrdiff_t;
        iterator() = default;
        iterator(const LinkCurveSegments* owner, std::uint32_t i) : owner_(owner), i_(i) {}
        LinkInstance operator*() const { return owner_->at(i_); }
        iterator& operator++() {
            ++i_;
            return *this;
        }
        iterator operator++(int) {
            iterator copy = *this;
            ++i_;
            return copy;
        }
        bool operator==(const iterator& other) const { return i_ == other.i_; }

      private:
        const LinkCurveSegments* owner_ = nullptr;
        std::uint32_t i_ = 0;
    };

    explicit LinkCurveSegments(const LinkCurve& curve);

    std::uint32_t size() const { return count_; }
    LinkInstance at(std::uint32_t i) const;
    iterator begin() const { return iterator(this, 0); }
    iterator end() const { return iterator(this, count_); }

  private:
    Vec2 direction(float t) const;

    LinkCurve curve_;
    std::uint32_t count_ = 0;
    Vec2 chord_;
};

// Appends the segments of `curve` to `out`.
void append_link_segments(const LinkCurve& curve, std::vector<LinkInstance>& out);

}  // namespace gf::nodes
