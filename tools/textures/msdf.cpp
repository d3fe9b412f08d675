#include "msdf.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gf::textures {
namespace {

enum Channel : unsigned { kRed = 1, kGreen = 2, kBlue = 4 };
constexpr unsigned kCyan = kGreen | kBlue;
constexpr unsigned kMagenta = kRed | kBlue;
constexpr unsigned kYellow = kRed | kGreen;
constexpr unsigned kWhite = kRed | kGreen | kBlue;

Point sub(Point a, Point b) {
    return {a.x - b.x, a.y - b.y};
}
double dot(Point a, Point b) {
    return a.x * b.x + a.y * b.y;
}
double cross(Point a, Point b) {
    return a.x * b.y - a.y * b.x;
}
double length(Point a) {
    return std::sqrt(dot(a, a));
}
Point normalised(Point a) {
    const double l = length(a);
    return l > 0 ? Point{a.x / l, a.y / l} : Point{0, 0};
}

struct ColouredEdge {
    Point a;
    Point b;
    unsigned colour;
};

// Distance of p to one edge: the true distance with its sign, how square-on p sees the nearest point
// (to break ties at shared endpoints), and the pseudo-distance to the edge's line where p lies beyond an
// end of the edge in the edge's direction.
struct EdgeDistance {
    double distance = std::numeric_limits<double>::infinity();  // signed
    double orthogonality = 0.0;
    double pseudo = 0.0;  // signed
};

EdgeDistance distance_to(const ColouredEdge& e, Point p, double orientation) {
    const Point ab = sub(e.b, e.a);
    const Point ap = sub(p, e.a);
    const double len2 = dot(ab, ab);
    const double t = len2 > 0 ? dot(ap, ab) / len2 : 0.0;
    const double clamped = std::clamp(t, 0.0, 1.0);
    const Point nearest{e.a.x + ab.x * clamped, e.a.y + ab.y * clamped};
    const Point to_p = sub(p, nearest);
    const double side = cross(ab, ap) * orientation >= 0 ? 1.0 : -1.0;
    EdgeDistance d;
    d.distance = side * length(to_p);
    d.orthogonality = std::abs(cross(normalised(ab), normalised(to_p)));
    d.pseudo = d.distance;
    if (t < 0.0 || t > 1.0) {
        const double line = cross(normalised(ab), ap) * orientation;
        if (std::abs(line) <= std::abs(d.distance))
            d.pseudo = line;
    }
    return d;
}

bool closer(const EdgeDistance& a, const EdgeDistance& b) {
    const double da = std::abs(a.distance), db = std::abs(b.distance);
    if (std::abs(da - db) > 1e-9)
        return da < db;
    return a.orthogonality > b.orthogonality;
}

// The outline's corners split each contour into runs of smooth edges; neighbouring runs get colours that
// share exactly one channel, so each channel sees a corner from one side only.
std::vector<ColouredEdge> colour_edges(const Outline& outline) {
    const double corner_cross = std::sin(3.0);
    std::vector<ColouredEdge> out;
    for (const Contour& contour : outline.contours) {
        const std::size_t n = contour.size();
        std::vector<std::size_t> corners;
        for (std::size_t i = 0; i < n; ++i) {
            if (contour[i].smooth_start)
                continue;
            const Point in = normalised(sub(contour[(i + n - 1) % n].b, contour[(i + n - 1) % n].a));
            const Point here = normalised(sub(contour[i].b, contour[i].a));
            if (dot(in, here) <= 0.0 || std::abs(cross(in, here)) > corner_cross)
                corners.push_back(i);
        }
        std::vector<unsigned> colours(n, kWhite);
        if (corners.size() == 1) {
            // A teardrop: cut its one run into three parts so the corner still has two colours.
            const unsigned parts[3] = {kMagenta, kWhite, kYellow};
            for (std::size_t k = 0; k < n; ++k)
                colours[(corners[0] + k) % n] = parts[std::min<std::size_t>(3 * k / n, 2)];
        } else if (corners.size() > 1) {
            const unsigned cycle[3] = {kCyan, kMagenta, kYellow};
            const std::size_t runs = corners.size();
            for (std::size_t r = 0; r < runs; ++r) {
                unsigned colour = cycle[r % 3];
                // The last run touches the first one as well: pick the colour that differs from both.
                if (r == runs - 1 && colour == cycle[0])
                    colour = cycle[(r - 1) % 3] == cycle[1] ? cycle[2] : cycle[1];
                const std::size_t begin = corners[r];
                const std::size_t end = corners[(r + 1) % runs];
                for (std::size_t i = begin; i != end; i = (i + 1) % n)
                    colours[i] = colour;
            }
        }
        for (std::size_t i = 0; i < n; ++i)
            out.push_back({contour[i].a, contour[i].b, colours[i]});
    }
    return out;
}

int winding(const Outline& outline, Point p) {
    int w = 0;
    for (const Contour& contour : outline.contours) {
        for (const OutlineEdge& e : contour) {
            if (e.a.y <= p.y) {
                if (e.b.y > p.y && cross(sub(e.b, e.a), sub(p, e.a)) > 0)
                    ++w;
            } else if (e.b.y <= p.y && cross(sub(e.b, e.a), sub(p, e.a)) < 0) {
                --w;
            }
        }
    }
    return w;
}

// +1 when the outline's filled side lies to the left of its edges (cross > 0), -1 otherwise.
double orientation_of(const Outline& outline) {
    double area = 0.0;
    for (const Contour& contour : outline.contours)
        for (const OutlineEdge& e : contour)
            area += cross(e.a, e.b);
    return area >= 0 ? 1.0 : -1.0;
}

unsigned char encode(double distance) {
    const double v = std::clamp(0.5 + distance / kDistanceRange, 0.0, 1.0);
    return static_cast<unsigned char>(std::lround(v * 255.0));
}

double median(double a, double b, double c) {
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

}  // namespace

double signed_distance(const Outline& outline, Point p) {
    double best = std::numeric_limits<double>::infinity();
    for (const Contour& contour : outline.contours) {
        for (const OutlineEdge& e : contour) {
            const Point ab = sub(e.b, e.a);
            const double len2 = dot(ab, ab);
            const double t = len2 > 0 ? std::clamp(dot(sub(p, e.a), ab) / len2, 0.0, 1.0) : 0.0;
            best = std::min(best, length(sub(p, Point{e.a.x + ab.x * t, e.a.y + ab.y * t})));
        }
    }
    return winding(outline, p) != 0 ? best : -best;
}

std::vector<unsigned char> multi_channel_distance_field(const Outline& outline, int width, int height) {
    const std::vector<ColouredEdge> edges = colour_edges(outline);
    const double orientation = orientation_of(outline);
    std::vector<unsigned char> image(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Point p{x + 0.5, y + 0.5};
            EdgeDistance best[3];
            for (const ColouredEdge& e : edges) {
                const EdgeDistance d = distance_to(e, p, orientation);
                for (int c = 0; c < 3; ++c)
                    if ((e.colour & (1u << c)) && closer(d, best[c]))
                        best[c] = d;
            }
            double channel[3];
            for (int c = 0; c < 3; ++c)
                channel[c] = std::isfinite(best[c].distance) ? best[c].pseudo : -kDistanceRange;
            const double truth = signed_distance(outline, p);
            // A clash: the channels' median lies on the wrong side of the outline.
            if ((median(channel[0], channel[1], channel[2]) > 0) != (truth > 0)) {
                channel[0] = channel[1] = channel[2] = truth;
            }
            unsigned char* texel = &image[(static_cast<std::size_t>(y) * width + x) * 3];
            for (int c = 0; c < 3; ++c)
                texel[c] = encode(channel[c]);
        }
    }
    return image;
}

}  // namespace gf::textures
