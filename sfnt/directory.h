// What stands in front of a font's tables: the collection header of a file that holds
// several faces, and each face's offset table and table directory. Each is read from bytes
// already in memory, through the bounded reader, and comes back empty when the bytes do not
// hold it whole; what a caller then makes of a table is its own business.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "sfnt/bytes.h"
#include "sfnt/tags.h"

namespace tovan {

// The sfnt version of a face with TrueType outlines, and of one with PostScript (CFF) outlines.
inline constexpr std::uint32_t trueTypeSfntVersion = 0x00010000;
inline constexpr std::uint32_t postScriptSfntVersion = tableTag("OTTO");

inline constexpr std::size_t offsetTableBytes = 12;  // sfnt version, numTables, the three search fields
inline constexpr std::size_t tableRecordBytes = 16;  // tag, checksum, offset, length

// The binary-search fields of `count` entries of `entryBytes` each (the offset table's over
// its records, a format 4 character map's over its segments): the largest power of two not
// above the count, in bytes; its logarithm; and the bytes of the entries beyond it. Not cut
// to 16 bits: a writer keeps the low 16, a reader compares the whole.
struct SearchFields {
    std::uint32_t searchRange;
    std::uint32_t entrySelector;
    std::uint32_t rangeShift;
};

constexpr SearchFields searchFieldsFor(std::uint32_t count, std::uint32_t entryBytes) {
    std::uint32_t power = 1, log2 = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log2;
    }
    return {entryBytes * power, log2, entryBytes * count - entryBytes * power};
}

struct OffsetTable {
    std::uint32_t sfntVersion = 0;
    std::uint16_t numTables = 0;
    std::uint16_t searchRange = 0;
    std::uint16_t entrySelector = 0;
    std::uint16_t rangeShift = 0;

    // True when the search fields are those of numTables records.
    bool searchFieldsFit() const;
    // The bytes of the offset table and its records together.
    std::size_t directoryBytes() const { return offsetTableBytes + tableRecordBytes * numTables; }
};

// The offset table at the start of `bytes`.
std::optional<OffsetTable> readOffsetTable(ByteView bytes);

struct TableRecord {
    std::uint32_t tag = 0;
    std::uint32_t checksum = 0;
    std::uint32_t offset = 0;  // from the start of the file (of the offset table, in a font header's "GT")
    std::uint32_t length = 0;
};

// The table record at `at`.
std::optional<TableRecord> readTableRecord(ByteView bytes, std::size_t at);

// A face's offset table and its records, found once to be all there.
class TableDirectory {
public:
    // The directory at the start of `bytes`, which may go on beyond it; empty when they do
    // not hold the offset table and every record it counts.
    static std::optional<TableDirectory> read(ByteView bytes);

    const OffsetTable& offsetTable() const { return offsetTable_; }
    std::uint16_t size() const { return offsetTable_.numTables; }
    // Record `index`, below size().
    TableRecord record(std::uint16_t index) const;
    // The first record of `tag`.
    std::optional<TableRecord> find(std::uint32_t tag) const;

private:
    TableDirectory(ByteView bytes, const OffsetTable& offsetTable) : bytes_(bytes), offsetTable_(offsetTable) {}

    ByteView bytes_;
    OffsetTable offsetTable_;
};

// Font collections: a file that begins with the tag "ttcf" holds several faces, each with
// an offset table of its own at a position that the list after the header gives. The
// tables of every face lie where its directory says, counted from the start of the file.
inline constexpr std::uint32_t collectionTag = tableTag("ttcf");
inline constexpr std::size_t collectionTagBytes = 4;
inline constexpr std::size_t collectionHeaderBytes = 12;  // tag, version, face count
inline constexpr std::size_t faceOffsetBytes = 4;

struct CollectionHeader {
    std::uint32_t version = 0;
    std::uint32_t faceCount = 0;
};

// True when `bytes` begin with the collection tag.
bool isCollection(ByteView bytes);

// The collection header at the start of `bytes`. Empty when they hold none, or one of an
// unknown version (1.0 and 2.0 are known; 2.0 adds the place of a digital signature after
// the offsets, which nothing here needs), of no face, or of more face offsets than 32-bit
// file positions reach.
std::optional<CollectionHeader> readCollectionHeader(ByteView bytes);

// Where the offset of face `index` stands in a collection file.
constexpr std::uint64_t faceOffsetAt(std::uint32_t index) {
    return collectionHeaderBytes + std::uint64_t{faceOffsetBytes} * index;
}

}  // namespace tovan
