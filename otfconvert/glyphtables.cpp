// The walk over a face's glyphs, and the loca, maxp and metrics tables written from it.
#include "otfconvert/glyphtables.h"

#include FT_BBOX_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <limits>
#include <string_view>
#include <utility>

#include "otfconvert/glyphoutline.h"
#include "otfconvert/quadratic.h"

namespace tovan {

namespace {

constexpr std::size_t maxpLength = 32;  // version 1.0
// Its fields for the font's programs: maxZones to maxSizeOfInstructions.
constexpr std::size_t maxpProgramsStart = 14;
constexpr std::size_t maxpProgramsEnd = 28;
// Fields of hhea and vhea.
constexpr std::size_t advanceMaxField = 10;
constexpr std::size_t minFirstBearingField = 12;   // left, or top
constexpr std::size_t minSecondBearingField = 14;  // right, or bottom
constexpr std::size_t maxExtentField = 16;
constexpr std::size_t longMetricsField = 34;
// Fields of head.
constexpr std::size_t headFontBox = 36;
constexpr std::size_t headIndexToLocFormat = 50;
constexpr std::size_t headGlyphDataFormat = 52;
// The most glyf bytes that loca's short form (offsets halved, in 16 bits) can reach.
constexpr std::size_t shortLocaLimit = 0x1FFFE;

// FreeType's 16.16 linear advances, at one pixel per unit, in font units.
constexpr double unitsPerLinear = 1.0 / 65536;

void addToTotals(GlyphTables& tables, const TrueTypeOutline& outline, const GlyphBox& box) {
    if (!tables.anyOutline) {
        tables.xMin = box.xMin, tables.yMin = box.yMin, tables.xMax = box.xMax, tables.yMax = box.yMax;
    }
    tables.anyOutline = true;
    tables.xMin = std::min<std::int32_t>(tables.xMin, box.xMin);
    tables.yMin = std::min<std::int32_t>(tables.yMin, box.yMin);
    tables.xMax = std::max<std::int32_t>(tables.xMax, box.xMax);
    tables.yMax = std::max<std::int32_t>(tables.yMax, box.yMax);
    tables.maxPoints = std::max(tables.maxPoints, outline.points.size());
    tables.maxContours = std::max(tables.maxContours, outline.contourEnds.size());
}

// The top of the exact extent of the outline's curves, in 26.6. A curve lies within its
// control points, so when none of them rises above the highest on-curve point that point
// is the top, as FreeType's exact box finds it; only an outline with a control point above
// it is measured by FreeType (FT_Outline_Get_BBox, which walks every arc).
FT_Pos curvesTopOf(FT_Outline& outline) {
    FT_Pos onCurveTop = std::numeric_limits<FT_Pos>::min(), controlTop = onCurveTop;
    for (short i = 0; i < outline.n_points; ++i) {
        FT_Pos& top = FT_CURVE_TAG(outline.tags[i]) == FT_CURVE_TAG_ON ? onCurveTop : controlTop;
        top = std::max(top, outline.points[i].y);
    }
    if (outline.n_points > 0 && controlTop <= onCurveTop) return onCurveTop;
    FT_BBox curves{};
    FT_Outline_Get_BBox(&outline, &curves);
    return curves.yMax;
}

}  // namespace

bool GlyphTables::shortOffsets() const { return !loca.empty() && loca.back() <= shortLocaLimit; }

std::uint32_t glyphCountOf(FT_Face face, ConversionFailure& failure) {
    const ConversionError error = face->num_glyphs < 1        ? ConversionError::noGlyphs
                                  : face->num_glyphs > 0xFFFF ? ConversionError::tooManyGlyphs
                                                              : ConversionError::none;
    if (error == ConversionError::none) return static_cast<std::uint32_t>(face->num_glyphs);
    fail(failure, error);
    return 0;
}

ConversionError appendGlyph(std::uint32_t glyph, const TrueTypeOutline& outline, ByteBuffer& out, std::size_t glyf,
                            GlyphTables& tables, ConversionFailure& failure) {
    tables.loca[glyph] = static_cast<std::uint32_t>(out.size() - glyf);
    if (outline.contourEnds.empty()) return ConversionError::none;  // no outline: an empty record
    GlyphFacts& facts = tables.glyphs[glyph];
    switch (appendGlyphRecord(outline, out, facts.box)) {
        case GlyphRecordResult::tooLarge: return fail(failure, ConversionError::glyphTooLarge, glyph);
        case GlyphRecordResult::stepTooLarge: return fail(failure, ConversionError::pointsTooFarApart, glyph);
        case GlyphRecordResult::written: break;
    }
    if (out.size() - glyf - tables.loca[glyph] > largestGlyphRecord) {
        return fail(failure, ConversionError::glyphTooLarge, glyph);
    }
    if (out.size() - glyf > std::numeric_limits<std::uint32_t>::max() / 2) {
        return fail(failure, ConversionError::fontTooLarge);
    }
    facts.hasOutline = true;
    addToTotals(tables, outline, facts.box);
    return ConversionError::none;
}

ConversionError writeGlyphTable(FT_Face face, std::uint32_t glyphCount, SfntWriter& writer, GlyphTables& tables,
                                ConversionFailure& failure) {
    // The em goes into head as it is: a font with an em head does not allow is refused (a
    // Type 1 font matrix can give any em).
    if (face->units_per_EM < smallestEm || face->units_per_EM > largestEm) return fail(failure, ConversionError::emOutOfRange);
    const double tolerance = face->units_per_EM * conversionTolerancePerEm;
    // At one pixel per font unit, unhinted, FreeType hands every point over with its
    // fraction (in 26.6): a point between whole units is rounded once, when it is written.
    if (FT_Set_Pixel_Sizes(face, face->units_per_EM, face->units_per_EM) != 0) {
        return fail(failure, ConversionError::unreadableFont);
    }
    tables.loca.assign(glyphCount + std::size_t{1}, 0);
    tables.glyphs.assign(glyphCount, GlyphFacts{});
    ByteBuffer& out = writer.bytes();
    const std::size_t glyf = writer.beginTable(tableTag("glyf"));
    TrueTypeOutline outline;
    for (std::uint32_t glyph = 0; glyph < glyphCount; ++glyph) {
        tables.loca[glyph] = static_cast<std::uint32_t>(out.size() - glyf);
        if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
            face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
            return fail(failure, ConversionError::unreadableGlyph, glyph);
        }
        GlyphFacts& facts = tables.glyphs[glyph];
        facts.advance = static_cast<double>(face->glyph->linearHoriAdvance) * unitsPerLinear;
        facts.verticalAdvance = static_cast<double>(face->glyph->linearVertAdvance) * unitsPerLinear;
        if (FT_HAS_VERTICAL(face)) {
            // The top of the glyph's control box and the bearing down to it from the origin.
            const FT_Glyph_Metrics& metrics = face->glyph->metrics;
            facts.verticalOrigin = static_cast<double>(metrics.horiBearingY + metrics.vertBearingY) / 64;
        }
        if (!convertOutline(face->glyph->outline, tolerance, outline)) {
            return fail(failure, ConversionError::coordinateOutOfRange, glyph);
        }
        if (outline.contourEnds.empty()) continue;  // no outline: an empty record
        if (FT_HAS_VERTICAL(face)) {
            facts.curvesTop = roundCoordinate(static_cast<double>(curvesTopOf(face->glyph->outline)) / 64);
        }
        if (const auto error = appendGlyph(glyph, outline, out, glyf, tables, failure); error != ConversionError::none) {
            return error;
        }
    }
    tables.loca[glyphCount] = static_cast<std::uint32_t>(out.size() - glyf);
    writer.endTable();
    return ConversionError::none;
}

