// The vertical substitution pairs of a registered font, taken from a mort table of the
// one shape the library supports, and the lookup of a glyph's vertical form.
#pragma once

#include <cstdint>

#include "truetype/tovanttlib.h"

namespace tovan {

// The largest pair count whose buffer (4 bytes a pair plus the end marker) fits 16 bits.
inline constexpr std::uint16_t maxVerticalPairs = 16382;

struct VerticalSubstitution {
    std::uint16_t pairCount;  // 0 when the font has no usable mort table
    std::uint16_t pairBytes;  // 4 x pairCount + 4
    std::uint8_t* pairs;      // owned: the pairs as the file holds them, then FF FF FF FF
};

// Checks the mort table at `offset` against the supported template and copies its pairs;
// writes `vertSubst` only on success.
bool loadVerticalSubstitution(SeekCallback seekCallback, ReadCallback readCallback, void* fileHandle,
                              std::uint32_t offset, std::uint32_t length, VerticalSubstitution& vertSubst);

// The vertical form of `glyph` from the first pair that starts with it, else `glyph` itself.
// `pairs` holds `pairCount` pairs.
std::uint16_t getVerticalGlyph(std::uint16_t pairCount, const std::uint8_t* pairs, std::uint16_t glyph);

}  // namespace tovan
