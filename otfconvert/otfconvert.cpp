// The conversion of one face: FreeType opens it, the tables to keep are copied raw, every
// glyph's outline is converted into the new glyf table with its loca offset, and head and
// maxp are completed from what the glyphs gave.
#include "otfconvert/otfconvert.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_BBOX_H

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <new>

#include "otfconvert/freetypeface.h"
#include "otfconvert/glyphoutline.h"
#include "otfconvert/glyphrecord.h"
#include "otfconvert/sidebearings.h"
#include "sfnt/writer.h"

namespace tovan {

namespace {

// Tables of the PostScript outlines and the signature over the old bytes: left out.
constexpr std::array droppedTables{tableTag("CFF "), tableTag("CFF2"), tableTag("VORG"), tableTag("DSIG")};
// Tables written anew (head is copied first, then completed).
constexpr std::array rebuiltTables{tableTag("glyf"), tableTag("loca"), tableTag("maxp")};

constexpr std::size_t headLength = 54;
constexpr std::size_t maxpLength = 32;  // version 1.0
// Fields of head.
constexpr std::size_t headFontBox = 36;
constexpr std::size_t headIndexToLocFormat = 50;
constexpr std::size_t headGlyphDataFormat = 52;
// The most glyf bytes that loca's short form (offsets halved, in 16 bits) can reach.
constexpr std::size_t shortLocaLimit = 0x1FFFE;

bool hasTable(FT_Face face, std::uint32_t tag) {
    FT_ULong length = 0;
    return FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) == 0;
}

// The tables of the face's own directory that go over unchanged, sorted, without repeats.
std::vector<std::uint32_t> keptTables(FT_Face face) {
    std::vector<std::uint32_t> tags;
    FT_ULong tag = 0, length = 0;
    for (FT_UInt i = 0; FT_Sfnt_Table_Info(face, i, &tag, &length) == 0; ++i) {
        const auto t = static_cast<std::uint32_t>(tag);
        if (std::ranges::find(droppedTables, t) == droppedTables.end() &&
            std::ranges::find(rebuiltTables, t) == rebuiltTables.end()) {
            tags.push_back(t);
        }
    }
    std::ranges::sort(tags);
    tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
    return tags;
}

// The glyphs' figures that head and maxp carry.
struct GlyphTotals {
    std::int32_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    bool anyOutline = false;
    std::size_t maxPoints = 0;
    std::size_t maxContours = 0;

    void add(const TrueTypeOutline& outline, const GlyphBox& box) {
        if (!anyOutline) {
            xMin = box.xMin, yMin = box.yMin, xMax = box.xMax, yMax = box.yMax;
        }
        anyOutline = true;
        xMin = std::min<std::int32_t>(xMin, box.xMin);
        yMin = std::min<std::int32_t>(yMin, box.yMin);
        xMax = std::max<std::int32_t>(xMax, box.xMax);
        yMax = std::max<std::int32_t>(yMax, box.yMax);
        maxPoints = std::max(maxPoints, outline.points.size());
        maxContours = std::max(maxContours, outline.contourEnds.size());
    }
};

// Where a copied table lies in the converted font.
struct TablePlace {
    std::uint32_t tag;
    std::size_t offset;
    std::size_t length;
};

TablePlace placeOf(const std::vector<TablePlace>& places, std::uint32_t tag) {
    const auto it = std::ranges::find(places, tag, &TablePlace::tag);
    return it == places.end() ? TablePlace{tag, 0, 0} : *it;
}

// The bearings of both directions, to be brought into line with the converted glyphs.
struct Bearings {
    BearingTable horizontal;
    BearingTable vertical;
};

Bearings bearingsOf(const ByteBuffer& font, const std::vector<TablePlace>& places) {
    const auto tableOf = [&](const char (&metrics)[5], const char (&header)[5]) {
        const TablePlace table = placeOf(places, tableTag(metrics));
        const TablePlace head = placeOf(places, tableTag(header));
        return bearingTableOf(font, table.offset, table.length, head.offset, head.length);
    };
    return {tableOf("hmtx", "hhea"), tableOf("vmtx", "vhea")};
}

ConversionError fail(ConversionFailure& failure, ConversionError error, std::uint32_t glyph = 0) {
    failure = {error, glyph};
    return error;
}

// Appends the glyf table and returns the offset of each glyph's record in it, one more
// than there are glyphs.
ConversionError writeGlyphs(FT_Face face, std::uint32_t glyphCount, SfntWriter& writer, const Bearings& bearings,
                            std::vector<std::uint32_t>& loca, GlyphTotals& totals, ConversionFailure& failure) {
    // A thousandth of the em, of an em of at least 16 units (the smallest head allows).
    const double tolerance = std::max<double>(face->units_per_EM, 16) * conversionTolerancePerEm;
    // At one pixel per font unit, unhinted, FreeType hands every point over with its
    // fraction (in 26.6): a point between whole units is rounded once, when it is written.
    if (FT_Set_Pixel_Sizes(face, face->units_per_EM, face->units_per_EM) != 0) {
        return fail(failure, ConversionError::unreadableFont);
    }
    ByteBuffer& out = writer.bytes();
    const std::size_t glyf = writer.beginTable(tableTag("glyf"));
    TrueTypeOutline outline;
    for (std::uint32_t glyph = 0; glyph < glyphCount; ++glyph) {
        loca[glyph] = static_cast<std::uint32_t>(out.size() - glyf);
        if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
            face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
            return fail(failure, ConversionError::unreadableGlyph, glyph);
        }
        FT_BBox curves{};  // the exact extent of the source's curves, in 26.6
        if (bearings.vertical.present) FT_Outline_Get_BBox(&face->glyph->outline, &curves);
        if (!convertOutline(face->glyph->outline, tolerance, outline)) {
            return fail(failure, ConversionError::coordinateOutOfRange, glyph);
        }
        if (outline.contourEnds.empty()) continue;  // no outline: an empty record
        GlyphBox box;
        switch (appendGlyphRecord(outline, out, box)) {
            case GlyphRecordResult::tooLarge: return fail(failure, ConversionError::glyphTooLarge, glyph);
            case GlyphRecordResult::outOfRange: return fail(failure, ConversionError::coordinateOutOfRange, glyph);
            case GlyphRecordResult::written: break;
        }
        if (out.size() - glyf - loca[glyph] > largestGlyphRecord) return fail(failure, ConversionError::glyphTooLarge, glyph);
        if (out.size() - glyf > std::numeric_limits<std::uint32_t>::max() / 2) {
            return fail(failure, ConversionError::fontTooLarge);
        }
        totals.add(outline, box);
        setBearing(out, bearings.horizontal, glyph, box.xMin);
        if (bearings.vertical.present) {
            const std::int32_t top = bearingOf(out, bearings.vertical, glyph);
            const std::int32_t curvesTop = roundCoordinate(static_cast<double>(curves.yMax) / 64);
            setBearing(out, bearings.vertical, glyph, top + curvesTop - box.yMax);
        }
    }
    loca[glyphCount] = static_cast<std::uint32_t>(out.size() - glyf);
    writer.endTable();
    return ConversionError::none;
}

