// Cubic Bézier segments approximated by quadratic splines: the spline of the fewest
// segments that stays within a tolerance of the cubic, and its points rounded to the
// integer grid of TrueType outlines.
//
// A spline of n segments is written as its n off-curve points; between two consecutive
// off-curve points lies an implied on-curve point, halfway between them. No off-curve
// point at all stands for the straight line from start to end.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace tovan {

struct Vec2 {
    double x;
    double y;
};

struct Cubic {
    Vec2 p0;  // start, on the curve
    Vec2 p1;
    Vec2 p2;
    Vec2 p3;  // end, on the curve
};

// A bound on the segments of one spline, far above what glyph outlines need: the error of
// a spline falls with the cube of its segments' length.
inline constexpr int maximumSplineSegments = 64;

struct QuadraticSpline {
    std::array<Vec2, maximumSplineSegments> offCurve{};
    int segments = 0;  // 0: a straight line
    std::span<const Vec2> points() const { return {offCurve.data(), static_cast<std::size_t>(segments)}; }
};

// Is the cubic a straight line within `tolerance`: both control points within that
// distance of the chord from p0 to p3? Every point of the cubic then lies within the
// tolerance of the chord and every point of the chord within it of the cubic.
bool isStraight(const Cubic& cubic, double tolerance);

// The spline of exactly `segments` segments (1 to maximumSplineSegments) that
// approximateCubic tries: the cubic cut into equal parameter intervals, each piece
// replaced by the quadratic whose control point is (3 (c1 + c2) − (c0 + c3)) / 4.
QuadraticSpline splineOfSegments(const Cubic& cubic, int segments);

// True when every point of the spline is within `tolerance` of the cubic point of the
// same parameter: segment i of n against the cubic on [(i−1)/n, i/n]. This parametric
// distance bounds the distance between the two curves both ways.
bool splineWithin(const Cubic& cubic, const QuadraticSpline& spline, double tolerance);

// The spline with the fewest segments within `tolerance`: a line when the cubic is
// straight, otherwise the first of 1, 2, 3, ... segments that splineWithin accepts (the
// last one tried when none is, which only cubics of far more than 16-bit coordinates need).
QuadraticSpline approximateCubic(const Cubic& cubic, double tolerance);

// A point of a TrueType contour.
struct GridPoint {
    std::int32_t x;
    std::int32_t y;
    bool onCurve;
    bool operator==(const GridPoint&) const = default;
};

// Rounds a coordinate to the nearest integer (halves away from zero). The value must lie
// well inside the 32-bit range; the outline's range check comes first. Inline: every point
// of every glyph is rounded.
inline std::int32_t roundCoordinate(double value) {
    // The conversion to an integer cuts toward zero, which for value + 0.5 (value - 0.5) is
    // the floor (the ceiling): half away from zero, without a call to floor for every point.
    return static_cast<std::int32_t>(value < 0 ? value - 0.5 : value + 0.5);
}

// Appends the spline's points after its start to a contour, ending with `end`: every
// off-curve point rounded; between two of them the implied on-curve point is left implied
// only when it is still exactly the midpoint of the two rounded points, and is written as
// its own rounded on-curve point otherwise.
void appendRoundedSpline(const QuadraticSpline& spline, Vec2 end, std::vector<GridPoint>& contour);

}  // namespace tovan
