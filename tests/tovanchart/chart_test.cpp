// The session and the chart pages, read back token by token and compared with the
// layout every chart must have: boxes, positions, fonts, texts and advances, codes,
// title bytes, placement and page grouping; and what the codes a font maps make of the
// charts: blocks left out, and marks in the cells of unmapped codes.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "chartpages.h"
#include "jobreader/planefont.h"
#include "tovanchart/chart.h"
#include "support/capture.h"
#include "support/job_records.h"

namespace tovan {
namespace {

using testing::blocksOf;
using testing::bytesOf;
using testing::CapturedStream;
using testing::chartsOf;
using testing::MarkBox;
using testing::markedCodesOf;
using testing::pageStructureOf;
using testing::ReadChart;
using testing::ReadAttribute;
using testing::ReadOperator;
using testing::ReadValue;
using testing::readTokens;

ReadValue ubyte(double v) { return {0xC0, {v}}; }
ReadValue uint16(double v) { return {0xC1, {v}}; }
ReadValue real32(double v) { return {0xC5, {v}}; }
ReadValue sint16XY(double x, double y) { return {0xD3, {x, y}}; }
ReadValue real32XY(double x, double y) { return {0xD5, {x, y}}; }
ReadValue sint16Box(double l, double t, double r, double b) { return {0xE3, {l, t, r, b}}; }
ReadValue byteArray(const std::string& text) {
    ReadValue v{0xC8, {}};
    for (const char c : text) v.numbers.push_back(static_cast<std::uint8_t>(c));
    return v;
}
// Advances that all fit in a byte travel as a byte array.
ReadValue byteAdvances(std::vector<double> advances) { return {0xC8, std::move(advances)}; }
ReadValue evenAdvances(std::size_t count, double advance) { return byteAdvances(std::vector<double>(count, advance)); }

ReadOperator op(std::uint8_t code, std::vector<ReadAttribute> attributes = {}) { return {code, std::move(attributes), {}, {}}; }
ReadOperator position(double x, double y) { return op(0x6B, {{0x4C, sint16XY(x, y)}}); }
ReadOperator font(const std::string& name, double size, double mapping) {
    return op(0x6F, {{0xA8, byteArray(name)}, {0xA6, real32(size)}, {0xAA, uint16(mapping)}});
}
ReadOperator text(const std::string& characters, ReadValue advances) {
    return op(0xA8, {{0xAB, byteArray(characters)}, {0xAF, std::move(advances)}});
}
const ReadOperator boldFont = font("Courier       Bd", 200, 277);
const ReadOperator regularFont = font("Courier         ", 150, 277);

struct Chart {
    unsigned block;
    std::string fontName = "Courier";
    unsigned mapping = 590;
    double originX = 100, originY = 100, scale = 1;
    std::string title;  // the 30 title bytes of a BMP block, the title of another
};

// Everything one chart draws between its page begin and page end.
std::vector<ReadOperator> expectedChart(const Chart& c) {
    std::vector<ReadOperator> ops{op(0x74), op(0x75, {{0x2A, sint16XY(c.originX, c.originY)}}),
                                  op(0x77, {{0x2B, real32XY(c.scale, c.scale)}}), boldFont, position(533, 1050),
                                  text("Font: '" + c.fontName + "'", evenAdvances(8 + c.fontName.size(), 120))};
    ops.push_back(op(0xA0, {{0x42, sint16Box(893, 1186, 901, 5206)}}));
    for (int i = 0; i < 16; ++i) ops.push_back(op(0xA0, {{0x42, sint16Box(1110 + 217 * i, 1194, 1118 + 217 * i, 5206)}}));
    ops.push_back(op(0xA0, {{0x42, sint16Box(518, 1422, 526, 5206)}}));
    ops.push_back(op(0xA0, {{0x42, sint16Box(901, 1186, 4373, 1194)}}));
    for (int j = 0; j < 17; ++j) ops.push_back(op(0xA0, {{0x42, sint16Box(526, 1422 + 236 * j, 4373, 1430 + 236 * j)}}));
    ops.push_back(regularFont);
    ops.push_back(position(919, 1346));
    std::vector<double> headerAdvances;
    for (int i = 0; i < 16; ++i) headerAdvances.insert(headerAdvances.end(), {90, 127});
    ops.push_back(text("_0_1_2_3_4_5_6_7_8_9_A_B_C_D_E_F", byteAdvances(headerAdvances)));
    // Row labels of 4 characters (blocks of the BMP), 5 (planes 1 to 15) or 6 (plane 16),
    // each label as wide as the BMP's.
    const int digits = c.block >= 0x1000 ? 5 : c.block >= 0x100 ? 4 : 3;
    const int length = digits + 1;
    ops.push_back(font("Courier         ", 600.0 / length, 277));
    for (unsigned r = 0; r < 16; ++r) {
        ops.push_back(position(533, 1582 + 236 * r));
        char label[8];
        std::snprintf(label, sizeof label, "%0*X_", digits, c.block * 16 + r);
        ops.push_back(text(label, evenAdvances(static_cast<std::size_t>(length), 360.0 / length)));
    }
    ops.push_back(boldFont);
    ops.push_back(position(533, 5500));
    ops.push_back(text(c.title, evenAdvances(c.title.size(), 120)));
    ops.push_back(font(planeFontName(c.fontName, static_cast<std::uint8_t>(c.block >> 8)), 150, c.mapping));
    for (unsigned r = 0; r < 16; ++r) {
        ops.push_back(position(935, 1596 + 236 * r));
        ReadValue codes{0xC9, {}};
        for (unsigned k = 0; k < 16; ++k) codes.numbers.push_back((c.block * 256 + r * 16 + k) & 0xFFFF);
        ops.push_back(op(0xA8, {{0xAB, codes}, {0xAF, evenAdvances(16, 217)}}));
    }
    return ops;
}

const ReadOperator pageBegin = op(0x43, {{0x28, ubyte(0)}, {0x25, ubyte(0)}});
const ReadOperator pageEnd = op(0x44, {{0x31, uint16(1)}});

std::vector<ReadOperator> drawn(const char* fontName, unsigned mapping, unsigned first, unsigned last, bool fourUp,
                                bool substitution = false, bool rotation = false, const ChartCoverage& coverage = {}) {
    CapturedStream s;
    drawCharts(s, fontName, static_cast<std::uint16_t>(mapping), static_cast<std::uint16_t>(first),
               static_cast<std::uint16_t>(last), fourUp, substitution, rotation, {coverage});
    const auto read = readTokens(s.written());
    EXPECT_EQ(read.error, "");
    EXPECT_EQ(s.get()->errorCode, EStreamNoError);
    return read.operators;
}

void expectSameOperators(const std::vector<ReadOperator>& actual, const std::vector<ReadOperator>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) EXPECT_EQ(actual[i], expected[i]) << "operator " << i;
}

TEST(ChartSession, BeginsAndEndsWithItsFramingBytes) {
    CapturedStream s;
    beginChartSession(s);
    EXPECT_EQ(s.written(), bytesOf({0xD1, 0x58, 0x02, 0x58, 0x02, 0xF8, 0x89, 0xC0, 0x00, 0xF8, 0x86, 0xC0, 0x03, 0xF8,
                                    0x8F, 0x41, 0xC0, 0x00, 0xF8, 0x88, 0xC0, 0x01, 0xF8, 0x82, 0x48}));
    CapturedStream e;
    endChartSession(e);
    EXPECT_EQ(e.written(), bytesOf({0x49, 0x42}));
}

TEST(ChartPages, OneBlockInNormalModeIsOnePageWithTheWholeLayout) {
    auto expected = expectedChart({0, "Courier", 590, 100, 100, 1, std::string("Mapping 590, Block   0 (0x00)") + '\0'});
    expected.insert(expected.begin(), pageBegin);
    expected.push_back(pageEnd);
    expectSameOperators(drawn("Courier", 590, 0, 0, false), expected);
}

TEST(ChartPages, TheLastBlockLabelsItsRowsFF0ToFFFAndDrawsCodesUpTo0xFFFF) {
    Chart last{255, "HeiseiMin-W3", 1234, 2400, 3150, 0.5, "Mapping 1234, Block 255 (0xFF)"};
    auto expected = expectedChart(last);
    expected.insert(expected.begin(), pageBegin);
    expected.push_back(pageEnd);
    expectSameOperators(drawn("HeiseiMin-W3", 1234, 255, 255, true), expected);
}

TEST(ChartPages, BlocksBeyondTheBmpNameTheirRealCodesAndDrawTheirLowBitsInThePlaneFont) {
    // Row labels "1D50_" to "1D5F_" and "10FF0_" to "10FFF_", fitted into the BMP labels'
    // width; titles by the block's first code; the chart font of the block's plane.
    const struct {
        unsigned block;
        std::string title;
    } cases[] = {
        {0x1D5, "Mapping 590, Block U+1D500"},
        {0x100, "Mapping 590, Block U+10000"},
        {0x2A6, "Mapping 590, Block U+2A600"},
        {0x10FF, "Mapping 590, Block U+10FF00"},
    };
    for (const auto& c : cases) {
        auto expected = expectedChart({c.block, "Math", 590, 100, 100, 1, c.title});
        expected.insert(expected.begin(), pageBegin);
        expected.push_back(pageEnd);
        expectSameOperators(drawn("Math", 590, c.block, c.block, false), expected);
    }
    // A range across the end of the BMP, four to a page: the BMP's blocks in the font of the
    // name given, the others in plane 1's.
    const auto ops = drawn("Math", 590, 0xFE, 0x101, true);
    EXPECT_EQ(pageStructureOf(ops), "B 100,3150 2400,3150 E B 100,100 2400,100 E ");
    std::vector<std::string> chartFonts;
    for (const auto& o : ops) {
        if (o.code == 0x6F && o.find(0xAA)->numbers.at(0) == 590) {
            chartFonts.push_back(std::string(o.find(0xA8)->numbers.begin(), o.find(0xA8)->numbers.end()));
        }
    }
    EXPECT_EQ(chartFonts, (std::vector<std::string>{"Math", "Math", "Math U+1xxxx", "Math U+1xxxx"}));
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
        EXPECT_TRUE(found) << c.mapping;
    }
}

