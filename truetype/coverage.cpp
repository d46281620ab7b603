// Which codes a registered font maps, as one bit set over all 16-bit codes, so that a
// caller can tell the covered blocks and cells without reading the font itself.
#include <algorithm>

#include "truetype/cmap.h"
#include "truetype/registry.h"
#include "truetype/tovanttlib.h"

namespace tovan {

bool tovanttlib_GetMappedCodes(std::uint8_t fontHandle, std::uint8_t* codeBits) {
    if (codeBits == nullptr) return fail(EInvalidWidthsPtr);
    const FontRecord* record = findFontRecord(fontHandle);
    if (!record) return false;
    const std::span<std::uint8_t> bits(codeBits, codeBitSetBytes);
    std::ranges::fill(bits, 0);
    // The walk a range download makes, so both agree on every code.
    forEachMappedCode(subtableOf(record->cmapInfo), record->lastGlyph, 0, UINT16_MAX, [&](std::uint16_t code, std::uint16_t) {
        setBit(bits, code);
        return true;
    });
    return true;
}

}  // namespace tovan
