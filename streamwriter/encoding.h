// Building blocks shared by the writers of this library: the buffer rule for placing
// one unit of 1, 2 or 4 bytes, and the value-token templates over element type and shape.
// Internal to the stream writer; callers use the named writers.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "streamwriter/stream.h"

namespace tovan::detail {

enum class ByteOrder { little, big };

// Makes room for a unit of n bytes: flushes when it does not fit. False once the
// stream carries an error, in which case nothing may be written.
inline bool makeRoom(Stream* stream, std::int32_t n) {
    if (stream->errorCode != EStreamNoError) return false;
    if (stream->bufferSize - stream->fillCount < n) {
        stream->flushCallback(stream, stream->userData, stream->buffer, stream->fillCount);
        stream->fillCount = 0;
    }
    return stream->errorCode == EStreamNoError;
}

template <class T>
constexpr auto unitBits(T value) {
    if constexpr (std::is_same_v<T, float>) {
        return std::bit_cast<std::uint32_t>(value);
    } else {
        return static_cast<std::make_unsigned_t<T>>(value);
    }
}

// Places one number as one unit, never split between two flushes.
template <ByteOrder order, class T>
void placeUnit(Stream* stream, T value) {
    constexpr std::int32_t size = sizeof(T);
    static_assert(size == 1 || size == 2 || size == 4);
    if (!makeRoom(stream, size)) return;
    const auto bits = unitBits(value);
    std::uint8_t* out = stream->buffer + stream->fillCount;
    for (std::int32_t i = 0; i < size; ++i) {
        const int shift = 8 * (order == ByteOrder::little ? i : size - 1 - i);
        out[i] = static_cast<std::uint8_t>(bits >> shift);
    }
    stream->fillCount += size;
    // The total may pass 2 GiB on a long-lived stream; it wraps instead of overflowing.
    stream->totalBytes = static_cast<std::int32_t>(static_cast<std::uint32_t>(stream->totalBytes) + size);
}

// Places each element as a unit of the width `Wire`, converting from the caller's type
// (so 16-bit elements can go out as their low bytes).
template <ByteOrder order, class Wire = void, class T>
void placeUnits(Stream* stream, const T* values, std::uint32_t count) {
    using Out = std::conditional_t<std::is_void_v<Wire>, T, Wire>;
    if constexpr (std::is_same_v<T, std::uint8_t> && std::is_same_v<Out, std::uint8_t>) {
        // Bytes go in as runs that fill the buffer: the same flushes as one byte at a time.
        while (count > 0 && makeRoom(stream, 1)) {
            const auto run = static_cast<std::uint32_t>(stream->bufferSize - stream->fillCount) < count
                                 ? static_cast<std::uint32_t>(stream->bufferSize - stream->fillCount)
                                 : count;
            std::memcpy(stream->buffer + stream->fillCount, values, run);
            stream->fillCount += static_cast<std::int32_t>(run);
            stream->totalBytes = static_cast<std::int32_t>(static_cast<std::uint32_t>(stream->totalBytes) + run);
            values += run;
            count -= run;
        }
    } else {
        for (std::uint32_t i = 0; i < count && stream->errorCode == EStreamNoError; ++i) {
            placeUnit<order>(stream, static_cast<Out>(values[i]));
        }
    }
}

template <class T>
void placeLE(Stream* stream, T value) {
    placeUnit<ByteOrder::little>(stream, value);
}

// Value-token tags: a shape base plus an element-type offset.
enum Shape : std::uint8_t { singleValue = 0xC0, arrayValue = 0xC8, pairValue = 0xD0, boxValue = 0xE0 };

template <class T>
constexpr std::uint8_t typeOffset() {
    if constexpr (std::is_same_v<T, UByte>) return 0;
    else if constexpr (std::is_same_v<T, UInt16>) return 1;
    else if constexpr (std::is_same_v<T, UInt32>) return 2;
    else if constexpr (std::is_same_v<T, SInt16>) return 3;
    else if constexpr (std::is_same_v<T, SInt32>) return 4;
    else {
        static_assert(std::is_same_v<T, Real32>, "not a TOVAN element type");
        return 5;
    }
}

template <class T>
constexpr std::uint8_t tagOf(Shape shape) {
    return static_cast<std::uint8_t>(shape + typeOffset<T>());
}

template <class T>
void writeValue(Stream* stream, T value) {
    placeLE(stream, tagOf<T>(singleValue));
    placeLE(stream, value);
}

// An array token: its tag, a UInt16 count token, then the elements. `Wire` is the element
// type on the wire when it differs from the caller's (a byte array from 16-bit elements).
template <class Wire, class T = Wire>
void writeArrayTagged(Stream* stream, std::uint8_t tag, const T* values, std::uint32_t count) {
    placeLE(stream, tag);
    placeLE(stream, tagOf<UInt16>(singleValue));
    placeLE(stream, static_cast<UInt16>(count));
    placeUnits<ByteOrder::little, Wire>(stream, values, count);
}

template <class T>
void writeArray(Stream* stream, const T* values, std::uint32_t count) {
    writeArrayTagged<T>(stream, tagOf<T>(arrayValue), values, count);
}

template <class T>
void writePair(Stream* stream, T x, T y) {
    placeLE(stream, tagOf<T>(pairValue));
    placeLE(stream, x);
    placeLE(stream, y);
}

template <class T>
void writeBox(Stream* stream, T a, T b, T c, T d) {
    placeLE(stream, tagOf<T>(boxValue));
    placeLE(stream, a);
    placeLE(stream, b);
    placeLE(stream, c);
    placeLE(stream, d);
}

}  // namespace tovan::detail
