// Which codes a registered font maps, as one bit set over the 16-bit codes of a plane, or
// as one bit set over the blocks of every plane, so that a caller can tell the covered
// blocks and cells without reading the font itself.
#include <algorithm>

#include "truetype/cmap.h"
#include "truetype/registry.h"
#include "truetype/repertoire.h"
#include "truetype/tovanttlib.h"

namespace tovan {

namespace {

constexpr std::uint32_t firstCodeOf(std::uint8_t plane) { return std::uint32_t{plane} << 16; }

}  // namespace

bool tovanttlib_GetMappedCodes(std::uint8_t fontHandle, std::uint8_t* codeBits) {
    if (codeBits == nullptr) return fail(EInvalidWidthsPtr);
    const FontRecord* record = findFontRecord(fontHandle);
    if (!record) return false;
    const std::span<std::uint8_t> bits(codeBits, codeBitSetBytes);
    std::ranges::fill(bits, 0);
    // The walk a range download makes, so both agree on every code.
    forEachMappedCode(cmapViewOf(record->cmapInfo), record->lastGlyph, 0, UINT16_MAX, [&](std::uint16_t code, std::uint16_t) {
        setBit(bits, code);
        return true;
    });
    return true;
}

bool tovanttlib_GetPlaneCodes(std::uint8_t fontHandle, std::uint8_t plane, std::uint8_t* codeBits) {
    if (codeBits == nullptr) return fail(EInvalidWidthsPtr);
    if (plane > lastPlane) return fail(EInvalidCharRange);
    if (plane == 0) return tovanttlib_GetMappedCodes(fontHandle, codeBits);
    const FontRecord* record = findFontRecord(fontHandle);
    if (!record) return false;
    const std::span<std::uint8_t> bits(codeBits, codeBitSetBytes);
    std::ranges::fill(bits, 0);
    // The walk a plane font's download makes.
    return forEachMappedCodePoint(*record, firstCodeOf(plane), firstCodeOf(plane) | 0xFFFF,
                                  [&](std::uint32_t code, std::uint16_t) {
                                      setBit(bits, static_cast<std::uint16_t>(code));
                                      return true;
                                  });
}

bool tovanttlib_GetMappedBlocks(std::uint8_t fontHandle, std::uint8_t* blockBits) {
    if (blockBits == nullptr) return fail(EInvalidWidthsPtr);
    const FontRecord* record = findFontRecord(fontHandle);
    if (!record) return false;
    const std::span<std::uint8_t> bits(blockBits, blockBitSetBytes);
    std::ranges::fill(bits, 0);
    forEachMappedCode(cmapViewOf(record->cmapInfo), record->lastGlyph, 0, UINT16_MAX, [&](std::uint16_t code, std::uint16_t) {
        setBit(bits, static_cast<std::uint16_t>(code >> 8));
        return true;
    });
    // A group maps every code it covers, but for its first when that one goes to glyph 0 and
    // for a plane's closing code; so every block from its first mapped code's to its last
    // mapped code's holds one.
    return forEachGroup(*record, record->repertoire.firstUpperGroup, [&](const CodeGroup& group) {
        std::uint32_t first = group.firstGlyph == 0 ? group.first + 1 : group.first;
        if (isPlaneClosingCode(first)) ++first;
        const std::uint32_t last = isPlaneClosingCode(group.last) ? group.last - 1 : group.last;
        for (std::uint32_t block = std::max(first, firstUpperCode) >> 8; first <= last && block <= last >> 8;
             ++block) {
            setBit(bits, static_cast<std::uint16_t>(block));
        }
        return true;
    });
}

}  // namespace tovan
