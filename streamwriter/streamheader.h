// The stream header line that opens every TOVAN stream, before its first token.
#pragma once

#include <cstdint>

#include "streamwriter/stream.h"

namespace tovan {

// Writes ") ZV-TOVAN;<first>;<second>;Comment", the comment bytes as they are
// (zero bytes included), and a line feed.
void writeStreamHeader(Stream* stream, std::uint16_t firstNumber, std::uint16_t secondNumber,
                       const std::uint8_t* comment, std::uint32_t commentLength);

}  // namespace tovan
