// Range and whole-font downloads: the run of characters around the mapped codes of a
// range, its borders, repeated glyphs, the walk over every segment of the character map,
// and memory that always comes back, with a failure injected at every allocation, seek
// and read of each download.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "truetype/cmap.h"
#include "downloads.h"
#include "libraryfixture.h"

namespace tovan::testing {
namespace {

using CodeGlyph = std::pair<std::uint16_t, std::uint16_t>;
using Sent = std::vector<CodeGlyph>;

// The idDelta that takes `code` to `glyph` modulo 65,536: for 0x41 and 1 it is 0xFFC0, as 0x41 +
// 0xFFC0 = 0x10001. Later codes of the segment get the glyphs that follow.
constexpr std::uint16_t delta(std::uint16_t code, std::uint16_t glyph) { return static_cast<std::uint16_t>(glyph - code); }

// Glyphs: 0, 1, 2 simple; 3 = {1}; 4 = {1, 2}.
SfntBuilder rangeFont(const Bytes& subtable) {
    SfntBuilder font = minimalFont();
    setGlyphs(font, {simpleOutline(10), simpleOutline(12), simpleOutline(14), compositeOutline({{1}}),
                     compositeOutline({{1}, {2}})});
    // The font has five glyphs, so 4 is the last one and a character map that leads to 5 or more
    // leads to nothing.
    font.set("cmap", unicodeCmap(subtable));
    return font;
}

// 'A'..'D' to 1..4, 'a' and 'b' to 4 too (as idRangeOffset entries), 0xFFFE and 0xFFFF to 1 and 2.
Bytes rangeSubtable() {
    // An idRangeOffset of 4 in the second of three segments skips its own word and the one after
    // it and lands on the first array entry. The last segment has a delta of 3, so 0xFFFE + 3
    // wraps to 1 and 0xFFFF + 3 to 2: here 0xFFFF is a real character.
    return format4({{0x41, 0x44, delta(0x41, 1), 0}, {0x61, 0x62, 0, 4}, {0xFFFE, 0xFFFF, delta(0xFFFE, 1), 0}},
                   {4, 4});
}

using Ranges = LibraryTest;

TEST_F(Ranges, ReversedRangeIsRefusedAndWritesNothing) {
    MemoryFont font(rangeFont(rangeSubtable()));
    const std::uint8_t handle = registered(font);
    CapturedStream s;
    EXPECT_FALSE(tovanttlib_DownloadCharacter(s, handle, "R", 0x42, 0x41));
    EXPECT_EQ(tovanttlib_GetLastError(), EInvalidCharRange);
    EXPECT_TRUE(s.written().empty());
}

TEST_F(Ranges, MappedCodesOfTheRangeInOneRun) {
    struct Case {
        const char* name;
        std::uint16_t first, last;
        Sent expected;
    };
    const Case cases[] = {
        {"single code", 0x42, 0x42, {{0x42, 2}}},
        {"a block", 0x0000, 0x00FF, {{0x41, 1}, {0x42, 2}, {0x43, 3}, {0x44, 4}, {0x61, 4}, {0x62, 4}}},
        {"the last block ends after 0xFFFF", 0xFF00, 0xFFFF, {{0xFFFE, 1}, {0xFFFF, 2}}},
        {"every code", 0x0000, 0xFFFF,
         {{0x41, 1}, {0x42, 2}, {0x43, 3}, {0x44, 4}, {0x61, 4}, {0x62, 4}, {0xFFFE, 1}, {0xFFFF, 2}}},
    };
    for (const Case& c : cases) {
        MemoryFont font(rangeFont(rangeSubtable()));
        const std::uint8_t handle = registered(font);
        CapturedStream s;
        ASSERT_TRUE(tovanttlib_DownloadCharacter(s, handle, "Range", c.first, c.last)) << c.name;
        const Bytes written = s.written();
        // Components follow their composite; here only the characters asked for by code count.
        Sent byCode;
        for (const CodeGlyph& sent : codesAndGlyphs(written)) {
            // Components are sent under the code 0xFFFF, so in a range that ends earlier this code
            // cannot be a character and is left out.
            if (sent.first != 0xFFFF || c.last == 0xFFFF) byCode.push_back(sent);
        }
        // Where the range includes 0xFFFF, only the glyph tells a character from a component. The
        // character map gives that code glyph 2, so a pair with another glyph is dropped.
        if (c.last == 0xFFFF) std::erase_if(byCode, [](const CodeGlyph& g) { return g.first == 0xFFFF && g.second != 2; });
        EXPECT_EQ(byCode, c.expected) << c.name;
        const Bytes begin = beginCharactersBytes("Range");
        EXPECT_TRUE(std::equal(begin.begin(), begin.end(), written.begin())) << c.name;
        // The operator 0x54 closes a run of characters, so it has to be the last byte of a
        // complete download.
        EXPECT_EQ(written.back(), 0x54) << c.name;
        ASSERT_TRUE(tovanttlib_RemoveFont(handle));
    }
}

TEST_F(Ranges, RangeWithoutMappedCodesWritesNothing) {
    MemoryFont font(rangeFont(rangeSubtable()));
    const std::uint8_t handle = registered(font);
    CapturedStream s;
    // A range with nothing to send is a success, not an error, and does not even open a run. A
    // whole-font download differs here: it writes the empty run.
    EXPECT_TRUE(tovanttlib_DownloadCharacter(s, handle, "R", 0x4E00, 0x4FFF));
    EXPECT_TRUE(s.written().empty());
}

TEST_F(Ranges, SharedGlyphIsSentPerCodeWithItsComponentsOnce) {
    MemoryFont font(rangeFont(rangeSubtable()));
    const std::uint8_t handle = registered(font);
    CapturedStream s;
    // Only 0x61 and 0x62 are mapped in this range, both to glyph 4. Its components 1 and 2 have
    // not been sent under codes of their own, so they follow the first use as 0xFFFF; at 0x62 they
    // are already there and only the composite is repeated.
    ASSERT_TRUE(tovanttlib_DownloadCharacter(s, handle, "R", 0x60, 0x63));
    const Bytes expected = cat({beginCharactersBytes("R"),
                                characterOperator(0x61, class1Record(4, compositeOutline({{1}, {2}}))),
                                characterOperator(0xFFFF, class1Record(1, simpleOutline(12))),
                                characterOperator(0xFFFF, class1Record(2, simpleOutline(14))),
                                characterOperator(0x62, class1Record(4, compositeOutline({{1}, {2}}))), endCharactersBytes});
    EXPECT_EQ(s.written(), expected) << firstDifference(s.written(), expected);
}

TEST_F(Ranges, FailingCharacterEndsTheRunAtOnce) {
    SfntBuilder builder = rangeFont(rangeSubtable());
    // Entries of this loca table have 2 bytes, and entry 3 is both the end of glyph 2 and the
    // start of glyph 3. The short form stores half the offset, so 0x7FFF means byte 65534.
    poke16(builder.data("loca"), 2 * 3, 0x7FFF);  // glyph 2 ends far past glyf, glyph 3 starts there
    MemoryFont font(builder);
    // Registration still succeeds, as the damage shows only when glyph 2 is fetched.
    const std::uint8_t handle = registered(font);
    CapturedStream s;
    EXPECT_FALSE(tovanttlib_DownloadCharacter(s, handle, "R", 0x41, 0x44));
    EXPECT_EQ(tovanttlib_GetLastError(), EInvalidFont);
    // Code 0x41 went out before the fault, 0x42 fails, and 0x43 and 0x44 are not tried. The bytes
    // already written stay in the stream, but the run is not closed.
    EXPECT_EQ(codesAndGlyphs(s.written()), (Sent{{0x41, 1}}));
    EXPECT_NE(s.written().back(), 0x54);
}

TEST_F(Ranges, WholeFontIsHeaderHeaderCharactersAndEveryMappedCode) {
    // 0x30..0x31 map to glyphs above the last (5, 6) and are skipped; the closing segment
    // maps 0xFFFF to glyph 0.
    const Bytes subtable = format4({{0x30, 0x31, delta(0x30, 5), 0}, {0x41, 0x42, delta(0x41, 1), 0},
                                    {0x61, 0x62, 0, 4}, {0xFFFF, 0xFFFF, 1, 0}},
                                   {3, 0});
    MemoryFont font(rangeFont(subtable));
    const std::uint8_t handle = registered(font);
    CapturedStream s;
    ASSERT_TRUE(tovanttlib_DownloadFont(s, handle, "Whole"));
    // The first pair is glyph 0, sent with the header. Code 0x62 is missing because its array
    // entry is 0. Glyph 3 is a composite of glyph 1, which went out as 0x41 and so is not sent
    // again as a component.
    EXPECT_EQ(codesAndGlyphs(s.written()), (Sent{{0xFFFF, 0}, {0x41, 1}, {0x42, 2}, {0x61, 3}}));
    // The header, then two runs of characters.
    const Bytes codes = operatorCodes(s.written());
    EXPECT_EQ(codes.front(), 0x4F);
    // Read from the end of the header, 0x51: a run opened by 0x52 with one character 0x53 and
    // closed by 0x54, then a second run with three characters for 0x41, 0x42 and 0x61.
    EXPECT_EQ(Bytes(codes.end() - 9, codes.end()), (Bytes{0x51, 0x52, 0x53, 0x54, 0x52, 0x53, 0x53, 0x53, 0x54}));
}

TEST_F(Ranges, WholeFontThatMapsNothingStillOpensAndClosesItsRun) {
    // Both codes have array entries of 0, and 0xFFFF plus 1 wraps to 0, so no code has a glyph.
    const Bytes subtable = format4({{0x41, 0x42, 0, 4}, {0xFFFF, 0xFFFF, 1, 0}}, {0, 0});
    MemoryFont font(rangeFont(subtable));
    const std::uint8_t handle = registered(font);
    CapturedStream s;
    ASSERT_TRUE(tovanttlib_DownloadFont(s, handle, "Empty"));
    const Bytes expected = cat({beginCharactersBytes("Empty"), endCharactersBytes});
    const Bytes written = s.written();
    // The check comes first because stepping back by more bytes than were written would leave the
    // buffer.
    ASSERT_GE(written.size(), expected.size());
    EXPECT_EQ(Bytes(written.end() - static_cast<std::ptrdiff_t>(expected.size()), written.end()), expected);
    EXPECT_EQ(codesAndGlyphs(written), (Sent{{0xFFFF, 0}}));
}

// idRangeOffset entries that point past the copied subtable give no glyph, in the walk
// as in the lookup of a single code.
TEST_F(Ranges, GlyphIdsOutsideTheCharacterMapCountAsUnmapped) {
    const Bytes subtable = format4({{0x41, 0x43, 0, 4}, {0xFFFF, 0xFFFF, 1, 0}}, {2});  // 'B' and 'C' point past the end
    MemoryFont font(rangeFont(subtable));
    const std::uint8_t handle = registered(font);
    CapturedStream whole;
    ASSERT_TRUE(tovanttlib_DownloadFont(whole, handle, "W"));
    EXPECT_EQ(codesAndGlyphs(whole.written()), (Sent{{0xFFFF, 0}, {0x41, 2}}));
    CapturedStream range;
    ASSERT_TRUE(tovanttlib_DownloadCharacter(range, handle, "W", 0x41, 0x43));
    EXPECT_EQ(codesAndGlyphs(range.written()), (Sent{{0x41, 2}}));
}

// Segments out of order or overlapping: each code gets what the lookup of that one code
// gives, in the range download as in the bit set of mapped codes.
TEST_F(Ranges, UnorderedSegmentsFollowTheLookupOfEachCode) {
    // The first map has its segments in descending order. In the second, 0x44 and 0x45 lie in both
    // segments and the later one gives them glyphs 3 and 4; 0x46 to 0x48 would get 6 to 8, above
    // the last glyph, and count as unmapped.
    const Bytes subtables[] = {
        format4({{0x50, 0x52, delta(0x50, 1), 0}, {0x41, 0x43, delta(0x41, 2), 0}, {0xFFFF, 0xFFFF, 1, 0}}),
        format4({{0x41, 0x48, delta(0x41, 1), 0}, {0x44, 0x45, delta(0x44, 3), 0}, {0xFFFF, 0xFFFF, 1, 0}}),
    };
    for (const Bytes& subtable : subtables) {
        MemoryFont font(rangeFont(subtable));
        const std::uint8_t handle = registered(font);
        const FontRecord* record = recordOf(handle);
        // Makes sure that the maps really are out of order; with ascending segments the test would
        // pass without touching the case it is for.
        ASSERT_FALSE(segmentsAscending(subtableOf(record->cmapInfo)));
        Sent expected;
        std::vector<std::uint8_t> expectedBits(codeBitSetBytes, 0);
        for (std::uint32_t code = 0; code <= 0xFFFF; ++code) {
            // The expected list and bit set come from looking up each code by itself, so the two
            // library calls below are measured against the same source.
            const std::uint16_t glyph =
                codeToGlyph(static_cast<std::uint16_t>(code), cmapViewOf(record->cmapInfo), record->lastGlyph);
            if (glyph == 0) continue;
            expected.emplace_back(static_cast<std::uint16_t>(code), glyph);
            expectedBits[code / 8] |= static_cast<std::uint8_t>(1u << (code % 8));
        }
        // An empty expectation would be met by a download that sends nothing.
        ASSERT_FALSE(expected.empty());
        CapturedStream s;
        ASSERT_TRUE(tovanttlib_DownloadCharacter(s, handle, "U", 0, 0xFFFF));
        Sent byCode;
        for (const CodeGlyph& sent : codesAndGlyphs(s.written())) {
            // Both maps take 0xFFFF to glyph 0, so a pair with this code can only be a component
            // and no character is lost.
            if (sent.first != 0xFFFF) byCode.push_back(sent);
        }
        EXPECT_EQ(byCode, expected);
        std::vector<std::uint8_t> bits(codeBitSetBytes);
        ASSERT_TRUE(tovanttlib_GetMappedCodes(handle, bits.data()));
        EXPECT_EQ(bits, expectedBits);
        ASSERT_TRUE(tovanttlib_RemoveFont(handle));
    }
}

using Coverage = LibraryTest;

TEST_F(Coverage, MappedCodesAreExactlyTheCodesARangeDownloadSends) {
    // 0x30 maps above the last glyph, 'a' to 0 through its glyph id, 0xFFFF to 0 through its delta.
    const Bytes subtable = format4({{0x30, 0x30, delta(0x30, 9), 0}, {0x41, 0x42, delta(0x41, 1), 0},
                                    {0x61, 0x62, 0, 4}, {0xFFFF, 0xFFFF, 1, 0}},
                                   {0, 3});
    MemoryFont font(rangeFont(subtable));
    const std::uint8_t handle = registered(font);
    // The buffer starts with bits set, which would show up as mapped codes if the call only added
    // its own bits and did not clear the rest.
    std::vector<std::uint8_t> bits(codeBitSetBytes, 0xEE);
    ASSERT_TRUE(tovanttlib_GetMappedCodes(handle, bits.data()));
    std::vector<std::uint16_t> mapped;
    for (std::uint32_t code = 0; code <= 0xFFFF; ++code) {
        if (bits[code / 8] & (1u << (code % 8))) mapped.push_back(static_cast<std::uint16_t>(code));
    }
    // Code 0x30 is out because glyph 9 is above the last glyph, 4, and 0x62 is in through the
    // second array entry, glyph 3.
    EXPECT_EQ(mapped, (std::vector<std::uint16_t>{0x41, 0x42, 0x62}));
    CapturedStream s;
    ASSERT_TRUE(tovanttlib_DownloadCharacter(s, handle, "C", 0, 0xFFFF));
    std::vector<std::uint16_t> sent;
    for (const auto& [code, glyph] : codesAndGlyphs(s.written())) {
        if (code != 0xFFFF) sent.push_back(code);
    }
    EXPECT_EQ(sent, mapped);
}

TEST_F(Coverage, NullBitSetAndUnknownHandleAreRefused) {
    MemoryFont font(rangeFont(rangeSubtable()));
    const std::uint8_t handle = registered(font);
    EXPECT_FALSE(tovanttlib_GetMappedCodes(handle, nullptr));
    EXPECT_EQ(tovanttlib_GetLastError(), EInvalidWidthsPtr);
    std::vector<std::uint8_t> bits(codeBitSetBytes, 0xEE);
    // Only one font is registered, so the next handle number belongs to none.
    EXPECT_FALSE(tovanttlib_GetMappedCodes(static_cast<std::uint8_t>(handle + 1), bits.data()));
    EXPECT_EQ(tovanttlib_GetLastError(), EInvalidFontHandle);
    // A refusal must not touch the caller's buffer, so the fill pattern is still complete.
    EXPECT_EQ(bits, std::vector<std::uint8_t>(codeBitSetBytes, 0xEE));
}

// A font with every kind of character and an optional table of each kind, for the faults.
SfntBuilder everythingFont() {
    SfntBuilder font = rangeFont(rangeSubtable());
    font.set("cvt ", Bytes(6, 1)).set("fpgm", Bytes(9, 2)).set("prep", Bytes(4, 3));
    font.set("mort", mortTable({{1, 2}, {3, 4}}));
    setVerticalMetrics(font, 5, 3);
    // In the TrueType layout, byte 30 of maxp is the maximum component depth.
    poke16(font.data("maxp"), 30, 2);
    return font;
}

// Puts calls with different parameters behind one signature, so that the fault loop can run each
// of them alike. The result is the library's own success flag.
struct Download {
    const char* name;
    std::function<bool(Stream*, std::uint8_t)> call;
};

const Download downloads[] = {
    {"header", [](Stream* s, std::uint8_t h) { return tovanttlib_DownloadHeader(s, h, "F"); }},
    {"range", [](Stream* s, std::uint8_t h) { return tovanttlib_DownloadCharacter(s, h, "F", 0, 0xFFFF); }},
    {"whole font", [](Stream* s, std::uint8_t h) { return tovanttlib_DownloadFont(s, h, "F"); }},
};

enum class Fault { allocation, seek, read };

// Runs each download with the fault numbered 0, 1, ... until one completes: every failed
// run reports the fault's code and leaves the library holding exactly what registration
// gave it.
void eachFault(Fault kind, int expected) {
    using Ledger = MemoryLedger<0>;
    for (const Download& download : downloads) {
        MemoryFont font(everythingFont());
        FontInfo info{};
        ASSERT_TRUE(font.registerFont(info));
        FontRecord* record = findFontRecord(info.fontHandle);
        // The blocks that registration holds are the baseline; each run, failed or complete, has
        // to return to this number.
        const std::size_t blocks = Ledger::live.size();
        int faults = 0;
        // There is no end condition because the number of allocations, seeks or reads is not known
        // beforehand: the first run that completes has fewer of them than the fault number
        // requires.
        for (int fault = 0;; ++fault) {
            // A run that failed halfway has already marked glyphs as sent. Left alone, the marks
            // would make the next run skip components, and the fault number would then point to a
            // different step.
            clearBits(record->glyphsSent, record->lastGlyph);
            // All three switches are turned off first, as -1 matches no call number; only the kind
            // under test is then set.
            font.failSeekAt = font.failReadAt = Ledger::failAllocationAt = -1;
            // The counters go on from run to run, so the fault is set relative to their present
            // value: with 40 allocations made and fault 2, the one numbered 42 is refused.
            if (kind == Fault::allocation) Ledger::failAllocationAt = Ledger::allocations + fault;
            if (kind == Fault::seek) font.failSeekAt = font.seeks + fault;
            if (kind == Fault::read) font.failReadAt = font.reads + fault;
            CapturedStream s;
            const bool done = download.call(s, info.fontHandle);
            EXPECT_EQ(Ledger::live.size(), blocks) << download.name << " fault " << fault;
            if (done) break;
            ++faults;
            EXPECT_EQ(tovanttlib_GetLastError(), expected) << download.name << " fault " << fault;
            // Stops the loop if a download keeps failing whatever the fault number is.
            ASSERT_LT(fault, 1000) << download.name;
        }
        // The run that completed did not reach its fault, so the switch is still set and could
        // strike a later allocation, such as one in the next registration.
        Ledger::failAllocationAt = -1;
        // Shows that faults really struck: without it, a switch with no effect would let the first
        // run complete and the test pass.
        EXPECT_GT(faults, 2) << download.name;
        ASSERT_TRUE(tovanttlib_RemoveFont(info.fontHandle));
    }
}

// The three tests differ in the fault and in the code it must give, so a failed seek reported as a
// read error would not pass.
TEST_F(Ranges, EachRefusedAllocationFailsTheDownloadAndLeavesNothing) { eachFault(Fault::allocation, EMemAllocError); }
TEST_F(Ranges, EachFailedSeekFailsTheDownloadAndLeavesNothing) { eachFault(Fault::seek, ESeekError); }
TEST_F(Ranges, EachFailedReadFailsTheDownloadAndLeavesNothing) { eachFault(Fault::read, EReadError); }

}  // namespace
}  // namespace tovan::testing
