// Scan-line records: their byte layout in the data of operator 0xB9, and the buffer
// that gathers records into one group.
#include "streamwriter/scanlines.h"

#include <algorithm>

#include "streamwriter/operators.h"
#include "streamwriter/tokens.h"

namespace tovan {

namespace {

constexpr std::uint16_t scanLineOperator = 0xB9;
constexpr std::uint16_t recordCountAttribute = 0x73;
// The format byte that leads the data of every 0xB9 operator.
constexpr std::uint8_t scanLineFormat = 3;

// Size codes of a record: its values as single bytes, or as two bytes each.
constexpr std::uint16_t byteValues = 0;
constexpr std::uint16_t wordValues = 2;
// Words of a record in the buffer before its values.
constexpr std::uint32_t recordHeadWords = 4;

using H = ScanLineHeader;

std::uint16_t sizeCodeOf(const std::uint16_t* values, std::uint32_t valueCount) {
    const bool small = std::all_of(values, values + valueCount, [](std::uint16_t v) { return v <= 0xFF; });
    return small ? byteValues : wordValues;
}

// Bytes a record takes in the 0xB9 data.
std::uint32_t recordBytes(std::uint16_t pairCount, std::uint16_t sizeCode) {
    return 7 + (sizeCode == byteValues ? 2u : 4u) * pairCount;
}

// The bytes of one record, for single records and buffered groups alike.
void writeRecord(Stream* stream, std::uint16_t value1, std::uint16_t value2, const std::uint16_t* values,
                 std::uint16_t pairCount, std::uint16_t sizeCode) {
    writeRawUInt16LE(stream, value2);
    writeRawUInt16LE(stream, value1);
    writeRawUInt16LE(stream, pairCount);
    writeRawByte(stream, static_cast<std::uint8_t>(sizeCode));
    const std::uint32_t valueCount = 2u * pairCount;
    if (sizeCode == byteValues) {
        writeRawBytesFrom16(stream, values, valueCount);
    } else {
        writeRawUInt16ArrayLE(stream, values, valueCount);
    }
}

std::uint32_t freeWords(const std::uint16_t* buffer) {
    return static_cast<std::uint32_t>(buffer[H::capacity] - buffer[H::fillIndex]);
}

}  // namespace

void writeScanLine(Stream* stream, std::uint16_t value1, std::uint16_t value2, const std::uint16_t* values,
                   std::uint16_t pairCount) {
    const std::uint16_t sizeCode = sizeCodeOf(values, 2u * pairCount);
    writeOperator(stream, scanLineOperator);
    writeDataLength(stream, 1 + recordBytes(pairCount, sizeCode));
    writeRawByte(stream, scanLineFormat);
    writeRecord(stream, value1, value2, values, pairCount, sizeCode);
}

void initScanLineBuffer(Stream*, ScanLineBuffer buffer, std::uint16_t words) {
    if (words < minimumScanLineWords) {
        buffer[H::capacity] = 0;
        return;
    }
    buffer[H::capacity] = std::min(words, maximumScanLineWords);
    buffer[H::fillIndex] = H::words;
    buffer[H::firstRecord] = H::words;
    buffer[H::dataBytes] = 1;
    buffer[H::recordCount] = 0;
}

void addScanLine(Stream* stream, std::uint16_t value1, std::uint16_t value2, const std::uint16_t* values,
                 std::uint16_t pairCount, ScanLineBuffer buffer) {
    const std::uint32_t valueCount = 2u * pairCount;
    const std::uint32_t recordWords = recordHeadWords + valueCount;
    if (buffer[H::capacity] != 0) {
        if (freeWords(buffer) <= recordWords) flushScanLineBuffer(stream, buffer);
        // The record goes in only with a word to spare.
        if (freeWords(buffer) > recordWords) {
            const std::uint16_t sizeCode = sizeCodeOf(values, valueCount);
            std::uint16_t* record = buffer + buffer[H::fillIndex];
            record[0] = value2;
            record[1] = value1;
            record[2] = pairCount;
            record[3] = sizeCode;
            std::copy(values, values + valueCount, record + recordHeadWords);
            buffer[H::dataBytes] = static_cast<std::uint16_t>(buffer[H::dataBytes] + recordBytes(pairCount, sizeCode));
            buffer[H::fillIndex] = static_cast<std::uint16_t>(buffer[H::fillIndex] + recordWords);
            ++buffer[H::recordCount];
            return;
        }
    }
    opB6(stream);
    writeScanLine(stream, value1, value2, values, pairCount);
    opB8(stream);
}

void flushScanLineBuffer(Stream* stream, ScanLineBuffer buffer) {
    // The capacity word is the only one an unusable buffer is sure to have.
    if (buffer[H::capacity] == 0 || buffer[H::recordCount] == 0) return;
    opB6(stream);
    if (buffer[H::recordCount] > 1) {
        writeUInt16(stream, buffer[H::recordCount]);
        writeAttribute(stream, recordCountAttribute);
    }
    writeOperator(stream, scanLineOperator);
    writeDataLength(stream, buffer[H::dataBytes]);
    writeRawByte(stream, scanLineFormat);
    for (std::uint32_t at = buffer[H::firstRecord]; at < buffer[H::fillIndex];) {
        const std::uint16_t* record = buffer + at;
        writeRecord(stream, record[1], record[0], record + recordHeadWords, record[2], record[3]);
        at += recordHeadWords + 2u * record[2];
    }
    initScanLineBuffer(stream, buffer, buffer[H::capacity]);
    opB8(stream);
}

}  // namespace tovan
