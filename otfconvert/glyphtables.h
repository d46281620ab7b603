// The tables a converted font's glyphs make: one walk over every glyph of a FreeType face,
// read at one pixel per font unit and unhinted so that each point keeps the fraction FreeType
// gives it, converted into TrueType contours and rounded once; the glyf table it writes, and
// what the walk gathers for loca, maxp, head and the metrics tables, with their writers. Every
// conversion that builds its glyphs from FreeType's outlines (PostScript outlines, fonts
// synthesised whole, instances of variable fonts) goes through here.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "otfconvert/glyphrecord.h"
#include "otfconvert/otfconvert.h"
#include "sfnt/writer.h"

namespace tovan {

// Notes the failure and hands its error back, for `return fail(...)`.
inline ConversionError fail(ConversionFailure& failure, ConversionError error, std::uint32_t glyph = 0) {
    failure = {error, glyph};
    return error;
}

// One glyph as the walk found it, in font units.
struct GlyphFacts {
    GlyphBox box;                    // of its written points; all 0 when it has no outline
    bool hasOutline = false;
    std::int32_t curvesTop = 0;      // the top of the source's curves, rounded once (faces with vertical metrics)
    double advance = 0;              // FreeType's horizontal advance, with its fraction
    double verticalAdvance = 0;      // and its vertical one
    double verticalOrigin = 0;       // the height of FreeType's vertical origin (faces with vertical metrics)
};

// What the glyphs make together.
struct GlyphTables {
    std::vector<std::uint32_t> loca;  // each glyph's record in glyf, and the end: one more than there are glyphs
    std::vector<GlyphFacts> glyphs;
    std::int32_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;  // of every outline; all 0 with none
    bool anyOutline = false;
    std::size_t maxPoints = 0;
    std::size_t maxContours = 0;

    // True when loca's short form (offsets halved, in 16 bits) reaches every record.
    bool shortOffsets() const;
};

// The number of glyphs of the face, from 1 to 65,535 (all a TrueType font holds); 0, with the
// failure noted, for a face of none or of more.
std::uint32_t glyphCountOf(FT_Face face, ConversionFailure& failure);

// The ems head allows, in font units.
inline constexpr unsigned smallestEm = 16;
inline constexpr unsigned largestEm = 16384;

// Refuses a face whose em head does not allow; sizes the face at one pixel per font unit, then walks glyphs 0 to `glyphCount` - 1 and
// writes the glyf table through `writer`: each cubic curve approximated within
// conversionTolerancePerEm of the em, quadratic ones taken as they come, every point rounded
// once. Refuses a glyph FreeType cannot load as an outline, one with a coordinate outside 16
// bits, one whose record exceeds largestGlyphRecord, and a glyf table beyond loca's reach.
ConversionError writeGlyphTable(FT_Face face, std::uint32_t glyphCount, SfntWriter& writer, GlyphTables& tables,
                                ConversionFailure& failure);

// Appends glyph `glyph`'s record of `outline` (points already on whole units; no record for
// an outline without contours) to the glyf table that begins at `glyf` in `out`, and notes it
// in `tables`, whose loca and glyphs must hold the glyph: its offset, its box, and the totals.
// Refuses the glyph as writeGlyphTable does. The conversions that make their outlines
// themselves (bitmap fonts) write their glyphs through here.
ConversionError appendGlyph(std::uint32_t glyph, const TrueTypeOutline& outline, ByteBuffer& out, std::size_t glyf,
                            GlyphTables& tables, ConversionFailure& failure);

// loca in the form shortOffsets() chooses; maxp version 1.0 with the walk's largest glyph
// and no components. The glyphs carry no instructions; the limits of the font's own
// programs (fpgm, prep, which go over as they are) come from the source's maxp when it is a
// version 1.0 one, and are all 0 otherwise.
void writeLoca(SfntWriter& writer, const GlyphTables& tables);

// The name table of a font made anew: `records[id]` is the Latin-1 text of name id `id`
// (copyright, family, subfamily, unique identifier, full name, version, PostScript name),
// each written once, for Windows in English (United States) under `encoding` (1 Unicode BMP,
// 0 symbol) as UTF-16; empty texts are left out, and each is cut to 4,096 characters, so
// that seven of them stay within the table's 16-bit offsets.
void writeNameTable(SfntWriter& writer, std::span<const std::string> records, std::uint16_t encoding);
void writeMaxp(SfntWriter& writer, const GlyphTables& tables, ByteView sourceMaxp);

// The source face's maxp table (its first 32 bytes at most), for writeMaxp.
ByteBuffer sourceMaxpOf(FT_Face face);

// A metrics table (hmtx or vmtx) of one advance and one side bearing per glyph, the run of
// equal advances at its end written once, as the format allows. Returns the number of long
// metrics, for the table's header (hhea or vhea).
std::uint16_t writeMetrics(SfntWriter& writer, std::uint32_t tag, std::span<const std::uint16_t> advances,
                           std::span<const std::int16_t> bearings);

// One direction's metrics of the glyphs, horizontal or vertical: each glyph's advance, rounded
// once, and its first side bearing (left, or top), and the extremes the direction's header
// (hhea or vhea) records.
struct DirectionMetrics {
    std::vector<std::uint16_t> advances;
    std::vector<std::int16_t> bearings;
    std::int32_t advanceMax = 0;
    std::int32_t minFirstBearing = 0, minSecondBearing = 0, maxExtent = 0;  // of the glyphs with outlines
    bool anyOutline = false;

    // The next glyph: its advance, its first bearing and the size of its outline along the
    // direction (when it has one).
    void add(double advance, std::int32_t bearing, std::int32_t size, bool hasOutline);
};

// A signed 16-bit field of a header, its value held to the field's range.
std::int16_t signedField(std::int32_t value);

// Writes the metrics table `tag` (hmtx or vmtx) of `metrics`, and brings the header at
// `header` in the font's bytes (hhea or vhea, already written) to it: its largest advance,
// least bearings, greatest extent and count of long metrics.
void writeDirection(SfntWriter& writer, std::uint32_t tag, const DirectionMetrics& metrics, std::size_t header);

// The lengths of head and of the metrics headers (hhea, vhea), whose fields a conversion
// writes: a table copied shorter than these is refused.
inline constexpr std::size_t headLength = 54;
inline constexpr std::size_t metricsHeaderLength = 36;

// Fields of head a conversion brings to its glyphs: the font box, loca's form, and the glyph
// data format, written into the head table at `head` of the font's bytes.
void completeHead(ByteBuffer& font, std::size_t head, const GlyphTables& tables);

}  // namespace tovan
