// Scan-line records of operator 0xB9: one record per operator, or many records gathered
// in a caller-owned buffer and written together as one group framed by 0xB6 and 0xB8.
#pragma once

#include <cstdint>

#include "streamwriter/stream.h"

namespace tovan {

// A scan-line buffer is an array of 16-bit words owned by the caller; this points to its
// first word. The first five words are a header (indices below); from word 5 on the
// buffer holds records back to back, each value2, value1, n, size code (0: every value
// fits in a byte, 2: some value does not), then the 2n values.
using ScanLineBuffer = std::uint16_t*;

struct ScanLineHeader {
    // Words in the whole array, header included; 0 marks a buffer too small to use.
    static constexpr std::uint16_t capacity = 0;
    // Index of the next free word.
    static constexpr std::uint16_t fillIndex = 1;
    // Index of the first record; always 5, the word after the header.
    static constexpr std::uint16_t firstRecord = 2;
    // Byte length of the 0xB9 data the held records make, its leading format byte included.
    static constexpr std::uint16_t dataBytes = 3;
    // Number of records held.
    static constexpr std::uint16_t recordCount = 4;
    // Number of header words.
    static constexpr std::uint16_t words = 5;
};

// A buffer needs this many words to be usable; a larger one is used up to the most words
// whose data byte count still fits the 16-bit dataBytes word.
inline constexpr std::uint16_t minimumScanLineWords = 10;
inline constexpr std::uint16_t maximumScanLineWords = 32767;

// Writes operator 0xB9 with one record; `values` holds 2 × pairCount values.
void writeScanLine(Stream* stream, std::uint16_t value1, std::uint16_t value2, const std::uint16_t* values,
                   std::uint16_t pairCount);

// Sets up an empty buffer of `words` words (at most maximumScanLineWords are used), or
// marks it unusable when words is below minimumScanLineWords; only the first word is
// touched then. Writes nothing.
void initScanLineBuffer(Stream* stream, ScanLineBuffer buffer, std::uint16_t words);

// Adds a record to the buffer, flushing the buffer first when the record does not fit
// with a word to spare. A record that cannot fit even an empty buffer, or any record
// for an unusable buffer, is written at once as a group of its own.
void addScanLine(Stream* stream, std::uint16_t value1, std::uint16_t value2, const std::uint16_t* values,
                 std::uint16_t pairCount, ScanLineBuffer buffer);

// Writes the held records as one group and empties the buffer (also when the stream
// has failed). An empty or unusable buffer writes nothing.
void flushScanLineBuffer(Stream* stream, ScanLineBuffer buffer);

}  // namespace tovan
