// The printer's rule on its own: the pixels an area paints are exactly those it covers in
// part, however small the part, checked against the area of the shape clipped to each pixel.
#include "tovanview/pixelrule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace tovan::testing {
namespace {

struct Point {
    double x, y;
};
using Polygon = std::vector<Point>;

// The part of a convex polygon on the side x >= edge (sign 1) or x <= edge (sign -1) of a
// vertical line, or of a horizontal line with `vertical` false (Sutherland and Hodgman).
Polygon clipped(const Polygon& polygon, double edge, double sign, bool vertical) {
    Polygon out;
    const auto side = [&](const Point& p) { return sign * ((vertical ? p.x : p.y) - edge); };
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Point& a = polygon[i];
        const Point& b = polygon[(i + 1) % polygon.size()];
        const double sa = side(a), sb = side(b);
        if (sa >= 0) out.push_back(a);
        if ((sa < 0 && sb > 0) || (sa > 0 && sb < 0)) {
            const double t = sa / (sa - sb);
            out.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
        }
    }
    return out;
}

double area(const Polygon& polygon) {
    double twice = 0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Point& a = polygon[i];
        const Point& b = polygon[(i + 1) % polygon.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::abs(twice) / 2;
}

// Whether the corners turn one way only, around an area: corners rounded to the grid can
// fall in a line.
bool convex(const Polygon& polygon) {
    int left = 0, right = 0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Point& a = polygon[i];
        const Point& b = polygon[(i + 1) % polygon.size()];
        const Point& c = polygon[(i + 2) % polygon.size()];
        const double turn = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        left += turn > 0 ? 1 : 0;
        right += turn < 0 ? 1 : 0;
    }
    return (left == 0) != (right == 0) && left + right == static_cast<int>(polygon.size());
}

// How much of pixel (x, y) a convex polygon covers.
double cover(const Polygon& polygon, int x, int y) {
    Polygon p = clipped(polygon, x, 1, true);
    p = clipped(p, x + 1, -1, true);
    p = clipped(p, y, 1, false);
    p = clipped(p, y + 1, -1, false);
    return p.size() < 3 ? 0 : area(p);
}

constexpr int size = 12;

struct Painted {
    std::vector<unsigned char> bytes = std::vector<unsigned char>(size * size, 0xFF);
    PixelImage image() { return {bytes.data(), size, size, size}; }
    bool ink(int x, int y) { return image().ink(x, y); }
};

// Each polygon's outline, in the order of its points, as one area.
Painted paint(const std::vector<Polygon>& polygons) {
    Painted painted;
    FilledArea area;
    for (const Polygon& polygon : polygons) {
        for (std::size_t i = 0; i < polygon.size(); ++i) {
            const Point& a = polygon[i];
            const Point& b = polygon[(i + 1) % polygon.size()];
            area.addEdge(devicePoint(a.x, a.y), devicePoint(b.x, b.y));
        }
    }
    area.paint(painted.image());
    return painted;
}

std::string describe(const Polygon& polygon) {
    std::string text;
    for (const Point& p : polygon) text += "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") ";
    return text;
}

