// The width query on built fonts: the scaling and its integer arithmetic, sizes that have
// no whole value of their own, the codes each mapping keeps horizontal, fonts without
// vertical metrics, unmapped codes, vertical forms, the refusals before any entry is
// written, and a failed read part-way through a range.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "libraryfixture.h"

namespace tovan::testing {
namespace {

using Widths = std::vector<std::uint16_t>;

// What the query leaves in an entry it does not write.
constexpr std::uint16_t untouched = 0xBEEF;
// The em of the built fonts: at this size every width is the advance itself.
constexpr float oneEm = 2048;
// Advances of the built fonts: 1000 + glyph across, 2000 + glyph down (distinctMetrics).
constexpr std::uint16_t firstAdvanceHeight = 2000;

// Four glyphs with distinct advances, 'A' 'B' 'C' on glyphs 1 to 3 under the given Windows
// encoding (1, Unicode, gives mapping 590) and, with `vertical`, vertical metrics.
SfntBuilder widthFont(bool vertical = true, std::uint16_t encoding = 1, const Bytes& subtable = basicSubtable()) {
    SfntBuilder font = minimalFont(4);
    font.set("cmap", cmapTable({{3, encoding, subtable}})).set("hmtx", metricsTable(distinctMetrics(4), 4));
    if (vertical) setVerticalMetrics(font, 4, 4);
    return font;
}

class WidthQuery : public LibraryTest {
protected:
    // The widths of `first` to `last`; a refused query fails the test.
    static Widths widthsOf(std::uint8_t handle, float size, std::uint8_t vertical, std::uint8_t substitute,
                           std::uint16_t first, std::uint16_t last) {
        Widths widths(std::size_t{last} - first + 1, untouched);
        EXPECT_TRUE(tovanttlib_GetWidths(handle, size, vertical, substitute, first, last, widths.data()))
            << "error " << tovanttlib_GetLastError();
        return widths;
    }
};

TEST_F(WidthQuery, WidthIsTheSizesIntegerPartTimesTheAdvanceOverTheEm) {
    struct Case {
        const char* name;
        std::uint16_t advance;
        std::uint16_t unitsPerEm;
        float size;
        std::uint16_t width;
    };
    const Case cases[] = {
        {"12 x 1000 / 2048", 1000, 2048, 12.0f, 5},
        {"size 12.9 counts as 12", 1000, 2048, 12.9f, 5},
        {"size 0.5 counts as 0", 1000, 2048, 0.5f, 0},
        {"size 0", 1000, 2048, 0.0f, 0},
        {"a size of one em gives the advance", 1000, 2048, 2048.0f, 1000},
        {"the quotient keeps its low 16 bits", 1000, 1, 100.0f, 100000 & 0xFFFF},
        {"the product keeps its low 32 bits", 65535, 1, 65538.0f, 65534},  // 65538 x 65535 = 2^32 + 65534
        {"the largest size below 2^31", 1000, 2048, 2147483520.0f, 65473},
    };
    for (const Case& c : cases) {
        SfntBuilder builder = widthFont(false);
        builder.set("head", headTable(0, c.unitsPerEm)).set("hmtx", metricsTable({{9, 0}, {c.advance, 0}, {9, 0}, {9, 0}}, 4));
        MemoryFont font(builder);
        const std::uint8_t handle = registered(font);
        EXPECT_EQ(widthsOf(handle, c.size, 0, 0, 'A', 'A'), Widths{c.width}) << c.name;
        ASSERT_TRUE(tovanttlib_RemoveFont(handle));
    }
}

// No size makes the conversion to an integer undefined: sizes below zero or not a number
// measure 0, sizes whose integer part needs more than 31 bits are refused.
TEST_F(WidthQuery, SizesWithoutAWholeValueGiveZeroOrAreRefused) {
    struct Case {
        const char* name;
        float size;
        bool refused;
    };
    const Case cases[] = {
        {"not a number", std::numeric_limits<float>::quiet_NaN(), false},
        {"minus infinity", -std::numeric_limits<float>::infinity(), false},
        {"-0.5", -0.5f, false},
        {"-3", -3.0f, false},
        {"the lowest float", -FLT_MAX, false},
        {"infinity", std::numeric_limits<float>::infinity(), true},
        {"1e10", 1e10f, true},
        {"the largest float", FLT_MAX, true},
        {"2^31", 2147483648.0f, true},
    };
    MemoryFont font(widthFont());
    const std::uint8_t handle = registered(font);
    for (const Case& c : cases) {
        for (const std::uint8_t vertical : {0, 1}) {
            Widths widths(3, untouched);
            const bool answered = tovanttlib_GetWidths(handle, c.size, vertical, 0, 'A', 'C', widths.data());
            EXPECT_EQ(answered, !c.refused) << c.name;
            if (c.refused) {
                EXPECT_EQ(tovanttlib_GetLastError(), EInvalidFont) << c.name;
                EXPECT_EQ(widths, Widths(3, untouched)) << c.name;
            } else {
                EXPECT_EQ(widths, Widths(3, 0)) << c.name;
            }
        }
    }
}

// Each check fails before any entry is written; the first failing check names the error.
TEST_F(WidthQuery, RefusalsWriteNoEntry) {
    MemoryFont font(widthFont());
    const std::uint8_t handle = registered(font);
    MemoryFont removed(widthFont());
    const std::uint8_t removedHandle = registered(removed);
    ASSERT_TRUE(tovanttlib_RemoveFont(removedHandle));
    SfntBuilder noEm = widthFont();
    noEm.set("head", headTable(0, 0));
    MemoryFont emptyEm(noEm);
    const std::uint8_t emptyEmHandle = registered(emptyEm);

    struct Case {
        const char* name;
        bool noArray;
        std::uint8_t handle;
        std::uint16_t first;
        std::uint16_t last;
        int error;
    };
    const Case cases[] = {
        {"no array, before the range and the handle", true, 0, 'C', 'A', EInvalidWidthsPtr},
        {"reversed range, before the handle", false, 0, 'C', 'A', EInvalidCharRange},
        {"handle never given", false, 0, 'A', 'C', EInvalidFontHandle},
        {"handle of a removed font", false, removedHandle, 'A', 'C', EInvalidFontHandle},
        {"an em of 0 units", false, emptyEmHandle, 'A', 'C', EInvalidFont},
    };
    for (const Case& c : cases) {
        Widths widths(3, untouched);
        EXPECT_FALSE(tovanttlib_GetWidths(c.handle, 12.0f, 1, 1, c.first, c.last, c.noArray ? nullptr : widths.data()))
            << c.name;
        EXPECT_EQ(tovanttlib_GetLastError(), c.error) << c.name;
        EXPECT_EQ(widths, Widths(3, untouched)) << c.name;
    }
    EXPECT_EQ(widthsOf(handle, oneEm, 0, 0, 'A', 'A'), Widths{1001});
}

// Entry i is the width of code first + i, exactly one entry per code; a code the font
// does not map measures glyph 0.
TEST_F(WidthQuery, EachEntryHoldsItsCodesGlyphAndUnmappedCodesMeasureGlyphZero) {
    MemoryFont font(widthFont(false));
    const std::uint8_t handle = registered(font);
    Widths widths(7, untouched);
    ASSERT_TRUE(tovanttlib_GetWidths(handle, oneEm, 0, 0, '?', 'D', widths.data()));
    EXPECT_EQ(widths, (Widths{1000, 1000, 1001, 1002, 1003, 1000, untouched}));
}

// Codes where the answer turns from horizontal to vertical or back, from code 0 (horizontal)
// up to 0xFFFF, with the vertical flag set.
std::vector<std::uint32_t> turnsOf(const Widths& widths) {
    std::vector<std::uint32_t> turns;
    for (std::uint32_t code = 1; code < widths.size(); ++code) {
        if ((widths[code] >= firstAdvanceHeight) != (widths[code - 1] >= firstAdvanceHeight)) turns.push_back(code);
    }
    return turns;
}

TEST_F(WidthQuery, VerticalFlagTakesAdvanceHeightsOutsideTheCodesTheMappingKeepsHorizontal) {
    struct Case {
        const char* name;
        std::uint16_t encoding;
        std::uint32_t mapping;
        std::vector<std::uint32_t> turns;
    };
    const Case cases[] = {
        {"Unicode", 1, 590, {0x3000, 0xFB00, 0xFE30, 0xFE50, 0xFF00, 0xFF60, 0xFFE0, 0xFFE7, 0xFFFF}},
        {"ShiftJIS", 2, 619, {0x0100}},
        {"Symbol", 0, 621, {0x0100}},
    };
    for (const Case& c : cases) {
        MemoryFont font(widthFont(true, c.encoding));
        FontInfo info{};
        ASSERT_TRUE(font.registerFont(info)) << c.name;
        EXPECT_EQ(info.mapping, c.mapping) << c.name;

        const Widths down = widthsOf(info.fontHandle, oneEm, 1, 0, 0, 0xFFFF);
        EXPECT_LT(down[0], firstAdvanceHeight) << c.name;
        EXPECT_EQ(turnsOf(down), c.turns) << c.name;
        EXPECT_EQ(down['A'], 1001) << c.name;
        EXPECT_EQ(down[0x4E00], 2000) << c.name;  // unmapped: glyph 0's advance height

        const Widths across = widthsOf(info.fontHandle, oneEm, 0, 0, 0, 0xFFFF);
        EXPECT_TRUE(turnsOf(across).empty()) << c.name;
        EXPECT_LT(across[0], firstAdvanceHeight) << c.name;
        ASSERT_TRUE(tovanttlib_RemoveFont(info.fontHandle));
    }
}

TEST_F(WidthQuery, FontWithoutVerticalMetricsAnswersHorizontallyForEveryCode) {
    SfntBuilder noVertical = widthFont(false);
    SfntBuilder vheaAlone = widthFont(true);
    vheaAlone.remove("vmtx");
    for (const SfntBuilder* builder : {&noVertical, &vheaAlone}) {
        MemoryFont font(*builder);
        const std::uint8_t handle = registered(font);
        const Widths down = widthsOf(handle, oneEm, 1, 0, 0, 0xFFFF);
        EXPECT_EQ(down, widthsOf(handle, oneEm, 0, 0, 0, 0xFFFF));
        EXPECT_TRUE(turnsOf(down).empty());
        EXPECT_EQ(down[0x4E00], 1000);
        ASSERT_TRUE(tovanttlib_RemoveFont(handle));
    }
}

// 'A' and the ideograph 0x4E00 both map to glyph 1, whose vertical form is glyph 3: the
// flags choose the glyph and the advance independently, and the code decides the direction.
TEST_F(WidthQuery, SubstituteFlagMeasuresEachGlyphsVerticalForm) {
    const Bytes subtable = format4({{0x41, 0x43, static_cast<std::uint16_t>(1 - 0x41), 0},
                                    {0x4E00, 0x4E00, static_cast<std::uint16_t>(1 - 0x4E00), 0},
                                    {0xFFFF, 0xFFFF, 1, 0}});
    SfntBuilder builder = widthFont(true, 1, subtable);
    builder.set("mort", mortTable({{1, 3}}));
    MemoryFont font(builder);
    const std::uint8_t handle = registered(font);
    struct Case {
        std::uint8_t vertical;
        std::uint8_t substitute;
        std::uint16_t code;
        std::uint16_t width;
    };
    const Case cases[] = {
        {0, 0, 'A', 1001},    {0, 1, 'A', 1003},    {1, 1, 'A', 1003},     {1, 0, 0x4E00, 2001},
        {1, 1, 0x4E00, 2003}, {0, 1, 0x4E00, 1003}, {1, 1, 'B', 1002},     {0, 1, 0x4E01, 1000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(widthsOf(handle, oneEm, c.vertical, c.substitute, c.code, c.code), Widths{c.width})
            << "vertical " << int{c.vertical} << " substitute " << int{c.substitute} << " code " << c.code;
    }

    MemoryFont withoutPairs(widthFont(true, 1, subtable));
    EXPECT_EQ(widthsOf(registered(withoutPairs), oneEm, 1, 1, 0x4E00, 0x4E00), Widths{2001});
}

// The failing code and those after it keep what they held; the codes before it have their widths.
TEST_F(WidthQuery, FailureStopsAtItsCodeAndKeepsTheEntriesBefore) {
    enum class Fault { seek, read, substitute };
    struct Case {
        const char* name;
        Fault fault;
        int callOfCode;  // each code seeks and reads its advance, then its side bearing
        std::uint16_t failingCode;
        int error;
    };
    const Case cases[] = {
        {"seek to the advance", Fault::seek, 0, 'B', ESeekError},
        {"read of the advance", Fault::read, 0, 'B', EReadError},
        {"seek to the side bearing", Fault::seek, 1, 'B', ESeekError},
        {"read of the side bearing", Fault::read, 1, 'C', EReadError},
        {"read of the first code", Fault::read, 0, 'A', EReadError},
        {"vertical form beyond the last glyph", Fault::substitute, 0, 'B', EInvalidFont},
    };
    for (const Case& c : cases) {
        SfntBuilder builder = widthFont();
        if (c.fault == Fault::substitute) builder.set("mort", mortTable({{2, 9}}));
        MemoryFont font(builder);
        const std::uint8_t handle = registered(font);
        const int before = 2 * (c.failingCode - 'A') + c.callOfCode;
        if (c.fault == Fault::seek) font.failSeekAt = font.seeks + before;
        if (c.fault == Fault::read) font.failReadAt = font.reads + before;

        Widths widths(4, untouched);
        EXPECT_FALSE(tovanttlib_GetWidths(handle, oneEm, 0, 1, 'A', 'C', widths.data())) << c.name;
        EXPECT_EQ(tovanttlib_GetLastError(), c.error) << c.name;
        Widths expected(4, untouched);
        for (int code = 'A'; code < c.failingCode; ++code) expected[code - 'A'] = static_cast<std::uint16_t>(1001 + code - 'A');
        EXPECT_EQ(widths, expected) << c.name;
        ASSERT_TRUE(tovanttlib_RemoveFont(handle));
    }
}

}  // namespace
}  // namespace tovan::testing
