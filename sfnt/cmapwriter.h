// A character map written from sorted lists of codes and their glyphs. The format 4
// subtable (16-bit codes to glyphs, in segments): each run of consecutive codes becomes
// segments of one glyph delta each, or one segment through the glyph array, whichever is
// smaller, and the closing segment of code 0xFFFF ends the list. The format 12 subtable
// (code points of every plane): one group for each run of consecutive codes whose glyphs
// follow one another. And the whole cmap table of a font's Windows subtables.
#pragma once

#include <cstdint>
#include <span>

#include "sfnt/bytebuffer.h"

namespace tovan {

class SfntWriter;

// The Windows encodings of a character map's subtables (platform 3), and the page at which a
// symbol font's own 8-bit codes stand in its symbol subtable.
inline constexpr std::uint16_t symbolEncoding = 0;
inline constexpr std::uint16_t unicodeBmpEncoding = 1;
inline constexpr std::uint16_t fullRepertoireEncoding = 10;
inline constexpr std::uint16_t symbolCodePage = 0xF000;

struct CodeGlyph {
    std::uint16_t code;
    std::uint16_t glyph;
};

// A code point (up to U+10FFFF) and its glyph.
struct CodePointGlyph {
    std::uint32_t code;
    std::uint16_t glyph;
};

// Appends the subtable (language 0) for `codes`, sorted by code without repeats, none of them
// 0xFFFF. False, with nothing appended, when it would exceed the 65,535 bytes its length
// field counts.
bool writeFormat4Subtable(ByteBuffer& out, std::span<const CodeGlyph> codes);

// Appends the format 12 subtable (language 0) for `codes`. False, with nothing appended,
// when they are not in ascending order without repeats or one is past U+10FFFF.
bool writeFormat12Subtable(ByteBuffer& out, std::span<const CodePointGlyph> codes);

// What writeCmapTable made of its codes.
enum class CmapWrite { written, tooManyCodes, codesOutOfOrder };

// Appends a cmap table of Windows (platform 3) subtables: the record of `encoding` (0
// symbol, 1 Unicode, ...) over the format 4 subtable of `codes`; and, only when
// `upperCodes` (code points above U+FFFF) is not empty, the record of encoding 10 over a
// format 12 subtable of `codes` and `upperCodes` together, the font's full repertoire.
// Without upperCodes the table is the format 4 one alone, as fonts of 16-bit codes always
// had. Nothing is appended unless it gives `written`.
CmapWrite writeCmapTable(ByteBuffer& out, std::uint16_t encoding, std::span<const CodeGlyph> codes,
                         std::span<const CodePointGlyph> upperCodes);

// The whole cmap table of a font made anew (a converted Type 1 or bitmap font), as one table
// of `writer`: the record of Unicode BMP or, for a `symbol` font whose codes lie in the page
// at 0xF000, symbol over the format 4 subtable of `codes`, and the full repertoire beside it
// when there are `upperCodes`, as writeCmapTable writes them. Anything but `written` leaves
// the table empty.
CmapWrite writeFontCmapTable(SfntWriter& writer, std::span<const CodeGlyph> codes,
                             std::span<const CodePointGlyph> upperCodes, bool symbol);

}  // namespace tovan
