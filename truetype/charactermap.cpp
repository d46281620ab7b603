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

// The caller's subtable as a source: its bytes from the start on, each read within them.
struct MemorySource {
    std::span<const std::uint8_t> bytes;
    std::size_t position;

    static bool readField(void* source, std::uint16_t& value) {
        auto& memory = *static_cast<MemorySource*>(source);
        const auto field = ByteView(memory.bytes).u16(memory.position);
        if (!field) return fail(EInvalidFont);
        value = *field;
        memory.position += 2;
        return true;
    }
    static bool readBytes(void* source, std::uint16_t count, std::uint8_t* bytes) {
        auto& memory = *static_cast<MemorySource*>(source);
        if (memory.bytes.size() - memory.position < count) return fail(EInvalidFont);
        std::memcpy(bytes, memory.bytes.data() + memory.position, count);
        memory.position += count;
        return true;
    }
};

}  // namespace

bool tovanttlib_GetGlyphs(std::uint8_t fontHandle, std::uint16_t firstCode, std::uint16_t lastCode,
                          std::uint16_t* glyphs) {
    const FontRecord* record = findFontRecord(fontHandle);
    if (!record) return false;
    if (firstCode > lastCode) return fail(EInvalidCharRange);
    if (glyphs == nullptr) return fail(EInvalidWidthsPtr);
    std::fill(glyphs, glyphs + (lastCode - firstCode + 1u), std::uint16_t{0});
    // The walk a range download makes, so both agree on every code.
    forEachMappedCode(cmapViewOf(record->cmapInfo), record->lastGlyph, firstCode, lastCode,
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
    // The checks and the copy of the font's own subtable at registration.
    MemorySource memory{{subtable, length}, 0};
    CmapInfo taken{};
    if (!takeSubtable({MemorySource::readField, MemorySource::readBytes, &memory}, length, mapping, taken)) {
        return false;
    }
    // The font's own copy goes; the record owns the new one from here on.
    OwnedBytes previous(record->cmapInfo.subtable);
    record->cmapInfo = taken;
    // Codes above U+FFFF are Unicode ones: a font of another mapping has none, as registration
    // gives none to such a font.
    if (mapping != unicodeMapping) record->repertoire = RepertoireInfo{fullRepertoireAbsent, 0, 0, 0};
    return true;
}

}  // namespace tovan