TEST(ChartPages, EveryChartWritesTheSameLayoutWhateverItsPlacement) {
    const auto ops = drawn("Courier", 590, 0, 255, false);
    std::size_t begins = 0, ends = 0, boxes = 0, rows = 0;
    for (const auto& o : ops) {
        begins += o == pageBegin;
        ends += o == pageEnd;
        boxes += o.code == 0xA0;
        rows += o.code == 0xA8 && o.attributes.at(0).value.tag == 0xC9;
    }
    EXPECT_EQ(begins, 256u);
    EXPECT_EQ(ends, 256u);
    EXPECT_EQ(boxes, 256u * 36);
    EXPECT_EQ(rows, 256u * 16);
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
    for (const auto& c : cases) {
        const auto ops = drawn("Courier", 590, c.first, c.last, c.fourUp);
        EXPECT_EQ(pageStructureOf(ops), c.structure) << c.first << "-" << c.last;
        for (const auto& o : ops) {
            if (o.code == 0x77) {
                EXPECT_EQ(o.attributes.at(0).value, real32XY(c.fourUp ? 0.5 : 1, c.fourUp ? 0.5 : 1));
            }
        }
    }
}

TEST(ChartPages, VerticalSwitchesFollowTheChartFontAndPrecedeTheFirstRow) {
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
            if (!(ops[i] == chartFont)) continue;
            ++charts;
            for (std::size_t k = 0; k < c.between.size(); ++k) EXPECT_EQ(ops.at(i + 1 + k), c.between[k]);
            EXPECT_EQ(ops.at(i + 1 + c.between.size()), position(935, 1596));
        }
        EXPECT_EQ(charts, 2u);
    }
}

