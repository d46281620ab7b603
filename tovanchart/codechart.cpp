// The code-chart layout. All coordinates are in the session's 600-per-inch units, on a page
// placed at its top left corner with no scale; the grid is as wide as the paper allows within
// half-inch margins, so Letter and A4 each get their own cell size. Texts other than glyphs
// are set in the printer's Courier, whose every character advances 0.6 em.
#include "tovanchart/codechart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "jobreader/planefont.h"
#include "tovanchart/blocks.h"

namespace tovan {

namespace {

// ---- Page geometry ------------------------------------------------------------------------

struct PageGeometry {
    int width, height;
};

PageGeometry geometryOf(MediaSize paper) { return paper == MediaSize::a4 ? PageGeometry{4960, 7016} : PageGeometry{5100, 6600}; }

constexpr int margin = 300;
constexpr int rowLabelColumn = 140;
constexpr int gridTop = 900;
constexpr int gridLine = 4;

struct Grid {
    int left, top, cellWidth, cellHeight;
    float glyphSize;  // the em of the glyphs
    int cellLeft(unsigned column) const { return left + cellWidth * static_cast<int>(column); }
    int cellTop(unsigned row) const { return top + cellHeight * static_cast<int>(row); }
    int baseline(unsigned row) const { return cellTop(row) + cellHeight * 58 / 100; }
    int right() const { return left + 16 * cellWidth; }
    int bottom() const { return top + 16 * cellHeight; }
};

Grid gridOf(MediaSize paper) {
    const PageGeometry page = geometryOf(paper);
    const int cellWidth = (page.width - 2 * margin - rowLabelColumn) / 16;
    return {margin + rowLabelColumn, gridTop, cellWidth, cellWidth * 8 / 7, static_cast<float>(cellWidth) * 0.56f};
}

// Texts of a page other than the chart's: where they stand and how many lines a page holds.
constexpr int headingBaseline = 420;
constexpr int subheadingBaseline = 600;
constexpr int footerFromBottom = 250;
constexpr int linePitch = 100;
constexpr int listTop = 900;  // the first line of an index or names page after the first

constexpr int lastLineAboveFooter = 200;

int linesPerPage(MediaSize paper, int top) {
    return (geometryOf(paper).height - footerFromBottom - lastLineAboveFooter - top) / linePitch + 1;
}

// ---- Text in the printer's Courier ---------------------------------------------------------

struct CourierStyle {
    bool bold = false;
    float size = 100;
    std::int16_t advance() const { return static_cast<std::int16_t>(std::lround(size * 0.6f)); }
};

constexpr std::uint16_t printerTextMapping = 277;  // printable ASCII
constexpr CourierStyle headingStyle{true, 200};
constexpr CourierStyle subheadingStyle{false, 110};
constexpr CourierStyle bodyStyle{false, 95};
constexpr CourierStyle footerStyle{false, 95};

// The text as the printer font's mapping has it: printable ASCII, '?' for anything else.
std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) out += c >= 0x20 && c < 0x7F ? c : '?';
    return out;
}

// The style made smaller, where it must be, so that `length` characters span at most `width`.
CourierStyle fitted(CourierStyle style, std::size_t length, int width) {
    if (length > 0 && style.size * 0.6f * static_cast<float>(length) > static_cast<float>(width)) {
        style.size = std::floor(static_cast<float>(width) / (0.6f * static_cast<float>(length)));
    }
    return style;
}

int textWidth(CourierStyle style, std::size_t length) { return style.advance() * static_cast<int>(length); }

std::int16_t s16(int value) { return static_cast<std::int16_t>(value); }

// Writes the texts and boxes of one page, selecting a font only when it changes.
class PageWriter {
public:
    explicit PageWriter(Stream* stream) : stream_(stream) {}

    Stream* stream() const { return stream_; }
    // Every page selects its fonts afresh, so that it stands alone on the stream.
    void forgetFonts() {
        selected_.clear();
        selectedSize_ = 0;
    }

