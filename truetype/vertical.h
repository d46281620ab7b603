// The vertical substitution pairs of a registered font, taken from a mort table of the
// one shape the library supports, and the lookup of a glyph's vertical form.
#pragma once

#include <cstdint>

#include "truetype/tovanttlib.h"

namespace tovan {

// The largest pair count whose buffer (4 bytes a pair plus the end marker) fits 16 bits.
inline constexpr std::uint16_t maxVerticalPairs = 16382;

// How the pairs stand: in the order the font gives them, or in ascending order of their
// first glyph, where a binary search finds the pair that a search from the start finds first.
enum class PairOrder : std::uint8_t { asStored, byGlyph };

struct VerticalSubstitution {
    std::uint16_t pairCount;  // 0 when the font has no usable mort table
    std::uint16_t pairBytes;  // 4 x pairCount + 4
    std::uint8_t* pairs;      // owned: the pairs as the file holds them, then FF FF FF FF
    PairOrder order;
};

// Checks the mort table at `offset` against the supported template and copies its pairs,
// noting whether they stand in ascending order of glyph; writes `vertSubst` only on success.
bool loadVerticalSubstitution(SeekCallback seekCallback, ReadCallback readCallback, void* fileHandle,
                              std::uint32_t offset, std::uint32_t length, VerticalSubstitution& vertSubst);

// The vertical form of `glyph` from the first pair that starts with it, else `glyph` itself.
// `pairs` holds `pairCount` pairs; pairs known to stand in ascending order of glyph are
// searched by halving, any others one by one from the start.
std::uint16_t getVerticalGlyph(std::uint16_t pairCount, const std::uint8_t* pairs, std::uint16_t glyph,
                               PairOrder order = PairOrder::asStored);

}  // namespace tovan
