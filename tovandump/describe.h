// Text for the listing: values, character records and the parts of a font header.
#pragma once

#include <cstddef>
#include <string>

#include "jobreader/jobreader.h"

namespace tovan {

// "UInt16XY (600, 600)", "UByteArray[7] \"Courier\"", arrays of more than 16 elements
// shortened unless `full`.
// `reading` says whether a byte array is shown as text.
std::string describeValue(const Value& value, bool full, ByteArrayReading reading = ByteArrayReading::byContent);
// "class 1, glyph 36, lsb 16, advance 1401, outline 120 bytes: 2 contours, 25 points".
std::string describeRecord(const CharacterRecord& record);
// What header bytes [start, start + length) carry, part by part.
std::string describePiece(const FontHeader& header, std::size_t start, std::size_t length, bool full);

}  // namespace tovan