    void text(int x, int y, CourierStyle style, std::string_view text) {
        const std::string shown = printable(text);
        if (shown.empty()) return;
        selectCourier(style);
        setPosition_s16(stream_, s16(x), s16(y));
        advances_.assign(shown.size(), style.advance());
        drawText_AF(stream_, reinterpret_cast<const std::uint8_t*>(shown.data()), static_cast<std::uint32_t>(shown.size()),
                    advances_.data(), static_cast<std::uint32_t>(advances_.size()));
    }
    // The text at `x`, made smaller where it would pass `width`.
    void fittedText(int x, int y, CourierStyle style, std::string_view shown, int width) {
        text(x, y, fitted(style, shown.size(), width), shown);
    }
    void centredText(int centre, int y, CourierStyle style, std::string_view shown, int width) {
        const CourierStyle fit = fitted(style, shown.size(), width);
        text(centre - textWidth(fit, shown.size()) / 2, y, fit, shown);
    }

    void box(int left, int top, int right, int bottom) { drawBox_s16(stream_, s16(left), s16(top), s16(right), s16(bottom)); }

    // Selects the chart's font at `size` (when it is not selected so), with the run's vertical switches.
    void selectChartFont(const std::string& name, float size, const CodeChartJob& job) {
        if (selected_ == name && selectedSize_ == size) return;
        selectFont(stream_, reinterpret_cast<const std::uint8_t*>(name.data()), static_cast<std::uint16_t>(name.size()),
                   size, job.mapping);
        const bool first = selected_ != name;
        selected_ = name;
        selectedSize_ = size;
        if (!first) return;
        static constexpr std::uint8_t substitutionOn[] = {1};
        if (job.verticalSubstitution) setVerticalSubstitution(stream_, substitutionOn, 1);
        if (job.verticalRotation) setVerticalRotation(stream_, 1);
    }

    void glyphs(int x, int y, const std::uint16_t* codes, const std::int16_t* advances, std::uint32_t count) {
        setPosition_s16(stream_, s16(x), s16(y));
        drawText_AF_u16(stream_, codes, count, advances, count);
    }

private:
    void selectCourier(CourierStyle style) {
        const std::string_view name = style.bold ? "Courier       Bd" : "Courier         ";
        if (selected_ == name && selectedSize_ == style.size) return;
        selectFont(stream_, reinterpret_cast<const std::uint8_t*>(name.data()), static_cast<std::uint16_t>(name.size()),
                   style.size, printerTextMapping);
        selected_ = name;
        selectedSize_ = style.size;
    }

    Stream* stream_;
    std::string selected_;
    float selectedSize_ = 0;
    std::vector<std::int16_t> advances_;
};

// ---- Grey ---------------------------------------------------------------------------------

// The shade of a code that stands for no character: a third black, as light as the Unicode
// charts' and dark enough that no printer leaves it out.
constexpr std::uint8_t emptyCodeGrey = 170;

void chooseGrey(Stream* stream, std::uint8_t level) {
    op6A(stream, 1);
    op63_09_u8(stream, level);
}
void backToBlack(Stream* stream) { op63_09_u8(stream, 0); }

// ---- Pages ----------------------------------------------------------------------------------

void beginCodePage(PageWriter& page, MediaSize paper) {
    page.forgetFonts();
    beginPage(page.stream(), 0, static_cast<std::uint8_t>(paper));
    op74(page.stream());
    setPageOrigin_s16(page.stream(), 0, 0);
    setPageScale(page.stream(), 1.0f, 1.0f);
}

void endCodePage(PageWriter& page, const CodeChartJob& job, unsigned number, unsigned pageCount) {
    const PageGeometry geometry = geometryOf(job.paper);
    const int y = geometry.height - footerFromBottom;
    const std::string pageText = "Page " + std::to_string(number) + " of " + std::to_string(pageCount);
    const int pageWidth = textWidth(footerStyle, pageText.size());
    page.fittedText(margin, y, footerStyle, job.footerName, geometry.width - 2 * margin - pageWidth - 100);
    page.text(geometry.width - margin - pageWidth, y, footerStyle, pageText);
    endPage_31(page.stream(), 1);
}

std::string hexCode(std::uint32_t code, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, static_cast<unsigned>(code));
    return text;
}