void writeNameTable(SfntWriter& writer, std::span<const std::string> records, std::uint16_t encoding) {
    constexpr std::uint16_t windowsPlatform = 3;
    constexpr std::uint16_t englishUnitedStates = 0x409;
    std::vector<std::pair<std::uint16_t, std::string_view>> kept;
    for (std::uint16_t id = 0; id < records.size(); ++id) {
        const std::string_view text = std::string_view(records[id]).substr(0, 4096);
        if (!text.empty()) kept.emplace_back(id, text);
    }
    ByteBuffer& out = writer.bytes();
    writer.beginTable(tableTag("name"));
    put16(out, 0);  // format
    put16(out, static_cast<std::uint32_t>(kept.size()));
    put16(out, static_cast<std::uint32_t>(6 + 12 * kept.size()));  // stringOffset
    std::size_t offset = 0;
    for (const auto& [id, text] : kept) {
        put16(out, windowsPlatform);
        put16(out, encoding);
        put16(out, englishUnitedStates);
        put16(out, id);
        put16(out, static_cast<std::uint32_t>(2 * text.size()));
        put16(out, static_cast<std::uint32_t>(offset));
        offset += 2 * text.size();
    }
    for (const auto& record : kept) {
        for (const char c : record.second) put16(out, static_cast<std::uint8_t>(c));
    }
    writer.endTable();
}

void writeLoca(SfntWriter& writer, const GlyphTables& tables) {
    const bool shortOffsets = tables.shortOffsets();
    writer.beginTable(tableTag("loca"));
    for (const std::uint32_t offset : tables.loca) {
        if (shortOffsets) {
            put16(writer.bytes(), offset / 2);
        } else {
            put32(writer.bytes(), offset);
        }
    }
    writer.endTable();
}

