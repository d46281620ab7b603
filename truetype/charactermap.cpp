// A registered font's character map as its caller sees it: the glyph each code stands for,
// and a map of the caller's own put in place of the font's. A caller that charts a font in
// another character set than the font's own reads the glyphs of the font's codes, works out
// which glyph each code of that set stands for, and hands the result back as a format 4
// subtable with the mapping number of the set; from then on every download, the font header
// and the width query treat the font as one whose own subtable is in that mapping.
#include <algorithm>
#include <cstring>

#include "sfnt/bytes.h"
#include "truetype/cmap.h"
#include "truetype/registry.h"
#include "truetype/tovanttlib.h"

namespace tovan {

namespace {

// A subtable as it stands in a cmap table: format, length and language, then what the
// record keeps a copy of.
constexpr std::uint16_t segmentMappingFormat = 4;
constexpr std::uint16_t subtableFieldsNotCopied = 6;
constexpr std::uint16_t shortestSubtable = 26;

}  // namespace

bool tovanttlib_GetGlyphs(std::uint8_t fontHandle, std::uint16_t firstCode, std::uint16_t lastCode,
                          std::uint16_t* glyphs) {
    const FontRecord* record = findFontRecord(fontHandle);
    if (!record) return false;
    if (firstCode > lastCode) return fail(EInvalidCharRange);
    if (glyphs == nullptr) return fail(EInvalidWidthsPtr);
    std::fill(glyphs, glyphs + (lastCode - firstCode + 1u), std::uint16_t{0});
    // The walk a range download makes, so both agree on every code.
    forEachMappedCode(subtableOf(record->cmapInfo), record->lastGlyph, firstCode, lastCode,
                      [&](std::uint16_t code, std::uint16_t glyph) {
                          glyphs[code - firstCode] = glyph;
                          return true;
                      });
    return true;
}

bool tovanttlib_SetCharacterMap(std::uint8_t fontHandle, const std::uint8_t* subtable, std::uint32_t length,
                                std::uint32_t mapping) {
    FontRecord* record = findFontRecord(fontHandle);
    if (!record) return false;
    if (subtable == nullptr) return fail(EInvalidFont);
    // The same checks as the font's own subtable passes at registration.
    const ByteView view({subtable, length});
    const auto format = view.u16(0), declared = view.u16(2), language = view.u16(4);
    if (!format || *format != segmentMappingFormat) return fail(EInvalidFont);
    if (!declared || *declared < shortestSubtable || *declared > length) return fail(EInvalidFont);
    if (!language || *language != 0) return fail(EInvalidFont);

    const auto copyLength = static_cast<std::uint16_t>(*declared - subtableFieldsNotCopied);
    OwnedBytes copy = allocBytes(copyLength);
    if (!copy) return false;
    std::memcpy(copy.get(), subtable + subtableFieldsNotCopied, copyLength);
    std::uint16_t codeCount = 0;
    if (!validateCmap({copy.get(), copyLength}, codeCount)) return false;
    if (codeCount == 0) return fail(EInvalidFont);

    // The font's own copy goes; the record owns the new one from here on.
    OwnedBytes previous(record->cmapInfo.subtable);
    record->cmapInfo = CmapInfo{copy.release(), copyLength, segmentMappingFormat, mapping, codeCount};
    // Codes above U+FFFF are Unicode ones: a font of another mapping has none, as registration
    // gives none to such a font.
    if (mapping != unicodeMapping) record->repertoire = RepertoireInfo{fullRepertoireAbsent, 0, 0, 0};
    return true;
}

}  // namespace tovan
