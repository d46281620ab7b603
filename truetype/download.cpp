// The public downloads: the font header with its characters, the characters of a code
// range, and a whole font (header, header characters and every code the font maps).
#include <cstdint>

#include "streamwriter/operators.h"
#include "truetype/characters.h"
#include "truetype/cmap.h"
#include "truetype/header.h"
#include "truetype/registry.h"
#include "truetype/tovanttlib.h"

namespace tovan {

namespace {

// One run of characters holding every code of every segment that maps to a glyph.
bool sendMappedCodes(Stream* stream, FontRecord& record, const char* fontName) {
    const auto subtable = subtableOf(record.cmapInfo);
    beginCharacterRun(stream, fontName);
    for (std::size_t i = 0; i < segmentCount(subtable); ++i) {
        const auto segment = readSegment(subtable, i);
        if (!segment) break;
        for (std::uint32_t code = segment->startCode; code <= segment->endCode; ++code) {
            const auto code16 = static_cast<std::uint16_t>(code);
            const std::uint16_t glyph = segmentGlyph(subtable, *segment, code16, record.lastGlyph);
            if (glyph != 0 && !sendGlyph(stream, record, code16, glyph, 0)) return false;
        }
    }
    endCharacters(stream);
    return true;
}

}  // namespace

bool tovanttlib_DownloadHeader(Stream* stream, std::uint8_t fontHandle, const char* fontName) {
    FontRecord* record = findFontRecord(fontHandle);
    if (!record) return false;
    return sendFontHeader(stream, *record, fontName) && sendHeaderCharacters(stream, *record, fontName);
}

bool tovanttlib_DownloadCharacter(Stream* stream, std::uint8_t fontHandle, const char* fontName,
                                  std::uint16_t firstCode, std::uint16_t lastCode) {
    if (firstCode > lastCode) return fail(EInvalidCharRange);
    FontRecord* record = findFontRecord(fontHandle);
    if (!record) return false;
    bool runOpen = false;
    // An unmapped code gets no character; the run opens before the first that does.
    const bool sent = forEachMappedCode(subtableOf(record->cmapInfo), record->lastGlyph, firstCode, lastCode,
                                        [&](std::uint16_t code, std::uint16_t glyph) {
                                            if (!runOpen) beginCharacterRun(stream, fontName);
                                            runOpen = true;
                                            return sendGlyph(stream, *record, code, glyph, 0);
                                        });
    if (!sent) return false;
    if (runOpen) endCharacters(stream);
    return true;
}

bool tovanttlib_DownloadFont(Stream* stream, std::uint8_t fontHandle, const char* fontName) {
    FontRecord* record = findFontRecord(fontHandle);
    if (!record) return false;
    return sendFontHeader(stream, *record, fontName) && sendHeaderCharacters(stream, *record, fontName) &&
           sendMappedCodes(stream, *record, fontName);
}

}  // namespace tovan
