// The unpacking of a web font: every table of the face, read from FreeType's decompressed
// font, written through the sfnt writer.
#include "otfconvert/webfont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <vector>

#include "otfconvert/conversionrun.h"
#include "otfconvert/sourcetables.h"
#include "sfnt/writer.h"

namespace tovan {

namespace {

// FreeType 2.12 rebuilds a WOFF2 font's loca with its last offset (the end of the last
// glyph) counted from the start of the font rather than of glyf, which puts the last glyph
// past glyf's end. An end beyond glyf is brought back to glyf's length, where every glyph
// before it ends; a loca that is right is left as it is.
void mendLastGlyphEnd(ByteBuffer& out, const std::vector<TablePlace>& places) {
    const TablePlace head = placeOf(places, tableTag("head"));
    const TablePlace loca = placeOf(places, tableTag("loca"));
    const TablePlace glyf = placeOf(places, tableTag("glyf"));
    // A table copied lies past the offset table, never at 0.
    if (head.offset == 0 || loca.offset == 0 || glyf.offset == 0 || head.length < 54) return;
    const ByteView bytes = out.view();
    const bool longOffsets = bytes.u16(head.offset + 50) == 1;  // indexToLocFormat
    const std::size_t entryBytes = longOffsets ? 4 : 2;
    if (loca.length < 2 * entryBytes) return;
    const std::size_t last = loca.offset + (loca.length / entryBytes - 1) * entryBytes;
    const std::uint64_t end = longOffsets ? *bytes.u32(last) : 2ull * *bytes.u16(last);
    const std::uint64_t before = longOffsets ? *bytes.u32(last - entryBytes) : 2ull * *bytes.u16(last - entryBytes);
    if (end <= glyf.length || before > glyf.length) return;
    if (longOffsets) {
        poke32(out, last, static_cast<std::uint32_t>(glyf.length));
    } else {
        poke16(out, last, static_cast<std::uint32_t>(glyf.length / 2));
    }
}

ConversionError copyEveryTable(FT_Face face, ConvertedFont& font, ConversionFailure& failure) {
    const std::vector<std::uint32_t> tags = tablesToCopy(face, {});
    if (tags.empty()) return fail(failure, ConversionError::notSfnt);
    if (tags.size() > 0xFFFF) return fail(failure, ConversionError::tooManyTables);

    SfntWriter writer(font.bytes, static_cast<std::uint16_t>(tags.size()));
    ByteBuffer& out = writer.bytes();
    std::vector<TablePlace> places;
    if (const auto error = copyTables(face, tags, writer, places, failure); error != ConversionError::none) return error;
    mendLastGlyphEnd(out, places);
    // The tables stay as their source had them, head's checksum adjustment included.
    if (!writer.finish(SfntWriter::HeadAdjustment::kept)) return fail(failure, ConversionError::fontTooLarge);
    out.shrink();
    return ConversionError::none;
}

// The faces the web font holds, for a face it does not: FreeType counts them when asked for face -1.
std::uint32_t faceCountOf(const FT_Open_Args& args) {
    const FreeTypeFace counted(args, -1);
    return counted ? static_cast<std::uint32_t>(std::max<FT_Long>(counted->num_faces, 0)) : 0;
}

bool unpack(const FT_Open_Args& args, std::uint32_t faceIndex, ConvertedFont& font, ConversionFailure& failure) {
    if (const std::uint32_t faces = faceCountOf(args); faces > 0 && faceIndex >= faces) {
        font = ConvertedFont{};
        failure = {ConversionError::noFace, 0, faces};
        return false;
    }
    return runConversion(args, faceIndex, font, failure, [&](FT_Face face) {
        if (!FT_IS_SFNT(face)) return fail(failure, ConversionError::notSfnt);
        if (hasTable(face, tableTag("CFF ")) || hasTable(face, tableTag("CFF2"))) {
            return convertPostScriptFace(face, font, failure);
        }
        return copyEveryTable(face, font, failure);
    });
}

}  // namespace

bool unpackWebFontFile(const char* path, std::uint32_t faceIndex, ConvertedFont& font, ConversionFailure& failure) {
    return unpack(FreeTypeFace::pathArgs(path), faceIndex, font, failure);
}

bool unpackWebFontBytes(std::span<const std::uint8_t> bytes, std::uint32_t faceIndex, ConvertedFont& font,
                        ConversionFailure& failure) {
    return unpack(FreeTypeFace::memoryArgs(bytes), faceIndex, font, failure);
}

}  // namespace tovan
