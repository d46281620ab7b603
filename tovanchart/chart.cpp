// Session framing and chart layout. All coordinates are in the session's 600-per-inch
// units; the page origin and scale set before each chart let one set of chart
// coordinates serve a full page and a quarter page alike.
#include "tovanchart/chart.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "jobreader/planefont.h"
#include "tovanchart/blocks.h"

namespace tovan {

namespace {

struct LabelFont {
    std::array<std::uint8_t, 16> name;
    float size;
};

constexpr std::array<std::uint8_t, 16> fontName16(const char (&text)[17]) {
    std::array<std::uint8_t, 16> name{};
    for (std::size_t i = 0; i < name.size(); ++i) name[i] = static_cast<std::uint8_t>(text[i]);
    return name;
}

constexpr std::uint16_t labelMapping = 277;
constexpr LabelFont boldFont{fontName16("Courier       Bd"), 200.0f};    // font label, title
constexpr LabelFont regularFont{fontName16("Courier         "), 150.0f};  // column header, row labels
constexpr float chartFontSize = 150.0f;

constexpr std::int16_t columnPitch = 217;
constexpr std::int16_t rowPitch = 236;
constexpr std::int16_t labelAdvance = 120;
constexpr std::int16_t rowLabelAdvance = 90;

struct Box {
    std::int16_t left, top, right, bottom;
};

constexpr std::int16_t lineThickness = 8;
constexpr std::int16_t firstColumnLine = 1110;  // left edge of the line right of column 0
constexpr std::int16_t firstRowLine = 1422;     // top edge of the line above row 0

// The 36 grid lines in drawing order: left border of the code area, the 16 column
// lines, left border of the row labels, top border, the 17 row lines.
constexpr std::array<Box, 36> gridBoxes = [] {
    std::array<Box, 36> boxes{};
    std::size_t n = 0;
    boxes[n++] = {893, 1186, 901, 5206};
    for (int i = 0; i < 16; ++i) {
        const auto x = static_cast<std::int16_t>(firstColumnLine + columnPitch * i);
        boxes[n++] = {x, 1194, static_cast<std::int16_t>(x + lineThickness), 5206};
    }
    boxes[n++] = {518, 1422, 526, 5206};
    boxes[n++] = {901, 1186, 4373, 1194};
    for (int j = 0; j < 17; ++j) {
        const auto y = static_cast<std::int16_t>(firstRowLine + rowPitch * j);
        boxes[n++] = {526, y, 4373, static_cast<std::int16_t>(y + lineThickness)};
    }
    return boxes;
}();

// The mark of a cell whose code the font does not map: a 3 x 3 checkerboard of 12-unit
// squares, five of them filled, in the cell's top right corner and 12 units clear of its
// lines. It begins 127 units (0.85 em of the chart font) right of where the cell's
// character starts, clear of the glyph 0 of most fonts, and no glyph is a checkerboard
// in a cell corner.
constexpr std::int16_t markSquare = 12;
constexpr std::int16_t markInset = 12;
struct Square {
    std::int16_t column, row;
};
constexpr std::array<Square, 5> markSquares{{{0, 0}, {2, 0}, {1, 1}, {0, 2}, {2, 2}}};

constexpr char columnHeader[] = "_0_1_2_3_4_5_6_7_8_9_A_B_C_D_E_F";
// Each underscore advances 90, each digit 127: a column pair spans one column pitch.
constexpr std::array<std::int16_t, 32> columnHeaderAdvances = [] {
    std::array<std::int16_t, 32> advances{};
    for (std::size_t i = 0; i < advances.size(); ++i) advances[i] = i % 2 == 0 ? 90 : 127;
    return advances;
}();

struct Point {
    std::int16_t x, y;
};

// Origins of the four quarters in 4-up mode, by block number mod 4.
constexpr std::array<Point, 4> quarterOrigins{{{100, 100}, {2400, 100}, {100, 3150}, {2400, 3150}}};

constexpr std::size_t titleLength = 30;

// `n` advances of one width, for the texts drawn at one pitch.
template <std::size_t n>
constexpr std::array<std::int16_t, n> evenAdvances(std::int16_t advance) {
    std::array<std::int16_t, n> advances{};
    advances.fill(advance);
    return advances;
}
constexpr auto titleAdvances = evenAdvances<titleLength>(labelAdvance);
constexpr auto codeRowAdvances = evenAdvances<16>(columnPitch);

// The label of the row whose codes begin with `rowCode` (its code without the last
// hexadecimal digit, at most 0x10FFF): upper-case digits, at least three with leading
// zeros, and "_": "1F60_" for the row of U+1F600.
struct RowLabel {
    std::array<char, 6> text{};
    std::size_t length = 0;
};

RowLabel rowLabel(unsigned rowCode) {
    static constexpr char digits[] = "0123456789ABCDEF";
    RowLabel label;
    const std::size_t digitCount = rowCode > 0xFFFF ? 5 : rowCode > 0xFFF ? 4 : 3;
    for (std::size_t i = 0; i < digitCount; ++i) label.text[i] = digits[(rowCode >> (4 * (digitCount - 1 - i))) & 0xF];
    label.text[digitCount] = '_';
    label.length = digitCount + 1;
    return label;
}

// The row labels of blocks beyond the BMP have one or two digits more than the BMP's four
// characters. They are set smaller, size and advance in proportion, so that every label
// spans the BMP label's width and stops where it does, short of the grid.
constexpr std::size_t bmpRowLabelLength = 4;

void selectLabelFont(Stream* stream, const LabelFont& font) {
    selectFont(stream, font.name.data(), static_cast<std::uint16_t>(font.name.size()), font.size, labelMapping);
}

// Draws text with the same advance for every character.
void drawEvenText(Stream* stream, const char* text, std::size_t length, std::int16_t advance) {
    const std::vector<std::int16_t> advances(length, advance);
    drawText_AF(stream, reinterpret_cast<const std::uint8_t*>(text), static_cast<std::uint32_t>(length),
                advances.data(), static_cast<std::uint32_t>(length));
}

// A page begins upright (orientation 0) on its sheet.
void beginChartPage(Stream* stream, MediaSize paper) { beginPage(stream, 0, static_cast<std::uint8_t>(paper)); }
void endChartPage(Stream* stream) { endPage_31(stream, 1); }

void placeAt(Stream* stream, Point origin, float scale) {
    op74(stream);
    setPageOrigin_s16(stream, origin.x, origin.y);
    setPageScale(stream, scale, scale);
}

void placeChart(Stream* stream) { placeAt(stream, {100, 100}, 1.0f); }
void placeQuarterChart(Stream* stream, unsigned block) { placeAt(stream, quarterOrigins[block % 4], 0.5f); }

void drawFontLabel(Stream* stream, const char* fontName) {
    selectLabelFont(stream, boldFont);
    setPosition_s16(stream, 533, 1050);
    const std::string label = std::string("Font: '") + fontName + "'";
    drawEvenText(stream, label.data(), label.size(), labelAdvance);
}

void drawGrid(Stream* stream) {
    for (const Box& b : gridBoxes) drawBox_s16(stream, b.left, b.top, b.right, b.bottom);
    selectLabelFont(stream, regularFont);
    setPosition_s16(stream, 919, 1346);
    drawText_AF(stream, reinterpret_cast<const std::uint8_t*>(columnHeader), 32, columnHeaderAdvances.data(), 32);
}

void drawRowLabels(Stream* stream, unsigned block) {
    // Every row of a block has labels of one length (0x10FF0 to 0x10FFF, 0x1000 to 0x100F).
    const std::size_t length = rowLabel(block * 16).length;
    const LabelFont font{regularFont.name, regularFont.size * bmpRowLabelLength / static_cast<float>(length)};
    selectLabelFont(stream, font);
    std::array<std::int16_t, 6> advances{};
    advances.fill(static_cast<std::int16_t>(rowLabelAdvance * bmpRowLabelLength / length));
    for (unsigned row = 0; row < 16; ++row) {
        setPosition_s16(stream, 533, static_cast<std::int16_t>(1582 + rowPitch * row));
        const RowLabel label = rowLabel(block * 16 + row);
        drawText_AF(stream, reinterpret_cast<const std::uint8_t*>(label.text.data()),
                    static_cast<std::uint32_t>(label.length), advances.data(), static_cast<std::uint32_t>(label.length));
    }
}

// The title of a BMP block always sends 30 bytes: with a mapping below 1000 the 30th is the
// text's terminating zero, with a 5-digit mapping the closing parenthesis is cut off. A
// block beyond the BMP is named by its first code, "Mapping 590, Block U+1D500", and the
// title sends just its characters.
void drawTitle(Stream* stream, unsigned block, std::uint16_t mapping) {
    selectLabelFont(stream, boldFont);
    setPosition_s16(stream, 533, 5500);
    if (block > lastBmpBlock) {
        char title[40] = {};
        std::snprintf(title, sizeof title, "Mapping %3d, Block U+%X", static_cast<int>(mapping),
                      static_cast<unsigned>(firstCodeOfBlock(block)));
        drawEvenText(stream, title, std::strlen(title), labelAdvance);
        return;
    }
    char title[32] = {};
    std::snprintf(title, sizeof title, "Mapping %3d, Block %3d (0x%02X)", static_cast<int>(mapping),
                  static_cast<int>(block), block);
    drawText_AF(stream, reinterpret_cast<const std::uint8_t*>(title), titleLength, titleAdvances.data(),
                titleAdvances.size());
}

// A glyph chart's title: "Glyphs 0x0100-0x01FF of 6253".
void drawGlyphTitle(Stream* stream, unsigned block, std::uint32_t glyphCount) {
    selectLabelFont(stream, boldFont);
    setPosition_s16(stream, 533, 5500);
    char title[48] = {};
    std::snprintf(title, sizeof title, "Glyphs 0x%04X-0x%04X of %u", static_cast<unsigned>(firstCodeOfBlock(block)),
                  static_cast<unsigned>(lastCodeOfBlock(block)), static_cast<unsigned>(glyphCount));
    drawEvenText(stream, title, std::strlen(title), labelAdvance);
}

// The rows of the block's codes, each code up to `codeLimit` (exclusive): a row is cut short
// where the codes stop, and left out when it has none.
void drawCodeRows(Stream* stream, unsigned block, std::uint32_t codeLimit) {
    for (unsigned row = 0; row < 16; ++row) {
        const std::uint32_t rowStart = block * 256 + row * 16;
        if (rowStart >= codeLimit) break;
        const auto count = static_cast<std::uint32_t>(std::min<std::uint32_t>(16, codeLimit - rowStart));
        setPosition_s16(stream, 935, static_cast<std::int16_t>(1596 + rowPitch * row));
        std::array<std::uint16_t, 16> codes{};
        // The code's low 16 bits: a plane's soft font holds its characters under them.
        for (unsigned k = 0; k < count; ++k) codes[k] = static_cast<std::uint16_t>((rowStart + k) & 0xFFFF);
        drawText_AF_u16(stream, codes.data(), count, codeRowAdvances.data(), count);
    }
}

// The mark, in every cell of the block whose code is not mapped.
void drawUnmappedMarks(Stream* stream, unsigned block, MappedCodes& mapped) {
    for (unsigned row = 0; row < 16; ++row) {
        for (unsigned column = 0; column < 16; ++column) {
            if (isMapped(mapped, block * 256 + row * 16 + column)) continue;
            const int cellRight = firstColumnLine + columnPitch * static_cast<int>(column);
            const int cellTop = firstRowLine + lineThickness + rowPitch * static_cast<int>(row);
            const int left = cellRight - markInset - 3 * markSquare;
            const int top = cellTop + markInset;
            for (const Square& square : markSquares) {
                const int x = left + markSquare * square.column;
                const int y = top + markSquare * square.row;
                drawBox_s16(stream, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                            static_cast<std::int16_t>(x + markSquare), static_cast<std::int16_t>(y + markSquare));
            }
        }
    }
}

}  // namespace

std::vector<unsigned> chartedBlocks(unsigned firstBlock, unsigned lastBlock, const ChartCoverage& coverage) {
    const bool onlyMapped = coverage.mapped != nullptr && coverage.mappedBlocksOnly;
    std::vector<unsigned> blocks;
    for (unsigned block = firstBlock; block <= lastBlock; ++block) {
        if (!onlyMapped || blockHasMappedCode(*coverage.mapped, block)) blocks.push_back(block);
    }
    return blocks;
}

void beginChartSession(Stream* stream) {
    beginSession_8F(stream, 600, 600, 0, 3);
    op48_82(stream, 0, 1);
}

unsigned drawCharts(Stream* stream, const char* fontName, std::uint16_t mapping, std::uint16_t firstBlock,
                    std::uint16_t lastBlock, bool fourUp, bool verticalSubstitution, bool verticalRotation,
                    const ChartExtras& extras) {
    const auto& [coverage, paper, glyphs] = extras;
    static constexpr std::uint8_t substitutionOn[] = {1};
    const std::vector<unsigned> blocks = chartedBlocks(firstBlock, lastBlock, coverage);
    std::string chartFont = fontName;  // the soft font of the plane of the block being charted
    std::uint8_t chartFontPlane = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const unsigned block = blocks[i];
        if (planeOfBlock(block) != chartFontPlane) {
            chartFontPlane = planeOfBlock(block);
            chartFont = planeFontName(fontName, chartFontPlane);
        }
        // In 4-up mode a page holds the charted blocks of one group of four, each in its
        // own quarter: a group is cut short at the range's ends and where blocks are left out.
        const bool opensPage = !fourUp || i == 0 || blocks[i - 1] / 4 != block / 4;
        const bool closesPage = !fourUp || i + 1 == blocks.size() || blocks[i + 1] / 4 != block / 4;
        if (opensPage) beginChartPage(stream, paper);
        if (fourUp) placeQuarterChart(stream, block);
        else placeChart(stream);
        drawFontLabel(stream, fontName);
        drawGrid(stream);
        drawRowLabels(stream, block);
        if (glyphs != nullptr) drawGlyphTitle(stream, block, glyphs->glyphCount);
        else drawTitle(stream, block, mapping);
        selectFont(stream, reinterpret_cast<const std::uint8_t*>(chartFont.data()),
                   static_cast<std::uint16_t>(chartFont.size()), chartFontSize, mapping);
        if (verticalSubstitution) setVerticalSubstitution(stream, substitutionOn, 1);
        if (verticalRotation) setVerticalRotation(stream, 1);
        drawCodeRows(stream, block, glyphs != nullptr ? glyphs->glyphCount : lastCodePoint + 1);
        if (coverage.mapped != nullptr && coverage.markUnmapped) drawUnmappedMarks(stream, block, *coverage.mapped);
        if (closesPage) endChartPage(stream);
    }
    return static_cast<unsigned>(blocks.size());
}

void endChartSession(Stream* stream) {
    op49(stream);
    endSession(stream);
}

}  // namespace tovan
