/*
 * Hit-tests a world point against the graph's nodes and turns each link into a cubic curve cut
 * into straight drawable pieces. `hit_test` walks live node slots in index order, rejects a node
 * whose candidate box misses, then asks `node_part`, which tries the input sockets, the output
 * socket, the body and the corner zone in that order; the first node with any part wins, so a
 * lower index wins an overlap. `graph_link_curves` builds one curve per live link, from the
 * source's output anchor to the target's input anchor. `LinkCurveSegments` then yields the pieces
 * with unit directions at both ends.
 */
#include "nodes/editor/geometry.h"

#include "base/fault.h"

#include <array>
#include <cmath>

namespace gf::nodes {
namespace {

// The four sockets of a line step sit on an arc around the middle of its body.
constexpr Vec2 kLineStepArcCentre{0.4085f, 0.0f};
constexpr double kLineStepArcRadius = 1.4400945;

// The capsule around an unlinked socket's label, and the disc around a linked socket.
constexpr float kLabelRadiusSquared = 0.12f;
constexpr float kLinkedSocketRadiusSquared = 0.09f;

// The body outline: a bar with a disc on its upper right.
constexpr Vec2 kBodyDiscCentre{0.408459f, 0.10773f};
constexpr float kBodyDiscRadiusSquared = 0.16283f;
// The line step's extra lobe below its body, a sector of a disc around the arc centre.
constexpr float kLineStepLobeRadiusSquared = 1.3408226f;
// The lobe keeps only points whose angle from its centre lies between -π and this value, a sector
// below and left of the body.
constexpr float kLineStepLobeAngle = -1.9612184f;

constexpr Vec2 kCornerCentre{1.05f, 0.3f};

// A cheap rejection before the exact part tests; the line step reaches lower because its last
// socket anchor sits near y = -1.25.
bool in_candidate_box(ShaderFunction kind, Vec2 d) {
    float low = kind == ShaderFunction::LineStep ? -1.45f : -1.2f;
    return -2.1f < d.x && d.x < 1.4f && low < d.y && d.y < 0.8f;
}

// The body is the union of a bar, a disc and, for the line step only, the lobe sector.
bool in_body(ShaderFunction kind, Vec2 d) {
    if (-0.9f < d.x && d.x < 0.8f && -0.25f < d.y && d.y < 0.2f)
        return true;
    Vec2 disc = d - kBodyDiscCentre;
    if (dot(disc, disc) < kBodyDiscRadiusSquared)
        return true;
    if (kind == ShaderFunction::LineStep) {
        // The lobe is centred at the body disc's x and at y 0, which is close to the arc centre.
        float u = d.x - kBodyDiscCentre.x;
        if (u * u + d.y * d.y < kLineStepLobeRadiusSquared && std::atan2(d.y, u) < kLineStepLobeAngle)
            return true;
    }
    return false;
}

// The label is a capsule reaching left from the socket anchor: a band of half-height √0.12 from x
// = -width to 0, closed by discs at both ends.
bool in_label(Vec2 a, float width) {
    if (a.y * a.y <= kLabelRadiusSquared && -width < a.x && a.x < 0.0f)
        return true;
    if (dot(a, a) <= kLabelRadiusSquared)
        return true;
    float left = a.x + width;
    return left * left + a.y * a.y <= kLabelRadiusSquared;
}

// The part of one node under `d` (the point relative to the node), or Nothing.
NodeHit node_part(const ShaderNodeGraph& graph, NodeIndex index, const Node& node, Vec2 d) {
    NodeHit hit;
    hit.position = node.position;
    hit.node = index;
    hit.function = node.function;

    // Marks each input socket that has an incoming link, and whether that link is locked; socket
    // numbers at or beyond kMaxFields are not recorded.
    std::array<SocketState, kMaxFields> states{};
    for (LinkIndex link : graph.dag.incoming(index)) {
        const Link* weight = graph.dag.edge_weight(link);
        if (weight->output_socket < kMaxFields) {
            states[weight->output_socket] =
                weight->locked ? SocketState::LockedLink : SocketState::UnlockedLink;
        }
    }

    // Inputs are tried first, in socket order, so a socket overlapping the body or another socket
    // is reported instead of it.
    for (std::uint32_t k = 0; k < node.fields.size(); ++k) {
        Vec2 a = d - input_socket_anchor(node.function, k);
        const Field& field = node.fields[k];
        bool hit_socket = false;
        // A locked field or a locked incoming link both report LockedInput.
        NodePart part = field.locked ? NodePart::LockedInput : NodePart::InputSocket;
        // A linked socket is hit within a disc of radius 0.3; an unlinked one is hit anywhere on
        // its literal's label.
        if (states[k] != SocketState::NoLink) {
            hit_socket = dot(a, a) <= kLinkedSocketRadiusSquared;
            if (states[k] == SocketState::LockedLink)
                part = NodePart::LockedInput;
        } else {
            hit_socket = in_label(a, literal_label_width(field.literal_value));
        }
        if (hit_socket) {
            hit.part = part;
            hit.socket = k;
            return hit;
        }
    }

    // The corner zone only counts where neither the output socket nor the body matched.
    Vec2 out = d - kOutputSocketAnchor;
    Vec2 corner = d - kCornerCentre;
    if (dot(out, out) <= kLinkedSocketRadiusSquared) {
        hit.part = NodePart::OutputSocket;
    } else if (in_body(node.function, d)) {
        hit.part = NodePart::Body;
    } else if (dot(corner, corner) <= kLinkedSocketRadiusSquared) {
        hit.part = NodePart::CornerZone;
    }
    return hit;
}

[[noreturn]] void broken_link() {
    fault("A link of the node graph names a node that does not exist!");
}

}  // namespace

// For the default layout, sockets 0, 1 and 2 stand at y 0.3, -0.3 and -0.9. Line step sockets are
// 24° apart on the arc; socket 0 at 168° lands near (-1.0, 0.3).
Vec2 input_socket_anchor(ShaderFunction kind, std::size_t socket) {
    switch (kind) {
        case ShaderFunction::Abs:
        case ShaderFunction::Sqrt:
        case ShaderFunction::Sin:
        case ShaderFunction::Output:
            return {-0.96f, -0.02f};
        case ShaderFunction::LineStep: {
            constexpr double kPi = 3.14159265358979323846;
            double angle = (24.0 * static_cast<double>(socket) + 168.0) * kPi / 180.0;
            return {kLineStepArcCentre.x + static_cast<float>(kLineStepArcRadius * std::cos(angle)),
                    kLineStepArcCentre.y + static_cast<float>(kLineStepArcRadius * std::sin(angle))};
        }
        default:
            return {-0.9f, 0.3f - 0.6f * static_cast<float>(socket)};
    }
}

// Worked: 250 has log10 ≈ 2.4, so 2 digits and width 0.7 + 0.36 = 1.06; -0.5 gives 0 digits plus
// 0.1 for the sign, 0.8; 0 gives log10 of -∞, clamped to 0, 0.7.
float literal_label_width(float v) {
    // fmax, so that a NaN literal measures like a one-digit number.
    float digits = std::floor(std::fmax(std::log10(std::fabs(v)), 0.0f));
    return 0.7f + 0.18f * digits + (v < 0.0f ? 0.1f : 0.0f);
}

NodeHit hit_test(const ShaderNodeGraph& graph, Vec2 point) {
    for (NodeIndex n = 0; n < graph.dag.node_bound(); ++n) {
        const Node* node = graph.dag.node_weight(n);
        if (!node)
            continue;
        Vec2 d = point - node->position;
        if (!in_candidate_box(node->function, d))
            continue;
        NodeHit hit = node_part(graph, n, *node, d);
        if (hit.part != NodePart::Nothing)
            return hit;
    }
    return NodeHit{};
}

Vec2 LinkCurve::point(float t) const {
    return p0 + c1 * t + c2 * (t * t) + c3 * (t * t * t);
}

Vec2 LinkCurve::tangent(float t) const {
    return c1 + c2 * (2.0f * t) + c3 * (3.0f * t * t);
}

// A cubic Bézier whose inner control points sit a distance h right of the start and left of the
// end, with h being 0.4 of the horizontal gap.
LinkCurve link_curve(Vec2 start, Vec2 end, LinkIndex link, float radius) {
    float h = 0.4f * std::fabs(end.x - start.x);
    Vec2 p1 = start + Vec2{h, 0.0f};
    Vec2 p2 = end - Vec2{h, 0.0f};
    LinkCurve curve;
    curve.link = link;
    curve.p0 = start;
    // Power-basis coefficients, so that point(t) = p0 + c1·t + c2·t² + c3·t³ and point(1) equals
    // `end`.
    curve.c1 = (p1 - start) * 3.0f;
    curve.c2 = (start - p1 * 2.0f + p2) * 3.0f;
    curve.c3 = end - start + (p1 - p2) * 3.0f;
    curve.radius = radius;
    // About one segment per tenth of the straight distance; a link shorter than 0.1 gets no
    // segments.
    float tenths = std::trunc(length(end - start) / 0.1f);
    // A NaN or infinite distance (a node thrown to infinity) draws nothing rather than overflowing.
    if (!std::isfinite(tenths))
        tenths = 0.0f;
    curve.segments = std::fmin(tenths, static_cast<float>(kMaxLinkSegments));
    return curve;
}

std::vector<LinkCurve> graph_link_curves(const ShaderNodeGraph& graph) {
    std::vector<LinkCurve> curves;
    curves.reserve(graph.dag.edge_count());
    // Edge slots up to the bound can be empty after removals; those are skipped.
    for (LinkIndex e = 0; e < graph.dag.edge_bound(); ++e) {
        const Link* link = graph.dag.edge_weight(e);
        if (!link)
            continue;
        const Node* source = graph.dag.node_weight(graph.dag.edge_source(e));
        const Node* target = graph.dag.node_weight(graph.dag.edge_target(e));
        if (!source || !target)
            broken_link();
        Vec2 start = source->position + kOutputSocketAnchor;
        // The link's `output_socket` is used as the target's input socket number.
        Vec2 end = target->position + input_socket_anchor(target->function, link->output_socket);
        curves.push_back(link_curve(start, end, e));
    }
    return curves;
}

LinkCurveSegments::LinkCurveSegments(const LinkCurve& curve) : curve_(curve) {
    // Negative (and NaN) counts give no segments.
    count_ = curve.segments > 0.0f
                 ? static_cast<std::uint32_t>(std::fmin(curve.segments, float(kMaxLinkSegments)))
                 : 0u;
    // c1 + c2 + c3 is end minus start, the direction used wherever the tangent vanishes; a
    // zero-length chord falls back to +x.
    Vec2 chord = curve.c1 + curve.c2 + curve.c3;
    float chord_length = length(chord);
    chord_ = chord_length > 0.0f ? (chord * (1.0f / chord_length)) : Vec2{1.0f, 0.0f};
}

Vec2 LinkCurveSegments::direction(float t) const {
    Vec2 tangent = curve_.tangent(t);
    float l = length(tangent);
    // Ends at the same x have no control arms, so the tangent vanishes at both ends; the curve is the
    // chord there.
    if (!(l > 1e-6f) || !std::isfinite(l))
        return chord_;
    return tangent * (1.0f / l);
}

LinkInstance LinkCurveSegments::at(std::uint32_t i) const {
    // Piece i covers parameters i/count to (i+1)/count, evenly spaced in t rather than in arc
    // length.
    float t0 = static_cast<float>(i) / static_cast<float>(count_);
    float t1 = static_cast<float>(i + 1) / static_cast<float>(count_);
    LinkInstance instance;
    for (int c = 0; c < 3; ++c)
        instance.colour[c] = kLinkColour[c];
    instance.start_position = curve_.point(t0);
    instance.end_position = curve_.point(t1);
    instance.start_direction = direction(t0);
    instance.end_direction = direction(t1);
    instance.radius = curve_.radius;
    return instance;
}

void append_link_segments(const LinkCurve& curve, std::vector<LinkInstance>& out) {
    LinkCurveSegments segments(curve);
    // Reserves once for all pieces of this curve before appending them.
    out.reserve(out.size() + segments.size());
    for (std::uint32_t i = 0; i < segments.size(); ++i)
        out.push_back(segments.at(i));
}

}  // namespace gf::nodes
