// The codes that keep their horizontal advance when a font is set vertically, by mapping
// and, for the plane fonts of codes above U+FFFF, by plane: the font header announces them
// to the printer, and the width query answers with them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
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

// The planes above the BMP, by the low 16 bits of their codes. Plane 1 keeps everything
// horizontal but its ideographic and kana blocks: ideographic symbols and punctuation,
// Tangut, Khitan (U+16FE0 to U+18D7F); the kana supplements and Nushu (U+1AFF0 to U+1B2FF);
// Tai Xuan Jing and the counting rods (U+1D300 to U+1D37F); enclosed ideographs (U+1F200
// to U+1F2FF).
inline constexpr CodeRange supplementaryHorizontalCodes[] = {
    {0x0000, 0x6FDF}, {0x8D80, 0xAFEF}, {0xB300, 0xD2FF}, {0xD380, 0xF1FF}, {0xF300, 0xFFFE},
};
// Planes without ideographs keep every code horizontal but 0xFFFF, as the BMP does.
inline constexpr CodeRange everyCodeHorizontal[] = {{0x0000, 0xFFFE}};
// Planes 2 and 3 hold ideographs, planes 15 and 16 private use (which stands upright in
// the BMP): none of their codes is kept horizontal.
inline constexpr std::span<const CodeRange> noCodeHorizontal{};

// The codes of plane `plane` kept horizontal, by their low 16 bits; plane 0 by the mapping.
constexpr std::span<const CodeRange> horizontalCodes(std::uint32_t mapping, std::uint8_t plane) {
    switch (plane) {
        case 0: return horizontalCodes(mapping);
        case 1: return supplementaryHorizontalCodes;
        case 2:
        case 3:
        case 15:
        case 16: return noCodeHorizontal;
        default: return everyCodeHorizontal;
    }
}

constexpr bool inRanges(std::span<const CodeRange> ranges, std::uint16_t code) {
    for (const CodeRange& range : ranges) {
        if (code >= range.first && code <= range.last) return true;
    }
    return false;
}

constexpr bool keepsHorizontal(std::uint32_t mapping, std::uint16_t code) {
    return inRanges(horizontalCodes(mapping), code);
}

// The most ranges any plane's list holds, for the buffer of the "VE" segment.
inline constexpr std::size_t mostHorizontalRanges = 5;
static_assert(std::size(unicodeHorizontalCodes) <= mostHorizontalRanges &&
              std::size(supplementaryHorizontalCodes) <= mostHorizontalRanges);

}  // namespace tovan
