// The character map writer: a format 12 subtable's groups from runs of codes whose glyphs
// follow one another, its refusals, and the cmap table that holds a format 12 subtable
// beside the format 4 one only when the font maps a code above U+FFFF (so that a font of
// 16-bit codes keeps exactly its bytes).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sfnt/cmapwriter.h"
#include "sfnt/writer.h"

namespace tovan {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(const ByteBuffer& buffer) { return Bytes(buffer.data(), buffer.data() + buffer.size()); }

Bytes words(std::initializer_list<std::uint32_t> values, bool wide) {
    ByteBuffer out;
    for (const std::uint32_t v : values) wide ? put32(out, v) : put16(out, v);
    return bytesOf(out);
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(CmapWriter, Format12GroupsAreRunsOfCodesAndGlyphsAlike) {
    const std::vector<CodePointGlyph> codes = {
        {0x41, 1}, {0x42, 2}, {0x44, 3},               // a gap in the codes ends a group
        {0x1D400, 4}, {0x1D401, 5}, {0x1D402, 9},      // so does a jump of the glyph
        {0x1D403, 8},                                  // and a glyph going back
        {0x10FFFF, 0xFFFF},
    };
    ByteBuffer out;
    out.push_back(0xAA);  // appended after what the buffer holds
    ASSERT_TRUE(writeFormat12Subtable(out, codes));
    const Bytes expected = cat({{0xAA},
                                words({12, 0}, false),
                                words({16 + 12 * 6, 0, 6}, true),
                                words({0x41, 0x42, 1, 0x44, 0x44, 3, 0x1D400, 0x1D401, 4, 0x1D402, 0x1D402, 9,
                                       0x1D403, 0x1D403, 8, 0x10FFFF, 0x10FFFF, 0xFFFF},
                                      true)});
    EXPECT_EQ(bytesOf(out), expected);

    ByteBuffer none;
    ASSERT_TRUE(writeFormat12Subtable(none, {}));
    EXPECT_EQ(bytesOf(none), cat({words({12, 0}, false), words({16, 0, 0}, true)}));
}

TEST(CmapWriter, Format12RefusesCodesOutOfOrderOrPastTheLast) {
    const std::vector<std::vector<CodePointGlyph>> refused = {
        {{0x1D401, 1}, {0x1D400, 2}},
        {{0x1D400, 1}, {0x1D400, 2}},
        {{0x41, 1}, {0x110000, 2}},
    };
    for (const auto& codes : refused) {
        ByteBuffer out;
        EXPECT_FALSE(writeFormat12Subtable(out, codes));
        EXPECT_EQ(out.size(), 0u);
    }
}

TEST(CmapWriter, ACmapTableOfSixteenBitCodesHoldsFormat4Alone) {
    const std::vector<CodeGlyph> codes = {{0x41, 1}, {0x42, 2}};
    ByteBuffer format4;
    ASSERT_TRUE(writeFormat4Subtable(format4, codes));
    for (const std::uint16_t encoding : {0, 1}) {
        ByteBuffer out;
        ASSERT_EQ(writeCmapTable(out, encoding, codes, {}), CmapWrite::written);
        EXPECT_EQ(bytesOf(out), cat({words({0, 1, 3, encoding, 0, 12}, false), bytesOf(format4)}));
    }
}

TEST(CmapWriter, CodesAboveTheBmpAddAFullRepertoireSubtable) {
    const std::vector<CodeGlyph> codes = {{0x41, 1}, {0x42, 2}};
    const std::vector<CodePointGlyph> upper = {{0x10000, 3}, {0x20000, 4}};
    ByteBuffer format4, format12;
    ASSERT_TRUE(writeFormat4Subtable(format4, codes));
    // The full repertoire holds the BMP's codes too; 0x42 and 0x10000 are no run.
    ASSERT_TRUE(writeFormat12Subtable(format12, {{{0x41, 1}, {0x42, 2}, {0x10000, 3}, {0x20000, 4}}}));
    ByteBuffer out;
    ASSERT_EQ(writeCmapTable(out, 1, codes, upper), CmapWrite::written);
    const auto format12At = static_cast<std::uint32_t>(20 + format4.size());
    EXPECT_EQ(bytesOf(out), cat({words({0, 2, 3, 1, 0, 20, 3, 10}, false), words({format12At}, true), bytesOf(format4),
                                 bytesOf(format12)}));
}

TEST(CmapWriter, ACmapTableIsRefusedWholeAndWritesNothing) {
    std::vector<CodeGlyph> many;
    for (std::uint32_t code = 0; code < 0xFFFF; code += 2) many.push_back({static_cast<std::uint16_t>(code), 1});
    const std::vector<CodePointGlyph> upper = {{0x10000, 3}};
    ByteBuffer out;
    EXPECT_EQ(writeCmapTable(out, 1, many, upper), CmapWrite::tooManyCodes);
    EXPECT_EQ(writeCmapTable(out, 1, {}, std::vector<CodePointGlyph>{{0xFFFE, 3}}), CmapWrite::codesOutOfOrder);
    EXPECT_EQ(writeCmapTable(out, 1, {}, std::vector<CodePointGlyph>{{0x20000, 3}, {0x10000, 4}}),
              CmapWrite::codesOutOfOrder);
    EXPECT_EQ(writeCmapTable(out, 1, {}, std::vector<CodePointGlyph>{{0x110000, 3}}), CmapWrite::codesOutOfOrder);
    EXPECT_EQ(out.size(), 0u);
}

}  // namespace
}  // namespace tovan
