// The font header: the whole header of a small font byte for byte, the reduced font's
// directory for every set of optional tables, tables copied in chunks with their padding,
// the segments each mapping chooses, the vertical pairs, and what a table that cannot be
// read or an impossible directory does to the header.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "truetype/header.h"
#include "downloads.h"
#include "libraryfixture.h"

namespace tovan::testing {
namespace {

// Splits the value into two halves, high half first, so the result is big-endian like the sfnt
// fields it is compared with: 148 becomes 0, 0, 0, 0x94.
Bytes be32(std::uint32_t value) { return cat({be16(static_cast<std::uint16_t>(value >> 16)), be16(static_cast<std::uint16_t>(value))}); }

// Adds no terminator or filler, so it serves both two-letter segment names such as GT and
// four-letter table tags. The space in "cvt " has to be written out to make four bytes.
Bytes tagBytes(const std::string& tag) { return Bytes(tag.begin(), tag.end()); }

// One 16-byte entry of an sfnt table directory. The second field, the checksum, is expected to be
// zero for every table of the reduced font.
Bytes directoryEntry(const std::string& tag, std::uint32_t offset, std::uint32_t length) {
    return cat({tagBytes(tag), be32(0), be32(offset), be32(length)});
}

// The pieces of a header download, in order.
std::vector<Bytes> piecesOf(const Bytes& bytes) {
    std::vector<Bytes> pieces;
    // Goes through the parsed operators and keeps the data of those with code 0x50, so tests can
    // index pieces without knowing how each is wrapped.
    for (const ReadOperator& op : readTokens(bytes).operators) {
        if (op.code != 0x50) continue;
        // The length declared under 0xA7 must match the data that follows. The check is made here
        // so that every test that splits a header into pieces also verifies its lengths.
        EXPECT_EQ(op.find(0xA7)->numbers.at(0), op.data.size());
        pieces.push_back(op.data);
    }
    return pieces;
}

const Bytes gcShort = {0x47, 0x43, 0, 0, 0, 6, 0, 0, 0xFF, 0xFF, 0, 0};
const Bytes gcShiftJis = {0x47, 0x43, 0, 0, 0, 0x0C, 0, 0, 0xFF, 0xFF, 0, 1, 0, 0, 0, 0xFF, 0, 0xA5};
// The length 0x16 is 22: two bytes for the count of ranges, then 5 ranges of 4 bytes. The single
// range of veShort gives 2 + 4 = 6 in the same way.
const Bytes veUnicode = {0x56, 0x45, 0,    0,    0,    0x16, 0,    5,    0,    0,    0x2F, 0xFF, 0xFB, 0x00,
                         0xFE, 0x2F, 0xFE, 0x50, 0xFE, 0xFF, 0xFF, 0x60, 0xFF, 0xDF, 0xFF, 0xE7, 0xFF, 0xFE};
const Bytes veShort = {0x56, 0x45, 0, 0, 0, 6, 0, 1, 0, 0, 0, 0xFF};
const Bytes terminator = {0xFF, 0xFF, 0, 0, 0, 0};

using Header = LibraryTest;

// Calls sendFontHeader directly, because the public download call also sends characters after the
// header, and here the header alone is compared.
TEST_F(Header, SmallFontHeaderByteForByte) {
    const SfntBuilder builder = minimalFont();
    MemoryFont font(builder);
    const std::uint8_t handle = registered(font);
    // The tables are picked by their position in the builder, so the two size assertions below are
    // what catch a change in the order of minimalFont.
    const Bytes head = builder.tables[2].data;
    const Bytes maxp = builder.tables[6].data;
    ASSERT_EQ(head.size(), 54u);
    ASSERT_EQ(maxp.size(), 32u);

    CapturedStream s;
    ASSERT_TRUE(sendFontHeader(s, *findFontRecord(handle), "Hdr"));
    // The GT length is the sum of 60 bytes of offset table and directory (12 + 3 * 16), head's 54
    // bytes padded to 56, and maxp's 32. The same sums give the offsets: head at 60, maxp at 60 +
    // 56 = 116. gdir has an entry with offset and length zero and no body. The 2 zero bytes that
    // pad head travel in a piece of their own.
    const Bytes expected = cat({
        beginFontHeaderBytes("Hdr"),
        headerPiece({0, 0, 0x02, 0x4E, 1, 0, 0x00, 0x04}),  // mapping 590, 4 codes
        headerPiece(cat({tagBytes("GT"), be32(60 + 56 + 32)})),
        headerPiece({0, 1, 0, 0, 0, 3, 0, 0x20, 0, 1, 0, 0x10}),
        headerPiece(cat({directoryEntry("gdir", 0, 0), directoryEntry("head", 60, 56), directoryEntry("maxp", 116, 32)})),
        headerPiece(head),
        headerPiece({0, 0}),
        headerPiece(maxp),
        headerPiece(gcShort),
        headerPiece(veUnicode),
        headerPiece({0x56, 0x52, 0, 0, 0, 4, 0, 0, 0xFE, 0x66}),  // typoDescender -410
        headerPiece(terminator),
        endFontHeaderBytes,
    });
    EXPECT_EQ(s.written(), expected) << firstDifference(s.written(), expected);
}

// The offsets depend on how many tables there are, since each adds 16 bytes of directory. With cvt
// alone there are 4 entries, so bodies start at 12 + 64 = 76: cvt takes 8 bytes, head starts at 84
// and maxp at 140. Directory lengths are the padded ones, and entries stand in tag order, whatever
// order the builder got the tables in.
TEST_F(Header, DirectoryListsTheOptionalTablesTheFontHas) {
    struct Case {
        const char* name;
        std::vector<std::string> optional;
        Bytes offsetTable;
        Bytes directory;
    };
    // cvt 6 bytes (8 padded), fpgm 8, prep 5 (8); head 56, maxp 32.
    const Case cases[] = {
        {"cvt only", {"cvt "}, {0, 1, 0, 0, 0, 4, 0, 0x40, 0, 2, 0, 0},
         cat({directoryEntry("cvt ", 76, 8), directoryEntry("gdir", 0, 0), directoryEntry("head", 84, 56),
              directoryEntry("maxp", 140, 32)})},
        {"fpgm and prep", {"fpgm", "prep"}, {0, 1, 0, 0, 0, 5, 0, 0x40, 0, 2, 0, 0x10},
         cat({directoryEntry("fpgm", 92, 8), directoryEntry("gdir", 0, 0), directoryEntry("head", 100, 56),
              directoryEntry("maxp", 156, 32), directoryEntry("prep", 188, 8)})},
        {"all three", {"cvt ", "fpgm", "prep"}, {0, 1, 0, 0, 0, 6, 0, 0x40, 0, 2, 0, 0x20},
         cat({directoryEntry("cvt ", 108, 8), directoryEntry("fpgm", 116, 8), directoryEntry("gdir", 0, 0),
              directoryEntry("head", 124, 56), directoryEntry("maxp", 180, 32), directoryEntry("prep", 212, 8)})},
    };
    for (const Case& c : cases) {
        SfntBuilder builder = minimalFont();
        for (const std::string& tag : c.optional) {
            // The lengths 6, 8 and 5 leave 2, 0 and 3 bytes of padding, so both a padded and an
            // unpadded table are covered. The second argument differs per table, to tell their
            // contents apart.
            builder.set(tag, tag == "cvt " ? simpleOutline(6, 1) : tag == "fpgm" ? simpleOutline(8, 2) : simpleOutline(5, 3));
        }
        MemoryFont font(builder);
        const std::uint8_t handle = registered(font);
        CapturedStream s;
        ASSERT_TRUE(sendFontHeader(s, *findFontRecord(handle), "F")) << c.name;
        const auto pieces = piecesOf(s.written());
        ASSERT_GT(pieces.size(), 4u);
        // Each optional table takes 8 bytes once padded, hence the last term. For cvt alone the
        // sum is 64 + 12 + 56 + 32 + 8 = 172.
        const auto gtLength = static_cast<std::uint32_t>(c.directory.size() / 16 * 16 + 12 + 56 + 32 + 8 * c.optional.size());
        EXPECT_EQ(pieces[1], cat({tagBytes("GT"), be32(gtLength)})) << c.name;
        EXPECT_EQ(pieces[2], c.offsetTable) << c.name;
        EXPECT_EQ(pieces[3], c.directory) << c.name;
        // Bodies in directory order, each followed by its padding.
        std::vector<Bytes> bodies;
        // The first four pieces are the descriptor, the GT start, the offset table and the
        // directory. The GC piece is the first one after the table bodies, so it ends the
        // collection.
        for (std::size_t i = 4; i < pieces.size() && pieces[i] != gcShort; ++i) bodies.push_back(pieces[i]);
        std::vector<Bytes> expectedBodies;
        for (const std::string& tag : {std::string("cvt "), std::string("fpgm"), std::string("head"), std::string("maxp"),
                                       std::string("prep")}) {
            const TableEntry* table = builder.find(tag);
            if (!table) continue;
            expectedBodies.push_back(table->data);
            // A table whose length is a multiple of 4 gets no padding piece at all, not an empty
            // one. That is why fpgm with 8 bytes adds one body and prep with 5 adds two.
            if (table->data.size() % 4) expectedBodies.push_back(Bytes(4 - table->data.size() % 4, 0));
        }
        EXPECT_EQ(bodies, expectedBodies) << c.name;
        ASSERT_TRUE(tovanttlib_RemoveFont(handle));
    }
}

TEST_F(Header, LongTablesTravelInChunksOf65535Bytes) {
    struct Case {
        std::size_t length;
        std::vector<std::size_t> pieces;
    };
    // The last piece is either data or padding, depending on the length. For 65535 the 1 is a
    // padding byte; for 65536 it is the last data byte and no padding follows. 131073 leaves 3
    // data bytes after two full chunks and then needs 3 bytes of padding, since 131073 % 4 is 1.
    const Case cases[] = {
        {65535, {65535, 1}},
        {65536, {65535, 1}},
        {131072, {65535, 65535, 2}},
        {131073, {65535, 65535, 3, 3}},
    };
    for (const Case& c : cases) {
        SfntBuilder builder = minimalFont();
        Bytes fpgm(c.length);
        // The term i / 256 breaks the pattern's period of 256, so a chunk that was repeated or
        // taken from a shifted place would not compare equal.
        for (std::size_t i = 0; i < fpgm.size(); ++i) fpgm[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
        builder.set("fpgm", fpgm);
        MemoryFont font(builder);
        const std::uint8_t handle = registered(font);
        CapturedStream s;
        ASSERT_TRUE(sendFontHeader(s, *findFontRecord(handle), "F"));
        const Bytes written = s.written();
        const auto pieces = piecesOf(written);
        // descriptor, GT, offset table, directory, then fpgm's pieces.
        std::vector<std::size_t> sizes;
        Bytes body;
        // Bodies start at piece 4, and fpgm comes first because its tag sorts before head and gdir
        // sends no body.
        for (std::size_t i = 4; i < 4 + c.pieces.size(); ++i) {
            sizes.push_back(pieces.at(i).size());
            body.insert(body.end(), pieces[i].begin(), pieces[i].end());
        }
        EXPECT_EQ(sizes, c.pieces) << c.length;
        // Cuts off the padding that was gathered with the data, so that only the table's own bytes
        // are compared; for a length of 65535 one byte goes.
        body.resize(c.length);
        EXPECT_EQ(body, fpgm) << c.length;
        // The next piece is head's 54 bytes.
        EXPECT_EQ(pieces.at(4 + c.pieces.size()).size(), 54u) << c.length;
        ASSERT_TRUE(tovanttlib_RemoveFont(handle));
    }
}

TEST_F(Header, PieceLengthsTakeTheShortFormBelow256) {
    SfntBuilder builder = minimalFont();
    builder.set("fpgm", Bytes(65535, 0x11));
    MemoryFont font(builder);
    const std::uint8_t handle = registered(font);
    CapturedStream s;
    ASSERT_TRUE(sendFontHeader(s, *findFontRecord(handle), "F"));
    const Bytes written = s.written();
    // The four bytes after 0xFA hold 65535 with the low byte first. The 12-byte GC piece below has
    // 0xFB in that same position, index 6, and so uses the short form. Both forms occur in one
    // header, which is why the test searches for each piece instead of comparing the whole stream.
    const Bytes longPiece = cat({{0xC1, 0xFF, 0xFF, 0xF8, 0xA7, 0x50, 0xFA, 0xFF, 0xFF, 0, 0}, Bytes(65535, 0x11)});
    EXPECT_NE(std::search(written.begin(), written.end(), longPiece.begin(), longPiece.end()), written.end());
    const Bytes shortPiece = headerPiece(gcShort);
    EXPECT_EQ(shortPiece[6], 0xFB);
    EXPECT_NE(std::search(written.begin(), written.end(), shortPiece.begin(), shortPiece.end()), written.end());
}

// Among these encodings only ShiftJIS has the longer GC segment and only Unicode has the VE
// segment with five ranges; the others share the short ones.
TEST_F(Header, SegmentsFollowTheMapping) {
    struct Case {
        const char* name;
        std::uint16_t encoding;
        std::uint16_t mapping;
        Bytes gc;
        Bytes ve;
    };
    const Case cases[] = {
        {"Symbol", 0, 621, gcShort, veShort},     {"Unicode", 1, 590, gcShort, veUnicode},
        {"ShiftJIS", 2, 619, gcShiftJis, veShort}, {"PRC", 3, 643, gcShort, veShort},
        {"Big5", 4, 596, gcShort, veShort},        {"Wansung", 5, 616, gcShort, veShort},
    };
    for (const Case& c : cases) {
        SfntBuilder builder = minimalFont();
        // Only the encoding of the single cmap record changes between cases. The subtable stays
        // the same, so the count in the descriptor stays at 4.
        builder.set("cmap", cmapTable({{3, c.encoding, basicSubtable()}}));
        MemoryFont font(builder);
        const std::uint8_t handle = registered(font);
        CapturedStream s;
        ASSERT_TRUE(sendFontHeader(s, *findFontRecord(handle), "F")) << c.name;
        const auto pieces = piecesOf(s.written());
        // descriptor, GT, offset table, directory, head, its padding, maxp, then the segments
        ASSERT_EQ(pieces.size(), 11u) << c.name;
        EXPECT_EQ(pieces[0], cat({{0, 0}, be16(c.mapping), {1, 0, 0, 4}})) << c.name;
        EXPECT_EQ(pieces[7], c.gc) << c.name;
        EXPECT_EQ(pieces[8], c.ve) << c.name;
        EXPECT_EQ(pieces[10], terminator) << c.name;
        ASSERT_TRUE(tovanttlib_RemoveFont(handle));
    }
}

// Compared with a font without pairs the header has two more pieces, 13 instead of 11: one with
// the segment's name and length, one with the pairs. The length 12 is two pairs of 4 bytes plus 4
// closing bytes of 0xFF.
TEST_F(Header, VerticalPairsAddTheVtSegment) {
    SfntBuilder builder = minimalFont();
    addVertical(builder);  // pairs 1 -> 3, 2 -> 3
    MemoryFont font(builder);
    const std::uint8_t handle = registered(font);
    CapturedStream s;
    ASSERT_TRUE(sendFontHeader(s, *findFontRecord(handle), "F"));
    const auto pieces = piecesOf(s.written());
    ASSERT_EQ(pieces.size(), 13u);
    EXPECT_EQ(pieces[9].size(), 10u);  // VR
    EXPECT_EQ(pieces[10], cat({tagBytes("VT"), be32(12)}));
    EXPECT_EQ(pieces[11], (Bytes{0, 1, 0, 3, 0, 2, 0, 3, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(pieces[12], terminator);
}

TEST_F(Header, DescriptorCountsTheCodesOfTheSegments) {
    SfntBuilder builder = minimalFont();
    // Codes 0 to 0x1232 are 0x1233 codes, and the closing segment for 0xFFFF adds one, which makes
    // the 0x1234 expected in the last two bytes of the descriptor.
    builder.set("cmap", unicodeCmap(format4({{0x0000, 0x1232, 1, 0}, {0xFFFF, 0xFFFF, 1, 0}})));
    MemoryFont font(builder);
    const std::uint8_t handle = registered(font);
    CapturedStream s;
    ASSERT_TRUE(sendFontHeader(s, *findFontRecord(handle), "F"));
    EXPECT_EQ(piecesOf(s.written()).at(0), (Bytes{0, 0, 0x02, 0x4E, 1, 0, 0x12, 0x34}));
}

TEST_F(Header, UnknownHandleWritesNothing) {
    MemoryFont font(minimalFont());
    const std::uint8_t handle = registered(font);
    CapturedStream s;
    // Handles are given in rising order, so the number after the newest one belongs to no font
    // yet.
    const auto unknown = static_cast<std::uint8_t>(handle + 1);
    EXPECT_FALSE(tovanttlib_DownloadHeader(s, unknown, "F"));
    EXPECT_EQ(tovanttlib_GetLastError(), EInvalidFontHandle);
    EXPECT_FALSE(tovanttlib_DownloadFont(s, unknown, "F"));
    EXPECT_EQ(tovanttlib_GetLastError(), EInvalidFontHandle);
    EXPECT_FALSE(tovanttlib_DownloadCharacter(s, unknown, "F", 0, 0xFFFF));
    EXPECT_EQ(tovanttlib_GetLastError(), EInvalidFontHandle);
    EXPECT_TRUE(s.written().empty());
    ASSERT_TRUE(tovanttlib_Terminate());
    // The handle was valid until termination, yet the error is about the call sequence: that check
    // comes before the handle is looked up.
    EXPECT_FALSE(tovanttlib_DownloadHeader(s, handle, "F"));
    EXPECT_EQ(tovanttlib_GetLastError(), EInvalidCallSequence);
}

// A table that fails while it is copied: its bytes go out as zeros, the header is still
// completed with every length it declared, and the call reports the first failure.
TEST_F(Header, UnreadableTableIsSentAsZerosAndTheHeaderFails) {
    SfntBuilder builder = minimalFont();
    const Bytes head = builder.data("head");
    const Bytes maxp = builder.data("maxp");
    struct Case {
        const char* name;
        int seekFault;   // counted from the header's first seek
        int readFault;   // counted from the header's first read
        int allocFault;  // counted from the header's first allocation
        int expected;
        bool headZero;
        bool maxpZero;
    };
    // Per table the header reads its last byte (seek, read), then copies it (alloc, seek, read).
    const Case cases[] = {
        {"head's chunk read", -1, 2, -1, EReadError, true, false},
        {"head's seek", 2, -1, -1, ESeekError, true, false},
        {"maxp's buffer", -1, -1, 1, EMemAllocError, false, true},
        {"head's read, then maxp's buffer", -1, 2, 1, EReadError, true, true},
    };
    for (const Case& c : cases) {
        MemoryFont font(builder);
        const std::uint8_t handle = registered(font);
        // Fault numbers are relative, because registration has already used seeks, reads and
        // allocations. The header first reads the last bytes of head and maxp, reads 0 and 1, so
        // read 2 is head's chunk. Of the allocations, 0 is head's buffer and 1 is maxp's.
        if (c.seekFault >= 0) font.failSeekAt = font.seeks + c.seekFault;
        if (c.readFault >= 0) font.failReadAt = font.reads + c.readFault;
        if (c.allocFault >= 0) Ledger::failAllocationAt = Ledger::allocations + c.allocFault;
        CapturedStream s;
        EXPECT_FALSE(tovanttlib_DownloadHeader(s, handle, "F")) << c.name;
        EXPECT_EQ(tovanttlib_GetLastError(), c.expected) << c.name;
        Ledger::failAllocationAt = -1;
        const auto pieces = piecesOf(s.written());
        // The count is the same as for a header without faults: a failed table still sends its
        // declared bytes, since the GT length and the directory went out before it.
        ASSERT_EQ(pieces.size(), 11u) << c.name;
        EXPECT_EQ(pieces[4], c.headZero ? Bytes(54, 0) : head) << c.name;
        EXPECT_EQ(pieces[5], Bytes(2, 0)) << c.name;
        EXPECT_EQ(pieces[6], c.maxpZero ? Bytes(32, 0) : maxp) << c.name;
        EXPECT_EQ(pieces[10], terminator) << c.name;
        // The header is closed; its characters are not sent.
        EXPECT_EQ(operatorCodes(s.written()).back(), 0x51) << c.name;
        ASSERT_TRUE(tovanttlib_RemoveFont(handle));
    }
}

// A directory that places a header table outside the file, or makes the reduced font's
// length overflow, is refused before the header declares anything.
TEST_F(Header, ImpossibleTablesAreRefusedBeforeAnyByte) {
    struct Case {
        const char* name;
        std::function<void(SfntBuilder&)> change;
        int expected;
    };
    const Case cases[] = {
        {"prep past the end of the file", [](SfntBuilder& f) { f.set("prep", Bytes(8, 1)).entry("prep").offset = 0x00100000; },
         EReadError},
        {"fpgm running past the end", [](SfntBuilder& f) { f.set("fpgm", Bytes(8, 1)).entry("fpgm").length = 0x7FFFFFFF; },
         EReadError},
        {"cvt ending past 4 GB", [](SfntBuilder& f) { f.set("cvt ", Bytes(8, 1)).entry("cvt ").length = 0xFFFFFFF0; },
         EInvalidFont},
    };
    for (const Case& c : cases) {
        SfntBuilder builder = minimalFont();
        c.change(builder);
        MemoryFont font(builder);
        // Registration accepts these directories; the tables concerned are first checked when a
        // header is asked for.
        const std::uint8_t handle = registered(font);
        CapturedStream s;
        EXPECT_FALSE(tovanttlib_DownloadHeader(s, handle, "F")) << c.name;
        EXPECT_EQ(tovanttlib_GetLastError(), c.expected) << c.name;
        EXPECT_TRUE(s.written().empty()) << c.name;
        ASSERT_TRUE(tovanttlib_RemoveFont(handle));
    }
}

// The header is followed by a run of characters holding glyph 0 alone, under code 0xFFFF. Glyph 1
// is in the font but must not appear, as no code was asked for yet.
TEST_F(Header, DownloadHeaderIsTheHeaderThenItsCharacters) {
    SfntBuilder builder = minimalFont();
    setGlyphs(builder, {simpleOutline(12), simpleOutline(10)});
    MemoryFont font(builder);
    const std::uint8_t handle = registered(font);
    CapturedStream s;
    ASSERT_TRUE(tovanttlib_DownloadHeader(s, handle, "Soft"));
    CapturedStream header;
    ASSERT_TRUE(sendFontHeader(header, *findFontRecord(handle), "Soft"));
    const Bytes expected = cat({header.written(), beginCharactersBytes("Soft"),
                                characterOperator(0xFFFF, class1Record(0, simpleOutline(12))), endCharactersBytes});
    EXPECT_EQ(s.written(), expected);
}

TEST_F(Header, BrokenGlyphZeroFailsTheDownloadAfterACompleteHeader) {
    SfntBuilder builder = minimalFont();
    setGlyphs(builder, {simpleOutline(12), simpleOutline(10)}, 1);
    // The font uses 32-bit loca entries, so byte 4 is entry 1, which is where glyph 0 ends.
    poke32(builder.data("loca"), 4, 0x1000);  // glyph 0 ends past glyf
    MemoryFont font(builder);
    const std::uint8_t handle = registered(font);
    CapturedStream s;
    EXPECT_FALSE(tovanttlib_DownloadHeader(s, handle, "F"));
    EXPECT_EQ(tovanttlib_GetLastError(), EInvalidFont);
    const Bytes codes = operatorCodes(s.written());
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ(codes[codes.size() - 2], 0x51);
    EXPECT_EQ(codes.back(), 0x52);  // the run of characters is left open
}

}  // namespace
}  // namespace tovan::testing
