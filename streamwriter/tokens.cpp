// Token writers: typed values, attributes, operators, data lengths and embedded data.
#include "streamwriter/tokens.h"

#include <array>
#include <cstdarg>

#include "streamwriter/encoding.h"

namespace tovan {

using namespace detail;

namespace {

constexpr std::size_t definedCount(const std::array<std::uint8_t, 256>& table) {
    std::size_t n = 0;
    for (const auto entry : table) n += entry != 0 ? 1 : 0;
    return n;
}
static_assert(definedCount(definedOperators) == 90);
static_assert(definedCount(definedAttributes) == 128);

constexpr std::uint8_t shortLength = 0xFB;
constexpr std::uint8_t longLength = 0xFA;

// The table entry for a code, or 0 when the code is out of range or undefined.
std::uint8_t lookUp(const std::array<std::uint8_t, 256>& table, std::uint16_t code) {
    return code < table.size() ? table[code] : 0;
}

template <ByteOrder order, class T>
void writeEmbedded(Stream* stream, const T* values, std::uint32_t count) {
    writeDataLength32(stream, count * static_cast<std::uint32_t>(sizeof(T)));
    placeUnits<order>(stream, values, count);
}

}  // namespace

const std::array<std::uint8_t, 256> operatorTable = definedOperators;
const std::array<std::uint8_t, 256> attributeTable = definedAttributes;

void writeUByte(Stream* s, UByte v) { writeValue(s, v); }
void writeUInt16(Stream* s, UInt16 v) { writeValue(s, v); }
void writeUInt32(Stream* s, UInt32 v) { writeValue(s, v); }
void writeSInt16(Stream* s, SInt16 v) { writeValue(s, v); }
void writeSInt32(Stream* s, SInt32 v) { writeValue(s, v); }
void writeReal32(Stream* s, Real32 v) { writeValue(s, v); }

void writeUByteArray(Stream* s, const UByte* v, std::uint32_t n) { writeArray(s, v, n); }
void writeUByteArrayC7(Stream* s, const UByte* v, std::uint32_t n) { writeArrayTagged<UByte>(s, 0xC7, v, n); }
void writeUByteArrayFrom16(Stream* s, const std::uint16_t* v, std::uint32_t n) {
    writeArrayTagged<UByte>(s, valueTokenTag<UByte>(arrayValue), v, n);
}
void writeUInt16Array(Stream* s, const UInt16* v, std::uint32_t n) { writeArray(s, v, n); }
void writeUInt32Array(Stream* s, const UInt32* v, std::uint32_t n) { writeArray(s, v, n); }
void writeSInt16Array(Stream* s, const SInt16* v, std::uint32_t n) { writeArray(s, v, n); }
void writeSInt32Array(Stream* s, const SInt32* v, std::uint32_t n) { writeArray(s, v, n); }
void writeReal32Array(Stream* s, const Real32* v, std::uint32_t n) { writeArray(s, v, n); }

void writeUByteXY(Stream* s, UByte x, UByte y) { writePair(s, x, y); }
void writeUInt16XY(Stream* s, UInt16 x, UInt16 y) { writePair(s, x, y); }
void writeUInt32XY(Stream* s, UInt32 x, UInt32 y) { writePair(s, x, y); }
void writeSInt16XY(Stream* s, SInt16 x, SInt16 y) { writePair(s, x, y); }
void writeSInt32XY(Stream* s, SInt32 x, SInt32 y) { writePair(s, x, y); }
void writeReal32XY(Stream* s, Real32 x, Real32 y) { writePair(s, x, y); }

void writeUByteBox(Stream* s, UByte a, UByte b, UByte c, UByte d) { writeBox(s, a, b, c, d); }
void writeUInt16Box(Stream* s, UInt16 a, UInt16 b, UInt16 c, UInt16 d) { writeBox(s, a, b, c, d); }
void writeUInt32Box(Stream* s, UInt32 a, UInt32 b, UInt32 c, UInt32 d) { writeBox(s, a, b, c, d); }
void writeSInt16Box(Stream* s, SInt16 a, SInt16 b, SInt16 c, SInt16 d) { writeBox(s, a, b, c, d); }
void writeSInt32Box(Stream* s, SInt32 a, SInt32 b, SInt32 c, SInt32 d) { writeBox(s, a, b, c, d); }
void writeReal32Box(Stream* s, Real32 a, Real32 b, Real32 c, Real32 d) { writeBox(s, a, b, c, d); }

void writeAttribute(Stream* stream, std::uint16_t id) {
    if (stream->errorCode != EStreamNoError) return;
    const std::uint8_t entry = lookUp(definedAttributes, id);
    if (entry == 0) {
        recordError(stream, EStreamUndefinedAttribute);
        return;
    }
    placeLaidOut(stream, [&](auto& place) {
        place.unit(attributePrefix);
        place.unit(entry);
    });
}

void writeOperator(Stream* stream, std::uint16_t code) {
    if (stream->errorCode != EStreamNoError) return;
    const std::uint8_t entry = lookUp(definedOperators, code);
    if (entry == 0) {
        recordError(stream, EStreamUndefinedOperator);
        return;
    }
    placeLE(stream, entry);
    flushAfterOperator(stream);
}

void writeDataLength(Stream* stream, std::uint32_t length) {
    if (length < 256) {
        placeLE(stream, shortLength);
        placeLE(stream, static_cast<std::uint8_t>(length));
    } else {
        writeDataLength32(stream, length);
    }
}

void writeDataLength32(Stream* stream, std::uint32_t length) {
    placeLE(stream, longLength);
    placeLE(stream, length);
}

void writeEmbeddedBytes(Stream* s, const std::uint8_t* v, std::uint32_t n) { writeEmbedded<ByteOrder::little>(s, v, n); }
void writeEmbeddedUInt16LE(Stream* s, const std::uint16_t* v, std::uint32_t n) { writeEmbedded<ByteOrder::little>(s, v, n); }
void writeEmbeddedUInt16BE(Stream* s, const std::uint16_t* v, std::uint32_t n) { writeEmbedded<ByteOrder::big>(s, v, n); }
void writeEmbeddedUInt32LE(Stream* s, const std::uint32_t* v, std::uint32_t n) { writeEmbedded<ByteOrder::little>(s, v, n); }
void writeEmbeddedUInt32BE(Stream* s, const std::uint32_t* v, std::uint32_t n) { writeEmbedded<ByteOrder::big>(s, v, n); }
void writeEmbeddedReal32LE(Stream* s, const float* v, std::uint32_t n) { writeEmbedded<ByteOrder::little>(s, v, n); }
void writeEmbeddedReal32BE(Stream* s, const float* v, std::uint32_t n) { writeEmbedded<ByteOrder::big>(s, v, n); }

namespace {

// Lays out the value of one descriptor in the layout of its shape, reading the value member
// of its element type; an array takes its tag from the descriptor's type. Tags outside the
// four shapes lay out nothing.
template <class Place, class T>
void layDescribedValue(Place& place, const AttributeDescriptor& d, Shape shape, const T* v) {
    switch (shape) {
        case singleValue: layValue(place, v[0]); break;
        case arrayValue: layArray<T>(place, d.type, static_cast<const T*>(d.value.array), d.count); break;
        case pairValue: layPair(place, v[0], v[1]); break;
        case boxValue: layBox(place, v[0], v[1], v[2], v[3]); break;
    }
}

template <class Place>
void layDescribed(Place& place, const AttributeDescriptor& d) {
    const auto shape = static_cast<Shape>(d.type & 0xF8);
    if (shape != singleValue && shape != arrayValue && shape != pairValue && shape != boxValue) return;
    switch (d.type & 0x07) {
        case 0: layDescribedValue(place, d, shape, d.value.ubyte); break;
        case 1: layDescribedValue(place, d, shape, d.value.uint16); break;
        case 2: layDescribedValue(place, d, shape, d.value.uint32); break;
        case 3: layDescribedValue(place, d, shape, d.value.sint16); break;
        case 4: layDescribedValue(place, d, shape, d.value.sint32); break;
        case 5: layDescribedValue(place, d, shape, d.value.real32); break;
        default: break;  // 0xC6, 0xC7 and their like have no value writer here
    }
}

}  // namespace

void writeOperatorWithAttributes(Stream* stream, unsigned code, ...) {
    va_list descriptors;
    va_start(descriptors, code);
    // A code beyond 16 bits is as undefined as any code the table lacks.
    const auto operatorCode = static_cast<std::uint16_t>(code <= UINT16_MAX ? code : UINT16_MAX);
    // Every value is measured and every id and the code looked up before the first byte is
    // written, so that an array too long for its count token, an undefined id or an
    // undefined code refuses the whole operator; the stream is silent from then on. The
    // error recorded is the one met first in the operator's order.
    va_list ahead;
    va_copy(ahead, descriptors);
    bool whole = true;
    while (const auto* d = va_arg(ahead, const AttributeDescriptor*)) {
        whole = admittedSize(stream, [&](auto& place) { layDescribed(place, *d); }).has_value();
        if (whole && lookUp(definedAttributes, d->id) == 0) {
            whole = false;
            if (stream->errorCode == EStreamNoError) recordError(stream, EStreamUndefinedAttribute);
        }
        if (!whole) break;
    }
    va_end(ahead);
    if (whole && lookUp(definedOperators, operatorCode) == 0 && stream->errorCode == EStreamNoError) {
        recordError(stream, EStreamUndefinedOperator);
    }
    while (const auto* d = va_arg(descriptors, const AttributeDescriptor*)) {
        placeLaidOut(stream, [&](auto& place) { layDescribed(place, *d); });
        writeAttribute(stream, d->id);
    }
    va_end(descriptors);
    writeOperator(stream, operatorCode);
}

}  // namespace tovan