// A font's mapped codes of the BMP given code by code.
MappedCodes mappedCodes(const std::vector<unsigned>& codes) {
    MappedCodes mapped;
    for (const unsigned code : codes) {
        mapped.bits[code / 8] |= static_cast<std::uint8_t>(1u << (code % 8));
        mapped.blocks.set(code / 256);
    }
    return mapped;
}

std::string titleOf(unsigned block) {
    char title[32] = {};
    std::snprintf(title, sizeof title, "Mapping 590, Block %3u (0x%02X)", block, block);
    return std::string(title, 30);
}

// The operators of each chart, from its placement up to its page end or the next chart.
std::vector<std::vector<ReadOperator>> chartOperators(const std::vector<ReadOperator>& ops) {
    std::vector<std::vector<ReadOperator>> charts;
    bool inChart = false;
    for (const ReadOperator& o : ops) {
        if (o.code == 0x74) charts.emplace_back(), inChart = true;
        else if (o == pageBegin || o == pageEnd) inChart = false;
        if (inChart) charts.back().push_back(o);
    }
    return charts;
}

TEST(ChartCoverage, OnlyBlocksWithAMappedCodeAreChartedEachInItsQuarterAndEmptyGroupsGetNoPage) {
    // Blocks 2, 5, 6, 9 and 12 map a code, at either end of the block or inside it; 0 and 14 do
    // too but lie outside every range below.
    MappedCodes mapped = mappedCodes({0x0041, 0x02FF, 0x0500, 0x0680, 0x0901, 0x0CFE, 0x0E00});
    const struct {
        unsigned first, last;
        bool fourUp;
        std::vector<unsigned> blocks;
        std::string structure;
    } cases[] = {
        {1, 13, false, {2, 5, 6, 9, 12}, "B 100,100 E B 100,100 E B 100,100 E B 100,100 E B 100,100 E "},
        {1, 13, true, {2, 5, 6, 9, 12}, "B 100,3150 E B 2400,100 100,3150 E B 2400,100 E B 100,100 E "},
        {6, 9, true, {6, 9}, "B 100,3150 E B 2400,100 E "},
        {3, 4, true, {}, ""},
        {3, 4, false, {}, ""},
        {0, 255, true, {0, 2, 5, 6, 9, 12, 14}, "B 100,100 100,3150 E B 2400,100 100,3150 E B 2400,100 E B 100,100 100,3150 E "},
    };
    for (const auto& c : cases) {
        const auto ops = drawn("Courier", 590, c.first, c.last, c.fourUp, false, false, {&mapped, true, false});
        EXPECT_EQ(pageStructureOf(ops), c.structure) << c.first << "-" << c.last << (c.fourUp ? " 4-up" : "");
        // Each chart drawn is the whole chart of its block, with no mark.
        const auto charts = chartOperators(ops);
        ASSERT_EQ(charts.size(), c.blocks.size()) << c.first << "-" << c.last;
        for (std::size_t i = 0; i < charts.size(); ++i) {
            const unsigned block = c.blocks[i];
            const double x = !c.fourUp || block % 2 == 0 ? 100 : 2400;
            const double y = !c.fourUp || block % 4 < 2 ? 100 : 3150;
            expectSameOperators(charts[i], expectedChart({block, "Courier", 590, x, y, c.fourUp ? 0.5 : 1, titleOf(block)}));
        }
    }
}

