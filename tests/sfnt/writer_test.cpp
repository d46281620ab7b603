// The writing of an sfnt file: tables written in any order come out with the directory in
// tag order, each table on a 4-byte boundary padded with zeros, every checksum the sum of
// its table's words, and head's checksum adjustment making the whole file sum to
// 0xB1B0AFBA. The directory written reads back through the layer's own reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "sfnt/directory.h"
#include "sfnt/writer.h"

namespace tovan {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The sum of the big-endian words of `bytes` from `from`, `length` long, the last word
// filled up with zeros.
std::uint32_t wordSum(ByteView bytes, std::size_t from, std::size_t length) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < length; i += 4) {
        std::uint32_t word = 0;
        for (std::size_t k = 0; k < 4; ++k) word = word << 8 | (i + k < length ? *bytes.u8(from + i + k) : 0u);
        sum += word;
    }
    return sum;
}

Bytes counting(std::size_t length, std::uint8_t seed) {
    Bytes bytes(length);
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(seed + 7 * i);
    return bytes;
}

struct Written {
    std::uint32_t tag;
    Bytes body;
};

TEST(SfntWriter, LaysOutTablesInTagOrderWithPaddingChecksumsAndTheHeadAdjustment) {
    // Out of tag order, with lengths of every remainder modulo 4 and an empty table.
    const std::vector<Written> tables = {
        {tableTag("glyf"), counting(13, 1)}, {tableTag("head"), counting(54, 2)}, {tableTag("OS/2"), counting(6, 3)},
        {tableTag("cvt "), counting(0, 4)},  {tableTag("loca"), counting(8, 5)},
    };
    ByteBuffer out;
    SfntWriter writer(out, static_cast<std::uint16_t>(tables.size()));
    for (std::size_t i = 0; i < tables.size(); ++i) {
        if (i % 2 == 0) {
            writer.addTable(tables[i].tag, tables[i].body);
        } else {
            // Through beginTable and the buffer, as a producer that writes in place does.
            const std::size_t at = writer.beginTable(tables[i].tag);
            EXPECT_EQ(at % 4, 0u);
            writer.bytes().append(tables[i].body.data(), tables[i].body.size());
            writer.endTable();
        }
    }
    ASSERT_TRUE(writer.finish());

    const ByteView file = out.view();
    EXPECT_EQ(file.size() % 4, 0u);
    const auto directory = TableDirectory::read(file);
    ASSERT_TRUE(directory);
    EXPECT_EQ(directory->offsetTable().sfntVersion, trueTypeSfntVersion);
    EXPECT_EQ(directory->size(), tables.size());
    EXPECT_TRUE(directory->offsetTable().searchFieldsFit());

    const std::uint32_t inTagOrder[] = {tableTag("OS/2"), tableTag("cvt "), tableTag("glyf"), tableTag("head"),
                                        tableTag("loca")};
    std::size_t previousEnd = directory->offsetTable().directoryBytes();
    for (std::uint16_t i = 0; i < directory->size(); ++i) {
        const TableRecord record = directory->record(i);
        EXPECT_EQ(record.tag, inTagOrder[i]);
        EXPECT_EQ(record.offset % 4, 0u);
        // The tables stand in the order they were written, each padded with zeros.
        const auto written = std::ranges::find(tables, record.tag, &Written::tag);
        ASSERT_NE(written, tables.end());
        ASSERT_EQ(record.length, written->body.size());
        const auto body = file.slice(record.offset, record.length);
        ASSERT_TRUE(body);
        // head's bytes and checksum differ by its adjustment: below.
        if (record.tag != tableTag("head")) {
            EXPECT_TRUE(std::ranges::equal(*body, written->body));
            EXPECT_EQ(record.checksum, wordSum(file, record.offset, record.length));
        }
        for (std::size_t pad = record.offset + record.length; pad % 4 != 0; ++pad) EXPECT_EQ(file.u8(pad), 0);
        previousEnd = std::max<std::size_t>(previousEnd, record.offset + record.length);
    }
    EXPECT_EQ(file.size(), (previousEnd + 3) / 4 * 4);

    // head's bytes but the adjustment are as written; its checksum counts the adjustment as 0.
    const TableRecord head = *directory->find(tableTag("head"));
    EXPECT_EQ(wordSum(file, 0, file.size()), 0xB1B0AFBAu);
    const Bytes& headWritten = tables[1].body;
    for (std::size_t i = 0; i < headWritten.size(); ++i) {
        if (i < 8 || i >= 12) {
            EXPECT_EQ(file.u8(head.offset + i), headWritten[i]) << i;
        }
    }
    EXPECT_EQ(head.checksum + *file.u32(head.offset + 8), wordSum(file, head.offset, head.length));
}

TEST(SfntWriter, RefusesToFinishWithTablesOtherThanTheCountAnnounced) {
    for (const std::uint16_t announced : {1, 3}) {
        ByteBuffer out;
        SfntWriter writer(out, announced);
        writer.addTable(tableTag("maxp"), counting(6, 0));
        writer.addTable(tableTag("name"), counting(6, 0));
        EXPECT_FALSE(writer.finish()) << announced;
    }
}

TEST(SfntWriter, WritesNumbersBigEndianAndOverwritesThemInPlace) {
    ByteBuffer out;
    put16(out, 0x1234);
    put32(out, 0xA1B2C3D4);
    put16(out, static_cast<std::uint32_t>(-2));  // the low 16 bits
    poke16(out, 0, 0xBEEF);
    poke32(out, 4, 0x01020304);
    const Bytes expected = {0xBE, 0xEF, 0xA1, 0xB2, 0x01, 0x02, 0x03, 0x04};
    EXPECT_TRUE(std::ranges::equal(out, expected));
}

}  // namespace
}  // namespace tovan
