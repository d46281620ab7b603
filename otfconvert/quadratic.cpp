// The mathematics of the outline conversion.
//
// One piece of a cubic with control points c0, c1, c2, c3 is replaced by the quadratic
// with the same ends and the control point q = (3 (c1 + c2) − (c0 + c3)) / 4. Raised to a
// cubic, that quadratic has the control points c0, (c0 + 2q) / 3, (2q + c3) / 3, c3; q is
// the mean of the two values that would match c1 and c2 exactly, so the difference of the
// two curves is d · 3t(1 − t)(1 − 2t) with d = (c3 − c0 − 3 (c2 − c1)) / 6, at most
// |d| · √3 / 6 and shrinking with the cube of the piece's length. In a spline the
// segments meet at the midpoints of neighbouring control points rather than at the
// cubic's own points, so each segment is measured as a whole: the difference of the
// cubic's piece and the segment, both as cubics over the same parameter, is itself a
// cubic Bézier curve, which lies within the hull of its four control points. Where that
// hull is not within the tolerance, the difference curve is halved until each half's hull
// is, or a point of it is not.
#include "otfconvert/quadratic.h"

#include <algorithm>
#include <cmath>

namespace tovan {

namespace {

Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
Vec2 operator*(double s, Vec2 a) { return {s * a.x, s * a.y}; }
Vec2 operator*(Vec2 a, double s) { return {s * a.x, s * a.y}; }
double dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
double lengthSquared(Vec2 a) { return dot(a, a); }

// The cubic as a polynomial, a t^3 + b t^2 + c t + d, for quick points and slopes.
struct Polynomial {
    Vec2 a, b, c, d;
    explicit Polynomial(const Cubic& k)
        : a(k.p3 - 3 * (k.p2 - k.p1) - k.p0), b(3 * (k.p2 - 2 * k.p1 + k.p0)), c(3 * (k.p1 - k.p0)), d(k.p0) {}
    Vec2 pointAt(double t) const { return ((t * a + b) * t + c) * t + d; }
    Vec2 slopeAt(double t) const { return (3 * t * a + 2 * b) * t + c; }
};

double distanceSquaredToSegment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 chord = b - a;
    const double length = lengthSquared(chord);
    const double t = length > 0 ? std::clamp(dot(p - a, chord) / length, 0.0, 1.0) : 0.0;
    return lengthSquared(p - (a + t * chord));
}

// Halvings of a difference curve before it counts as out of tolerance: by then its hull
// exceeds the curve by a 4^-10th of the curve's second differences.
constexpr int maximumHalvings = 10;

// Is every point of the cubic Bézier curve with control points d within `limit` (squared)
// of the origin?
bool differenceWithin(const std::array<Vec2, 4>& d, double limitSquared, int halvings) {
    if (lengthSquared(d[0]) > limitSquared || lengthSquared(d[3]) > limitSquared) return false;
    if (lengthSquared(d[1]) <= limitSquared && lengthSquared(d[2]) <= limitSquared) return true;
    if (halvings == 0) return false;
    const Vec2 a = 0.5 * (d[0] + d[1]);
    const Vec2 b = 0.5 * (d[1] + d[2]);
    const Vec2 c = 0.5 * (d[2] + d[3]);
    const Vec2 ab = 0.5 * (a + b);
    const Vec2 bc = 0.5 * (b + c);
    const Vec2 middle = 0.5 * (ab + bc);
    return differenceWithin({d[0], a, ab, middle}, limitSquared, halvings - 1) &&
           differenceWithin({middle, bc, c, d[3]}, limitSquared, halvings - 1);
}

}  // namespace

bool isStraight(const Cubic& cubic, double tolerance) {
    const double limit = tolerance * tolerance;
    return distanceSquaredToSegment(cubic.p1, cubic.p0, cubic.p3) <= limit &&
           distanceSquaredToSegment(cubic.p2, cubic.p0, cubic.p3) <= limit;
}

