// The buffer rule in its plainest form, as the reference for where a stream's output is
// cut: the tokens of a well-formed piece of stream are split into their units (a tag, a
// count, one element, an attribute prefix or id, an operator byte), and the units are
// placed one by one into a buffer of a given size, with a flush before any unit that does
// not fit and after every operator byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "support/capture.h"

namespace tovan::testing {

struct Unit {
    std::size_t size;
    bool endsOperator;
};

// The units of `stream`, which holds value, attribute and operator tokens only.
inline std::vector<Unit> unitsOf(const Bytes& stream) {
    static constexpr std::size_t widths[] = {1, 2, 4, 2, 4, 4};
    std::vector<Unit> units;
    std::size_t at = 0;
    const auto take = [&](std::size_t size, std::size_t count = 1) {
        for (std::size_t i = 0; i < count; ++i) units.push_back({size, false});
        at += size * count;
    };
    while (at < stream.size()) {
        const std::uint8_t b = stream[at];
        const std::uint8_t shape = b & 0xF8;
        const std::uint8_t type = b & 0x07;
        if ((shape == 0xC0 || shape == 0xD0 || shape == 0xE0) && type < 6) {
            take(1);
            take(widths[type], shape == 0xC0 ? 1 : shape == 0xD0 ? 2 : 4);
        } else if (b == 0xC7 || (shape == 0xC8 && type < 6)) {
            const std::size_t count = stream[at + 2] | std::size_t{stream[at + 3]} << 8;
            take(1);
            take(1);
            take(2);
            take(b == 0xC7 ? 1 : widths[type], count);
        } else if (b == 0xF8) {
            take(1, 2);
        } else {
            units.push_back({1, true});
            ++at;
        }
    }
    return units;
}

// What a buffer of `bufferSize` bytes, already holding `held` bytes, hands out when the units of
// `stream` are placed one by one: the flushed pieces (the held bytes first), and what stays
// buffered at the end.
struct Cut {
    std::vector<Bytes> pieces;
    Bytes buffered;
    friend bool operator==(const Cut&, const Cut&) = default;
};

inline Cut cutByUnits(const Bytes& held, const Bytes& stream, std::size_t bufferSize) {
    Cut cut;
    cut.buffered = held;
    std::size_t at = 0;
    for (const Unit& unit : unitsOf(stream)) {
        if (bufferSize - cut.buffered.size() < unit.size) cut.pieces.push_back(std::exchange(cut.buffered, {}));
        cut.buffered.insert(cut.buffered.end(), stream.begin() + static_cast<std::ptrdiff_t>(at),
                            stream.begin() + static_cast<std::ptrdiff_t>(at + unit.size));
        at += unit.size;
        if (unit.endsOperator) cut.pieces.push_back(std::exchange(cut.buffered, {}));
    }
    return cut;
}

// The same, as the stream writer does it: `held` placed as raw bytes, then `write`.
template <class Write>
Cut cutByWriter(const Bytes& held, Write write, std::int32_t bufferSize) {
    CapturedStream s(bufferSize);
    for (const std::uint8_t b : held) writeRawByte(s, b);
    write(s.get());
    return {s.capture().pieces, Bytes(s.get()->buffer, s.get()->buffer + s.get()->fillCount)};
}

// Buffer sizes from the smallest up to past the longest piece of the sweeps, and every
// number of bytes a buffer of each size may hold beforehand.
template <class Check>
void forEachBufferAndHeldBytes(Check check) {
    for (const std::int32_t size : {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16, 17, 24, 32, 48, 64, 128}) {
        for (std::int32_t heldCount = 0; heldCount <= size; ++heldCount) {
            Bytes held;
            for (std::int32_t i = 0; i < heldCount; ++i) held.push_back(static_cast<std::uint8_t>(0x10 + i));
            check(size, held);
        }
    }
}

}  // namespace tovan::testing
