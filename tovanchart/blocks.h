// Blocks and planes of the charts: block b holds the 256 codes b x 256 to b x 256 + 255,
// from block 0 to block 0x10FF (U+10FF00 to U+10FFFF); plane p holds the blocks p x 256 to
// p x 256 + 255. The BMP (plane 0) is blocks 0 to 0xFF, the only blocks of 16-bit codes.
#pragma once

#include <algorithm>
#include <cstdint>

#include "truetype/tovanttlib.h"

namespace tovan {

inline constexpr unsigned lastChartBlock = blockCount - 1;  // 0x10FF
inline constexpr unsigned lastBmpBlock = 0xFF;
inline constexpr unsigned blocksPerPlane = 256;

inline std::uint8_t planeOfBlock(unsigned block) { return static_cast<std::uint8_t>(block / blocksPerPlane); }
inline std::uint32_t firstCodeOfBlock(unsigned block) { return std::uint32_t{block} * 256; }
inline std::uint32_t lastCodeOfBlock(unsigned block) { return std::uint32_t{block} * 256 + 255; }

// The blocks of the range first to last that lie in plane `plane`; empty when there are none.
struct BlockRange {
    unsigned first = 1;
    unsigned last = 0;
    bool empty() const { return first > last; }
};

inline BlockRange planeBlocks(unsigned first, unsigned last, std::uint8_t plane) {
    const unsigned planeFirst = plane * blocksPerPlane;
    return {std::max(first, planeFirst), std::min(last, planeFirst + blocksPerPlane - 1)};
}

// One bit per block, as tovanttlib_GetMappedBlocks fills it.
struct BlockBits {
    std::uint8_t bits[blockBitSetBytes] = {};
    bool has(unsigned block) const { return (bits[block / 8] >> (block % 8)) & 1u; }
    void set(unsigned block) { bits[block / 8] = static_cast<std::uint8_t>(bits[block / 8] | 1u << (block % 8)); }
};

}  // namespace tovan
