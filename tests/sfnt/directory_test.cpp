// The collection header, the offset table and the table directory, read from bounded
// bytes: the fields as they stand, the search fields checked against the count, and an
// empty result for bytes too short to hold what they announce or a header that cannot be
// believed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "sfnt/directory.h"

namespace tovan {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Big-endian fields one after the other: {width in bytes, value}.
Bytes fields(std::initializer_list<std::pair<int, std::uint32_t>> list) {
    Bytes bytes;
    for (const auto& [width, value] : list) {
        // The highest byte goes first, so {2, 0x1234} gives 0x12, 0x34, and {3, 4} gives 0, 0, 4,
        // a field one byte short. A width must not exceed 4, as shifting a 32-bit value by 32 or
        // more is undefined.
        for (int i = width - 1; i >= 0; --i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    return bytes;
}

// A directory of three records, tags out of order, and one byte of a table after it.
Bytes threeTables() {
    // The directory takes 12 + 3 * 16 = 60 bytes, hence the first offset. The largest power of two
    // in 3 is 2, so the search fields are 2 * 16 = 32, its exponent 1, and the rest 48 - 32 = 16.
    Bytes bytes = fields({{4, trueTypeSfntVersion}, {2, 3}, {2, 32}, {2, 1}, {2, 16},
                          {4, tableTag("head")}, {4, 0x11111111}, {4, 60}, {4, 54},
                          {4, tableTag("cmap")}, {4, 0x22222222}, {4, 116}, {4, 20},
                          {4, tableTag("OS/2")}, {4, 0x33333333}, {4, 136}, {4, 96}});
    // Makes 61 bytes in all, far fewer than the offsets and lengths reach: a directory is read
    // without its tables being there.
    bytes.push_back(0xAA);
    return bytes;
}

TEST(TableDirectory, GivesTheOffsetTableAndEveryRecordAsTheyStand) {
    const Bytes bytes = threeTables();
    const auto directory = TableDirectory::read(ByteView(bytes));
    ASSERT_TRUE(directory);
    EXPECT_EQ(directory->offsetTable().sfntVersion, trueTypeSfntVersion);
    EXPECT_EQ(directory->size(), 3);
    EXPECT_TRUE(directory->offsetTable().searchFieldsFit());
    EXPECT_EQ(directory->offsetTable().directoryBytes(), 60u);
    const TableRecord cmap = directory->record(1);
    EXPECT_EQ(cmap.tag, tableTag("cmap"));
    EXPECT_EQ(cmap.checksum, 0x22222222u);
    EXPECT_EQ(cmap.offset, 116u);
    EXPECT_EQ(cmap.length, 20u);
    // OS/2 has the smallest tag but the last record, so a search by halving would pass cmap, go
    // left to head and miss it. The lookup must not count on sorted records.
    ASSERT_TRUE(directory->find(tableTag("OS/2")));
    EXPECT_EQ(directory->find(tableTag("OS/2"))->offset, 136u);
    EXPECT_FALSE(directory->find(tableTag("glyf")));
}

TEST(TableDirectory, BytesThatEndBeforeTheLastRecordHoldNoDirectory) {
    const Bytes whole = threeTables();
    for (std::size_t size = 0; size < 60; ++size) {
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_FALSE(TableDirectory::read(ByteView(cut))) << size << " bytes";
        // From 12 bytes on the offset table reads by itself, though its count of 3 announces 60.
        EXPECT_EQ(readOffsetTable(ByteView(cut)).has_value(), size >= 12) << size << " bytes";
    }
    // The second argument is a byte position, not a record's index: 45 + 16 = 61 is just the end,
    // 46 would need one byte more.
    EXPECT_FALSE(readTableRecord(ByteView(whole), 46));
    EXPECT_TRUE(readTableRecord(ByteView(whole), 45));
}

TEST(SearchFields, AreThoseOfTheLargestPowerOfTwoNotAboveTheCount) {
    // For 5 entries of 2 bytes the power is 4: 4 * 2 = 8, exponent 2, rest 10 - 8 = 2. The last
    // case gives values beyond 16 bits, which must come back uncut.
    const struct {
        std::uint32_t count, entryBytes;
        SearchFields expected;
    } cases[] = {
        {1, 16, {16, 0, 0}},   {2, 16, {32, 1, 0}},     {3, 16, {32, 1, 16}},    {9, 16, {128, 3, 16}},
        {16, 16, {256, 4, 0}}, {5, 2, {8, 2, 2}},       {65535, 16, {524288, 15, 524272}},
    };
    for (const auto& c : cases) {
        const SearchFields found = searchFieldsFor(c.count, c.entryBytes);
        EXPECT_EQ(found.searchRange, c.expected.searchRange) << c.count;
        EXPECT_EQ(found.entrySelector, c.expected.entrySelector) << c.count;
        EXPECT_EQ(found.rangeShift, c.expected.rangeShift) << c.count;
    }
    Bytes wrong = threeTables();
    // The low byte of the field, 16 until now. The offset table still reads; only searchFieldsFit
    // tells of the mismatch.
    wrong[11] = 17;  // rangeShift
    EXPECT_FALSE(readOffsetTable(ByteView(wrong))->searchFieldsFit());
}

TEST(CollectionHeader, IsBelievedOnlyWithAKnownVersionAndAFaceCountThatFits) {
    // Offsets of 4 bytes follow the 12-byte header, so 0x3FFFFFFC faces end at 0xFFFFFFFC and one
    // more at 0x100000000. No case holds any offsets: the count is held against that limit, not
    // against the size of the data.
    const struct {
        const char* name;
        Bytes bytes;
        bool read;
    } cases[] = {
        {"version 1.0", fields({{4, collectionTag}, {4, 0x00010000}, {4, 4}}), true},
        {"version 2.0", fields({{4, collectionTag}, {4, 0x00020000}, {4, 1}}), true},
        {"no collection", fields({{4, trueTypeSfntVersion}, {4, 0x00010000}, {4, 4}}), false},
        {"version 3.0", fields({{4, collectionTag}, {4, 0x00030000}, {4, 4}}), false},
        {"version 1.1", fields({{4, collectionTag}, {4, 0x00011000}, {4, 4}}), false},
        {"no face", fields({{4, collectionTag}, {4, 0x00010000}, {4, 0}}), false},
        {"offsets ending just below 4 GB", fields({{4, collectionTag}, {4, 0x00010000}, {4, 0x3FFFFFFC}}), true},
        {"offsets beyond 32-bit positions", fields({{4, collectionTag}, {4, 0x00010000}, {4, 0x3FFFFFFD}}), false},
        {"11 bytes", fields({{4, collectionTag}, {4, 0x00010000}, {3, 4}}), false},
    };
    for (const auto& c : cases) {
        const auto header = readCollectionHeader(ByteView(c.bytes));
        EXPECT_EQ(header.has_value(), c.read) << c.name;
        // The tag alone decides this, even where the header is refused for its version, count or
        // length.
        EXPECT_EQ(isCollection(ByteView(c.bytes)), std::string(c.name) != "no collection") << c.name;
    }
    const Bytes four = fields({{4, collectionTag}, {4, 0x00010000}, {4, 4}});
    EXPECT_EQ(readCollectionHeader(ByteView(four))->faceCount, 4u);
    EXPECT_EQ(faceOffsetAt(0), 12u);
    EXPECT_EQ(faceOffsetAt(3), 24u);
}

}  // namespace
}  // namespace tovan
