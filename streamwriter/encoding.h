// Building blocks shared by the writers of this library: the buffer rule for placing
// one unit of 1, 2 or 4 bytes, the validity tables, and the token layouts over element
// type and shape, placed one token or one whole operator at a time.
// Internal to the stream writer; callers use the named writers.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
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

// The bytes of an unsigned number in reverse order.
template <class U>
constexpr U reversedBytes(U bits) {
    U reversed = 0;
    for (std::size_t i = 0; i < sizeof(U); ++i) {
        reversed = static_cast<U>((reversed << 8) | (bits & 0xFF));
        bits = static_cast<U>(bits >> 8);
    }
    return reversed;
}

// Stores one number at `out` in the given byte order.
template <ByteOrder order, class T>
void storeUnit(std::uint8_t* out, T value) {
    auto bits = unitBits(value);
    constexpr bool hostOrder = (order == ByteOrder::little) == (std::endian::native == std::endian::little);
    if constexpr (!hostOrder) bits = reversedBytes(bits);
    std::memcpy(out, &bits, sizeof bits);
}

// Counts `n` more bytes as placed in the buffer.
inline void countPlaced(Stream* stream, std::uint32_t n) {
    stream->fillCount += static_cast<std::int32_t>(n);
    // The total may pass 2 GiB on a long-lived stream; it wraps instead of overflowing.
    stream->totalBytes = static_cast<std::int32_t>(static_cast<std::uint32_t>(stream->totalBytes) + n);
}

