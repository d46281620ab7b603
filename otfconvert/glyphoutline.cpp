// Walks FreeType's outline of a glyph segment by segment and builds the TrueType contours.
#include "otfconvert/glyphoutline.h"

#include FT_OUTLINE_H

#include <algorithm>

namespace tovan {

namespace {

bool within16Bits(long value) { return value >= -32768 && value <= 32767; }

struct ContourBuilder {
    double tolerance;
    TrueTypeOutline& result;
    std::size_t contourStart = 0;
    bool open = false;
    bool outOfRange = false;
    FT_Vector current{};

    // False (and the walk stops) for a point outside 16 bits.
    bool take(const FT_Vector& point) {
        if (!within16Bits(point.x) || !within16Bits(point.y)) {
            outOfRange = true;
            return false;
        }
        return true;
    }
    void add(const FT_Vector& point, bool onCurve) {
        result.points.push_back({static_cast<std::int32_t>(point.x), static_cast<std::int32_t>(point.y), onCurve});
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
    if (b.outOfRange || !b.take(*to)) return 1;
    b.contourStart = b.result.points.size();
    b.open = true;
    b.add(*to, true);
    b.current = *to;
    return 0;
}

int lineTo(const FT_Vector* to, void* user) {
    ContourBuilder& b = builderOf(user);
    if (!b.take(*to)) return 1;
    if (to->x != b.current.x || to->y != b.current.y) b.add(*to, true);
    b.current = *to;
    return 0;
}

int conicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    ContourBuilder& b = builderOf(user);
    if (!b.take(*control) || !b.take(*to)) return 1;
    b.add(*control, false);
    b.add(*to, true);
    b.current = *to;
    return 0;
}

int cubicTo(const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to, void* user) {
    ContourBuilder& b = builderOf(user);
    if (!b.take(*control1) || !b.take(*control2) || !b.take(*to)) return 1;
    const auto vec = [](const FT_Vector& v) { return Vec2{double(v.x), double(v.y)}; };
    const Cubic cubic{vec(b.current), vec(*control1), vec(*control2), vec(*to)};
    appendRoundedSpline(approximateCubic(cubic, b.tolerance), cubic.p3, b.result.points);
    b.current = *to;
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