// Triangles and quadrilaterals turning either way, their corners on a grid of sixteenths of
// a pixel so that many of them fall on pixel edges and corners; some reach past the image.
TEST(PrinterRule, AConvexShapePaintsExactlyThePixelsItCoversInPart) {
    std::mt19937 random(2024);
    std::uniform_int_distribution<int> sixteenths(-16, (size + 1) * 16);
    std::uniform_int_distribution<int> corners(3, 4);
    int checked = 0, slivers = 0;
    for (int round = 0; round < 3000; ++round) {
        Polygon shape;
        const int n = corners(random);
        const Point centre{sixteenths(random) / 16.0, sixteenths(random) / 16.0};
        // Corners at increasing angles around a centre give a convex shape.
        std::vector<double> angles;
        std::uniform_real_distribution<double> angle(0, 2 * M_PI);
        for (int i = 0; i < n; ++i) angles.push_back(angle(random));
        std::ranges::sort(angles);
        std::uniform_int_distribution<int> reach(1, 5 * 16);
        for (const double a : angles) {
            const double r = reach(random) / 16.0;
            shape.push_back({std::round((centre.x + r * std::cos(a)) * 16) / 16,
                             std::round((centre.y + r * std::sin(a)) * 16) / 16});
        }
        if (!convex(shape)) continue;
        if (round % 2 == 1) std::ranges::reverse(shape);
        Painted painted = paint({shape});
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const double c = cover(shape, x, y);
                ASSERT_EQ(painted.ink(x, y), c > 1e-9)
                    << "pixel " << x << ", " << y << " covered " << c << " by " << describe(shape);
                ++checked;
                slivers += c > 1e-9 && c < 0.05 ? 1 : 0;
            }
        }
    }
    EXPECT_GT(slivers, 1000) << "of " << checked;
}

// Boxes, painted without their outline, by the same rule.
TEST(PrinterRule, ABoxPaintsExactlyThePixelsItCoversInPart) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> sixteenths(-16, (size + 1) * 16);
    int edgesOnPixelEdges = 0;
    for (int round = 0; round < 2000; ++round) {
        double a = sixteenths(random) / 16.0, b = sixteenths(random) / 16.0;
        double c = sixteenths(random) / 16.0, d = sixteenths(random) / 16.0;
        if (a == b || c == d) continue;
        const double left = std::min(a, b), right = std::max(a, b), top = std::min(c, d), bottom = std::max(c, d);
        edgesOnPixelEdges += left == std::floor(left) || bottom == std::floor(bottom) ? 1 : 0;
        Painted painted;
        paintBox(devicePoint(left, top), devicePoint(right, bottom), painted.image());
        const Polygon box{{left, top}, {right, top}, {right, bottom}, {left, bottom}};
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                ASSERT_EQ(painted.ink(x, y), cover(box, x, y) > 1e-9) << "pixel " << x << ", " << y << " of " << describe(box);
            }
        }
    }
    EXPECT_GT(edgesOnPixelEdges, 100);
}

TEST(PrinterRule, AnOutlineTurningTheOtherWayInsideAnotherLeavesAHole) {
    // A square from 1 to 9 around one from 3.5 to 6.5 turning the other way: the pixels
    // wholly inside the hole stay paper, those it cuts across are inked.
    Painted painted = paint({{{1, 1}, {9, 1}, {9, 9}, {1, 9}}, {{3.5, 3.5}, {3.5, 6.5}, {6.5, 6.5}, {6.5, 3.5}}});
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const bool inSquare = x >= 1 && x < 9 && y >= 1 && y < 9;
            const bool inHole = x >= 4 && x < 6 && y >= 4 && y < 6;
            EXPECT_EQ(painted.ink(x, y), inSquare && !inHole) << x << ", " << y;
        }
    }
    // Both turning the same way: one filled square.
    Painted same = paint({{{1, 1}, {9, 1}, {9, 9}, {1, 9}}, {{3.5, 3.5}, {6.5, 3.5}, {6.5, 6.5}, {3.5, 6.5}}});
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) EXPECT_EQ(same.ink(x, y), x >= 1 && x < 9 && y >= 1 && y < 9) << x << ", " << y;
    }
}

TEST(PrinterRule, PointsFarOffTheImagePaintOnlyWhatTheyCoverOnIt) {
    // A long sliver from far above the image to far below it, and a shape wholly off it.
    Painted painted = paint({{{4.5, -1e9}, {4.75, -1e9}, {4.75, 1e9}, {4.5, 1e9}}, {{-50, -50}, {-40, -50}, {-40, 60}}});
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) EXPECT_EQ(painted.ink(x, y), x == 4) << x << ", " << y;
    }
}

}  // namespace
}  // namespace tovan::testing
