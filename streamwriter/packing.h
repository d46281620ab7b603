// Run-length packing of raster rows: a row, extended with zero bytes to a multiple of
// 4 bytes, packed into PackBits units whose runs hold at most 127 bytes.
#pragma once

#include <cstdint>

#include "streamwriter/stream.h"

namespace tovan {

// Sets *total to the number of bytes writePackedRow writes for this row with no
// maximum size. A row of length 0 or less packs to nothing: *total is 0.
void packedRowSize(const std::uint8_t* row, std::int32_t length, std::uint32_t* total);

// Writes the packed row as raw bytes (no token around them) and sets *total to the
// number of bytes written. With a maximumSize other than 0, the row stops at the unit
// that brings the total to maximumSize or beyond: that unit and everything after it
// are left out, and *total is 0. A row of length 0 or less writes nothing.
void writePackedRow(Stream* stream, std::uint32_t maximumSize, const std::uint8_t* row, std::int32_t length,
                    std::uint32_t* total);

}  // namespace tovan
