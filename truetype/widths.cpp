// The width query: the advance of each code's glyph, horizontal or vertical, scaled to a
// font size in whole units and reported as 16-bit widths; for 16-bit codes and for code
// points of any plane.
#include <cstdint>
#include <optional>

#include "truetype/characters.h"
#include "truetype/cmap.h"
#include "truetype/horizontal.h"
#include "truetype/registry.h"
#include "truetype/repertoire.h"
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

// The checks every width query makes once its codes are known good: the font, its em and
// the size; gives the record and the whole size, or null.
const FontRecord* measurableFont(std::uint8_t fontHandle, float size, std::uint32_t& scale) {
    const FontRecord* record = findFontRecord(fontHandle);
    if (!record) return nullptr;
    // An em of no units leaves nothing to divide by.
    if (record->unitsPerEm == 0) {
        setError(EInvalidFont);
        return nullptr;
    }
    const std::optional<std::uint32_t> whole = wholeSize(size);
    if (!whole) {
        setError(EInvalidFont);
        return nullptr;
    }
    scale = *whole;
    return record;
}

// The width of each code from `first` to `last`, all in plane `plane`, into `widths`; the
// glyph of each code comes from `glyphOf(code, glyph)`, asked in ascending order.
template <class GlyphOf>
bool measureCodes(const FontRecord& record, std::uint32_t scale, std::uint8_t vertical, std::uint8_t substitute,
                  std::uint8_t plane, std::uint32_t first, std::uint32_t last, GlyphOf glyphOf,
                  std::uint16_t* widths) {
    const bool hasVerticalMetrics = record.tables.vmtx.length != 0;
    const auto horizontal = horizontalCodes(record.cmapInfo.mapping, plane);
    for (std::uint32_t code = first; code <= last; ++code) {
        std::uint16_t glyph = 0;
        if (!glyphOf(code, glyph)) return false;
        if (substitute && !verticalFormOf(record, glyph, glyph)) return false;
        // The mapping and the plane decide by the code, whatever glyph stands for it.
        const bool upright = vertical && hasVerticalMetrics && !inRanges(horizontal, static_cast<std::uint16_t>(code));
        const std::uint32_t table = upright ? record.tables.vmtx.offset : record.tables.hmtx.offset;
        const std::uint16_t longMetrics = upright ? record.numOfLongVerMetrics : record.numberOfHMetrics;
        std::uint16_t advance = 0;
        std::int16_t sideBearing = 0;
        if (!getGlyphMetrics(record.seekCallback, record.readCallback, record.fileHandle, glyph, longMetrics, table,
                             advance, sideBearing)) {
            return false;
        }
        widths[code - first] = scaledWidth(scale, advance, record.unitsPerEm);
    }
    return true;
}

}  // namespace

bool tovanttlib_GetWidths(std::uint8_t fontHandle, float size, std::uint8_t vertical, std::uint8_t substitute,
                          std::uint16_t firstCode, std::uint16_t lastCode, std::uint16_t* widths) {
    if (widths == nullptr) return fail(EInvalidWidthsPtr);
    if (firstCode > lastCode) return fail(EInvalidCharRange);
    std::uint32_t scale = 0;
    const FontRecord* record = measurableFont(fontHandle, size, scale);
    if (!record) return false;
    const CmapView cmap = cmapViewOf(record->cmapInfo);
    return measureCodes(*record, scale, vertical, substitute, 0, firstCode, lastCode,
                        [&](std::uint32_t code, std::uint16_t& glyph) {
                            glyph = codeToGlyph(static_cast<std::uint16_t>(code), cmap, record->lastGlyph);
                            return true;
                        },
                        widths);
}

bool tovanttlib_GetCodePointWidths(std::uint8_t fontHandle, float size, std::uint8_t vertical,
                                   std::uint8_t substitute, std::uint32_t firstCode, std::uint32_t lastCode,
                                   std::uint16_t* widths) {
    if (widths == nullptr) return fail(EInvalidWidthsPtr);
    const auto plane = static_cast<std::uint8_t>(firstCode >> 16);
    if (firstCode > lastCode || lastCode > lastCodePoint || plane != lastCode >> 16) return fail(EInvalidCharRange);
    if (plane == 0) {
        return tovanttlib_GetWidths(fontHandle, size, vertical, substitute, static_cast<std::uint16_t>(firstCode),
                                    static_cast<std::uint16_t>(lastCode), widths);
    }
    std::uint32_t scale = 0;
    const FontRecord* record = measurableFont(fontHandle, size, scale);
    if (!record) return false;
    GroupCursor groups(*record);
    return measureCodes(*record, scale, vertical, substitute, plane, firstCode, lastCode,
                        [&](std::uint32_t code, std::uint16_t& glyph) { return groups.glyphOf(code, glyph); }, widths);
}

}  // namespace tovan
