// The glyf record of a simple TrueType glyph.
#pragma once

#include <cstdint>
#include <vector>

#include "sfnt/bytebuffer.h"
#include "otfconvert/glyphoutline.h"

namespace tovan {

struct GlyphBox {
    std::int16_t xMin = 0;
    std::int16_t yMin = 0;
    std::int16_t xMax = 0;
    std::int16_t yMax = 0;
};

enum class GlyphRecordResult { written, tooLarge, stepTooLarge };

// Appends the record of an outline (at least one contour, every point within 16 bits) to
// `glyf`, padded to an even length: contour count, bounding box of the points, contour
// end points, no instructions, then the flags and the coordinates as steps from point to
// point, each in the shortest form with repeated flags run together. Refused, with
// nothing appended, when a count exceeds its field or two neighbouring points lie more
// than 16 bits apart.
GlyphRecordResult appendGlyphRecord(const TrueTypeOutline& outline, ByteBuffer& glyf, GlyphBox& box);

}  // namespace tovan