// "U+0400-U+04FF", or a legacy mapping's "0x8200-0x82FF", or glyphs' "0x0100-0x01FF".
std::string rangeText(const CodeChartJob& job, unsigned block) {
    const char* prefix = job.legacy || job.glyphs ? "0x" : "U+";
    return prefix + hexCode(firstCodeOfBlock(block), 4) + "-" + prefix + hexCode(lastCodeOfBlock(block), 4);
}

// A chart's heading: its range and the Unicode blocks it meets, or a legacy mapping's name
// and the lead byte: "U+0400-U+04FF  Cyrillic", "0x8200-0x82FF  Win31J, lead byte 0x82".
std::string headingOf(const CodeChartJob& job, const CodeChartBlock& content) {
    const std::string range = (job.glyphs ? "Glyphs " : "") + rangeText(job, content.block);
    return range + "  " + (job.legacy ? job.mappingName + ", " : std::string()) + content.meets;
}

// What a chart's counts and marks say, under its heading.
std::string subheadingOf(const CodeChartJob& job, const CodeChartBlock& content) {
    if (job.glyphs) {
        return std::to_string(content.characters) + " glyphs, " + std::to_string(content.inFont) +
               " of them reached by no code; each cell shows a glyph over its number";
    }
    return std::to_string(content.characters) + " characters" +
           (job.fontCounts ? ", " + std::to_string(content.inFont) + " in the font" : std::string()) +
           (content.names.empty() && content.namesLeftOut > 0
                ? "; no names list: names made from their codes, controls and private use"
                : std::string());
}

// The code as a cell shows it: four hexadecimal digits in the BMP and in a legacy mapping,
// five or six above.
std::string cellCode(std::uint32_t code) { return hexCode(code, 4); }

// ---- The chart page -------------------------------------------------------------------------

// The mark of a character the font lacks: a 5 x 5 checkerboard of 14-unit squares where the
// glyph would stand, which no glyph resembles.
void drawMissingMark(PageWriter& page, int centreX, int centreY) {
    constexpr int square = 14;
    const int left = centreX - 5 * square / 2, top = centreY - 5 * square / 2;
    for (int row = 0; row < 5; ++row) {
        for (int column = (row % 2); column < 5; column += 2) {
            page.box(left + square * column, top + square * row, left + square * (column + 1), top + square * (row + 1));
        }
    }
}

// The mark of a code the font maps but that stands for no character: a black square in the
// cell's top right corner, over the grey.
void drawOnEmptyMark(PageWriter& page, const Grid& grid, unsigned column, unsigned row) {
    constexpr int side = 30, inset = 12;
    const int right = grid.cellLeft(column + 1) - inset, top = grid.cellTop(row) + gridLine + inset;
    page.box(right - side, top, right, top + side);
}

// A dashed line of boxes from (x1, y1) to (x2, y2), across or down.
void drawDashes(PageWriter& page, int x1, int y1, int x2, int y2) {
    constexpr int dash = 18, gap = 12, thickness = 3;
    if (y1 == y2) {
        for (int x = x1; x < x2; x += dash + gap) page.box(x, y1, std::min(x + dash, x2), y1 + thickness);
    } else {
        for (int y = y1; y < y2; y += dash + gap) page.box(x1, y, x1 + thickness, std::min(y + dash, y2));
    }
}

// The dashed outline of a space's or an invisible character's advance, from the ascent to
// below the baseline; a line where the advance is (nearly) nothing.
void drawAdvanceOutline(PageWriter& page, int left, int width, int baseline, float size) {
    const int top = baseline - static_cast<int>(size * 0.75f), bottom = baseline + static_cast<int>(size * 0.15f);
    if (width < 12) {
        drawDashes(page, left + width / 2 - 1, top, left + width / 2 - 1, bottom);
        return;
    }
    drawDashes(page, left, top, left + width, top);
    drawDashes(page, left, bottom - 3, left + width, bottom - 3);
    drawDashes(page, left, top, left, bottom);
    drawDashes(page, left + width - 3, top, left + width - 3, bottom);
}

// A dotted circle drawn where the font has none of its own: 12 dots around the point.
void drawDottedCircle(PageWriter& page, int centreX, int centreY, float radius) {
    constexpr int dot = 10;
    for (int i = 0; i < 12; ++i) {
        const double angle = i * 3.14159265358979 / 6;
        const int x = centreX + static_cast<int>(std::lround(radius * std::cos(angle)));
        const int y = centreY + static_cast<int>(std::lround(radius * std::sin(angle)));
        page.box(x - dot / 2, y - dot / 2, x + dot / 2, y + dot / 2);
    }
}

