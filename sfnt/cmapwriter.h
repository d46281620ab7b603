// A character map's format 4 subtable (16-bit codes to glyphs, in segments) written from a
// sorted list of codes and their glyphs: each run of consecutive codes becomes segments of
// one glyph delta each, or one segment through the glyph array, whichever is smaller, and
// the closing segment of code 0xFFFF ends the list.
#pragma once

#include <cstdint>
#include <span>

#include "sfnt/bytebuffer.h"

namespace tovan {

class SfntWriter;

struct CodeGlyph {
    std::uint16_t code;
    std::uint16_t glyph;
};

// Appends the subtable (language 0) for `codes`, sorted by code without repeats, none of them
// 0xFFFF. False, with nothing appended, when it would exceed the 65,535 bytes its length
// field counts.
bool writeFormat4Subtable(ByteBuffer& out, std::span<const CodeGlyph> codes);

// The whole cmap table of a font made anew (a converted Type 1 or bitmap font): one Windows
// encoding record, Unicode BMP or, for a `symbol` font whose codes lie in the page at 0xF000,
// symbol, and its subtable for `codes` as writeFormat4Subtable takes them. False when the
// subtable would not fit; the table is written all the same, with its subtable cut short.
bool writeCmapTable(SfntWriter& writer, std::span<const CodeGlyph> codes, bool symbol);

}  // namespace tovan