TEST(ChartCoverage, WithoutTheChoicesTheMappedCodesChangeNothing) {
    MappedCodes mapped = mappedCodes({0x0500});
    for (const bool fourUp : {false, true}) {
        EXPECT_EQ(drawn("Courier", 590, 2, 9, fourUp, true, true, {&mapped, false, false}),
                  drawn("Courier", 590, 2, 9, fourUp, true, true));
        // Choices without the codes to go by are no choices.
        EXPECT_EQ(drawn("Courier", 590, 2, 9, fourUp, false, false, {nullptr, true, true}),
                  drawn("Courier", 590, 2, 9, fourUp));
    }
}

// Plane 2 maps U+2A600 and U+2A6FF, in block 0x2A6, and nothing else; every other plane
// nothing. Counts the planes it is asked for.
std::vector<unsigned> planesAsked;
bool readPlaneTwo(void*, std::uint8_t plane, std::uint8_t* codeBits) {
    planesAsked.push_back(plane);
    std::fill(codeBits, codeBits + codeBitSetBytes, 0);
    if (plane == 2) codeBits[0xA600 / 8] = 1, codeBits[0xA6FF / 8] = 0x80;
    return true;
}

TEST(ChartCoverage, BeyondTheBmpBlocksAndMarksComeFromThePlaneOfEachChart) {
    MappedCodes mapped = mappedCodes({0x41});
    mapped.blocks.set(0x2A6);
    mapped.readPlane = &readPlaneTwo;
    planesAsked.clear();
    const auto ops = drawn("Ming", 590, 0, 0x2FF, false, false, false, {&mapped, true, true});
    const auto charts = chartsOf(ops);
    ASSERT_EQ(blocksOf(charts), (std::vector<unsigned>{0, 0x2A6}));
    std::set<unsigned> unmapped;
    for (unsigned cell = 1; cell < 255; ++cell) unmapped.insert(0x2A600 + cell);
    EXPECT_EQ(markedCodesOf(charts.at(1)), unmapped);
    EXPECT_EQ(planesAsked, (std::vector<unsigned>{2})) << "each plane's codes read once, the BMP's given";
}

