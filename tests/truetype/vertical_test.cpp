// The vertical substitution pairs: the mort template a registration insists on, the
// fields it leaves free, the pair buffer with its end marker, and the pair lookup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "truetype/characters.h"
#include "truetype/vertical.h"
#include "libraryfixture.h"

namespace tovan::testing {
namespace {

using Pairs = std::vector<std::pair<std::uint16_t, std::uint16_t>>;

// The bytes replace the mort table as given, so a test can break them first and registration meets
// the broken table.
SfntBuilder fontWithMort(Bytes mort) {
    SfntBuilder font = minimalFont();
    font.set("mort", std::move(mort));
    return font;
}

// Pair i is glyph i with form 1, so the list ascends by glyph and a pair's glyph tells its index.
Pairs manyPairs(std::size_t count) {
    Pairs pairs;
    for (std::size_t i = 0; i < count; ++i) pairs.emplace_back(static_cast<std::uint16_t>(i), 1);
    return pairs;
}

// One field to overwrite: the offset counts bytes from the start of the mort table, the width is 2
// or 4 bytes.
struct FieldChange {
    const char* name;
    std::size_t offset;
    int width;
    std::uint32_t value;
};

using VerticalPairs = LibraryTest;

// Each case changes a single field of a table that is otherwise accepted, so the refusal can only
// come from that field.
TEST_F(VerticalPairs, RefusesAnyMortTableOfAnotherShape) {
    const FieldChange changes[] = {
        {"version 2", 0, 4, 0x00020000},
        {"two chains", 4, 4, 2},
        {"defaultFlags", 8, 4, 3},
        {"four feature entries", 16, 2, 4},
        {"two subtables", 18, 2, 2},
        {"feature 1 type", 20, 2, 1},
        {"feature 1 setting", 22, 2, 1},
        {"feature 1 enableFlags", 24, 4, 0},
        {"feature 1 disableFlags", 28, 4, 0xFFFFFFFE},
        {"feature 2 type", 32, 2, 4},
        {"feature 2 setting", 34, 2, 0},
        {"feature 2 enableFlags", 36, 4, 1},
        {"feature 2 disableFlags", 40, 4, 0xFFFFFFFF},
        {"feature 3 type", 44, 2, 9},
        {"feature 3 setting", 46, 2, 1},
        {"feature 3 enableFlags", 48, 4, 1},
        {"feature 3 disableFlags", 52, 4, 1},
        {"coverage without the vertical bit", 58, 2, 0x0004},
        {"contextual subtable", 58, 2, 0x8001},
        {"ligature subtable", 58, 2, 0x8002},
        {"subFeatureFlags", 60, 4, 2},
        {"lookup format 2", 64, 2, 2},
        {"unitSize 6", 66, 2, 6},
        {"no pairs", 68, 2, 0},
        {"more pairs than the table holds", 68, 2, 3},
    };
    for (const FieldChange& c : changes) {
        // A new table for each case keeps the changes from adding up. The pairs start at byte 76
        // and two of them end at 84, so the case that claims three pairs needs 88 bytes and runs
        // past the end.
        Bytes mort = mortTable({{1, 2}, {2, 3}});
        c.width == 4 ? poke32(mort, c.offset, c.value) : poke16(mort, c.offset, static_cast<std::uint16_t>(c.value));
        MemoryFont font(fontWithMort(mort));
        FontInfo info{};
        EXPECT_FALSE(font.registerFont(info)) << c.name;
        EXPECT_EQ(tovanttlib_GetLastError(), EInvalidFont) << c.name;
        // Whichever field stops the registration, a refusal may leave nothing live in the ledger.
        EXPECT_TRUE(Ledger::live.empty()) << c.name;
    }
}

TEST_F(VerticalPairs, RefusesTablesTooShortForTheirPairs) {
    struct Case {
        const char* name;
        Bytes mort;
        // The length the font's table directory will state for mort, whatever the number of bytes
        // stored.
        std::uint32_t length;
    } cases[] = {
        {"template only", mortTable({{1, 2}}), 76},
        {"one byte short of its pairs", mortTable({{1, 2}, {2, 3}}), 76 + 8 - 1},
        {"16,383 pairs", mortTable(manyPairs(16383)), 76 + 4 * 16383},
    };
    for (const Case& c : cases) {
        SfntBuilder builder = fontWithMort(c.mort);
        // Only the stated length changes and the bytes stay whole, so the refusal must come from
        // comparing lengths, not from a failed read. The 16,383 pairs state their full length and
        // are still refused: with the end marker they would take 16384 x 4 = 65536 bytes, one more
        // than 16 bits can count.
        builder.entry("mort").length = c.length;
        MemoryFont font(builder);
        FontInfo info{};
        EXPECT_FALSE(font.registerFont(info)) << c.name;
        EXPECT_EQ(tovanttlib_GetLastError(), EInvalidFont) << c.name;
    }
}

// Registers the font and gives the pair buffer of its record.
Bytes pairBufferOf(MemoryFont& font, const VerticalSubstitution** vertSubst = nullptr) {
    FontInfo info{};
    EXPECT_TRUE(font.registerFont(info)) << "error " << tovanttlib_GetLastError();
    const FontRecord* record = findFontRecord(info.fontHandle);
    // EXPECT_TRUE does not end the function, so a failed registration still arrives here. The
    // empty result leaves the caller's pointer unset, which is why callers start it at nullptr and
    // assert on it.
    if (!record || !record->vertSubst.pairs) return {};
    // This points into the font's record, not to a copy, so it is of use only while the font stays
    // registered.
    if (vertSubst) *vertSubst = &record->vertSubst;
    return Bytes(record->vertSubst.pairs, record->vertSubst.pairs + record->vertSubst.pairBytes);
}

TEST_F(VerticalPairs, KeepsThePairsAsStoredWithAnEndMarker) {
    // Glyph indices beyond the font's glyphs are not compared at registration.
    MemoryFont font(fontWithMort(mortTable({{0x0010, 0x0200}, {0x7000, 0x0003}})));
    const VerticalSubstitution* vertSubst = nullptr;
    EXPECT_EQ(pairBufferOf(font, &vertSubst),
              (Bytes{0x00, 0x10, 0x02, 0x00, 0x70, 0x00, 0x00, 0x03, 0xFF, 0xFF, 0xFF, 0xFF}));
    ASSERT_NE(vertSubst, nullptr);
    // The count leaves the end marker out while the byte size includes it: 2 x 4 + 4 = 12.
    EXPECT_EQ(vertSubst->pairCount, 2);
    EXPECT_EQ(vertSubst->pairBytes, 12);
}

TEST_F(VerticalPairs, LeavesTheFreeFieldsUnread) {
    Bytes mort = mortTable({{1, 2}});
    poke32(mort, 12, 0xFFFFFFFF);  // chainLength
    poke16(mort, 56, 0);           // subtable length
    poke16(mort, 70, 0);           // searchRange, entrySelector, rangeShift
    poke16(mort, 72, 0xFFFF);
    poke16(mort, 74, 7);
    // The pair count in the table, not the table's length, decides how much is kept: one pair and
    // the marker make 8 bytes, with no 0xEE among them.
    mort.resize(mort.size() + 40, 0xEE);  // and bytes after the pairs
    MemoryFont font(fontWithMort(mort));
    EXPECT_EQ(pairBufferOf(font), (Bytes{0, 1, 0, 2, 0xFF, 0xFF, 0xFF, 0xFF}));
}

// The largest list accepted: 16382 x 4 bytes of pairs and 4 of end marker make 65532, the last
// multiple of 4 that fits in 16 bits.
TEST_F(VerticalPairs, HoldsUpTo16382Pairs) {
    MemoryFont font(fontWithMort(mortTable(manyPairs(16382))));
    const VerticalSubstitution* vertSubst = nullptr;
    const Bytes buffer = pairBufferOf(font, &vertSubst);
    ASSERT_NE(vertSubst, nullptr);
    EXPECT_EQ(vertSubst->pairCount, 16382);
    EXPECT_EQ(vertSubst->pairBytes, 65532);
    // This has to stop the test on a mismatch, since the next lines read at fixed places near the
    // buffer's end.
    ASSERT_EQ(buffer.size(), 65532u);
    // The last pair, index 16381, begins with its own index as its glyph, which shows that the
    // copy reached the end without wrapping.
    EXPECT_EQ(peek16(buffer.data(), 4 * 16381), 16381);
    EXPECT_EQ(Bytes(buffer.end() - 4, buffer.end()), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
}

// A missing mort table is no error, unlike a malformed one: registration succeeds and the record
// holds a null buffer with both sizes 0.
TEST_F(VerticalPairs, AFontWithoutMortHasNoPairs) {
    MemoryFont font(minimalFont());
    FontInfo info{};
    ASSERT_TRUE(font.registerFont(info));
    const VerticalSubstitution& vertSubst = findFontRecord(info.fontHandle)->vertSubst;
    EXPECT_EQ(vertSubst.pairCount, 0);
    EXPECT_EQ(vertSubst.pairBytes, 0);
    EXPECT_EQ(vertSubst.pairs, nullptr);
}

// The count a caller asks for to tell whether a font has vertical forms at all.
TEST_F(VerticalPairs, TheCountOfPairsIsTheMortTablesOrNoneAndNeedsAFontAndAPlace) {
    MemoryFont withPairs(fontWithMort(mortTable({{1, 2}, {3, 4}, {5, 6}})));
    MemoryFont without(minimalFont());
    const std::uint8_t pairsHandle = registered(withPairs);
    const std::uint8_t noPairsHandle = registered(without);
    std::uint16_t count = 0xEEEE;
    EXPECT_TRUE(tovanttlib_GetVerticalPairCount(pairsHandle, &count));
    EXPECT_EQ(count, 3);
    // The count still holds 3 from the call before, so reading 0 proves that the call wrote it.
    EXPECT_TRUE(tovanttlib_GetVerticalPairCount(noPairsHandle, &count));
    EXPECT_EQ(count, 0);

    count = 0xEEEE;
    EXPECT_FALSE(tovanttlib_GetVerticalPairCount(pairsHandle, nullptr));
    EXPECT_EQ(tovanttlib_GetLastError(), EInvalidFontInfoPointer);
    // The second font was registered last, so the handle after its own belongs to no font.
    EXPECT_FALSE(tovanttlib_GetVerticalPairCount(static_cast<std::uint8_t>(noPairsHandle + 1), &count));
    EXPECT_EQ(tovanttlib_GetLastError(), EInvalidFontHandle);
    EXPECT_EQ(count, 0xEEEE) << "a failed call leaves the count as it was";
}

// Pairs in ascending order of glyph are searched by halving; the search finds what the
// search from the start finds, a glyph that repeats included.
TEST(GetVerticalGlyph, TakesTheFirstPairStartingWithTheGlyphInEitherOrder) {
    // Glyph 0x0010 stands twice, with forms 0x0200 and 0x0300. Halving three pairs meets the
    // second of them first, at index 1, and must go on to the left to give 0x0200.
    const Bytes pairs{0x00, 0x10, 0x02, 0x00, 0x00, 0x10, 0x03, 0x00, 0x00, 0x20, 0x00, 0x21, 0xFF, 0xFF, 0xFF, 0xFF};
    const struct {
        std::uint16_t pairCount;
        std::uint16_t glyph;
        std::uint16_t expected;
    } cases[] = {
        {3, 0x0010, 0x0200},
        {3, 0x0020, 0x0021},
        {3, 0x0030, 0x0030},  // no pair: unchanged
        {3, 0x0000, 0x0000},  // below the first pair
        {3, 0xFFFF, 0xFFFF},  // the end marker is not a pair
        {3, 0x0200, 0x0200},  // substitutes are not looked up
        {2, 0x0020, 0x0020},  // only pairCount pairs are looked at
        {1, 0x0010, 0x0200},
    };
    // The pairs ascend by glyph, which halving requires, so both orders must give the same
    // answers.
    for (const PairOrder order : {PairOrder::asStored, PairOrder::byGlyph}) {
        for (const auto& c : cases) {
            EXPECT_EQ(getVerticalGlyph(c.pairCount, pairs.data(), c.glyph, order), c.expected)
                << c.glyph << " of " << c.pairCount << (order == PairOrder::byGlyph ? " by halving" : "");
        }
    }
}

TEST(GetVerticalGlyph, HalvingFindsEveryGlyphOfALongListAndNothingBetween) {
    // Glyphs 3, 6, ..., 3000 with the form 0x8000 + glyph.
    Bytes pairs;
    for (std::uint16_t g = 3; g <= 3000; g += 3) {
        put16(pairs, g);
        put16(pairs, static_cast<std::uint16_t>(0x8000 + g));
    }
    // 4000 bytes make 1000 pairs. No end marker follows them here, so the count alone has to keep
    // the search inside the buffer.
    const auto count = static_cast<std::uint16_t>(pairs.size() / 4);
    // The range takes in glyphs below the first pair and above the last: 6 gives 0x8006, 7 stays
    // 7, and 3003 stays itself although it is a multiple of 3.
    for (std::uint32_t g = 0; g <= 3003; ++g) {
        const auto glyph = static_cast<std::uint16_t>(g);
        const std::uint16_t expected = g % 3 == 0 && g >= 3 && g <= 3000 ? static_cast<std::uint16_t>(0x8000 + g) : glyph;
        ASSERT_EQ(getVerticalGlyph(count, pairs.data(), glyph, PairOrder::byGlyph), expected) << g;
    }
}

// A mort table's pairs are searched by halving only when they stand in ascending order of
// glyph; others keep the search from the start, which finds the first pair of a glyph.
TEST_F(VerticalPairs, RecordsWhetherTheMortPairsStandInGlyphOrder) {
    // In the last case only the final pair breaks the order, so the check has to reach it. Halving
    // would look for glyph 0 to the left of the middle, miss the pair at the end and return 0
    // instead of 3.
    const struct {
        const char* name;
        Pairs pairs;
        PairOrder order;
        std::vector<std::pair<std::uint16_t, std::uint16_t>> forms;  // glyph, its form
    } cases[] = {
        {"ascending", {{1, 5}, {2, 6}, {3, 7}}, PairOrder::byGlyph, {{1, 5}, {2, 6}, {3, 7}, {4, 4}}},
        {"a glyph repeated in order", {{1, 5}, {2, 6}, {2, 7}, {3, 4}}, PairOrder::byGlyph, {{2, 6}, {3, 4}}},
        {"one pair", {{2, 3}}, PairOrder::byGlyph, {{2, 3}, {1, 1}}},
        {"out of order", {{3, 1}, {1, 2}, {2, 3}}, PairOrder::asStored, {{1, 2}, {2, 3}, {3, 1}}},
        {"out of order at the end", {{1, 2}, {2, 3}, {0, 3}}, PairOrder::asStored, {{0, 3}, {1, 2}, {2, 3}}},
    };
    for (const auto& c : cases) {
        SfntBuilder builder = fontWithMort(mortTable(c.pairs));
        // Eight glyphs, 0 to 7, cover the highest form used, 7; a form beyond the last glyph would
        // make the lookup fail.
        setGlyphs(builder, std::vector<Bytes>(8, simpleOutline(10)));
        MemoryFont font(builder);
        FontInfo info{};
        ASSERT_TRUE(font.registerFont(info)) << c.name;
        const FontRecord& record = *findFontRecord(info.fontHandle);
        EXPECT_EQ(record.vertSubst.order, c.order) << c.name;
        for (const auto& [glyph, expected] : c.forms) {
            // No case expects form 0, so a lookup that succeeds without writing its result is
            // noticed.
            std::uint16_t form = 0;
            ASSERT_TRUE(verticalFormOf(record, glyph, form)) << c.name;
            EXPECT_EQ(form, expected) << c.name << ": glyph " << glyph;
        }
        // The record reference above ends with this call, so it comes after the last lookup.
        ASSERT_TRUE(tovanttlib_RemoveFont(info.fontHandle));
    }
}

}  // namespace
}  // namespace tovan::testing