void writeMaxp(SfntWriter& writer, const GlyphTables& tables, ByteView sourceMaxp) {
    ByteBuffer& out = writer.bytes();
    writer.beginTable(tableTag("maxp"));
    put32(out, 0x00010000);
    put16(out, static_cast<std::uint32_t>(tables.glyphs.size()));
    put16(out, static_cast<std::uint32_t>(tables.maxPoints));
    put16(out, static_cast<std::uint32_t>(tables.maxContours));
    put16(out, 0);  // maxCompositePoints
    put16(out, 0);  // maxCompositeContours
    const bool programs = sourceMaxp.u32(0) == 0x00010000u && sourceMaxp.has(0, maxpProgramsEnd);
    if (programs) {
        // maxZones to maxSizeOfInstructions, as the font's programs need them.
        for (std::size_t at = maxpProgramsStart; at < maxpProgramsEnd; at += 2) put16(out, *sourceMaxp.u16(at));
    } else {
        put16(out, 1);  // maxZones: no instructions use the twilight zone
    }
    out.resize(out.size() + maxpLength - (programs ? maxpProgramsEnd : maxpProgramsStart + 2));  // no components
    writer.endTable();
}

ByteBuffer sourceMaxpOf(FT_Face face) {
    ByteBuffer maxp;
    FT_ULong length = 0;
    if (FT_Load_Sfnt_Table(face, tableTag("maxp"), 0, nullptr, &length) != 0) return maxp;
    maxp.resize(std::min<std::size_t>(length, maxpLength));
    length = maxp.size();
    if (length != 0 && FT_Load_Sfnt_Table(face, tableTag("maxp"), 0, maxp.data(), &length) != 0) maxp.clear();
    return maxp;
}

std::uint16_t writeMetrics(SfntWriter& writer, std::uint32_t tag, std::span<const std::uint16_t> advances,
                           std::span<const std::int16_t> bearings) {
    // The last advance stands for every glyph after the long metrics; at least one is long.
    std::size_t longMetrics = advances.size();
    while (longMetrics > 1 && advances[longMetrics - 2] == advances[longMetrics - 1]) --longMetrics;
    ByteBuffer& out = writer.bytes();
    writer.beginTable(tag);
    for (std::size_t glyph = 0; glyph < advances.size(); ++glyph) {
        if (glyph < longMetrics) put16(out, advances[glyph]);
        put16(out, static_cast<std::uint16_t>(glyph < bearings.size() ? bearings[glyph] : 0));
    }
    writer.endTable();
    return static_cast<std::uint16_t>(longMetrics);
}

void DirectionMetrics::add(double advance, std::int32_t bearing, std::int32_t size, bool hasOutline) {
    const std::int32_t rounded = std::clamp(roundCoordinate(advance), 0, 0xFFFF);
    advances.push_back(static_cast<std::uint16_t>(rounded));
    bearings.push_back(signedField(bearing));
    advanceMax = std::max(advanceMax, rounded);
    if (!hasOutline) return;
    const std::int32_t second = rounded - bearing - size;
    const std::int32_t extent = bearing + size;
    minFirstBearing = anyOutline ? std::min(minFirstBearing, bearing) : bearing;
    minSecondBearing = anyOutline ? std::min(minSecondBearing, second) : second;
    maxExtent = anyOutline ? std::max(maxExtent, extent) : extent;
    anyOutline = true;
}

std::int16_t signedField(std::int32_t value) { return static_cast<std::int16_t>(std::clamp(value, -0x8000, 0x7FFF)); }

void writeDirection(SfntWriter& writer, std::uint32_t tag, const DirectionMetrics& metrics, std::size_t header) {
    const std::uint16_t longMetrics = writeMetrics(writer, tag, metrics.advances, metrics.bearings);
    ByteBuffer& out = writer.bytes();
    poke16(out, header + advanceMaxField, static_cast<std::uint32_t>(metrics.advanceMax));
    poke16(out, header + minFirstBearingField, static_cast<std::uint16_t>(signedField(metrics.minFirstBearing)));
    poke16(out, header + minSecondBearingField, static_cast<std::uint16_t>(signedField(metrics.minSecondBearing)));
    poke16(out, header + maxExtentField, static_cast<std::uint16_t>(signedField(metrics.maxExtent)));
    poke16(out, header + longMetricsField, longMetrics);
}

void completeHead(ByteBuffer& font, std::size_t head, const GlyphTables& tables) {
    const std::int32_t box[] = {tables.xMin, tables.yMin, tables.xMax, tables.yMax};
    for (std::size_t i = 0; i < 4; ++i) poke16(font, head + headFontBox + 2 * i, static_cast<std::uint16_t>(box[i]));
    poke16(font, head + headIndexToLocFormat, tables.shortOffsets() ? 0 : 1);
    poke16(font, head + headGlyphDataFormat, 0);
}

}  // namespace tovan
