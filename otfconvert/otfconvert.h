// Converts a face with PostScript (CFF or CFF2) outlines into a TrueType font in memory:
// every cubic curve approximated by quadratic splines within a thousandth of the em and each
// point rounded once to whole units (half a unit in x and y at most), the
// contours turned to TrueType's direction, glyf and loca written anew, maxp and head made
// to match them, the PostScript tables left out and every other table kept byte for byte.
// FreeType reads the source; the result is an ordinary TrueType file's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "sfnt/bytebuffer.h"

namespace tovan {

// The tolerance of the approximation, in units of the em: 1 font unit of a 1000-unit em.
inline constexpr double conversionTolerancePerEm = 1.0 / 1000;

struct ConvertedFont {
    ByteBuffer bytes;  // the TrueType font
    std::uint32_t glyphCount = 0;
    bool outlinesConverted = false;  // PostScript outlines made TrueType ones; not so for a web font merely unpacked
    std::uint16_t strikeWidth = 0, strikeHeight = 0;  // of a bitmap font, the strike made outlines: in pixels
};

enum class ConversionError : std::uint8_t {
    none,
    unreadableFont,        // FreeType cannot open the face
    notSfnt,               // the face is not an sfnt font (OpenType, TrueType or web font)
    tooManyTables,         // the font would list more tables than a table directory holds
    noGlyphs,              // the face has no glyph at all
    tooManyGlyphs,         // the face has more glyphs than a TrueType font holds
    emOutOfRange,          // the face's em is outside the 16 to 16,384 units a TrueType head allows
    notPostScript,         // the face has neither a CFF nor a CFF2 table
    missingTable,          // no head or maxp table
    unreadableTable,       // a table FreeType lists cannot be read
    unreadableGlyph,       // FreeType cannot load the glyph
    coordinateOutOfRange,  // a point of the glyph outside 16 bits
    pointsTooFarApart,     // two neighbouring points of the glyph further apart than a 16-bit step
    glyphTooLarge,         // the glyph's record would not fit a download
    fontTooLarge,          // the font would exceed 32-bit offsets
    outOfMemory,
    notType1,              // FreeType does not open the file as a Type 1 font
    characterMapTooLarge,  // the codes would not fit a format 4 character map
    noFace,                // the file holds no face of the index asked for
    notVariable,           // an instance was asked of a face that is no variable font
    noSuchInstance,        // the face has no such named instance, or not those coordinates
    notBitmapFont,         // the face has outlines, or no strike of bitmaps
    noSuchStrike,          // the face has no strike of the pixel size asked for
    colourBitmaps,         // the strike's bitmaps are colour images
    unknownEncoding,       // the font's codes are of an encoding with no table to Unicode here
    tooManyPixels,         // a bitmap font's glyphs have more pixels together than are made outlines of
    outlinesTooLarge,      // a bitmap font's outlines would take more bytes together than are made
    unmappedCodes,         // none of a bitmap font's codes is a character of its encoding's table
};

struct ConversionFailure {
    ConversionError error = ConversionError::none;
    std::uint32_t glyph = 0;  // the glyph refused, for the errors that name one
    std::uint32_t faces = 0;  // the faces the file holds, for noFace
    char detail[64] = {};     // the encoding, for unknownEncoding and unmappedCodes; the strikes, for noSuchStrike
};

// The largest glyph record a download carries: 65,535 bytes of a character record less
// its longest header.
inline constexpr std::size_t largestGlyphRecord = 65523;

// Converts face `faceIndex` (0 for a single font; the face of a collection otherwise) of
// the font file at `path`, or of the font held in `bytes`. On failure `font` is left
// empty and `failure` says why.
bool convertFontFile(const char* path, std::uint32_t faceIndex, ConvertedFont& font, ConversionFailure& failure);
bool convertFontBytes(std::span<const std::uint8_t> bytes, std::uint32_t faceIndex, ConvertedFont& font,
                      ConversionFailure& failure);

// What went wrong, as the end of a sentence whose subject is the font file, or the glyph
// for the errors where conversionErrorNamesGlyph is true.
const char* conversionErrorText(ConversionError error);
bool conversionErrorNamesGlyph(ConversionError error);

}  // namespace tovan