// How large a glyph is drawn: at `size`, or smaller where its advance (in thousandths of the
// em) would pass `room`, so that a wide glyph stays within it.
struct GlyphPlacement {
    float size;
    int width;  // of the advance, at that size
};

GlyphPlacement fitGlyph(float size, std::uint16_t advance, int room) {
    if (advance > 0 && size * advance / 1000.0f > static_cast<float>(room)) size = std::floor(room * 1000.0f / advance);
    return {size, static_cast<int>(std::lround(size * advance / 1000.0f))};
}

// A cell's glyph, centred on its advance, at the grid's size or within the cell.
GlyphPlacement placeGlyph(const Grid& grid, std::uint16_t advance) {
    return fitGlyph(grid.glyphSize, advance, grid.cellWidth - 2 * 24);
}

// The soft font that holds a block's characters: the chart font's own in the BMP, its
// plane's beyond it.
std::string chartFontOf(const CodeChartJob& job, unsigned block) {
    const std::uint8_t plane = planeOfBlock(block);
    return plane == 0 ? std::string(job.fontName) : planeFontName(job.fontName, plane);
}

void drawGridLines(PageWriter& page, const Grid& grid) {
    for (unsigned i = 0; i <= 16; ++i) {
        const int x = grid.cellLeft(i);
        page.box(x - gridLine / 2, grid.top, x + gridLine / 2, grid.bottom());
    }
    for (unsigned j = 0; j <= 16; ++j) {
        const int y = grid.cellTop(j);
        page.box(grid.left - gridLine / 2, y - gridLine / 2, grid.right() + gridLine / 2, y + gridLine / 2);
    }
}

