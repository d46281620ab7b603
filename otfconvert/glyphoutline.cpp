// Walks FreeType's outline of a glyph segment by segment and builds the TrueType contours.
#include "otfconvert/glyphoutline.h"

#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>

namespace tovan {

namespace {

// FreeType hands the points over in 26.6 fixed point: 64ths of a font unit.
constexpr double unitsPerFixed = 1.0 / 64;

Vec2 unitsOf(const FT_Vector& point) { return {double(point.x) * unitsPerFixed, double(point.y) * unitsPerFixed}; }

bool within16Bits(std::int32_t value) { return value >= -32768 && value <= 32767; }

struct ContourBuilder {
    double tolerance;
    TrueTypeOutline& result;
    std::size_t contourStart = 0;
    bool open = false;
    bool outOfRange = false;
    Vec2 current{};

    // The point in font units; false (and the walk stops) for a point that rounds outside
    // 16 bits, which also keeps every later rounding inside 32 bits.
    bool take(const FT_Vector& point, Vec2& units) {
        units = unitsOf(point);
        if (!(std::fabs(units.x) < 32768 && std::fabs(units.y) < 32768) ||
            !within16Bits(roundCoordinate(units.x)) || !within16Bits(roundCoordinate(units.y))) {
            outOfRange = true;
            return false;
        }
        return true;
    }
    void add(Vec2 point, bool onCurve) {
        result.points.push_back({roundCoordinate(point.x), roundCoordinate(point.y), onCurve});
    }

    // A TrueType contour closes itself: a last point on the first is dropped. The rest is
    // reversed behind the first point, and every point the approximation made is checked.
    void finishContour() {
        if (!open) return;
        open = false;
        auto& points = result.points;
        if (points.size() - contourStart > 1 && points.back() == points[contourStart]) points.pop_back();
        std::reverse(points.begin() + static_cast<std::ptrdiff_t>(contourStart) + 1, points.end());
        for (std::size_t i = contourStart; i < points.size(); ++i) {
            if (!within16Bits(points[i].x) || !within16Bits(points[i].y)) outOfRange = true;
        }
        result.contourEnds.push_back(static_cast<std::uint32_t>(points.size() - 1));
    }
};

ContourBuilder& builderOf(void* user) { return *static_cast<ContourBuilder*>(user); }

int moveTo(const FT_Vector* to, void* user) {
    ContourBuilder& b = builderOf(user);
    b.finishContour();
    Vec2 point{};
    if (b.outOfRange || !b.take(*to, point)) return 1;
    b.contourStart = b.result.points.size();
    b.open = true;
    b.add(point, true);
    b.current = point;
    return 0;
}

int lineTo(const FT_Vector* to, void* user) {
    ContourBuilder& b = builderOf(user);
    Vec2 point{};
    if (!b.open || !b.take(*to, point)) return 1;
    // A line that rounds to no length is left out.
    const GridPoint& last = b.result.points.back();
    if (roundCoordinate(point.x) != last.x || roundCoordinate(point.y) != last.y) b.add(point, true);
    b.current = point;
    return 0;
}

int conicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    ContourBuilder& b = builderOf(user);
    Vec2 controlPoint{}, point{};
    if (!b.take(*control, controlPoint) || !b.take(*to, point)) return 1;
    b.add(controlPoint, false);
    b.add(point, true);
    b.current = point;
    return 0;
}

int cubicTo(const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to, void* user) {
    ContourBuilder& b = builderOf(user);
    Vec2 p1{}, p2{}, p3{};
    if (!b.take(*control1, p1) || !b.take(*control2, p2) || !b.take(*to, p3)) return 1;
    const Cubic cubic{b.current, p1, p2, p3};
    appendRoundedSpline(approximateCubic(cubic, b.tolerance), cubic.p3, b.result.points);
    b.current = p3;
    return 0;
}

constexpr FT_Outline_Funcs walker{moveTo, lineTo, conicTo, cubicTo, 0, 0};

}  // namespace

bool convertOutline(const FT_Outline& outline, double tolerance, TrueTypeOutline& result) {
    result.clear();
    ContourBuilder builder{tolerance, result};
    FT_Outline source = outline;  // FreeType's walk takes a non-const outline; it reads only
    const FT_Error error = FT_Outline_Decompose(&source, &walker, &builder);
    builder.finishContour();
    return error == 0 && !builder.outOfRange;
}

}  // namespace tovan
