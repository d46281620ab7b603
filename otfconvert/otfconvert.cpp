// The conversion of one face: FreeType opens it, the tables to keep are copied raw, every
// glyph's outline is converted into the new glyf table with its loca offset, and head and
// maxp are completed from what the glyphs gave.
#include "otfconvert/otfconvert.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>

#include "otfconvert/conversionrun.h"
#include "otfconvert/glyphtables.h"
#include "otfconvert/sidebearings.h"
#include "otfconvert/sourcetables.h"
#include "sfnt/writer.h"

namespace tovan {

namespace {

// The bearings of both directions, to be brought into line with the converted glyphs.
struct Bearings {
    BearingTable horizontal;
    BearingTable vertical;
};

// Finds each metrics table in the output through the places noted while copying, and pairs it with
// its header, because hhea and vhea say how many full entries hmtx and vmtx begin with.
Bearings bearingsOf(const ByteBuffer& font, const std::vector<TablePlace>& places) {
    const auto tableOf = [&](const char (&metrics)[5], const char (&header)[5]) {
        const TablePlace table = placeOf(places, tableTag(metrics));
        const TablePlace head = placeOf(places, tableTag(header));
        return bearingTableOf(font, table.offset, table.length, head.offset, head.length);
    };
    return {tableOf("hmtx", "hhea"), tableOf("vmtx", "vhea")};
}

// The side bearings of the kept metrics tables, brought into line with the new outlines.
void alignBearings(ByteBuffer& out, const Bearings& bearings, const GlyphTables& tables) {
    for (std::uint32_t glyph = 0; glyph < tables.glyphs.size(); ++glyph) {
        const GlyphFacts& facts = tables.glyphs[glyph];
        // A glyph with no outline, such as a space, has no box to align to and keeps the bearing
        // copied from the source.
        if (!facts.hasOutline) continue;
        // TrueType rasterizers commonly shift a glyph by its left bearing less xMin, so the two
        // must be equal for the outline to land where its coordinates say.
        setBearing(out, bearings.horizontal, glyph, facts.box.xMin);
        if (bearings.vertical.present) {
            // The top bearing is measured down from the vertical origin, so bearing plus top must
            // stay the same when rounding moves the top. With a bearing of 120, a curvesTop of 880
            // and a yMax of 881, the new bearing is 120 + 880 - 881 = 119, and both sums are 1000.
            const std::int32_t top = bearingOf(out, bearings.vertical, glyph);
            setBearing(out, bearings.vertical, glyph, top + facts.curvesTop - facts.box.yMax);
        }
    }
}

}  // namespace

// Refuses unsuitable faces before the writer exists, then appends the copied tables, then glyf,
// and only after it loca and maxp, whose contents depend on the facts writeGlyphTable gathers in
// `tables`. head and the metrics tables are copied early and patched in place once those facts are
// known.
ConversionError convertPostScriptFace(FT_Face face, ConvertedFont& font, ConversionFailure& failure) {
    if (!FT_IS_SFNT(face)) return fail(failure, ConversionError::notSfnt);
    if (!hasTable(face, tableTag("CFF ")) && !hasTable(face, tableTag("CFF2"))) return fail(failure, ConversionError::notPostScript);
    const std::vector<std::uint32_t> kept = tablesToCopy(face, postScriptConversionLeftOut);
    // A table directory counts its tables in 16 bits; this limit also keeps the cast in the
    // writer's construction from losing bits.
    if (kept.size() + glyphTableTags.size() > 0xFFFF) return fail(failure, ConversionError::tooManyTables);
    // The binary search relies on `kept` being in ascending tag order. head must be among the
    // copied tables because its copy is patched later, whereas maxp only has to exist in the
    // source.
    if (!std::ranges::binary_search(kept, tableTag("head")) || !hasTable(face, tableTag("maxp"))) {
        return fail(failure, ConversionError::missingTable);
    }
    const auto glyphCount = glyphCountOf(face, failure);
    if (glyphCount == 0) return failure.error;

    // The kept tables, glyf, loca and maxp.
    SfntWriter writer(font.bytes, static_cast<std::uint16_t>(kept.size() + glyphTableTags.size()));
    std::vector<TablePlace> places;
    if (const auto error = copyTables(face, kept, writer, places, failure); error != ConversionError::none) return error;
    // FreeType opens no sfnt face without a whole head; checked all the same.
    const std::size_t head = placeOf(places, tableTag("head")).offset;
    // completeHead writes into fields of this copy, so with a shorter table it would overwrite
    // whatever follows.
    if (placeOf(places, tableTag("head")).length < headLength) return fail(failure, ConversionError::unreadableTable);

    GlyphTables tables;
    if (const auto error = writeGlyphTable(face, glyphCount, writer, tables, failure); error != ConversionError::none) {
        return error;
    }
    // A reference to the growing buffer: positions such as `head` are kept as offsets, because
    // appending loca and maxp may move the bytes.
    ByteBuffer& out = writer.bytes();
    alignBearings(out, bearingsOf(out, places), tables);
    writeLoca(writer, tables);
    writeMaxp(writer, tables, sourceMaxpOf(face).view());
    completeHead(out, head, tables);
    if (!writer.finish()) return fail(failure, ConversionError::fontTooLarge);
    out.shrink();
    font.glyphCount = glyphCount;
    font.outlinesConverted = true;
    return ConversionError::none;
}

namespace {

bool convert(const FT_Open_Args& args, std::uint32_t faceIndex, ConvertedFont& font, ConversionFailure& failure) {
    return runConversion(args, faceIndex, font, failure,
                         [&](FT_Face face) { return convertPostScriptFace(face, font, failure); });
}

}  // namespace

bool convertFontFile(const char* path, std::uint32_t faceIndex, ConvertedFont& font, ConversionFailure& failure) {
    return convert(FreeTypeFace::pathArgs(path), faceIndex, font, failure);
}

bool convertFontBytes(std::span<const std::uint8_t> bytes, std::uint32_t faceIndex, ConvertedFont& font,
                      ConversionFailure& failure) {
    // FreeType reads a memory font in place rather than copying it, so `bytes` must stay alive and
    // unchanged until this returns.
    return convert(FreeTypeFace::memoryArgs(bytes), faceIndex, font, failure);
}

// The texts are string literals, which callers must not free. Those ending in a colon leave room
// for `failure.detail`, such as the list of strikes after noSuchStrike. Having no default in the
// switch lets a compiler warn when a new enumerator lacks a text.
const char* conversionErrorText(ConversionError error) {
    switch (error) {
        case ConversionError::none: return "was converted";
        case ConversionError::unreadableFont: return "is not a font face FreeType can open";
        case ConversionError::notSfnt: return "is not an OpenType, TrueType or web font";
        case ConversionError::tooManyTables: return "has more tables than a font file can list (65535)";
        case ConversionError::noGlyphs: return "has no glyphs";
        case ConversionError::tooManyGlyphs: return "has more glyphs than a TrueType font can hold (65535)";
        case ConversionError::emOutOfRange: return "has an em outside the 16 to 16384 units of a TrueType font";
        case ConversionError::notPostScript: return "has no PostScript outlines to convert";
        case ConversionError::missingTable: return "has no head or no maxp table";
        case ConversionError::unreadableTable: return "has a table that cannot be read";
        case ConversionError::unreadableGlyph: return "cannot be read";
        case ConversionError::coordinateOutOfRange: return "has a coordinate outside 16 bits";
        case ConversionError::pointsTooFarApart: return "has two neighbouring points more than 32767 units apart";
        case ConversionError::glyphTooLarge: return "is too large for a download (over 65523 bytes as TrueType)";
        case ConversionError::fontTooLarge: return "is too large as a TrueType font (over 4 GB)";
        case ConversionError::outOfMemory: return "needs more memory than is free to convert";
        case ConversionError::notType1: return "is not a Type 1 font FreeType can open";
        case ConversionError::characterMapTooLarge: return "maps more codes than a format 4 character map can hold";
        case ConversionError::noFace: return "holds no such face";
        case ConversionError::notVariable: return "is not a variable font";
        case ConversionError::noSuchInstance: return "has no such instance";
        case ConversionError::notBitmapFont: return "is not a bitmap font";
        case ConversionError::noSuchStrike: return "has no strike of that many pixels; its strikes:";
        case ConversionError::colourBitmaps: return "is a colour bitmap font, whose images have no outlines to make";
        case ConversionError::unknownEncoding: return "is a bitmap font in an encoding with no table to Unicode here:";
        case ConversionError::tooManyPixels: return "is a bitmap font of more pixels than are made outlines of (128 million)";
        case ConversionError::outlinesTooLarge: return "is a bitmap font whose outlines would take more than 128 MB";
        case ConversionError::unmappedCodes: return "is a bitmap font none of whose codes is a character of its encoding:";
    }
    return "cannot be converted";
}

// For these errors the text speaks of the glyph in `failure.glyph`, not of the font file. A new
// error about a single glyph has to be added here as well as in the switch.
bool conversionErrorNamesGlyph(ConversionError error) {
    return error == ConversionError::unreadableGlyph || error == ConversionError::coordinateOutOfRange ||
           error == ConversionError::pointsTooFarApart ||
           error == ConversionError::glyphTooLarge;
}

}  // namespace tovan
