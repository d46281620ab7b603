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

// Converts an outline in font units whose curves are cubic (or quadratic): each cubic
// becomes the quadratic spline approximateCubic gives for `tolerance`, straight segments
// of no length are left out, each contour is reversed (PostScript fills to the left of
// its path, TrueType to the right) from the same first point, and every point is rounded
// to the grid. False when a point of the source or of the result lies outside the
// 16-bit range.
bool convertOutline(const FT_Outline& outline, double tolerance, TrueTypeOutline& result);

}  // namespace tovan
