// The public downloads: the font header with its characters, the characters of a code
// range, and a whole font (header, header characters and every code the font maps); and
// the header and the characters of the plane fonts that carry the codes above U+FFFF.
#include <cstdint>

#include "streamwriter/operators.h"
#include "truetype/characters.h"
#include "truetype/cmap.h"
#include "truetype/header.h"
#include "truetype/registry.h"
#include "truetype/repertoire.h"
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

// Makes the downloads mark the glyph set of plane `plane`'s font while it lives: the BMP
// font's for plane 0; for a plane font the set of the plane fonts, made on its first use
// and started afresh when it held another plane's glyphs.
class PlaneSending {
public:
    explicit PlaneSending(FontRecord& record) : record_(record) {}
    PlaneSending(const PlaneSending&) = delete;
    PlaneSending& operator=(const PlaneSending&) = delete;
    ~PlaneSending() { record_.sendingPlane = 0; }

    bool select(std::uint8_t plane) {
        if (plane != 0 && !record_.planeGlyphsSent) {
            OwnedBytes bits = allocBytes(bitSetSize(record_.lastGlyph));
            if (!bits) return false;
            record_.planeGlyphsSent = bits.release();
            record_.planeGlyphsOf = 0;
        }
        if (plane != 0 && record_.planeGlyphsOf != plane) {
            clearBits(record_.planeGlyphsSent, record_.lastGlyph);
            record_.planeGlyphsOf = plane;
        }
        record_.sendingPlane = plane;
        return true;
    }

private:
    FontRecord& record_;
};

constexpr std::uint8_t planeOf(std::uint32_t code) { return static_cast<std::uint8_t>(code >> 16); }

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
    const bool sent = forEachMappedCode(cmapViewOf(record->cmapInfo), record->lastGlyph, firstCode, lastCode,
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

bool tovanttlib_DownloadPlaneHeader(Stream* stream, std::uint8_t fontHandle, const char* fontName,
                                    std::uint8_t plane) {
    if (plane > lastPlane) return fail(EInvalidCharRange);
    if (plane == 0) return tovanttlib_DownloadHeader(stream, fontHandle, fontName);
    FontRecord* record = findFontRecord(fontHandle);
    if (!record) return false;
    PlaneSending sending(*record);
    return sending.select(plane) && sendFontHeader(stream, *record, fontName, plane) &&
           sendHeaderCharacters(stream, *record, fontName, plane);
}

bool tovanttlib_DownloadCodePoints(Stream* stream, std::uint8_t fontHandle, const char* fontName,
                                   std::uint32_t firstCode, std::uint32_t lastCode) {
    if (firstCode > lastCode || lastCode > lastCodePoint || planeOf(firstCode) != planeOf(lastCode)) {
        return fail(EInvalidCharRange);
    }
    if (planeOf(firstCode) == 0) {
        return tovanttlib_DownloadCharacter(stream, fontHandle, fontName, static_cast<std::uint16_t>(firstCode),
                                            static_cast<std::uint16_t>(lastCode));
    }
    FontRecord* record = findFontRecord(fontHandle);
    if (!record) return false;
    PlaneSending sending(*record);
    if (!sending.select(planeOf(firstCode))) return false;
    bool runOpen = false;
    // As in plane 0: an unmapped code gets no character, the run opens before the first that does.
    const bool sent = forEachMappedCodePoint(*record, firstCode, lastCode, [&](std::uint32_t code, std::uint16_t glyph) {
        if (!runOpen) beginCharacterRun(stream, fontName);
        runOpen = true;
        return sendGlyph(stream, *record, static_cast<std::uint16_t>(code), glyph, 0);
    });
    if (!sent) return false;
    if (runOpen) endCharacters(stream);
    return true;
}

}  // namespace tovan
