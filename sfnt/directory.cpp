// Reading the collection header, the offset table and the table records.
#include "sfnt/directory.h"

#include <algorithm>
#include <iterator>

namespace tovan {

namespace {

// Decodes the big-endian structures at the front of a font file and returns a value only when the
// bytes hold its full range. TableDirectory::read takes the offset table first, because its table
// count sets how many record bytes must follow; record and find then decode records from the
// stored view on each call.
constexpr std::uint32_t collectionVersions[] = {0x00010000, 0x00020000};

}  // namespace

bool OffsetTable::searchFieldsFit() const {
    // For 10 tables the expected fields are 128, 3 and 32: 8 records of 16 bytes, log2 of 8, and
    // the 2 records left over.
    const SearchFields fields = searchFieldsFor(numTables, tableRecordBytes);
    return searchRange == fields.searchRange && entrySelector == fields.entrySelector &&
           rangeShift == fields.rangeShift;
}

std::optional<OffsetTable> readOffsetTable(ByteView bytes) {
    if (!bytes.has(0, offsetTableBytes)) return std::nullopt;
    return OffsetTable{*bytes.u32(0), *bytes.u16(4), *bytes.u16(6), *bytes.u16(8), *bytes.u16(10)};
}

std::optional<TableRecord> readTableRecord(ByteView bytes, std::size_t at) {
    if (!bytes.has(at, tableRecordBytes)) return std::nullopt;
    return TableRecord{*bytes.u32(at), *bytes.u32(at + 4), *bytes.u32(at + 8), *bytes.u32(at + 12)};
}

std::optional<TableDirectory> TableDirectory::read(ByteView bytes) {
    const auto offsetTable = readOffsetTable(bytes);
    if (!offsetTable || !bytes.has(0, offsetTable->directoryBytes())) return std::nullopt;
    return TableDirectory(bytes, *offsetTable);
}

TableRecord TableDirectory::record(std::uint16_t index) const {
    // The index must be below size(); read has already found those records present.
    return readTableRecord(bytes_, offsetTableBytes + tableRecordBytes * index).value_or(TableRecord{});
}

std::optional<TableRecord> TableDirectory::find(std::uint32_t tag) const {
    // A linear scan, so the records need not be sorted by tag.
    for (std::uint16_t i = 0; i < size(); ++i) {
        const TableRecord found = record(i);
        if (found.tag == tag) return found;
    }
    return std::nullopt;
}

bool isCollection(ByteView bytes) { return bytes.u32(0) == collectionTag; }

std::optional<CollectionHeader> readCollectionHeader(ByteView bytes) {
    if (!isCollection(bytes) || !bytes.has(0, collectionHeaderBytes)) return std::nullopt;
    const CollectionHeader header{*bytes.u32(4), *bytes.u32(8)};
    const bool knownVersion = std::ranges::find(collectionVersions, header.version) != std::end(collectionVersions);
    // The end of the offset list is computed in 64 bits: 0x40000000 faces would end at 0x10000000C
    // and are refused.
    if (!knownVersion || header.faceCount == 0 || faceOffsetAt(header.faceCount) > UINT32_MAX) return std::nullopt;
    return header;
}

}  // namespace tovan
