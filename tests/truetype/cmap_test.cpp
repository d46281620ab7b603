// The character map: which subtable a registration takes and what it refuses, the
// mapping numbers, the code count, and the lookup of a code's glyph on the copy.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "truetype/cmap.h"
#include "libraryfixture.h"

namespace tovan::testing {
namespace {

// Where the built file puts the first table with `tag`.
std::uint32_t offsetIn(const Bytes& file, const char* tag) {
    // The number of tables is the 16-bit word at byte 4 of the file, straight after the four
    // version bytes.
    const std::uint16_t numTables = peek16(file.data(), 4);
    for (std::size_t i = 0; i < numTables; ++i) {
        // Directory entries of 16 bytes each follow the 12-byte header, so the entry for i = 2
        // starts at byte 44. Within an entry the tag comes first and the table's offset stands at
        // byte 8.
        const std::uint8_t* entry = file.data() + 12 + 16 * i;
        // Four characters of `tag` are read, so a shorter name has to be padded with spaces. The
        // 32-bit offset is put together from its two 16-bit halves, the high one first.
        if (std::equal(entry, entry + 4, tag)) return std::uint32_t(peek16(entry, 8)) << 16 | peek16(entry, 10);
    }
    // A result of 0 means that the tag is not in the directory; no table can start there, as the
    // file header does.
    return 0;
}

// Bytes followed by one more: a subtable whose length field counts the extra byte.
Bytes lengthened(Bytes subtable, std::size_t extra) {
    // The added bytes are zeros at the end, behind the segment arrays, so the segments themselves
    // stay as they were.
    subtable.resize(subtable.size() + extra, 0);
    // The length field is at byte 2 of the subtable and is written after the resize because it
    // takes the new size: a subtable of 24 bytes lengthened by 1 says 25.
    poke16(subtable, 2, static_cast<std::uint16_t>(subtable.size()));
    return subtable;
}

// One segment for code 0xFFFF alone, with the fields startCode, endCode, idDelta and
// idRangeOffset. The delta of 1 wraps 0xFFFF to glyph 0. The subtable takes 16 bytes plus 8 for
// its segment, 24 in all, which is why the tests below lengthen it before they use it as a good
// one.
const Bytes closingOnly = format4({{0xFFFF, 0xFFFF, 1, 0}});

// One way to spoil a font. `change` works on a builder that starts as the minimal font, so
// whatever it leaves alone remains valid.
struct CmapCase {
    std::string name;
    std::function<void(SfntBuilder&)> change;
};

using CharacterMap = LibraryTest;

TEST_F(CharacterMap, RefusesEachUnusableMapAsAnInvalidFont) {
    // Some cases replace or patch the cmap bytes, others only shorten the length in the directory
    // entry, which leaves the bytes in the file but outside the table. Byte 8 of the table is the
    // subtable offset of the first encoding record: 4 bytes of table header, then 2 each for
    // platform and encoding.
    const std::vector<CmapCase> cases = {
        {"only platforms 0 and 1", [](SfntBuilder& f) { f.set("cmap", cmapTable({{0, 3, basicSubtable()}, {1, 0, basicSubtable()}})); }},
        {"first platform 3 record is (3, 10)",
         [](SfntBuilder& f) { f.set("cmap", cmapTable({{3, 10, otherFormat(12)}, {3, 1, basicSubtable()}})); }},
        {"encoding 6", [](SfntBuilder& f) { f.set("cmap", cmapTable({{3, 6, basicSubtable()}})); }},
        {"format 12", [](SfntBuilder& f) { f.set("cmap", unicodeCmap(otherFormat(12))); }},
        {"format 6", [](SfntBuilder& f) { f.set("cmap", unicodeCmap(otherFormat(6))); }},
        {"format 0", [](SfntBuilder& f) { f.set("cmap", unicodeCmap(otherFormat(0, 262))); }},
        {"subtable of 25 bytes", [](SfntBuilder& f) { f.set("cmap", unicodeCmap(lengthened(closingOnly, 1))); }},
        {"language 1", [](SfntBuilder& f) { f.set("cmap", unicodeCmap(format4({{0xFFFF, 0xFFFF, 1, 0}}, {}, 1))); }},
        {"subtable past the end of the cmap table",
         [](SfntBuilder& f) { f.entry("cmap").length = static_cast<std::uint32_t>(f.data("cmap").size() - 1); }},
        {"subtable header past the end of the cmap table", [](SfntBuilder& f) { poke32(f.data("cmap"), 8, 0x100); }},
        {"subtable offset near 4 GiB", [](SfntBuilder& f) { poke32(f.data("cmap"), 8, 0xFFFFFFF0); }},
        {"cmap of 3 bytes", [](SfntBuilder& f) { f.entry("cmap").length = 3; }},
        {"cmap version 1", [](SfntBuilder& f) { poke16(f.data("cmap"), 0, 1); }},
        {"no encoding records", [](SfntBuilder& f) { poke16(f.data("cmap"), 2, 0); }},
        {"records past the end of the cmap table",
         [](SfntBuilder& f) {
             // Two records end at 4 + 2 * 8 = 20, so a length of 19 cuts the last byte off the
             // second one, the only record for platform 3.
             f.set("cmap", cmapTable({{0, 3, basicSubtable()}, {3, 1, basicSubtable()}})).entry("cmap").length = 19;
         }},
        {"endCode below startCode",
         [](SfntBuilder& f) { f.set("cmap", unicodeCmap(format4({{0x42, 0x41, 0, 0}, {0xFFFF, 0xFFFF, 1, 0}}))); }},
        {"odd segCountX2",
         [](SfntBuilder& f) {
             // Segment arrays for a segCountX2 of 3 would need 16 + 4 * 3 = 28 bytes. Even a
             // one-segment subtable of 24 bytes has that many once it is lengthened by 4, so the
             // refusal cannot be put down to missing bytes.
             Bytes subtable = lengthened(basicSubtable(), 4);
             poke16(subtable, 6, 3);
             f.set("cmap", unicodeCmap(subtable));
         }},
        {"more segments than the subtable holds",
         [](SfntBuilder& f) {
             Bytes subtable = basicSubtable();
             // A segCountX2 of 6 claims three segments, which take 16 + 4 * 6 = 40 bytes. The
             // length field is left alone, so count and length contradict each other.
             poke16(subtable, 6, 6);
             f.set("cmap", unicodeCmap(subtable));
         }},
        {"no segments",
         [](SfntBuilder& f) {
             Bytes subtable = lengthened(closingOnly, 2);
             // The subtable has 26 bytes here, a length that registers when its segment count is
             // 1, so the count of 0 is what gets it refused.
             poke16(subtable, 6, 0);
             f.set("cmap", unicodeCmap(subtable));
         }},
        {"segments covering all 65,536 codes",
         [](SfntBuilder& f) { f.set("cmap", unicodeCmap(format4({{0, 0x7FFF, 0, 0}, {0x8000, 0xFFFF, 0, 0}}))); }},
    };
    for (const CmapCase& c : cases) {
        // A new builder for each case keeps one case's damage out of the next. The change has to
        // come before MemoryFont is made from the builder.
        SfntBuilder builder = minimalFont();
        c.change(builder);
        MemoryFont font(builder);
        FontInfo info{};
        EXPECT_FALSE(font.registerFont(info)) << c.name;
        EXPECT_EQ(tovanttlib_GetLastError(), EInvalidFont) << c.name;
        // A refused registration has to give back each block it took, whichever check stopped it,
        // so no allocation may be live here.
        EXPECT_TRUE(Ledger::live.empty()) << c.name;
    }
}

// A subtable offset that, added to the cmap table's offset, wraps past 4 GiB onto a good
// subtable earlier in the file is refused, not followed to the wrapped position.
TEST_F(CharacterMap, RefusesASubtablePositionBeyondThe32BitRange) {
    SfntBuilder builder = minimalFont();
    Bytes earlier = basicSubtable();
    earlier.resize(earlier.size() + 64, 0);  // room for the subtable's length below the wrapped end
    // The good subtable goes in front of the other tables, so that its offset is smaller than that
    // of cmap and the difference computed below fits into 32 bits.
    builder.tables.insert(builder.tables.begin(), TableEntry{"zzzz", earlier, {}, {}});
    builder.set("cmap", unicodeCmap());
    // With the largest possible length the huge subtable offset still lies inside the cmap table
    // as far as its directory entry tells. A check against the table's length alone would
    // therefore let it pass.
    builder.entry("cmap").length = 0xFFFFFFFF;
    // This first build only serves to learn the offsets. The later poke overwrites four bytes in
    // place and moves no table, so the offsets still hold for the file that MemoryFont gets.
    const Bytes file = builder.build();
    // With cmap at 300 and zzzz at 100, the subtable offset becomes 4294967096. Added to 300 it
    // gives 2^32 + 100, which 32-bit arithmetic would cut down to 100, the start of the good
    // subtable.
    const std::uint64_t wrapped = 0x100000000ull - offsetIn(file, "cmap") + offsetIn(file, "zzzz");
    poke32(builder.data("cmap"), 8, static_cast<std::uint32_t>(wrapped));
    MemoryFont font(builder);
    FontInfo info{};
    EXPECT_FALSE(font.registerFont(info));
    EXPECT_EQ(tovanttlib_GetLastError(), EInvalidFont);
}

TEST_F(CharacterMap, EncodingOfTheFirstWindowsRecordGivesTheMapping) {
    // Indexed by the encoding ID of the platform 3 record, so encoding 1 gives 590.
    const std::uint32_t mappings[] = {621, 590, 619, 643, 596, 616};
    for (std::uint16_t encoding = 0; encoding < 6; ++encoding) {
        SfntBuilder builder = minimalFont();
        // Records of other platforms are skipped unread; a later Windows record is never looked at.
        builder.set("cmap", cmapTable({{0, 3, otherFormat(12)},
                                       {3, encoding, basicSubtable()},
                                       {3, 1, otherFormat(12)}}));
        MemoryFont font(builder);
        FontInfo info{};
        ASSERT_TRUE(font.registerFont(info)) << encoding << ": error " << tovanttlib_GetLastError();
        EXPECT_EQ(info.mapping, mappings[encoding]);
        // The mapping is handed to the caller and also kept in the record, and the two have to
        // agree.
        EXPECT_EQ(findFontRecord(info.fontHandle)->cmapInfo.mapping, mappings[encoding]);
    }
}

TEST_F(CharacterMap, AcceptsTheShortestSubtableAndCountsCodesTo65535) {
    // The second member is the expected code count, with 0 marking a subtable to be refused.
    // One-segment subtables are lengthened from 24 to 26 bytes, as 25 is still refused. The
    // largest count that fits is 65535, from the codes 0 to 0xFFFE without a closing segment.
    const std::pair<Bytes, std::uint16_t> cases[] = {
        {lengthened(closingOnly, 2), 1},
        {format4({{0, 0xFFFE, 0, 0}, {0xFFFF, 0xFFFF, 1, 0}}), 0},  // 65,536 codes wrap to 0: refused
        {lengthened(format4({{0, 0xFFFE, 0, 0}}), 2), 65535},
        {format4({{0x20, 0x7E, 0, 0}, {0xA0, 0xFF, 0, 0}, {0xFFFF, 0xFFFF, 1, 0}}), 95 + 96 + 1},
    };
    for (const auto& [subtable, codeCount] : cases) {
        SfntBuilder builder = minimalFont();
        builder.set("cmap", unicodeCmap(subtable));
        MemoryFont font(builder);
        FontInfo info{};
        if (codeCount == 0) {
            EXPECT_FALSE(font.registerFont(info));
            continue;
        }
        ASSERT_TRUE(font.registerFont(info)) << "error " << tovanttlib_GetLastError();
        const CmapInfo& cmap = findFontRecord(info.fontHandle)->cmapInfo;
        EXPECT_EQ(cmap.codeCount, codeCount);
        // The copy leaves out the first six bytes (format, length and language) and starts at
        // segCountX2. Positions inside a copy are thus 6 lower than in the subtable, and `copyOf`
        // makes the same cut.
        EXPECT_EQ(cmap.subtableLength, subtable.size() - 6);
        EXPECT_EQ(Bytes(cmap.subtable, cmap.subtable + cmap.subtableLength), copyOf(subtable));
    }
}

// Registration does not follow idRangeOffset; a lookup that would read outside the copy
// gives no glyph.
TEST_F(CharacterMap, RegistersARangeOffsetPointingOutsideTheCopyAndMapsItToNothing) {
    SfntBuilder builder = minimalFont();
    // Code 0x41 has an idRangeOffset of 0x7000, far behind this small subtable. Code 0x42 goes by
    // its delta, 0x42 + 0xFFC0 = 0x10002, which wraps to glyph 2, and shows that the bad segment
    // does not spoil its neighbour.
    builder.set("cmap", unicodeCmap(format4({{0x41, 0x41, 0, 0x7000}, {0x42, 0x42, 0xFFC0, 0}, {0xFFFF, 0xFFFF, 1, 0}})));
    MemoryFont font(builder);
    FontInfo info{};
    ASSERT_TRUE(font.registerFont(info));
    const FontRecord* record = findFontRecord(info.fontHandle);
    EXPECT_EQ(codeToGlyph(0x41, cmapViewOf(record->cmapInfo), record->lastGlyph), 0);
    EXPECT_EQ(codeToGlyph(0x42, cmapViewOf(record->cmapInfo), record->lastGlyph), 2);
}

// Looks a code up in a copy held in a heap block of exactly its size, so that a read past
// its end is caught by the address sanitizer.
std::uint16_t lookUp(const Bytes& copy, std::uint16_t code, std::uint16_t lastGlyph) {
    auto exact = std::make_unique<std::uint8_t[]>(copy.size());
    std::copy(copy.begin(), copy.end(), exact.get());
    const std::span<const std::uint8_t> exactCopy(exact.get(), copy.size());
    const std::uint16_t glyph = codeToGlyph(code, cmapViewOf(exactCopy), lastGlyph);
    // Each lookup is also held against the plain walk of the segments, so a wrong `expected` value
    // and a disagreement between the two functions show up as separate failures.
    EXPECT_EQ(glyph, walkToGlyph(code, exactCopy, lastGlyph)) << "code " << code;
    return glyph;
}

// One lookup: `copy` is the subtable without its first six bytes, `lastGlyph` is the highest glyph
// index still accepted, and an `expected` of 0 means no glyph.
struct LookupCase {
    const char* name;
    Bytes copy;
    std::uint16_t lastGlyph;
    std::uint16_t code;
    std::uint16_t expected;
};

// With two segments the first idRangeOffset is at 22 and the glyphIdArray starts at 26.
const Bytes rangeSegments = copyOf(format4({{0x20, 0x22, 0, 4}, {0xFFFF, 0xFFFF, 1, 0}}, {5, 0, 7}));
// The offset 4 leads from byte 22 to the array at 26. Entry 5 plus delta 3 gives 8, and 0xFFFF
// plus 3 wraps to 2, but an entry of 0 stays 0 and does not become glyph 3.
const Bytes rangeSegmentsWithDelta = copyOf(format4({{0x20, 0x22, 3, 4}, {0xFFFF, 0xFFFF, 1, 0}}, {5, 0, 0xFFFF}));
// Both deltas work by wrapping: 0x41 + 0xFFE3 = 0x10024 gives glyph 0x24, and 0x7A + 0xFFDD =
// 0x10057 gives 0x57.
const Bytes deltaSegments = copyOf(format4({{0x41, 0x5A, 0xFFE3, 0}, {0x61, 0x7A, 0xFFDD, 0}, {0xFFFF, 0xFFFF, 1, 0}}));

TEST(CodeToGlyph, FollowsTheSegmentsOfTheCopy) {
    // Where segments overlap, the last one that holds the code decides, even if it yields nothing.
    // For 0x45 the first segment would give 0x46, but the second gives 0x47. An entry is read at
    // the position of idRangeOffset plus its value plus twice the code's distance from startCode:
    // 16 + 2 + 2 * 1 = 20 is just past a copy of 20 bytes.
    const LookupCase cases[] = {
        {"idDelta", deltaSegments, 100, 0x41, 0x24},
        {"idDelta, second segment", deltaSegments, 100, 0x7A, 0x57},
        {"between segments", deltaSegments, 100, 0x5B, 0},
        {"below the first segment", deltaSegments, 100, 0x20, 0},
        {"closing segment", deltaSegments, 100, 0xFFFF, 0},
        {"glyph at lastGlyph", deltaSegments, 0x24, 0x41, 0x24},
        {"glyph above lastGlyph", deltaSegments, 0x23, 0x41, 0},
        {"delta wraps modulo 65,536", copyOf(format4({{0xFFF0, 0xFFF0, 0x20, 0}})), 100, 0xFFF0, 0x10},
        {"glyphIdArray entry", rangeSegments, 100, 0x20, 5},
        {"glyphIdArray entry 0", rangeSegments, 100, 0x21, 0},
        {"last glyphIdArray entry", rangeSegments, 100, 0x22, 7},
        {"glyphIdArray entry plus idDelta", rangeSegmentsWithDelta, 100, 0x20, 8},
        {"glyphIdArray entry 0 ignores idDelta", rangeSegmentsWithDelta, 100, 0x21, 0},
        {"glyphIdArray entry plus idDelta wraps", rangeSegmentsWithDelta, 100, 0x22, 2},
        {"overlapping segments: the later one wins",
         copyOf(format4({{0x40, 0x50, 1, 0}, {0x45, 0x45, 2, 0}})), 100, 0x45, 0x47},
        {"overlapping segments: the earlier one alone",
         copyOf(format4({{0x40, 0x50, 1, 0}, {0x45, 0x45, 2, 0}})), 100, 0x46, 0x47},
        {"entry far outside the copy", copyOf(format4({{0x20, 0x22, 0, 0xFFFE}})), 100, 0x22, 0},
        // One segment: idRangeOffset at 16, the copy is 20 bytes with one entry at 18.
        {"entry just inside the copy", copyOf(format4({{0x20, 0x21, 0, 2}}, {9})), 100, 0x20, 9},
        {"entry just past the copy", copyOf(format4({{0x20, 0x21, 0, 2}}, {9})), 100, 0x21, 0},
        {"entry half past the copy", copyOf(format4({{0x20, 0x21, 0, 3}}, {9})), 100, 0x20, 0},
        {"a later segment outside the copy replaces the result",
         copyOf(format4({{0x40, 0x50, 1, 0}, {0x45, 0x45, 0, 0x1000}})), 100, 0x45, 0},
        {"empty copy", {}, 100, 0x41, 0},
        {"segment count beyond the copy", Bytes{0x00, 0x40, 0, 0, 0, 0}, 100, 0x41, 0},
    };
    for (const LookupCase& c : cases) EXPECT_EQ(lookUp(c.copy, c.code, c.lastGlyph), c.expected) << c.name;
}

// Ascending segments of every width from 1 to 64 codes with gaps of 0 to 6 between them, as
// many as a large CJK font has, alternately by idDelta and through glyphIdArray entries,
// and the closing segment.
Bytes manySegments() {
    std::vector<Segment> segments;
    std::vector<std::uint16_t> glyphIds;
    std::uint32_t code = 0;
    // The first condition keeps even a segment of 64 codes below 0xFFFF, so the closing segment
    // still follows in ascending order. In practice the limit of 700 segments ends the loop.
    for (std::uint32_t i = 0; code + 64 < 0xFFFF && segments.size() < 700; ++i) {
        // As 37 and 64 have no common factor, 64 successive values of i give each width from 1 to
        // 64 once: 1, 38, 11 and so on.
        const std::uint32_t width = 1 + (i * 37) % 64;
        const auto start = static_cast<std::uint16_t>(code), end = static_cast<std::uint16_t>(code + width - 1);
        segments.push_back({start, end, static_cast<std::uint16_t>(i * 131), 0});
        if (i % 2 == 1) {
            // Until then the 1 only marks the segment as one that goes through the array.
            segments.back().idRangeOffset = 1;  // filled in below, once the count is known
            for (std::uint32_t c = start; c <= end; ++c) glyphIds.push_back(static_cast<std::uint16_t>((c * 7) % 1000));
        }
        // When i is a multiple of 7 the gap is 0 and the next segment touches this one. Segment 0
        // covers code 0 alone, segment 1 the codes 1 to 38, and segment 2 starts at 40.
        code += width + i % 7;
    }
    segments.push_back({0xFFFF, 0xFFFF, 1, 0});
    // Each segment's entries follow those of the segments before it.
    std::size_t entry = 0;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (segments[i].idRangeOffset == 0) continue;
        // The offset counts bytes from the segment's own idRangeOffset word: first over the words
        // left in that array, then over the entries already handed out. With 701 segments, segment
        // 1 gets 2 * (701 - 1 + 0) = 1400. The closing segment must be in the list by now, as it
        // counts in the size.
        segments[i].idRangeOffset = static_cast<std::uint16_t>(2 * (segments.size() - i + entry));
        entry += segments[i].endCode - segments[i].startCode + 1u;
    }
    return format4(segments, glyphIds);
}

// `ascending` is the expected verdict on the order: each segment has to start after the end of the
// one before. Touching segments pass, while sharing a single code is enough to fail.
struct OrderCase {
    const char* name;
    Bytes subtable;
    bool ascending;
};

// The binary search of ascending segments gives the walk's glyph for every code, and any
// other subtable keeps the walk; the same through a caller's map that a record holds.
TEST_F(CharacterMap, LooksEveryCodeUpAsTheWalkOfTheSegmentsDoes) {
    const OrderCase cases[] = {
        {"the closing segment alone", lengthened(closingOnly, 2), true},
        {"a segment ending at 0xFFFF", format4({{0x20, 0x7E, 3, 0}, {0xFF00, 0xFFFF, 0x10, 0}}), true},
        {"a segment from code 0", format4({{0, 0, 5, 0}, {1, 0x10, 6, 0}, {0xFFFF, 0xFFFF, 1, 0}}), true},
        {"touching single-code segments",
         format4({{0x41, 0x41, 1, 0}, {0x42, 0x42, 2, 0}, {0x43, 0x43, 3, 0}, {0xFFFF, 0xFFFF, 1, 0}}), true},
        {"segments whose entries are all 0", format4({{0x30, 0x32, 9, 4}, {0xFFFF, 0xFFFF, 1, 0}}, {0, 0, 0}), true},
        {"an entry outside the copy", format4({{0x30, 0x32, 0, 0x4000}, {0x40, 0x41, 1, 0}, {0xFFFF, 0xFFFF, 1, 0}}), true},
        {"glyphs above the last glyph", format4({{0x100, 0x1FF, 0x200, 0}, {0xFFFF, 0xFFFF, 1, 0}}), true},
        {"700 segments", manySegments(), true},
        {"overlapping: the later one wins",
         format4({{0x40, 0x50, 1, 0}, {0x45, 0x48, 2, 0}, {0x60, 0x61, 3, 0}, {0xFFFF, 0xFFFF, 1, 0}}), false},
        {"overlapping at one code", format4({{0x40, 0x50, 1, 0}, {0x50, 0x58, 2, 0}, {0xFFFF, 0xFFFF, 1, 0}}), false},
        {"descending", format4({{0x60, 0x70, 1, 0}, {0x41, 0x43, 2, 0}, {0x20, 0x21, 3, 0}}), false},
        {"descending after 0xFFFF", format4({{0x41, 0x43, 2, 0}, {0xFFFF, 0xFFFF, 1, 0}, {0x50, 0x52, 3, 0}}), false},
        {"one segment inside another ending at 0xFFFF", format4({{0xF000, 0xFFFF, 1, 0}, {0xF800, 0xF8FF, 7, 0}}), false},
    };
    for (const OrderCase& c : cases) {
        const Bytes copy = copyOf(c.subtable);
        const CmapView view = cmapViewOf(copy);
        EXPECT_EQ(view.ascending, c.ascending) << c.name;
        // The lower limit makes some lookups drop their glyph, such as 0x100 + 0x200 = 0x300,
        // while 0xFFFF lets each glyph through.
        for (const std::uint16_t lastGlyph : {std::uint16_t{0x1FF}, std::uint16_t{0xFFFF}}) {
            // The counter is wider than a code because a 16-bit one would wrap from 0xFFFF to 0
            // and the loop would not end.
            for (std::uint32_t code = 0; code <= 0xFFFF; ++code) {
                const auto code16 = static_cast<std::uint16_t>(code);
                ASSERT_EQ(codeToGlyph(code16, view, lastGlyph), walkToGlyph(code16, copy, lastGlyph))
                    << c.name << ", code " << code << ", last glyph " << lastGlyph;
            }
        }

        // The caller's map keeps its order in the record, for the lookups of every download.
        MemoryFont font(minimalFont());
        const std::uint8_t handle = registered(font);
        // The call takes the complete subtable with its header, not the shortened copy that the
        // lookups above work on.
        ASSERT_TRUE(tovanttlib_SetCharacterMap(handle, c.subtable.data(), static_cast<std::uint32_t>(c.subtable.size()),
                                               590))
            << c.name;
        const FontRecord* record = findFontRecord(handle);
        EXPECT_EQ(record->cmapInfo.ascending, c.ascending) << c.name;
        // Both ends of the range are included, so 0 to 0xFFFF needs 0x10000 entries.
        std::vector<std::uint16_t> glyphs(0x10000);
        ASSERT_TRUE(tovanttlib_GetGlyphs(handle, 0, 0xFFFF, glyphs.data()));
        for (std::uint32_t code = 0; code <= 0xFFFF; ++code) {
            const auto code16 = static_cast<std::uint16_t>(code);
            ASSERT_EQ(glyphs[code], walkToGlyph(code16, copy, record->lastGlyph)) << c.name << ", code " << code;
            ASSERT_EQ(codeToGlyph(code16, cmapViewOf(record->cmapInfo), record->lastGlyph), glyphs[code])
                << c.name << ", code " << code;
        }
        ASSERT_TRUE(tovanttlib_RemoveFont(handle));
    }
}

}  // namespace
}  // namespace tovan::testing