void writeLoca(SfntWriter& writer, const std::vector<std::uint32_t>& loca, bool shortOffsets) {
    writer.beginTable(tableTag("loca"));
    for (const std::uint32_t offset : loca) {
        if (shortOffsets) {
            put16(writer.bytes(), offset / 2);
        } else {
            put32(writer.bytes(), offset);
        }
    }
    writer.endTable();
}

void writeMaxp(SfntWriter& writer, std::uint32_t glyphCount, const GlyphTotals& totals) {
    ByteBuffer& out = writer.bytes();
    writer.beginTable(tableTag("maxp"));
    put32(out, 0x00010000);
    put16(out, glyphCount);
    put16(out, static_cast<std::uint32_t>(totals.maxPoints));
    put16(out, static_cast<std::uint32_t>(totals.maxContours));
    put16(out, 0);  // maxCompositePoints
    put16(out, 0);  // maxCompositeContours
    put16(out, 1);  // maxZones: no instructions use the twilight zone
    out.resize(out.size() + maxpLength - 16);  // no instructions, no components
    writer.endTable();
}

// Every table but glyf, loca and maxp is read raw straight into place.
ConversionError copyTable(FT_Face face, std::uint32_t tag, SfntWriter& writer, std::vector<TablePlace>& places,
                          ConversionFailure& failure) {
    FT_ULong length = 0;
    // A length beyond the whole file cannot be read; it is refused before the room is made.
    if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) != 0 || length > face->stream->size) {
        return fail(failure, ConversionError::unreadableTable);
    }
    ByteBuffer& out = writer.bytes();
    const std::size_t at = writer.beginTable(tag);
    if (length > std::numeric_limits<std::uint32_t>::max() - out.size()) return fail(failure, ConversionError::fontTooLarge);
    out.resize(at + length);
    if (length != 0 && FT_Load_Sfnt_Table(face, tag, 0, out.data() + at, &length) != 0) {
        return fail(failure, ConversionError::unreadableTable);
    }
    places.push_back({tag, at, length});
    writer.endTable();
    return ConversionError::none;
}

