// The side bearings of hmtx and vmtx, brought into line with the converted outlines.
//
// A TrueType glyph is drawn shifted by its left side bearing less the xMin of its
// points, so that its left edge lands at the bearing; a PostScript glyph is drawn where
// its points are, and its bearing is the leftmost extent of its curves. The converted
// points (off-curve ones included) reach a little further out than the curves, so each
// glyph's left side bearing becomes the xMin of its converted points, which draws it
// exactly where the source drew it. The top side bearing counts down from the vertical
// origin to the top of the glyph; it moves by as much as the top moved, which keeps the
// origin where it was.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sfnt/bytebuffer.h"

namespace tovan {

// One metrics table (hmtx or vmtx) inside the converted font's bytes: `longMetrics`
// entries of advance and bearing, then a bearing for each further glyph.
struct BearingTable {
    std::size_t offset = 0;
    std::size_t length = 0;
    std::uint32_t longMetrics = 0;
    bool present = false;
};

// The metrics table at [offset, offset + length) whose header (hhea or vhea) lies at
// [headerOffset, headerOffset + headerLength); absent when either is too short.
BearingTable bearingTableOf(const ByteBuffer& font, std::size_t offset, std::size_t length,
                            std::size_t headerOffset, std::size_t headerLength);

// Sets the glyph's bearing, where the table holds one for it.
void setBearing(ByteBuffer& font, const BearingTable& table, std::uint32_t glyph, std::int32_t bearing);
// The glyph's bearing, or 0 where the table holds none.
std::int32_t bearingOf(const ByteBuffer& font, const BearingTable& table, std::uint32_t glyph);

}  // namespace tovan
