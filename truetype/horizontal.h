// The codes that keep their horizontal advance when a font is set vertically, by mapping:
// the font header announces them to the printer, and the width query answers with them.
#pragma once

#include <cstdint>
#include <span>

#include "truetype/cmap.h"

namespace tovan {

struct CodeRange {
    std::uint16_t first;
    std::uint16_t last;
};

// Unicode keeps everything horizontal except the CJK and full-width blocks.
inline constexpr CodeRange unicodeHorizontalCodes[] = {
    {0x0000, 0x2FFF}, {0xFB00, 0xFE2F}, {0xFE50, 0xFEFF}, {0xFF60, 0xFFDF}, {0xFFE7, 0xFFFE},
};
// Every other mapping keeps its single-byte codes horizontal.
inline constexpr CodeRange singleByteHorizontalCodes[] = {{0x0000, 0x00FF}};

constexpr std::span<const CodeRange> horizontalCodes(std::uint32_t mapping) {
    if (mapping == unicodeMapping) return unicodeHorizontalCodes;
    return singleByteHorizontalCodes;
}

constexpr bool keepsHorizontal(std::uint32_t mapping, std::uint16_t code) {
    for (const CodeRange& range : horizontalCodes(mapping)) {
        if (code >= range.first && code <= range.last) return true;
    }
    return false;
}

}  // namespace tovan
