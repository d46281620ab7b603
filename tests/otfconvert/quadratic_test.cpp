// The curve approximation on its own: each spline sampled against its cubic at many
// points, the fewest segments, lines for straight cubics, and the rounding to the grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "otfconvert/quadratic.h"

namespace tovan {
namespace {

Vec2 cubicAt(const Cubic& c, double t) {
    const double u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, d = 3 * u * t * t, e = t * t * t;
    return {a * c.p0.x + b * c.p1.x + d * c.p2.x + e * c.p3.x, a * c.p0.y + b * c.p1.y + d * c.p2.y + e * c.p3.y};
}

Vec2 quadraticAt(Vec2 a, Vec2 q, Vec2 b, double t) {
    const double u = 1 - t;
    return {u * u * a.x + 2 * u * t * q.x + t * t * b.x, u * u * a.y + 2 * u * t * q.y + t * t * b.y};
}

double distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The spline's on-curve points and segments, as a reader of the outline sees them.
struct Segment {
    Vec2 start, control, end;
};

std::vector<Segment> segmentsOf(const Cubic& cubic, const QuadraticSpline& spline) {
    std::vector<Segment> segments;
    const auto q = spline.points();
    if (q.empty()) return {{cubic.p0, {(cubic.p0.x + cubic.p3.x) / 2, (cubic.p0.y + cubic.p3.y) / 2}, cubic.p3}};
    for (std::size_t i = 0; i < q.size(); ++i) {
        const Vec2 start = i == 0 ? cubic.p0 : Vec2{(q[i - 1].x + q[i].x) / 2, (q[i - 1].y + q[i].y) / 2};
        const Vec2 end = i + 1 == q.size() ? cubic.p3 : Vec2{(q[i].x + q[i + 1].x) / 2, (q[i].y + q[i + 1].y) / 2};
        segments.push_back({start, q[i], end});
    }
    return segments;
}

constexpr int samples = 2000;

// The largest distance from a point of the spline to the cubic point of the same
// parameter, at `samples` points of each segment.
double parametricDistance(const Cubic& cubic, const QuadraticSpline& spline) {
    const auto segments = segmentsOf(cubic, spline);
    const double n = double(segments.size());
    double largest = 0;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        for (int k = 0; k <= samples; ++k) {
            const double s = double(k) / samples;
            const Segment& g = segments[i];
            largest = std::max(largest, distance(quadraticAt(g.start, g.control, g.end, s), cubicAt(cubic, (i + s) / n)));
        }
    }
    return largest;
}

double distanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab{b.x - a.x, b.y - a.y};
    const double length = ab.x * ab.x + ab.y * ab.y;
    const double t = length > 0 ? std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / length, 0.0, 1.0) : 0.0;
    return distance(p, {a.x + t * ab.x, a.y + t * ab.y});
}

// The distance between the two curves both ways: the largest distance from a sampled
// point of either to the other, drawn as a polyline through its own dense samples.
double twoWayDistance(const Cubic& cubic, const QuadraticSpline& spline) {
    constexpr int perSegment = 400;
    std::vector<Vec2> ours, theirs;
    for (const Segment& g : segmentsOf(cubic, spline)) {
        for (int k = 0; k <= perSegment; ++k) ours.push_back(quadraticAt(g.start, g.control, g.end, double(k) / perSegment));
    }
    for (int k = 0; k <= 4000; ++k) theirs.push_back(cubicAt(cubic, k / 4000.0));
    const auto oneWay = [](const std::vector<Vec2>& from, const std::vector<Vec2>& to) {
        double largest = 0;
        for (const Vec2& p : from) {
            double nearest = INFINITY;
            for (std::size_t i = 1; i < to.size(); ++i) nearest = std::min(nearest, distanceToSegment(p, to[i - 1], to[i]));
            largest = std::max(largest, nearest);
        }
        return largest;
    };
    return std::max(oneWay(ours, theirs), oneWay(theirs, ours));
}

struct CurveCase {
    const char* name;
    Cubic cubic;
    double tolerance;
    int segments;  // the fewest that meet the tolerance
};

// The approximation's measure is the parametric distance, which bounds the distance
// between the curves both ways; "fewest" is counted in that measure, so each case checks
// both distances for the spline and the parametric one for a segment fewer.
class Approximation : public ::testing::TestWithParam<CurveCase> {};