void drawChartPage(PageWriter& page, const CodeChartJob& job, const CodeChartBlock& content, unsigned number,
                   unsigned pageCount) {
    const unsigned block = content.block;
    // The BMP's marks stand on the font's own circle where it has one.
    const bool ownCircle = job.circleAdvance != 0 && planeOfBlock(block) == 0;
    const Grid grid = gridOf(job.paper);
    const PageGeometry geometry = geometryOf(job.paper);
    const int textWidthAvailable = geometry.width - 2 * margin;
    beginCodePage(page, job.paper);

    // The grey first, so that the grid, the codes and the glyphs lie on it.
    bool grey = false;
    for (unsigned i = 0; i < 256; ++i) {
        const CellKind kind = content.cells[i].kind;
        if (kind != CellKind::noCharacter && kind != CellKind::presentOnEmpty) continue;
        if (!grey) chooseGrey(page.stream(), emptyCodeGrey);
        grey = true;
        const unsigned column = i / 16, row = i % 16;
        page.box(grid.cellLeft(column), grid.cellTop(row), grid.cellLeft(column + 1), grid.cellTop(row + 1));
    }
    if (grey) backToBlack(page.stream());
    drawGridLines(page, grid);

    // The heading: the range and the blocks it meets; for a legacy mapping, its name too.
    page.fittedText(margin, headingBaseline, headingStyle, headingOf(job, content), textWidthAvailable);
    page.fittedText(margin, subheadingBaseline, subheadingStyle, subheadingOf(job, content), textWidthAvailable);

    // Column headings (the code without its last digit) and row labels (the last digit).
    const CourierStyle labelStyle{false, 80};
    for (unsigned column = 0; column < 16; ++column) {
        const std::uint32_t columnCode = (firstCodeOfBlock(block) >> 4) + column;
        page.centredText(grid.cellLeft(column) + grid.cellWidth / 2, grid.top - 40, labelStyle, hexCode(columnCode, 3),
                         grid.cellWidth - 16);
    }
    for (unsigned row = 0; row < 16; ++row) {
        page.centredText(margin + rowLabelColumn / 2, grid.baseline(row), labelStyle, hexCode(row, 1), rowLabelColumn);
    }

    // Each cell's code below its glyph, its marks and outlines.
    const CourierStyle codeStyle{false, 60};
    for (unsigned i = 0; i < 256; ++i) {
        const unsigned column = i / 16, row = i % 16;
        const ChartCell& cell = content.cells[i];
        const int centre = grid.cellLeft(column) + grid.cellWidth / 2;
        const int baseline = grid.baseline(row);
        page.centredText(centre, grid.cellTop(row + 1) - 30, codeStyle, cellCode(firstCodeOfBlock(block) + i),
                         grid.cellWidth - 16);
        if (cell.kind == CellKind::missing) drawMissingMark(page, centre, baseline - static_cast<int>(grid.glyphSize * 0.35f));
        if (cell.kind == CellKind::presentOnEmpty) drawOnEmptyMark(page, grid, column, row);
        if (cell.kind != CellKind::present && cell.kind != CellKind::presentOnEmpty) continue;
        const GlyphPlacement glyph = placeGlyph(grid, cell.advance);
        if (cell.form == CharacterKind::invisible) drawAdvanceOutline(page, centre - glyph.width / 2, glyph.width, baseline, glyph.size);
        if (cell.form == CharacterKind::mark && !ownCircle) {
            drawDottedCircle(page, centre, baseline - static_cast<int>(grid.glyphSize * 0.3f), grid.glyphSize * 0.28f);
        }
    }

    // The glyphs, in the chart's font: the plane's soft font beyond the BMP.
    const std::string chartFont = chartFontOf(job, block);
    for (unsigned i = 0; i < 256; ++i) {
        const ChartCell& cell = content.cells[i];
        if (cell.kind != CellKind::present && cell.kind != CellKind::presentOnEmpty) continue;
        const unsigned column = i / 16, row = i % 16;
        const int centre = grid.cellLeft(column) + grid.cellWidth / 2;
        const auto code = static_cast<std::uint16_t>((firstCodeOfBlock(block) + i) & 0xFFFF);
        if (cell.form == CharacterKind::mark) {
            // A combining mark stands on the dotted circle: drawn after it with no advance of its
            // own, it falls on the circle as it would on any character before it.
            page.selectChartFont(chartFont, grid.glyphSize, job);
            if (ownCircle) {
                const int circleWidth = static_cast<int>(std::lround(grid.glyphSize * job.circleAdvance / 1000.0f));
                const std::uint16_t codes[] = {dottedCircle, code};
                const std::int16_t advances[] = {s16(circleWidth), 0};
                page.glyphs(centre - circleWidth / 2, grid.baseline(row), codes, advances, 2);
            } else {
                const std::int16_t advance = 0;
                page.glyphs(centre + static_cast<int>(grid.glyphSize * 0.3f), grid.baseline(row), &code, &advance, 1);
            }
            continue;
        }
        const GlyphPlacement glyph = placeGlyph(grid, cell.advance);
        page.selectChartFont(chartFont, glyph.size, job);
        const std::int16_t advance = s16(glyph.width);
        page.glyphs(centre - glyph.width / 2, grid.baseline(row), &code, &advance, 1);
    }
    endCodePage(page, job, number, pageCount);
}

// ---- Names lists --------------------------------------------------------------------------

// The characters a glyph's name is given in a names list before the codes that reach it.
constexpr std::size_t glyphNameColumn = 24;

// A names list's lines: one per listed character, and one saying how many were left out. A
// block with no name to list (ideographs, syllables) has no names list: its chart says why.
std::size_t namesLines(const CodeChartBlock& block) {
    return block.names.empty() ? 0 : block.names.size() + (block.namesLeftOut > 0 ? 1 : 0);
}

int namesPerPage(MediaSize paper) { return linesPerPage(paper, listTop); }

