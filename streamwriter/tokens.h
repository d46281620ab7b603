// The binary tokens of a TOVAN stream: typed values (single, array, pair, box),
// attribute and operator tokens checked against the validity tables, data lengths,
// and embedded data. Numbers inside tokens are little-endian.
#pragma once

#include <array>
#include <cstdint>

#include "streamwriter/stream.h"

namespace tovan {

void writeUByte(Stream* stream, UByte value);
void writeUInt16(Stream* stream, UInt16 value);
void writeUInt32(Stream* stream, UInt32 value);
void writeSInt16(Stream* stream, SInt16 value);
void writeSInt32(Stream* stream, SInt32 value);
void writeReal32(Stream* stream, Real32 value);

// Arrays: a count above maximumArrayCount, which the 16-bit count token cannot carry,
// writes nothing and records EStreamArrayTooLong.
void writeUByteArray(Stream* stream, const UByte* values, std::uint32_t count);
// The same layout as a UByteArray under the tag 0xC7.
void writeUByteArrayC7(Stream* stream, const UByte* values, std::uint32_t count);
// A UByteArray holding the low 8 bits of each 16-bit element.
void writeUByteArrayFrom16(Stream* stream, const std::uint16_t* values, std::uint32_t count);
void writeUInt16Array(Stream* stream, const UInt16* values, std::uint32_t count);
void writeUInt32Array(Stream* stream, const UInt32* values, std::uint32_t count);
void writeSInt16Array(Stream* stream, const SInt16* values, std::uint32_t count);
void writeSInt32Array(Stream* stream, const SInt32* values, std::uint32_t count);
void writeReal32Array(Stream* stream, const Real32* values, std::uint32_t count);

void writeUByteXY(Stream* stream, UByte x, UByte y);
void writeUInt16XY(Stream* stream, UInt16 x, UInt16 y);
void writeUInt32XY(Stream* stream, UInt32 x, UInt32 y);
void writeSInt16XY(Stream* stream, SInt16 x, SInt16 y);
void writeSInt32XY(Stream* stream, SInt32 x, SInt32 y);
void writeReal32XY(Stream* stream, Real32 x, Real32 y);

void writeUByteBox(Stream* stream, UByte a, UByte b, UByte c, UByte d);
void writeUInt16Box(Stream* stream, UInt16 a, UInt16 b, UInt16 c, UInt16 d);
void writeUInt32Box(Stream* stream, UInt32 a, UInt32 b, UInt32 c, UInt32 d);
void writeSInt16Box(Stream* stream, SInt16 a, SInt16 b, SInt16 c, SInt16 d);
void writeSInt32Box(Stream* stream, SInt32 a, SInt32 b, SInt32 c, SInt32 d);
void writeReal32Box(Stream* stream, Real32 a, Real32 b, Real32 c, Real32 d);

// An undefined id or code records EStreamUndefinedAttribute / EStreamUndefinedOperator
// and writes nothing. Every operator token is followed by a flush of the buffer.
void writeAttribute(Stream* stream, std::uint16_t id);
void writeOperator(Stream* stream, std::uint16_t code);

// Short form (0xFB, one byte) below 256, long form (0xFA, four bytes) otherwise.
void writeDataLength(Stream* stream, std::uint32_t length);
// Always the long form.
void writeDataLength32(Stream* stream, std::uint32_t length);

// A long-form length token (in bytes) followed by the elements.
void writeEmbeddedBytes(Stream* stream, const std::uint8_t* bytes, std::uint32_t count);
void writeEmbeddedUInt16LE(Stream* stream, const std::uint16_t* values, std::uint32_t count);
void writeEmbeddedUInt16BE(Stream* stream, const std::uint16_t* values, std::uint32_t count);
void writeEmbeddedUInt32LE(Stream* stream, const std::uint32_t* values, std::uint32_t count);
void writeEmbeddedUInt32BE(Stream* stream, const std::uint32_t* values, std::uint32_t count);
void writeEmbeddedReal32LE(Stream* stream, const float* values, std::uint32_t count);
void writeEmbeddedReal32BE(Stream* stream, const float* values, std::uint32_t count);

// Zero where the operator code / attribute id is undefined, the code itself where it is defined.
extern const std::array<std::uint8_t, 256> operatorTable;
extern const std::array<std::uint8_t, 256> attributeTable;

// One attribute for writeOperatorWithAttributes. `type` is a value tag (0xC0 to 0xE5);
// the value is read from the member matching its element type: [0] for a single value,
// [0], [1] for a pair, [0] to [3] for a box, `array` (with `count`) for an array.
struct AttributeDescriptor {
    std::uint8_t id;
    std::uint8_t type;
    std::uint32_t count;
    std::uint16_t reserved;
    union Value {
        UByte ubyte[4];
        UInt16 uint16[4];
        UInt32 uint32[4];
        SInt16 sint16[4];
        SInt32 sint32[4];
        Real32 real32[4];
        const void* array;
    } value;
};

// Writes each described value and its attribute token, then the operator token; nothing
// at all when a described array holds more than maximumArrayCount elements, an id or the
// code is undefined (the stream records EStreamArrayTooLong, EStreamUndefinedAttribute or
// EStreamUndefinedOperator: the first met in the operator's order). The descriptor pointers are ended by a null pointer. The code is taken as `unsigned`:
// the last parameter before the variable list must not be one that is promoted.
void writeOperatorWithAttributes(Stream* stream, unsigned code, ...);

}  // namespace tovan
