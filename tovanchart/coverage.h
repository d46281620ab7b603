// The codes a downloaded font maps, and the two questions the charts ask of them: does this
// block hold a mapped code at all (one bit per block, every plane), and is this code mapped
// (one bit per code of one plane at a time, as the TrueType library reports them: the set of
// a plane is read when a chart of that plane first asks, so that a run over every plane
// holds one plane's set, not seventeen).
#pragma once

#include <array>
#include <cstdint>

#include "tovanchart/blocks.h"
#include "truetype/tovanttlib.h"

namespace tovan {

// Fills `codeBits` (codeBitSetBytes bytes, bit (code & 0xFFFF)) with the codes the font maps
// in plane `plane`; false when they cannot be had.
using PlaneCodesReader = bool (*)(void* user, std::uint8_t plane, std::uint8_t* codeBits);

struct MappedCodes {
    BlockBits blocks;                                  // bit b: block b holds a mapped code
    std::array<std::uint8_t, codeBitSetBytes> bits{};  // the codes of plane `plane`, bit c % 8 of byte c / 8 for code c
    std::uint8_t plane = 0;
    PlaneCodesReader readPlane = nullptr;  // for the other planes; without it, only `plane` has codes
    void* user = nullptr;                  // handed to readPlane
};

// Whether the font maps `code` (of any plane).
inline bool isMapped(MappedCodes& codes, std::uint32_t code) {
    const auto plane = static_cast<std::uint8_t>(code >> 16);
    if (plane != codes.plane) {
        codes.plane = plane;
        if (codes.readPlane == nullptr || !codes.readPlane(codes.user, plane, codes.bits.data())) codes.bits.fill(0);
    }
    const unsigned low = code & 0xFFFF;
    return (codes.bits[low / 8] >> (low % 8)) & 1u;
}

inline bool blockHasMappedCode(const MappedCodes& codes, unsigned block) { return codes.blocks.has(block); }

}  // namespace tovan
