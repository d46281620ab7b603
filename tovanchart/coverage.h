// The codes a downloaded font maps, one bit per 16-bit code as the TrueType library
// reports them, and the two questions the charts ask of them: is this code mapped, and
// does this block hold a mapped code at all.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "truetype/tovanttlib.h"

namespace tovan {

struct MappedCodes {
    std::array<std::uint8_t, codeBitSetBytes> bits{};  // bit c % 8 of byte c / 8 stands for code c
};

inline bool isMapped(const MappedCodes& codes, unsigned code) { return (codes.bits[code / 8] >> (code % 8)) & 1u; }

// A block's 256 codes are 32 whole bytes of the set.
inline bool blockHasMappedCode(const MappedCodes& codes, unsigned block) {
    const auto first = codes.bits.begin() + block * 32;
    return std::any_of(first, first + 32, [](std::uint8_t byte) { return byte != 0; });
}

}  // namespace tovan
