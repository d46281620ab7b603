// The conversions as a module of their own, loaded by the chart tool only when a font needs
// one: the tool itself then neither links FreeType nor pays for loading it on the runs that
// need no conversion. The module hands out one table of plain functions; the font it makes
// is a block from malloc that the caller frees, so that nothing of C++ crosses between the
// tool and the module.
#pragma once

#include <cstddef>
#include <cstdint>

#include "otfconvert/instance.h"
#include "otfconvert/otfconvert.h"

namespace tovan {

// What a conversion made: a TrueType font in a block from malloc, or null after a failure.
struct PreparedFont {
    std::uint8_t* bytes;
    std::size_t size;
    std::uint32_t glyphCount;
    bool outlinesConverted;
    std::uint16_t strikeWidth, strikeHeight;  // of a bitmap font's strike, in pixels
};

// Each conversion fills `font` and returns true, or leaves it empty, fills `failure` and returns false.
using PrepareFaceFunction = bool (*)(const char* path, std::uint32_t faceIndex, PreparedFont* font,
                                     ConversionFailure* failure);

// The design space of a variable face, in plain arrays from malloc that releaseDesignSpace
// gives back: no axes for a face that is no variable font.
struct DesignSpaceRecord {
    std::uint32_t axisCount;
    VariationAxis* axes;
    std::uint32_t instanceCount;
    char** names;         // each instance's subfamily name in UTF-8 (empty when it has none)
    double* coordinates;  // instance i's coordinate on axis a at [i * axisCount + a]
};

// Reads the design space of a face; false, with `space` empty, after a failure.
using ReadDesignSpaceFunction = bool (*)(const char* path, std::uint32_t faceIndex, DesignSpaceRecord* space,
                                         ConversionFailure* failure);
// Makes the static font of a face at its named instance `namedInstance` (from 1), or, when
// that is 0, at `coordinates` (one for each axis).
using MakeInstanceFunction = bool (*)(const char* path, std::uint32_t faceIndex, std::uint32_t namedInstance,
                                      const double* coordinates, std::uint32_t coordinateCount, PreparedFont* font,
                                      ConversionFailure* failure);

// Makes outlines of a bitmap font's strike of `strikePixels` pixels per em (0: its largest).
using ConvertBitmapsFunction = bool (*)(const char* path, std::uint32_t faceIndex, std::uint32_t strikePixels,
                                        PreparedFont* font, ConversionFailure* failure);

// Each glyph's name (an empty text where the face names none) and the code points that reach
// a glyph through the face's Unicode (or else its own) character map, as FreeType reads the
// face: plain arrays from malloc that releaseGlyphNames gives back.
struct GlyphNamesRecord {
    std::uint32_t glyphCount;
    char** names;            // one per glyph
    std::uint32_t codeCount;
    std::uint32_t* codes;    // in ascending order
    std::uint32_t* glyphs;   // the glyph of each code
};

// Reads the glyph names and codes of face `faceIndex` of the file at `path`, or, with `path`
// null, of the font held in the `size` bytes at `bytes`.
using ReadGlyphNamesFunction = bool (*)(const char* path, const std::uint8_t* bytes, std::size_t size,
                                        std::uint32_t faceIndex, GlyphNamesRecord* record, ConversionFailure* failure);

struct FontPreparer {
    std::uint32_t interfaceVersion;
    PrepareFaceFunction convertPostScript;  // an sfnt face with PostScript outlines
    PrepareFaceFunction unpackWebFont;      // a face of a WOFF or WOFF2 font
    PrepareFaceFunction convertType1;       // a Type 1 font (face 0)
    ReadDesignSpaceFunction readDesignSpace;
    void (*releaseDesignSpace)(DesignSpaceRecord* space);
    MakeInstanceFunction makeInstance;      // a variable font
    const char* (*errorText)(ConversionError error);
    bool (*errorNamesGlyph)(ConversionError error);
    ConvertBitmapsFunction convertBitmaps;  // a PCF, BDF or bitmap-only sfnt font
    ReadGlyphNamesFunction readGlyphNames;
    void (*releaseGlyphNames)(GlyphNamesRecord* record);
};

// Raised whenever the table changes, so that a tool never calls a module of another build.
inline constexpr std::uint32_t fontPreparerInterface = 4;

// The module's file name, and the one symbol it exports: a function returning its table.
inline constexpr const char* fontPreparerModule = "tovanconvert.so";
inline constexpr const char* fontPreparerSymbol = "tovanFontPreparer";
using FontPreparerEntry = const FontPreparer* (*)();

}  // namespace tovan