void drawNamesPages(PageWriter& page, const CodeChartJob& job, const CodeChartBlock& content, unsigned& number,
                    unsigned pageCount) {
    const PageGeometry geometry = geometryOf(job.paper);
    const std::size_t lines = namesLines(content);
    const auto perPage = static_cast<std::size_t>(namesPerPage(job.paper));
    const std::string chartFont = chartFontOf(job, content.block);
    constexpr float listGlyphSize = 70;  // within the line pitch, tall glyphs too
    constexpr int listGlyphRoom = 200;
    // A legacy code's names line gives the code point it stands for, a glyph's its number in decimal.
    const bool secondColumn = job.legacy || job.glyphs;
    const int glyphColumn = margin + (secondColumn ? 1000 : 500);
    const int nameColumn = glyphColumn + 250;
    for (std::size_t first = 0; first < lines; first += perPage) {
        const std::size_t last = std::min(lines, first + perPage);
        beginCodePage(page, job.paper);
        page.fittedText(margin, headingBaseline, headingStyle, headingOf(job, content), geometry.width - 2 * margin);
        page.text(margin, subheadingBaseline, subheadingStyle,
                  last < lines || first > 0 ? "Names list, " + std::to_string(first / perPage + 1) + " of " +
                                                  std::to_string((lines + perPage - 1) / perPage)
                                            : std::string("Names list"));
        for (std::size_t line = first; line < last; ++line) {
            const int y = listTop + linePitch * static_cast<int>(line - first);
            if (line >= content.names.size()) {
                page.fittedText(margin, y, bodyStyle,
                                std::to_string(content.namesLeftOut) +
                                    " more characters in the font: names made from their codes, controls and private use",
                                geometry.width - 2 * margin);
                continue;
            }
            const NameLine& name = content.names[line];
            page.text(margin, y, bodyStyle, cellCode(name.code));
            if (secondColumn) {
                page.text(margin + 450, y, bodyStyle,
                          job.glyphs ? std::to_string(name.code) : "U+" + hexCode(name.character, 4));
            }
            if (name.reachedBy.empty()) {
                page.fittedText(nameColumn, y, bodyStyle, name.name, geometry.width - margin - nameColumn);
            } else {
                // A glyph's name, then the codes that reach it in a column of their own.
                const int codesColumn = nameColumn + textWidth(bodyStyle, glyphNameColumn);
                page.fittedText(nameColumn, y, bodyStyle, name.name, codesColumn - nameColumn - textWidth(bodyStyle, 1));
                page.fittedText(codesColumn, y, bodyStyle, name.reachedBy, geometry.width - margin - codesColumn);
            }
        }
        // The glyphs after the texts, in one font selection.
        for (std::size_t line = first; line < std::min(last, content.names.size()); ++line) {
            const NameLine& name = content.names[line];
            const std::size_t index = name.code - firstCodeOfBlock(content.block);
            const ChartCell& cell = content.cells[index];
            const auto code = static_cast<std::uint16_t>(name.code & 0xFFFF);
            const GlyphPlacement glyph = fitGlyph(listGlyphSize, cell.advance, listGlyphRoom);
            page.selectChartFont(chartFont, glyph.size, job);
            const std::int16_t advance = s16(glyph.width);
            const int x = cell.form == CharacterKind::mark ? glyphColumn + 60 : glyphColumn + 60 - glyph.width / 2;
            page.glyphs(x, listTop + linePitch * static_cast<int>(line - first), &code, &advance, 1);
        }
        endCodePage(page, job, ++number, pageCount);
    }
}

// ---- The first pages: identity and index -----------------------------------------------------

int firstIndexLine(const CodeChartJob& job) {
    // Title, identity lines, legend, a gap and the index's heading.
    return 700 + linePitch * static_cast<int>(job.identity.size() + 6);
}

unsigned indexPages(const CodeChartJob& job) {
    const auto firstPage = static_cast<std::size_t>(std::max(1, linesPerPage(job.paper, firstIndexLine(job))));
    const auto otherPages = static_cast<std::size_t>(linesPerPage(job.paper, listTop + linePitch));
    if (job.blocks.size() <= firstPage) return 1;
    return 1 + static_cast<unsigned>((job.blocks.size() - firstPage + otherPages - 1) / otherPages);
}

