// Walks FreeType's outline of a glyph segment by segment and builds the TrueType contours.
#include "otfconvert/glyphoutline.h"

#include FT_OUTLINE_H

#include <algorithm>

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

    // The point in font units; false (and the walk stops) for a point outside -32768 to
    // 32767.5 (exclusive), the values that round (halves away from zero) into 16 bits less
    // the half unit below -32768, which also keeps every later rounding inside 32 bits.
    // Compared, not rounded: each point is rounded once, when it is added.
    bool take(const FT_Vector& point, Vec2& units) {
        units = unitsOf(point);
        if (!(units.x > -32768 && units.x < 32767.5 && units.y > -32768 && units.y < 32767.5)) {
            outOfRange = true;
            return false;
        }
        return true;
    }
    static GridPoint rounded(Vec2 point, bool onCurve) {
        return {roundCoordinate(point.x), roundCoordinate(point.y), onCurve};
    }
    void add(Vec2 point, bool onCurve) { result.points.push_back(rounded(point, onCurve)); }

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
    const GridPoint end = ContourBuilder::rounded(point, true);
    const GridPoint& last = b.result.points.back();
    if (end.x != last.x || end.y != last.y) b.result.points.push_back(end);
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

// A 26.6 coordinate rounded to whole units, halves away from zero, as roundCoordinate does.
std::int64_t roundFixed(FT_Pos value) { return value < 0 ? -((-value + 32) >> 6) : (value + 32) >> 6; }

// True for an outline already in TrueType's form: only quadratic curves, filled to the
// right of its path (FreeType marks outlines filled the other way, PostScript's).
bool isTrueTypeOutline(const FT_Outline& outline) {
    if ((outline.flags & FT_OUTLINE_REVERSE_FILL) != 0) return false;
    for (short i = 0; i < outline.n_points; ++i) {
        if (FT_CURVE_TAG(outline.tags[i]) == FT_CURVE_TAG_CUBIC) return false;
    }
    return true;
}

// A TrueType outline goes over as it comes, point for point (implied on-curve points stay
// implied), each point rounded once.
bool copyTrueTypeOutline(const FT_Outline& outline, TrueTypeOutline& result) {
    result.points.reserve(static_cast<std::size_t>(std::max<short>(outline.n_points, 0)));
    for (short i = 0; i < outline.n_points; ++i) {
        const std::int64_t x = roundFixed(outline.points[i].x);
        const std::int64_t y = roundFixed(outline.points[i].y);
        if (x < -32768 || x > 32767 || y < -32768 || y > 32767) return false;
        result.points.push_back({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
                                 FT_CURVE_TAG(outline.tags[i]) == FT_CURVE_TAG_ON});
    }
    short previous = -1;
    for (short c = 0; c < outline.n_contours; ++c) {
        const short end = outline.contours[c];
        if (end <= previous || end >= outline.n_points) return false;  // FreeType checked them; so do we
        result.contourEnds.push_back(static_cast<std::uint32_t>(end));
        previous = end;
    }
    return previous == outline.n_points - 1;
}

}  // namespace

bool convertOutline(const FT_Outline& outline, double tolerance, TrueTypeOutline& result) {
    result.clear();
    if (isTrueTypeOutline(outline)) {
        if (copyTrueTypeOutline(outline, result)) return true;
        result.clear();
        return false;
    }
    ContourBuilder builder{tolerance, result};
    FT_Outline source = outline;  // FreeType's walk takes a non-const outline; it reads only
    const FT_Error error = FT_Outline_Decompose(&source, &walker, &builder);
    builder.finishContour();
    return error == 0 && !builder.outOfRange;
}

}  // namespace tovan