TEST_P(Approximation, MeetsTheToleranceEverywhereWithTheFewestSegments) {
    const CurveCase& c = GetParam();
    const QuadraticSpline spline = approximateCubic(c.cubic, c.tolerance);
    EXPECT_EQ(spline.segments, c.segments);
    if (spline.segments > 0) {
        EXPECT_LE(parametricDistance(c.cubic, spline), c.tolerance);
    }
    EXPECT_LE(twoWayDistance(c.cubic, spline), c.tolerance);
    if (spline.segments > 1) {
        // One segment fewer is out of tolerance.
        EXPECT_GT(parametricDistance(c.cubic, splineOfSegments(c.cubic, spline.segments - 1)), c.tolerance);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cubics, Approximation,
    ::testing::Values(
        // Control points on the chord, unevenly spaced: the same line, so no off-curve point.
        CurveCase{"Straight", {{0, 0}, {10, 5}, {600, 300}, {800, 400}}, 1, 0},
        CurveCase{"NearlyStraight", {{0, 0}, {300, 0.9}, {600, -0.9}, {900, 0}}, 1, 0},
        // A quadratic raised to a cubic is met exactly by one segment.
        CurveCase{"RaisedQuadratic", {{0, 0}, {200, 400}, {400, 400}, {600, 0}}, 1, 1},
        CurveCase{"Arc", {{0, 0}, {0, 276}, {224, 500}, {500, 500}}, 1, 3},
        CurveCase{"LargeArc", {{0, 0}, {0, 2760}, {2240, 5000}, {5000, 5000}}, 2.048, 4},
        CurveCase{"SCurve", {{0, 0}, {500, 100}, {0, 900}, {500, 1000}}, 1, 5},
        CurveCase{"Cusp", {{0, 0}, {600, 600}, {0, 600}, {600, 0}}, 1, 5},
        CurveCase{"Loop", {{0, 0}, {800, 500}, {-300, 500}, {500, 0}}, 1, 6},
        CurveCase{"TinyTolerance", {{0, 0}, {0, 276}, {224, 500}, {500, 500}}, 0.016, 10}),
    [](const ::testing::TestParamInfo<CurveCase>& test) { return std::string(test.param.name); });

TEST(Approximation, SplineOfOneSegmentIsTheSingleQuadraticOfTheCubic) {
    const Cubic cubic{{0, 0}, {100, 300}, {500, 300}, {600, 0}};
    const QuadraticSpline spline = splineOfSegments(cubic, 1);
    ASSERT_EQ(spline.segments, 1);
    EXPECT_DOUBLE_EQ(spline.offCurve[0].x, (3 * (100 + 500) - (0 + 600)) / 4.0);
    EXPECT_DOUBLE_EQ(spline.offCurve[0].y, (3 * (300 + 300) - 0) / 4.0);
    // The largest parametric error of one piece is |c3 − c0 − 3 (c2 − c1)| · √3 / 36:
    // here |(600 − 1200, 0)| · √3 / 36 ≈ 28.87.
    EXPECT_NEAR(parametricDistance(cubic, spline), 600 * std::sqrt(3.0) / 36, 0.01);
    EXPECT_TRUE(splineWithin(cubic, spline, 28.9));
    EXPECT_FALSE(splineWithin(cubic, spline, 28.8));
}

TEST(Approximation, ControlPointsOutsideTheChordAreNotAStraightLine) {
    // Collinear, but the curve runs past its end and back: not the line from p0 to p3.
    const Cubic overshoot{{0, 0}, {1500, 0}, {1500, 0}, {1000, 0}};
    EXPECT_FALSE(isStraight(overshoot, 1));
    EXPECT_GT(approximateCubic(overshoot, 1).segments, 0);
}

TEST(Rounding, KeepsOnCurvePointsImpliedOnlyAtExactMidpoints) {
    QuadraticSpline spline;
    spline.segments = 3;
    // Rounded: (10, 20), (20, 40) — midpoint (15, 30), exact; then (31, 40) — midpoint
    // (25.5, 40) is not on the grid, so the unrounded midpoint (25.6, 40.1) is written.
    spline.offCurve[0] = {10.2, 19.6};
    spline.offCurve[1] = {20.4, 40.2};
    spline.offCurve[2] = {30.8, 40.0};
    std::vector<GridPoint> contour;
    appendRoundedSpline(spline, {40.4, 30.5}, contour);
    const std::vector<GridPoint> expected{
        {10, 20, false}, {20, 40, false}, {26, 40, true}, {31, 40, false}, {40, 31, true}};
    EXPECT_EQ(contour, expected);
}

TEST(Rounding, EveryImpliedPointOfARealSplineIsAnExactMidpoint) {
    const Cubic cubic{{0, 0}, {137, 511}, {733, 977}, {1201, 3}};
    const QuadraticSpline spline = approximateCubic(cubic, 1);
    ASSERT_GT(spline.segments, 2);
    std::vector<GridPoint> contour{{0, 0, true}};
    appendRoundedSpline(spline, cubic.p3, contour);
    for (std::size_t i = 1; i < contour.size(); ++i) {
        const GridPoint& a = contour[i - 1];
        const GridPoint& b = contour[i];
        if (a.onCurve || b.onCurve) continue;
        EXPECT_EQ((a.x + b.x) % 2, 0);
        EXPECT_EQ((a.y + b.y) % 2, 0);
    }
    EXPECT_EQ(contour.back(), (GridPoint{1201, 3, true}));
    // Each rounded point moved by at most half a unit in each direction.
    std::size_t off = 0;
    for (const GridPoint& p : contour) {
        if (p.onCurve) continue;
        EXPECT_LE(std::abs(p.x - spline.offCurve[off].x), 0.5);
        EXPECT_LE(std::abs(p.y - spline.offCurve[off].y), 0.5);
        ++off;
    }
    EXPECT_EQ(off, std::size_t(spline.segments));
}

TEST(Rounding, HalvesRoundAwayFromZero) {
    EXPECT_EQ(roundCoordinate(2.5), 3);
    EXPECT_EQ(roundCoordinate(-2.5), -3);
    EXPECT_EQ(roundCoordinate(-2.4), -2);
    EXPECT_EQ(roundCoordinate(32767.4), 32767);
}

}  // namespace
}  // namespace tovan