std::string padded(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

std::string rightAligned(const std::string& text, std::size_t width) {
    return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

// The index's columns: the range, the codes that stand for a character, those the font has,
// the page of the chart, and the blocks the range meets.
constexpr std::size_t rangeColumn = 18, charactersColumn = 10, inFontColumn = 8, pageColumn = 6;

std::string indexLine(const std::string& range, const std::string& characters, const std::string& inFont,
                      const std::string& chartPage, const std::string& meets) {
    return padded(range, rangeColumn) + rightAligned(characters, charactersColumn) + rightAligned(inFont, inFontColumn) +
           rightAligned(chartPage, pageColumn) + "  " + meets;
}

void drawIndexHeading(PageWriter& page, const CodeChartJob& job, int y) {
    page.text(margin, y, bodyStyle,
              job.glyphs ? indexLine("Glyphs", "Count", "No code", "Page", "")
                         : indexLine("Codes", "Characters", "In font", "Page", "Blocks"));
}

void drawFirstPages(PageWriter& page, const CodeChartJob& job, const std::vector<unsigned>& chartPages, unsigned& number,
                    unsigned pageCount) {
    const PageGeometry geometry = geometryOf(job.paper);
    const int width = geometry.width - 2 * margin;
    beginCodePage(page, job.paper);
    page.fittedText(margin, headingBaseline, headingStyle, (job.glyphs ? "Glyph charts of " : "Code charts of ") + job.footerName,
                    width);
    int y = 700;
    for (const auto& [what, text] : job.identity) {
        page.text(margin, y, bodyStyle, padded(what + ":", 12));
        page.fittedText(margin + textWidth(bodyStyle, 12), y, bodyStyle, text, width - textWidth(bodyStyle, 12));
        y += linePitch;
    }
    y += linePitch;
    static constexpr const char* codeLegend[] = {
        "Each cell shows its glyph over its code. Grey: a code that stands for no character.",
        "Checkered square: a character the font lacks. Black corner: a code the font maps",
        "that stands for no character. Dotted circle: a combining mark; dashes: a space's advance.",
    };
    static constexpr const char* glyphLegend[] = {
        "Each cell shows a glyph of the font over its number, which the job sends it under.",
        "Grey: a number past the font's last glyph. The names lists give each glyph's name",
        "and the codes that reach it through the font's own character map.",
    };
    for (const char* line : job.glyphs ? glyphLegend : codeLegend) {
        page.fittedText(margin, y, bodyStyle, line, width);
        y += linePitch;
    }
    y = firstIndexLine(job) - linePitch;
    drawIndexHeading(page, job, y);
    y += linePitch;
    const int bottom = geometry.height - footerFromBottom - lastLineAboveFooter;
    for (std::size_t i = 0; i < job.blocks.size(); ++i) {
        if (y > bottom) {
            endCodePage(page, job, ++number, pageCount);
            beginCodePage(page, job.paper);
            drawIndexHeading(page, job, listTop);
            y = listTop + linePitch;
        }
        const CodeChartBlock& block = job.blocks[i];
        // The columns at one size; the blocks met made smaller where they would pass the margin.
        const std::string columns = indexLine(rangeText(job, block.block), std::to_string(block.characters),
                                              job.fontCounts ? std::to_string(block.inFont) : std::string("-"),
                                              std::to_string(chartPages[i]), "");
        page.text(margin, y, bodyStyle, columns);
        if (!job.glyphs) {
            const int blocksAt = margin + textWidth(bodyStyle, columns.size());
            page.fittedText(blocksAt, y, bodyStyle, block.meets, width - (blocksAt - margin));
        }
        y += linePitch;
    }
    endCodePage(page, job, ++number, pageCount);
}

}  // namespace

unsigned namesListPages(const CodeChartBlock& block, MediaSize paper) {
    const auto perPage = static_cast<std::size_t>(namesPerPage(paper));
    return static_cast<unsigned>((namesLines(block) + perPage - 1) / perPage);
}

unsigned writeCodeCharts(Stream* stream, const CodeChartJob& job) {
    // Every page's number is known before the first is written: the index names them.
    const unsigned firstPages = indexPages(job);
    std::vector<unsigned> chartPages;
    unsigned pageCount = firstPages;
    for (const CodeChartBlock& block : job.blocks) {
        chartPages.push_back(pageCount + 1);
        pageCount += 1 + namesListPages(block, job.paper);
    }
    PageWriter page(stream);
    unsigned number = 0;
    drawFirstPages(page, job, chartPages, number, pageCount);
    for (const CodeChartBlock& block : job.blocks) {
        drawChartPage(page, job, block, ++number, pageCount);
        drawNamesPages(page, job, block, number, pageCount);
    }
    return static_cast<unsigned>(job.blocks.size());
}

}  // namespace tovan
