// The per-font record that registration fills and every later download reads: where the
// font's tables lie, the header values it was checked for, and the buffers it owns.
#pragma once

#include <cstdint>

#include "truetype/cmap.h"
#include "truetype/tovanttlib.h"
#include "truetype/vertical.h"

namespace tovan {

// Offset from the start of the file and length, as the table directory gives them;
// offset 0 and length 0 mean the table is absent.
struct TableLocation {
    std::uint32_t offset;
    std::uint32_t length;
};

struct FontTables {
    TableLocation cmap, glyf, head, hhea, hmtx, loca, maxp, os2, cvt, fpgm, prep, mort, vhea, vmtx, gsub;
};

struct FontRecord {
    FontRecord* next;
    std::uint8_t fontHandle;
    SeekCallback seekCallback;
    ReadCallback readCallback;
    void* fileHandle;
    FontTables tables;
    std::uint16_t lastGlyph;          // numGlyphs of maxp less one
    std::uint16_t unitsPerEm;
    std::int16_t indexToLocFormat;    // 0: 16-bit halved loca offsets, 1: 32-bit offsets
    std::int16_t typoDescender;
    CmapInfo cmapInfo;
    RepertoireInfo repertoire;          // the codes above U+FFFF
    VerticalSubstitution vertSubst;
    std::uint16_t numberOfHMetrics;
    std::uint16_t numOfLongVerMetrics;  // 0 when the font has no vertical metrics
    std::uint8_t* glyphsSent;           // owned: one bit per glyph 0 to lastGlyph
    // The glyphs sent to one plane font (planeGlyphsOf, 1 to 16; 0 before any), sized as
    // glyphsSent and made on the first download to a plane font: each soft font holds its
    // own components and vertical forms. sendingPlane names the set the downloads mark.
    std::uint8_t* planeGlyphsSent;      // owned
    std::uint8_t planeGlyphsOf;
    std::uint8_t sendingPlane;
    std::uint16_t maxComponentDepth;
};

}  // namespace tovan
