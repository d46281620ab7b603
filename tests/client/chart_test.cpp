// The session and the chart pages, read back token by token and compared with the
// layout every chart must have: boxes, positions, fonts, texts and advances, codes,
// title bytes, placement and page grouping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/chart.h"
#include "support/capture.h"
#include "support/job_records.h"

namespace tovan {
namespace {

using testing::bytesOf;
using testing::CapturedStream;
using testing::ReadAttribute;
using testing::ReadOperator;
using testing::ReadValue;
using testing::readTokens;

// A value's tag gives its shape in the high hex digit, 0xC for a single value, 0xD for a pair and
// 0xE for a box. The low digit gives the element type, so 3 is SInt16 in both 0xD3 and 0xE3.
// Numbers are held as doubles, which lets one vector type serve integers and reals.
ReadValue ubyte(double v) { return {0xC0, {v}}; }
ReadValue uint16(double v) { return {0xC1, {v}}; }
ReadValue real32(double v) { return {0xC5, {v}}; }
ReadValue sint16XY(double x, double y) { return {0xD3, {x, y}}; }
ReadValue real32XY(double x, double y) { return {0xD5, {x, y}}; }
ReadValue sint16Box(double l, double t, double r, double b) { return {0xE3, {l, t, r, b}}; }
ReadValue byteArray(const std::string& text) {
    ReadValue v{0xC8, {}};
    // The cast keeps bytes of 0x80 and above positive where char is signed; 0xFF must compare as
    // 255, not -1.
    for (const char c : text) v.numbers.push_back(static_cast<std::uint8_t>(c));
    return v;
}
// Advances that all fit in a byte travel as a byte array.
ReadValue byteAdvances(std::vector<double> advances) { return {0xC8, std::move(advances)}; }
ReadValue evenAdvances(std::size_t count, double advance) { return byteAdvances(std::vector<double>(count, advance)); }

// Each attribute is given as its id and then its value, although in the stream the value comes
// first.
ReadOperator op(std::uint8_t code, std::vector<ReadAttribute> attributes = {}) { return {code, std::move(attributes), {}, {}}; }
ReadOperator position(double x, double y) { return op(0x6B, {{0x4C, sint16XY(x, y)}}); }
ReadOperator font(const std::string& name, double size, double mapping) {
    return op(0x6F, {{0xA8, byteArray(name)}, {0xA6, real32(size)}, {0xAA, uint16(mapping)}});
}
// The layout needs one advance per character, so both arrays must have the same length.
ReadOperator text(const std::string& characters, ReadValue advances) {
    return op(0xA8, {{0xAB, byteArray(characters)}, {0xAF, std::move(advances)}});
}
// The label fonts use names padded with spaces to 16 bytes. A chart's own font name goes out as
// given, without padding.
const ReadOperator boldFont = font("Courier       Bd", 200, 277);
const ReadOperator regularFont = font("Courier         ", 150, 277);

// The tests fill this by position, so the order of the fields matters. The defaults describe a
// full-size chart at the origin (100, 100).
struct Chart {
    unsigned block;
    std::string fontName = "Courier";
    unsigned mapping = 590;
    double originX = 100, originY = 100, scale = 1;
    std::string title;  // the 30 title bytes
};

// Everything one chart draws between its page begin and page end.
std::vector<ReadOperator> expectedChart(const Chart& c) {
    // Placement shows only in the 0x75 origin and the 0x77 scale; the coordinates after them are
    // the same for every chart. The 8 counts the characters around the font name, "Font: '" and
    // the closing quote, so "Courier" needs 15 advances.
    std::vector<ReadOperator> ops{op(0x74), op(0x75, {{0x2A, sint16XY(c.originX, c.originY)}}),
                                  op(0x77, {{0x2B, real32XY(c.scale, c.scale)}}), boldFont, position(533, 1050),
                                  text("Font: '" + c.fontName + "'", evenAdvances(8 + c.fontName.size(), 120))};
    ops.push_back(op(0xA0, {{0x42, sint16Box(893, 1186, 901, 5206)}}));
    // Column lines stand 217 apart. The last one starts at 1110 + 217 * 15 = 4365 and ends at
    // 4373, where the horizontal lines end too.
    for (int i = 0; i < 16; ++i) ops.push_back(op(0xA0, {{0x42, sint16Box(1110 + 217 * i, 1194, 1118 + 217 * i, 5206)}}));
    ops.push_back(op(0xA0, {{0x42, sint16Box(518, 1422, 526, 5206)}}));
    ops.push_back(op(0xA0, {{0x42, sint16Box(901, 1186, 4373, 1194)}}));
    // Seventeen lines bound the sixteen rows. The last lies at 1422 + 236 * 16 = 5198 and ends at
    // 5206, the bottom of the vertical lines.
    for (int j = 0; j < 17; ++j) ops.push_back(op(0xA0, {{0x42, sint16Box(526, 1422 + 236 * j, 4373, 1430 + 236 * j)}}));
    ops.push_back(regularFont);
    ops.push_back(position(919, 1346));
    std::vector<double> headerAdvances;
    // An underscore advances 90 and its digit 127, together the 217 of one column, so each label
    // stays over its column.
    for (int i = 0; i < 16; ++i) headerAdvances.insert(headerAdvances.end(), {90, 127});
    ops.push_back(text("_0_1_2_3_4_5_6_7_8_9_A_B_C_D_E_F", byteAdvances(headerAdvances)));
    // The font is sent again although it has not changed since the header; the comparison goes
    // operator by operator, so the repeat belongs here.
    ops.push_back(regularFont);
    const char* hex = "0123456789ABCDEF";
    for (unsigned r = 0; r < 16; ++r) {
        ops.push_back(position(533, 1582 + 236 * r));
        // The label holds the upper three hex digits of a row's codes, and the underscore stands
        // for the last one. Block 16, row 3 gives 0x103 and the label "103_".
        const unsigned code = c.block * 16 + r;
        ops.push_back(text({hex[code >> 8], hex[(code >> 4) & 15], hex[code & 15], '_'}, evenAdvances(4, 90)));
    }
    ops.push_back(boldFont);
    ops.push_back(position(533, 5500));
    ops.push_back(text(c.title, evenAdvances(30, 120)));
    // The chart's own font is the last thing set before the cells, so the labels and the title
    // keep the Courier fonts.
    ops.push_back(font(c.fontName, 150, c.mapping));
    for (unsigned r = 0; r < 16; ++r) {
        ops.push_back(position(935, 1596 + 236 * r));
        ReadValue codes{0xC9, {}};
        // Codes travel as 16-bit values even in block 0, where they would fit in a byte. Block
        // 255, row 15, column 15 gives 65280 + 240 + 15 = 65535.
        for (unsigned k = 0; k < 16; ++k) codes.numbers.push_back(c.block * 256 + r * 16 + k);
        ops.push_back(op(0xA8, {{0xAB, codes}, {0xAF, evenAdvances(16, 217)}}));
    }
    return ops;
}

// The page operators stay out of expectedChart because up to four charts can share one page.
const ReadOperator pageBegin = op(0x43, {{0x28, ubyte(0)}, {0x25, ubyte(0)}});
const ReadOperator pageEnd = op(0x44, {{0x31, uint16(1)}});

std::vector<ReadOperator> drawn(const char* fontName, unsigned mapping, unsigned first, unsigned last, bool fourUp,
                                bool substitution = false, bool rotation = false) {
    CapturedStream s;
    drawCharts(s, fontName, static_cast<std::uint16_t>(mapping), static_cast<std::uint8_t>(first),
               static_cast<std::uint8_t>(last), fourUp, substitution, rotation);
    const auto read = readTokens(s.written());
    // These are EXPECT checks because ASSERT cannot be used in a function that returns a value;
    // the caller goes on with whatever was read.
    EXPECT_EQ(read.error, "");
    EXPECT_EQ(s.get()->errorCode, EStreamNoError);
    return read.operators;
}

void expectSameOperators(const std::vector<ReadOperator>& actual, const std::vector<ReadOperator>& expected) {
    // The sizes must match before the loop, which indexes both vectors with the same i.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) EXPECT_EQ(actual[i], expected[i]) << "operator " << i;
}

TEST(ChartSession, BeginsAndEndsWithItsFramingBytes) {
    CapturedStream s;
    beginChartSession(s);
    // Each value stands before its attribute: 0xD1 with 58 02 58 02 is the pair (600, 600), low
    // byte first, and F8 89 names the attribute it belongs to.
    EXPECT_EQ(s.written(), bytesOf({0xD1, 0x58, 0x02, 0x58, 0x02, 0xF8, 0x89, 0xC0, 0x00, 0xF8, 0x86, 0xC0, 0x03, 0xF8,
                                    0x8F, 0x41, 0xC0, 0x00, 0xF8, 0x88, 0xC0, 0x01, 0xF8, 0x82, 0x48}));
    CapturedStream e;
    endChartSession(e);
    EXPECT_EQ(e.written(), bytesOf({0x49, 0x42}));
}

TEST(ChartPages, OneBlockInNormalModeIsOnePageWithTheWholeLayout) {
    // The title text has 29 characters, so a zero byte fills the thirtieth. It is added separately
    // because a string built from a literal stops at the first zero.
    auto expected = expectedChart({0, "Courier", 590, 100, 100, 1, std::string("Mapping 590, Block   0 (0x00)") + '\0'});
    expected.insert(expected.begin(), pageBegin);
    expected.push_back(pageEnd);
    expectSameOperators(drawn("Courier", 590, 0, 0, false), expected);
}

TEST(ChartPages, TheLastBlockLabelsItsRowsFF0ToFFFAndDrawsCodesUpTo0xFFFF) {
    // Block 255 is 3 modulo 4, which puts it in the fourth place of a four-up page, (2400, 3150),
    // at half scale.
    Chart last{255, "HeiseiMin-W3", 1234, 2400, 3150, 0.5, "Mapping 1234, Block 255 (0xFF)"};
    auto expected = expectedChart(last);
    expected.insert(expected.begin(), pageBegin);
    expected.push_back(pageEnd);
    expectSameOperators(drawn("HeiseiMin-W3", 1234, 255, 255, true), expected);
}

TEST(ChartPages, TitleAlwaysSendsThirtyBytes) {
    const struct {
        unsigned mapping, block;
        std::string title;
    } cases[] = {
        {590, 0, std::string("Mapping 590, Block   0 (0x00)") + '\0'},
        {7, 16, std::string("Mapping   7, Block  16 (0x10)") + '\0'},
        {1234, 255, "Mapping 1234, Block 255 (0xFF)"},
        {65535, 7, "Mapping 65535, Block   7 (0x07"},
    };
    // Mapping and block are padded to three places. Mapping 65535 makes the text 31 characters
    // long, so the closing parenthesis is cut off.
    for (const auto& c : cases) {
        const auto ops = drawn("X", c.mapping, c.block, c.block, false);
        // The title is the text drawn right after the position (533, 5500).
        bool found = false;
        for (std::size_t i = 0; i + 1 < ops.size(); ++i) {
            if (ops[i] == position(533, 5500)) {
                EXPECT_EQ(ops[i + 1], text(c.title, evenAdvances(30, 120))) << c.mapping;
                found = true;
            }
        }
        // Without this check a chart that never moves to the title position would pass unnoticed.
        EXPECT_TRUE(found) << c.mapping;
    }
}

TEST(ChartPages, EveryChartWritesTheSameLayoutWhateverItsPlacement) {
    // The last block, 255, is also the largest value the 8-bit parameter can hold, so the run must
    // end there without wrapping to 0.
    const auto ops = drawn("Courier", 590, 0, 255, false);
    std::size_t begins = 0, ends = 0, boxes = 0, rows = 0;
    for (const auto& o : ops) {
        begins += o == pageBegin;
        ends += o == pageEnd;
        boxes += o.code == 0xA0;
        // Labels use operator 0xA8 as well, but with byte arrays; the tag 0xC9 picks out the rows
        // of codes.
        rows += o.code == 0xA8 && o.attributes.at(0).value.tag == 0xC9;
    }
    EXPECT_EQ(begins, 256u);
    EXPECT_EQ(ends, 256u);
    // The 36 boxes are 1 + 16 + 1 vertical and 1 + 17 horizontal lines.
    EXPECT_EQ(boxes, 256u * 36);
    EXPECT_EQ(rows, 256u * 16);
}

// The page structure of a run: 'B' page begin, 'E' page end, and the origin of each chart.
std::string pageStructure(const std::vector<ReadOperator>& ops) {
    std::string out;
    for (const auto& o : ops) {
        if (o == pageBegin) out += "B ";
        else if (o == pageEnd) out += "E ";
        else if (o.code == 0x75) {
            const auto& n = o.attributes.at(0).value.numbers;
            out += std::to_string(static_cast<int>(n[0])) + "," + std::to_string(static_cast<int>(n[1])) + " ";
        }
    }
    return out;
}

TEST(ChartPages, FourUpGroupsBlocksByFoursAndPlacesEachByItsNumber) {
    const struct {
        unsigned first, last;
        bool fourUp;
        std::string structure;
    } cases[] = {
        {2, 9, true, "B 100,3150 2400,3150 E B 100,100 2400,100 100,3150 2400,3150 E B 100,100 2400,100 E "},
        {5, 5, true, "B 2400,100 E "},
        {6, 6, true, "B 100,3150 E "},
        {0, 3, true, "B 100,100 2400,100 100,3150 2400,3150 E "},
        {7, 8, false, "B 100,100 E B 100,100 E "},
    };
    // Blocks share a page when block / 4 is equal, and block % 4 picks the place. The run 2 to 9
    // therefore splits into 2-3, 4-7 and 8-9, and block 5 alone still goes to (2400, 100).
    for (const auto& c : cases) {
        const auto ops = drawn("Courier", 590, c.first, c.last, c.fourUp);
        EXPECT_EQ(pageStructure(ops), c.structure) << c.first << "-" << c.last;
        for (const auto& o : ops) {
            if (o.code == 0x77) {
                EXPECT_EQ(o.attributes.at(0).value, real32XY(c.fourUp ? 0.5 : 1, c.fourUp ? 0.5 : 1));
            }
        }
    }
}

TEST(ChartPages, VerticalSwitchesFollowTheChartFontAndPrecedeTheFirstRow) {
    // The substitution value is a byte array with the single element 1, while the rotation value
    // is a plain byte.
    const ReadOperator substitution = op(0x81, {{0xAC, byteArray(std::string(1, '\1'))}});
    const ReadOperator rotation = op(0x56, {{0xAD, ubyte(1)}});
    const ReadOperator chartFont = font("Mincho", 150, 619);
    const struct {
        bool substitution, rotation;
        std::vector<ReadOperator> between;
    } cases[] = {
        {false, false, {}},
        {true, false, {substitution}},
        {false, true, {rotation}},
        {true, true, {substitution, rotation}},
    };
    for (const auto& c : cases) {
        const auto ops = drawn("Mincho", 619, 3, 4, false, c.substitution, c.rotation);
        std::size_t charts = 0;
        for (std::size_t i = 0; i < ops.size(); ++i) {
            // Only the chart's own font matches here, since the label fonts have other names and
            // another mapping.
            if (!(ops[i] == chartFont)) continue;
            ++charts;
            for (std::size_t k = 0; k < c.between.size(); ++k) EXPECT_EQ(ops.at(i + 1 + k), c.between[k]);
            // The first row must follow at once, which also shows that a switch that is off writes
            // nothing.
            EXPECT_EQ(ops.at(i + 1 + c.between.size()), position(935, 1596));
        }
        EXPECT_EQ(charts, 2u);
    }
}

}  // namespace
}  // namespace tovan