// Places one number as one unit, never split between two flushes.
template <ByteOrder order, class T>
void placeUnit(Stream* stream, T value) {
    constexpr std::int32_t size = sizeof(T);
    static_assert(size == 1 || size == 2 || size == 4);
    if (!makeRoom(stream, size)) return;
    storeUnit<order>(stream->buffer + stream->fillCount, value);
    countPlaced(stream, size);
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
            countPlaced(stream, run);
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

// A token is laid out once, as a function of where its little-endian units go (its
// place), and the three places below take the same units in the same order: counted, put
// straight into the buffer, or placed one by one under the buffer rule.

// Counts the bytes a layout places, and places none; and notes an array count that a count
// token cannot carry.
class Measure {
public:
    template <class T>
    void unit(T) {
        size += sizeof(T);
    }
    template <class Wire, class T>
    void units(const T*, std::uint32_t count) {
        size += std::uint64_t{count} * sizeof(Wire);
    }
    void arrayCount(std::uint32_t count) { countsFit = countsFit && count <= maximumArrayCount; }

    std::uint64_t size = 0;
    bool countsFit = true;
};

// Straight into the buffer, once every byte is known to fit: no check per unit.
class IntoBuffer {
public:
    explicit IntoBuffer(std::uint8_t* out) : out_(out) {}
    template <class T>
    void unit(T value) {
        storeUnit<ByteOrder::little>(out_, value);
        out_ += sizeof(T);
    }
    template <class Wire, class T>
    void units(const T* values, std::uint32_t count) {
        if constexpr (std::is_same_v<T, Wire> && (sizeof(T) == 1 || std::endian::native == std::endian::little)) {
            // The elements already stand in memory as they go on the wire. An empty array
            // may come without any (a null pointer), which memcpy must not be given.
            if (count == 0) return;
            std::memcpy(out_, values, std::size_t{count} * sizeof(T));
            out_ += std::size_t{count} * sizeof(T);
        } else {
            for (std::uint32_t i = 0; i < count; ++i) unit(static_cast<Wire>(values[i]));
        }
    }
    void arrayCount(std::uint32_t) {}  // checked when the layout was measured

private:
    std::uint8_t* out_;
};

// Unit by unit under the buffer rule, flushing wherever a unit does not fit.
class UnitByUnit {
public:
    explicit UnitByUnit(Stream* stream) : stream_(stream) {}
    template <class T>
    void unit(T value) {
        placeLE(stream_, value);
    }
    template <class Wire, class T>
    void units(const T* values, std::uint32_t count) {
        placeUnits<ByteOrder::little, Wire>(stream_, values, count);
    }
    void arrayCount(std::uint32_t) {}  // checked when the layout was measured

private:
    Stream* stream_;
};

// Records the stream's first error; every writer stops at it from then on.
inline void recordError(Stream* stream, std::int16_t code) {
    stream->errorCode = code;
    ++stream->errorCount;
}

// The bytes a layout places, measured before any is placed. When one of its arrays holds
// more elements than a count token carries there are none: the layout must not be written,
// and a working stream records EStreamArrayTooLong, so that nothing of the layout (nor of
// the rest of its operator) reaches the stream.
template <class Layout>
std::optional<std::uint64_t> admittedSize(Stream* stream, const Layout& layout) {
    Measure measure;
    layout(measure);
    if (measure.countsFit) return measure.size;
    if (stream->errorCode == EStreamNoError) recordError(stream, EStreamArrayTooLong);
    return std::nullopt;
}

// True when `size` more bytes fit the buffer of a working stream. Then none of their
// units can cause a flush, and putting them straight in gives exactly the bytes of the
// unit-by-unit rule.
inline bool fitsWhole(const Stream* stream, std::uint64_t size) {
    return stream->errorCode == EStreamNoError &&
           size <= static_cast<std::uint64_t>(stream->bufferSize - stream->fillCount);
}

// Places what `layout` lays out: in one piece when it fits, unit by unit otherwise.
template <class Layout>
void placeLaidOut(Stream* stream, const Layout& layout) {
    const std::optional<std::uint64_t> size = admittedSize(stream, layout);
    if (!size) return;
    if (fitsWhole(stream, *size)) {
        IntoBuffer place(stream->buffer + stream->fillCount);
        layout(place);
        countPlaced(stream, static_cast<std::uint32_t>(*size));
    } else {
        UnitByUnit place(stream);
        layout(place);
    }
}

// The flush after every operator token, whatever the buffer holds; the callback empties
// the buffer.
inline void flushAfterOperator(Stream* stream) {
    stream->flushCallback(stream, stream->userData, stream->buffer, stream->fillCount);
}

// Validity tables: each entry is its own index where the operator code or attribute id
// is defined, 0 elsewhere.
struct CodeRange {
    std::uint8_t first;
    std::uint8_t last;
};

constexpr std::array<std::uint8_t, 256> validityTable(std::initializer_list<CodeRange> ranges) {
    std::array<std::uint8_t, 256> table{};
    for (const CodeRange r : ranges) {
        for (unsigned code = r.first; code <= r.last; ++code) table[code] = static_cast<std::uint8_t>(code);
    }
    return table;
}

inline constexpr auto definedOperators =
    validityTable({{0x41, 0x44}, {0x46, 0x4C}, {0x4F, 0x56}, {0x5B, 0x82}, {0x84, 0x86}, {0x91, 0x91}, {0x93, 0x93},
                   {0x95, 0x99}, {0x9B, 0x9B}, {0x9D, 0xA3}, {0xA8, 0xAA}, {0xB0, 0xB6}, {0xB8, 0xB9}, {0xBF, 0xBF}});

inline constexpr auto definedAttributes =
    validityTable({{0x01, 0x0F}, {0x11, 0x1C}, {0x21, 0x2D}, {0x2F, 0x36}, {0x41, 0x54}, {0x61, 0x69}, {0x6B, 0x73},
                   {0x81, 0x82}, {0x86, 0x86}, {0x88, 0x8C}, {0x8F, 0x8F}, {0x91, 0xB1}});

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
constexpr std::uint8_t valueTokenTag(Shape shape) {
    return static_cast<std::uint8_t>(shape + typeOffset<T>());
}

inline constexpr std::uint8_t attributePrefix = 0xF8;

// ---- Token layouts: one per token form, on any place.

template <class Place, class T>
void layValue(Place& place, T value) {
    place.unit(valueTokenTag<T>(singleValue));
    place.unit(value);
}

// An array token: its tag, a UInt16 count token, then the elements. `Wire` is the element
// type on the wire when it differs from the caller's (a byte array from 16-bit elements).
// A count above maximumArrayCount makes the whole layout unwritable (admittedSize).
template <class Wire, class Place, class T>
void layArray(Place& place, std::uint8_t tag, const T* values, std::uint32_t count) {
    place.arrayCount(count);
    place.unit(tag);
    place.unit(valueTokenTag<UInt16>(singleValue));
    place.unit(static_cast<UInt16>(count));
    place.template units<Wire>(values, count);
}

template <class Place, class T>
void layPair(Place& place, T x, T y) {
    place.unit(valueTokenTag<T>(pairValue));
    place.unit(x);
    place.unit(y);
}

template <class Place, class T>
void layBox(Place& place, T a, T b, T c, T d) {
    place.unit(valueTokenTag<T>(boxValue));
    for (const T value : {a, b, c, d}) place.unit(value);
}

// The attribute token of an id known when the code is built, checked then.
template <std::uint8_t id, class Place>
void layAttribute(Place& place) {
    static_assert(definedAttributes[id] == id, "an attribute id the validity table does not define");
    place.unit(attributePrefix);
    place.unit(id);
}

// ---- The value writers: one token each.

template <class T>
void writeValue(Stream* stream, T value) {
    placeLaidOut(stream, [&](auto& place) { layValue(place, value); });
}

template <class Wire, class T = Wire>
void writeArrayTagged(Stream* stream, std::uint8_t tag, const T* values, std::uint32_t count) {
    placeLaidOut(stream, [&](auto& place) { layArray<Wire>(place, tag, values, count); });
}

template <class T>
void writeArray(Stream* stream, const T* values, std::uint32_t count) {
    writeArrayTagged<T>(stream, valueTokenTag<T>(arrayValue), values, count);
}

template <class T>
void writePair(Stream* stream, T x, T y) {
    placeLaidOut(stream, [&](auto& place) { layPair(place, x, y); });
}

template <class T>
void writeBox(Stream* stream, T a, T b, T c, T d) {
    placeLaidOut(stream, [&](auto& place) { layBox(place, a, b, c, d); });
}

}  // namespace tovan::detail