ConversionError convertFace(FT_Face face, ConvertedFont& font, ConversionFailure& failure) {
    if (!FT_IS_SFNT(face)) return fail(failure, ConversionError::unreadableFont);
    if (!hasTable(face, tableTag("CFF ")) && !hasTable(face, tableTag("CFF2"))) return fail(failure, ConversionError::notPostScript);
    const std::vector<std::uint32_t> kept = keptTables(face);
    if (kept.size() + rebuiltTables.size() > 0xFFFF) return fail(failure, ConversionError::unreadableFont);
    if (!std::ranges::binary_search(kept, tableTag("head")) || !hasTable(face, tableTag("maxp"))) {
        return fail(failure, ConversionError::missingTable);
    }
    if (face->num_glyphs < 1 || face->num_glyphs > 0xFFFF) return fail(failure, ConversionError::unreadableFont);
    const auto glyphCount = static_cast<std::uint32_t>(face->num_glyphs);

    // The kept tables, glyf, loca and maxp.
    SfntWriter writer(font.bytes, static_cast<std::uint16_t>(kept.size() + rebuiltTables.size()));
    std::vector<TablePlace> places;
    for (const std::uint32_t tag : kept) {
        if (const auto error = copyTable(face, tag, writer, places, failure); error != ConversionError::none) return error;
    }
    // FreeType opens no sfnt face without a whole head; checked all the same.
    const std::size_t head = placeOf(places, tableTag("head")).offset;
    if (placeOf(places, tableTag("head")).length < headLength) return fail(failure, ConversionError::unreadableTable);

    std::vector<std::uint32_t> loca(glyphCount + 1);
    GlyphTotals totals;
    if (const auto error = writeGlyphs(face, glyphCount, writer, bearingsOf(writer.bytes(), places), loca, totals, failure); error != ConversionError::none) {
        return error;
    }
    const bool shortOffsets = loca.back() <= shortLocaLimit;
    writeLoca(writer, loca, shortOffsets);
    writeMaxp(writer, glyphCount, totals);

    ByteBuffer& out = writer.bytes();
    const std::int32_t box[] = {totals.xMin, totals.yMin, totals.xMax, totals.yMax};
    for (std::size_t i = 0; i < 4; ++i) poke16(out, head + headFontBox + 2 * i, static_cast<std::uint16_t>(box[i]));
    poke16(out, head + headIndexToLocFormat, shortOffsets ? 0 : 1);
    poke16(out, head + headGlyphDataFormat, 0);
    if (!writer.finish()) return fail(failure, ConversionError::fontTooLarge);
    out.shrink();
    font.glyphCount = glyphCount;
    return ConversionError::none;
}

bool convert(const FT_Open_Args& args, std::uint32_t faceIndex, ConvertedFont& font, ConversionFailure& failure) {
    font = ConvertedFont{};
    failure = {};
    // FreeType keeps the named instance of a variable font in the index's upper half.
    if (faceIndex > 0xFFFF) {
        fail(failure, ConversionError::unreadableFont);
        return false;
    }
    try {
        const FreeTypeFace face(args, static_cast<FT_Long>(faceIndex));
        if (face.library() == nullptr) {
            fail(failure, ConversionError::outOfMemory);
        } else if (!face) {
            fail(failure, ConversionError::unreadableFont);
        } else {
            convertFace(face.get(), font, failure);
        }
    } catch (const std::bad_alloc&) {
        fail(failure, ConversionError::outOfMemory);
    } catch (const std::length_error&) {
        fail(failure, ConversionError::outOfMemory);
    }
    if (failure.error != ConversionError::none) font = ConvertedFont{};
    return failure.error == ConversionError::none;
}

}  // namespace

bool convertFontFile(const char* path, std::uint32_t faceIndex, ConvertedFont& font, ConversionFailure& failure) {
    return convert(FreeTypeFace::pathArgs(path), faceIndex, font, failure);
}

bool convertFontBytes(std::span<const std::uint8_t> bytes, std::uint32_t faceIndex, ConvertedFont& font,
                      ConversionFailure& failure) {
    return convert(FreeTypeFace::memoryArgs(bytes), faceIndex, font, failure);
}

const char* conversionErrorText(ConversionError error) {
    switch (error) {
        case ConversionError::none: return "was converted";
        case ConversionError::unreadableFont: return "is not a font face FreeType can open";
        case ConversionError::notPostScript: return "has no PostScript outlines to convert";
        case ConversionError::missingTable: return "has no head or no maxp table";
        case ConversionError::unreadableTable: return "has a table that cannot be read";
        case ConversionError::unreadableGlyph: return "cannot be read";
        case ConversionError::coordinateOutOfRange: return "has a coordinate outside 16 bits";
        case ConversionError::glyphTooLarge: return "is too large for a download (over 65523 bytes as TrueType)";
        case ConversionError::fontTooLarge: return "is too large as a TrueType font (over 4 GB)";
        case ConversionError::outOfMemory: return "needs more memory than is free to convert";
    }
    return "cannot be converted";
}

bool conversionErrorNamesGlyph(ConversionError error) {
    return error == ConversionError::unreadableGlyph || error == ConversionError::coordinateOutOfRange ||
           error == ConversionError::glyphTooLarge;
}

}  // namespace tovan
