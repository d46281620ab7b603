// A glyph's outline turned from FreeType's PostScript contours into TrueType contours.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <vector>

#include "otfconvert/quadratic.h"

namespace tovan {

// TrueType contours: every point in order, and the index of each contour's last point.
struct TrueTypeOutline {
    std::vector<GridPoint> points;
    std::vector<std::uint32_t> contourEnds;
    void clear() {
        points.clear();
        contourEnds.clear();
    }
};

// Converts an outline whose curves are cubic (or quadratic), its points in 26.6 fixed point
// of font units (FreeType's outline of the glyph at one pixel per font unit, unhinted), so
// that points between whole units keep their fraction: each cubic becomes the quadratic
// spline approximateCubic gives for `tolerance` (in font units), computed from the exact
// points, each contour is reversed (PostScript fills to the left of its path, TrueType to
// the right) from the same first point, and every point is rounded to the grid once, at
// the end; a line that rounds to no length is left out. The result therefore lies within
// `tolerance` plus half a unit in each direction (the rounding) of the source's curves.
// An outline already in TrueType's form (quadratic, filled to the right of its path: a
// TrueType glyph, a variable one at an instance included) goes over point for point, each
// point rounded once. False when a point of the source or of the result lies outside the
// 16-bit range.
bool convertOutline(const FT_Outline& outline, double tolerance, TrueTypeOutline& result);

}  // namespace tovan
