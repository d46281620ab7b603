// Names for operator codes and attribute ids, for people reading a job: an operator is
// named after the stream writer function that writes it (its role, as "selectFont", or
// "op" and its code, as "op91"); an attribute by the meaning this system gives it.
#pragma once

#include <cstdint>
#include <string_view>

#include "jobreader/reader.h"

namespace tovan {

// Empty for a code that no writer function writes (0x4c, 0x82, 0xaa, 0xbf) or that is undefined.
std::string_view operatorName(std::uint8_t code);
// Empty for an id whose meaning this system does not give.
std::string_view attributeName(std::uint8_t id);
// How a byte array under an attribute reads best: as text (a font name, a text to draw),
// as numbers (advances, switches), or by its content (text when every byte is printable).
enum class ByteArrayReading : std::uint8_t { byContent, text, numbers };
ByteArrayReading byteArrayReading(std::uint8_t id);

// "UByte", "SInt16XY", "Real32Array", ... for a value tag; "UByteArrayC7" for 0xC7.
std::string_view valueTypeName(std::uint8_t tag);

}  // namespace tovan
