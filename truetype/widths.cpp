// The width query: the advance of each code's glyph, horizontal or vertical, scaled to a
// font size in whole units and reported as 16-bit widths.
#include <cstdint>
#include <optional>

#include "truetype/characters.h"
#include "truetype/cmap.h"
#include "truetype/horizontal.h"
#include "truetype/registry.h"
#include "truetype/tovanttlib.h"

namespace tovan {

namespace {

// 2^31: from here on the integer part of a size does not fit a 32-bit integer.
constexpr float firstSizeTooLarge = 2147483648.0f;

// The integer part of `size`, truncated toward zero: 0 for a size that is negative or not
// a number, nothing for a size too large for a 32-bit integer.
std::optional<std::uint32_t> wholeSize(float size) {
    if (!(size > 0.0f)) return 0;
    if (size >= firstSizeTooLarge) return std::nullopt;
    return static_cast<std::uint32_t>(size);
}

// size × advance taken as an unsigned 32-bit number, divided by the em; the low 16 bits.
std::uint16_t scaledWidth(std::uint32_t size, std::uint16_t advance, std::uint16_t unitsPerEm) {
    const auto product = static_cast<std::uint32_t>(std::uint64_t{size} * advance);
    return static_cast<std::uint16_t>(product / unitsPerEm);
}

}  // namespace

bool tovanttlib_GetWidths(std::uint8_t fontHandle, float size, std::uint8_t vertical, std::uint8_t substitute,
                          std::uint16_t firstCode, std::uint16_t lastCode, std::uint16_t* widths) {
    if (widths == nullptr) return fail(EInvalidWidthsPtr);
    if (firstCode > lastCode) return fail(EInvalidCharRange);
    const FontRecord* record = findFontRecord(fontHandle);
    if (!record) return false;
    // An em of no units leaves nothing to divide by.
    if (record->unitsPerEm == 0) return fail(EInvalidFont);
    const std::optional<std::uint32_t> scale = wholeSize(size);
    if (!scale) return fail(EInvalidFont);

    const bool hasVerticalMetrics = record->tables.vmtx.length != 0;
    const auto subtable = subtableOf(record->cmapInfo);
    for (std::uint32_t code = firstCode; code <= lastCode; ++code) {
        const auto code16 = static_cast<std::uint16_t>(code);
        std::uint16_t glyph = codeToGlyph(code16, subtable, record->lastGlyph);
        if (substitute && !verticalFormOf(*record, glyph, glyph)) return false;
        // The mapping decides by the code, whatever glyph stands for it.
        const bool upright = vertical && hasVerticalMetrics && !keepsHorizontal(record->cmapInfo.mapping, code16);
        const std::uint32_t table = upright ? record->tables.vmtx.offset : record->tables.hmtx.offset;
        const std::uint16_t longMetrics = upright ? record->numOfLongVerMetrics : record->numberOfHMetrics;
        std::uint16_t advance = 0;
        std::int16_t sideBearing = 0;
        if (!getGlyphMetrics(record->seekCallback, record->readCallback, record->fileHandle, glyph, longMetrics, table,
                             advance, sideBearing)) {
            return false;
        }
        widths[code - firstCode] = scaledWidth(*scale, advance, record->unitsPerEm);
    }
    return true;
}

}  // namespace tovan