TEST(ChartCoverage, MarksFillExactlyTheCellsOfUnmappedCodesClearOfTheGridLines) {
    // Block 3 maps every third code, all of row 5 and its last code; block 4 maps every code,
    // blocks 5 and 6 none.
    std::vector<unsigned> codes;
    std::set<unsigned> unmapped;
    for (unsigned cell = 0; cell < 256; ++cell) {
        if (cell % 3 == 1 || cell / 16 == 5 || cell == 255) codes.push_back(0x300 + cell);
        else unmapped.insert(0x300 + cell);
        codes.push_back(0x400 + cell);
        unmapped.insert({0x500 + cell, 0x600 + cell});
    }
    MappedCodes mapped = mappedCodes(codes);
    ASSERT_TRUE(unmapped.count(0x300) && unmapped.count(0x30F) && unmapped.count(0x3F0) && !unmapped.count(0x3FF));

    for (const bool fourUp : {false, true}) {
        const auto ops = drawn("Courier", 590, 3, 6, fourUp, false, false, {&mapped, false, true});
        const auto charts = chartsOf(ops);
        ASSERT_EQ(blocksOf(charts), (std::vector<unsigned>{3, 4, 5, 6}));
        std::set<unsigned> marked;
        for (const ReadChart& chart : charts) {
            const auto cells = markedCodesOf(chart);
            marked.insert(cells.begin(), cells.end());
        }
        EXPECT_EQ(marked, unmapped);

        // The marks follow the code rows; without them the charts are those of a run without -e.
        std::vector<ReadOperator> withoutMarks;
        bool afterRows = false;
        for (const ReadOperator& o : ops) {
            if (o.code == 0x74) afterRows = false;
            if (o.code == 0xA8 && o.attributes.at(0).value.tag == 0xC9) afterRows = true;
            if (!(afterRows && o.code == 0xA0)) withoutMarks.push_back(o);
        }
        EXPECT_EQ(withoutMarks, drawn("Courier", 590, 3, 6, fourUp));
    }

    // The marks of the first two unmapped cells, codes 0x300 and 0x302 in row 0 (inside x 901 to
    // 1110 and 1335 to 1544, y 1430 to 1658): a 3 x 3 checkerboard of 12-unit squares, 12 units
    // in from the cell's top right.
    const auto ops = drawn("Courier", 590, 3, 3, false, false, false, {&mapped, false, true});
    const ReadChart chart = chartsOf(ops).at(0);
    const std::vector<MarkBox> firstTwoMarks(chart.marks.begin(), chart.marks.begin() + 10);
    EXPECT_EQ(firstTwoMarks, (std::vector<MarkBox>{
                                 // code 0x300, column 0
                                 {1062, 1442, 1074, 1454}, {1086, 1442, 1098, 1454}, {1074, 1454, 1086, 1466},
                                 {1062, 1466, 1074, 1478}, {1086, 1466, 1098, 1478},
                                 // code 0x302, column 2 (0x301 is mapped)
                                 {1496, 1442, 1508, 1454}, {1520, 1442, 1532, 1454}, {1508, 1454, 1520, 1466},
                                 {1496, 1466, 1508, 1478}, {1520, 1466, 1532, 1478},
                             }));
}

}  // namespace
}  // namespace tovan