namespace {

// The cubic cut at n + 1 equally spaced parameters: each knot's point and slope.
struct Knots {
    std::array<Vec2, maximumSplineSegments + 1> points;
    std::array<Vec2, maximumSplineSegments + 1> slopes;
    Knots() = default;  // for one segment, which needs none
    Knots(const Polynomial& cubic, int n) {
        for (int i = 0; i <= n; ++i) {
            const double t = double(i) / n;
            points[i] = cubic.pointAt(t);
            slopes[i] = cubic.slopeAt(t);
        }
    }
    // The piece between knots i and i + 1 as a cubic of its own.
    Cubic piece(int i, int n) const {
        const double third = 1.0 / (3 * n);
        return {points[i], points[i] + third * slopes[i], points[i + 1] - third * slopes[i + 1], points[i + 1]};
    }
};

QuadraticSpline splineFrom(const Knots& knots, int n) {
    QuadraticSpline spline;
    spline.segments = n;
    for (int i = 0; i < n; ++i) {
        const Cubic c = knots.piece(i, n);
        spline.offCurve[i] = 0.25 * (3 * (c.p1 + c.p2) - (c.p0 + c.p3));
    }
    return spline;
}

bool within(const Cubic& cubic, const Knots& knots, const QuadraticSpline& spline, double tolerance) {
    const int n = spline.segments;
    const double limitSquared = tolerance * tolerance;
    if (n == 1) {
        // One segment: the difference is d · 3t(1 − t)(1 − 2t), at most |d| · √3 / 6.
        const Vec2 d = (1.0 / 6) * (cubic.p3 - cubic.p0 - 3 * (cubic.p2 - cubic.p1));
        return lengthSquared(d) * (3.0 / 36) <= limitSquared;
    }
    for (int i = 0; i < n; ++i) {
        const Cubic piece = knots.piece(i, n);
        const Vec2 q = spline.offCurve[i];
        const Vec2 start = i == 0 ? cubic.p0 : 0.5 * (spline.offCurve[i - 1] + q);
        const Vec2 end = i == n - 1 ? cubic.p3 : 0.5 * (q + spline.offCurve[i + 1]);
        // The segment raised to a cubic, taken from the piece.
        const std::array<Vec2, 4> difference{piece.p0 - start, piece.p1 - (1.0 / 3) * (start + 2 * q),
                                             piece.p2 - (1.0 / 3) * (2 * q + end), piece.p3 - end};
        if (!differenceWithin(difference, limitSquared, maximumHalvings)) return false;
    }
    return true;
}

}  // namespace

QuadraticSpline splineOfSegments(const Cubic& cubic, int segments) {
    const int n = std::clamp(segments, 1, maximumSplineSegments);
    return splineFrom(Knots(Polynomial(cubic), n), n);
}

bool splineWithin(const Cubic& cubic, const QuadraticSpline& spline, double tolerance) {
    if (spline.segments == 0) return isStraight(cubic, tolerance);
    return within(cubic, Knots(Polynomial(cubic), spline.segments), spline, tolerance);
}

QuadraticSpline approximateCubic(const Cubic& cubic, double tolerance) {
    if (isStraight(cubic, tolerance)) return {};
    // Most curves of a glyph take one segment, which needs no knots.
    QuadraticSpline spline;
    spline.segments = 1;
    spline.offCurve[0] = 0.25 * (3 * (cubic.p1 + cubic.p2) - (cubic.p0 + cubic.p3));
    if (within(cubic, Knots{}, spline, tolerance)) return spline;
    const Polynomial polynomial(cubic);
    for (int n = 2; n <= maximumSplineSegments; ++n) {
        const Knots knots(polynomial, n);
        spline = splineFrom(knots, n);
        if (within(cubic, knots, spline, tolerance)) break;
    }
    return spline;
}

void appendRoundedSpline(const QuadraticSpline& spline, Vec2 end, std::vector<GridPoint>& contour) {
    const auto rounded = [](Vec2 p, bool onCurve) { return GridPoint{roundCoordinate(p.x), roundCoordinate(p.y), onCurve}; };
    for (int i = 0; i < spline.segments; ++i) {
        const GridPoint control = rounded(spline.offCurve[i], false);
        if (i > 0) {
            const GridPoint& before = contour.back();
            const bool exactMidpoint = (before.x + control.x) % 2 == 0 && (before.y + control.y) % 2 == 0;
            if (!exactMidpoint) contour.push_back(rounded(0.5 * (spline.offCurve[i - 1] + spline.offCurve[i]), true));
        }
        contour.push_back(control);
    }
    contour.push_back(rounded(end, true));
}

}  // namespace tovan
