// The glyph charts' steps of a run.
#include "tovanchart/glyphcharts.h"

#include <algorithm>
#include <cstdio>

#include "sfnt/bytebuffer.h"
#include "sfnt/cmapwriter.h"
#include "sfnt/tags.h"
#include "tovanchart/blocks.h"
#include "tovanchart/truetypefont.h"
#ifdef TOVAN_CONVERTS_POSTSCRIPT
#include "tovanchart/preparer.h"
#endif

namespace tovan {

namespace {

// The glyph count of the registered font, from its maxp table; 0 when it cannot be read.
std::uint32_t countGlyphs(const Options& options, const ChartedFont& font) {
    std::vector<std::uint8_t> bytes;
    const auto directory = registeredFaceDirectory(*font.file, options, *font.preparation, bytes);
    if (!directory) return 0;
    const auto maxp = directory->find(tableTag("maxp"));
    if (!maxp) return 0;
    const auto glyphs = fontBytes(*font.file, maxp->offset, 6, bytes).u16(4);
    return glyphs ? *glyphs : 0;
}

#ifndef TOVAN_CONVERTS_POSTSCRIPT
// Without the converter (and FreeType) the glyphs have no names here, and the codes that
// reach each glyph in the font's own map come from the library: the BMP's.
bool readCodesFromLibrary(const FontInfo& info, GlyphFacts& facts) {
    std::vector<std::uint16_t> glyphs(0x10000);
    if (!tovanttlib_GetGlyphs(info.fontHandle, 0, 0xFFFF, glyphs.data())) return reportFailure("tovanttlib_GetGlyphs");
    for (std::uint32_t code = 0; code < glyphs.size(); ++code) {
        if (glyphs[code] != 0 && glyphs[code] < facts.count) facts.codes[glyphs[code]].push_back(code);
    }
    return true;
}
#endif

#ifdef TOVAN_CONVERTS_POSTSCRIPT
// Names and codes as FreeType reads them, from the face whose glyph numbers the charts show:
// the file's own face, whose order a conversion, an unpacking or an instance keeps; or, for a
// Type 1 or a bitmap font, whose glyphs have no numbers of their own, the font made of it.
bool readFactsFromConverter(const Options& options, const ChartedFont& font, GlyphFacts& facts) {
    const FontPreparer* preparer = loadFontPreparer(options.trueTypeName);
    if (preparer == nullptr) return false;
    // Every bitmap font, a PCF or BDF file as well as an sfnt of strikes, is one of bitmaps only.
    const bool made = font.preparation->kind == FontFileKind::type1 || font.preparation->outlines == FaceOutlines::bitmapsOnly;
    const std::span<const std::uint8_t> madeFont = made ? font.file->convertedBytes() : std::span<const std::uint8_t>();
    GlyphNamesRecord record{};
    ConversionFailure failure{};
    const bool read = preparer->readGlyphNames(made ? nullptr : options.trueTypeName, madeFont.data(), madeFont.size(),
                                               made ? 0 : options.faceIndex, &record, &failure);
    if (!read) {
        std::printf("client: %s: the names of its glyphs cannot be read: %s\n", options.trueTypeName,
                    preparer->errorText(failure.error));
        return false;
    }
    for (std::uint32_t g = 0; g < std::min(record.glyphCount, facts.count); ++g) facts.names[g] = record.names[g];
    for (std::uint32_t i = 0; i < record.codeCount; ++i) {
        if (record.glyphs[i] != 0 && record.glyphs[i] < facts.count) facts.codes[record.glyphs[i]].push_back(record.codes[i]);
    }
    preparer->releaseGlyphNames(&record);
    return true;
}
#endif

// Puts in place the map that sends every code from 1 to the last glyph to the glyph of its
// number, under the font's own mapping.
bool mapGlyphNumbers(const FontInfo& info, std::uint32_t glyphCount) {
    std::vector<CodeGlyph> codes;
    for (std::uint32_t g = 1; g < glyphCount && g < 0xFFFF; ++g) {
        codes.push_back({static_cast<std::uint16_t>(g), static_cast<std::uint16_t>(g)});
    }
    ByteBuffer subtable;
    if (!writeFormat4Subtable(subtable, codes)) {
        std::printf("client: the glyph numbers do not fit one character map\n");
        return false;
    }
    return tovanttlib_SetCharacterMap(info.fontHandle, subtable.data(), static_cast<std::uint32_t>(subtable.size()),
                                      info.mapping) ||
           reportFailure("tovanttlib_SetCharacterMap");
}

}  // namespace

bool prepareGlyphCharts(Options& options, const ChartedFont& font, GlyphFacts* facts, std::uint32_t& glyphCount) {
    glyphCount = countGlyphs(options, font);
    if (glyphCount == 0) {
        std::printf("client: %s: its glyph count (maxp) cannot be read\n", options.trueTypeName);
        return false;
    }
    std::printf("%s: %u glyphs, charted by their numbers\n", options.trueTypeName, static_cast<unsigned>(glyphCount));
    if (!options.lastBlockGiven) options.lastBlock = static_cast<std::uint16_t>(std::max<unsigned>(options.firstBlock, (glyphCount - 1) / 256));
    if (facts != nullptr) {
        facts->count = glyphCount;
        facts->names.assign(glyphCount, std::string());
        facts->codes.assign(glyphCount, {});
#ifdef TOVAN_CONVERTS_POSTSCRIPT
        if (!readFactsFromConverter(options, font, *facts)) return false;
#else
        if (!readCodesFromLibrary(*font.info, *facts)) return false;
#endif
    }
    return mapGlyphNumbers(*font.info, glyphCount);
}

}  // namespace tovan
