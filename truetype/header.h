// The font header download: a soft-font header made of a descriptor, a reduced TrueType
// font of the font-wide tables ("GT") and the fixed segments chosen by the font's mapping,
// written into the stream in pieces of at most 65535 bytes.
#pragma once

#include <cstdint>

#include "streamwriter/stream.h"
#include "truetype/fontrecord.h"

namespace tovan {

// The largest piece, and the chunk in which a table is copied.
inline constexpr std::uint16_t maxPieceBytes = 65535;

// Writes the whole header from beginFontHeader to endFontHeader. False when a table could
// not be copied (its bytes are then sent as zeros and the header is still completed, with
// the first failure left as the last error), or when the font's directory places a table
// where it cannot lie (nothing is written then).
// `plane` 1 to 16 gives the header of that plane's font (its code count is read before
// anything is written).
bool sendFontHeader(Stream* stream, const FontRecord& record, const char* fontName, std::uint8_t plane = 0);

// Copies one table of the font file as header pieces, with its padding to a multiple of 4.
// A chunk that cannot be read is sent as zeros, and so is the rest of the table.
bool copyFontTable(Stream* stream, SeekCallback seekCallback, ReadCallback readCallback, void* fileHandle,
                   std::uint32_t tableOffset, std::uint32_t tableLength);

// One piece: the header-data operator with the length, then the bytes as embedded data.
void writeHeaderPiece(Stream* stream, const std::uint8_t* bytes, std::uint16_t length);

}  // namespace tovan
