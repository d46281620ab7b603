// Makes a TrueType font in memory of a bitmap font: a PCF or BDF font of the X Window System
// (a PCF file gzip-compressed as X11 ships it included), or an sfnt font whose glyphs exist
// only as monochrome or grey bitmap strikes (EBDT/EBLC). FreeType reads one strike; each
// glyph's inked pixels become squares of whole font units, merged into the fewest contours
// the pixels allow: the boundary of the inked region, each contour a simple polygon, outer
// ones clockwise and holes counter-clockwise, as TrueType fills them. Drawn unhinted at the
// strike's own pixel size, the font gives exactly the strike's pixels and advances.
#pragma once

#include <cstdint>
#include <span>

#include "otfconvert/otfconvert.h"

namespace tovan {

// The strike to convert: 0 for the largest (by pixels per em), or the strike of that many
// pixels per em (or pixels of height).
struct StrikeChoice {
    std::uint32_t pixels = 0;
};

// The font units of a pixel for a strike of `pixelsPerEm`: the largest power of two that
// keeps the em within 2,048 units (1 for larger strikes), so that every pixel's square lies
// on whole units and FreeType's scaling of them is exact. 0 when no em of at most 16,384
// units holds the strike.
std::uint32_t unitsPerPixel(std::uint32_t pixelsPerEm);

// Face `faceIndex` of the bitmap font at `path` (gzip-compressed or not), or held in `bytes`.
// Character maps: a Unicode one (ISO 10646, ISO 8859-1, or an sfnt's) as it stands; another
// registry's codes through the C library's iconv table of that encoding, a two-byte one
// (JIS X 0208, GB 2312, KS C 5601) through its EUC form, its codes given as 7-bit bytes or
// already in that form; the codes of a font's own encoding (FontSpecific) and of an sfnt's
// Windows symbol map in the symbol page at 0xF000. An encoding iconv has no table for is
// refused with ConversionError::unknownEncoding, codes none of which its table has with
// ConversionError::unmappedCodes, the encoding's name in the failure's detail. A font whose
// outlines would pass 128 MB is refused with ConversionError::outlinesTooLarge.
bool convertBitmapFontFile(const char* path, std::uint32_t faceIndex, StrikeChoice strike, ConvertedFont& font,
                           ConversionFailure& failure);
bool convertBitmapFontBytes(std::span<const std::uint8_t> bytes, std::uint32_t faceIndex, StrikeChoice strike,
                            ConvertedFont& font, ConversionFailure& failure);

}  // namespace tovan
