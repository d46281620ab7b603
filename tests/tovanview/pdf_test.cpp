// The PDF that tovanview writes, as a PDF reader sees it: poppler's pdfinfo finds its pages
// and their size, and pdftoppm draws its first page as tovanview's smooth PNG output has it,
// boxes narrower than a pixel in their true widths, and grey in its level.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "greyjobs.h"
#include "pixels.h"
#include "viewruns.h"

namespace tovan::testing {
namespace {

constexpr const char* dejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// pdfinfo's line starting with `key`, without the key.
std::string pdfInfo(const std::string& pdf, const std::string& key) {
    const ToolRun run = runProgram(PDFINFO_PATH, "pdfinfo", {pdf});
    EXPECT_EQ(run.status, 0) << run.err;
    for (const std::string& line : linesOf(run.out)) {
        if (line.starts_with(key)) {
            const std::size_t value = line.find_first_not_of(' ', key.size());
            return value == std::string::npos ? "" : line.substr(value);
        }
    }
    return "";
}

TEST(Pdf, APdfReaderFindsEveryPageOnThePaperAsked) {
    ScratchDir dir;
    const std::string job = chartJob(dir, {"-f", "Courier", "-a", "0", "-z", "3"});
    const struct {
        std::vector<std::string> options;
        const char* size;
    } cases[] = {
        {{}, "612 x 792 pts (letter)"},
        {{"--paper", "a4"}, "595.276 x 841.89 pts (A4)"},
        {{"--paper=A4", "--pages", "2-3"}, "595.276 x 841.89 pts (A4)"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{job, "-o", dir.file("charts.pdf")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ToolRun run = runView(args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const bool some = c.options.size() == 3;
        EXPECT_EQ(run.out, (some ? "2 of 4 pages drawn into " : "4 of 4 pages drawn into ") + dir.file("charts.pdf") + "\n");
        EXPECT_EQ(pdfInfo(dir.file("charts.pdf"), "Pages:"), some ? "2" : "4");
        EXPECT_EQ(pdfInfo(dir.file("charts.pdf"), "Page size:"), c.size);
        EXPECT_EQ(pdfInfo(dir.file("charts.pdf"), "Creator:"), "tovanview");
    }
}

// Pixels inked in one image with no ink within a pixel of them in the other.
int unmatchedInk(const PageImage& a, const PageImage& b) {
    int unmatched = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.ink(x, y) && b.inkCount({x - 1, y - 1, x + 1, y + 1}) == 0) ++unmatched;
        }
    }
    return unmatched;
}

TEST(Pdf, PageOneAsAPdfReaderDrawsItMatchesTheSmoothPngOutput) {
    const std::vector<std::string> charts[] = {
        // The chart in the labels' resident font, whose glyph 0 follows its letters in the PDF.
        {"-f", "Courier         ", "-a", "0", "-z", "1"},
        {"-f", "DejaVu", "-t", dejaVuSans, "-a", "0", "-z", "1"},     // a downloaded font
    };
    for (const auto& chart : charts) {
        ScratchDir dir;
        const std::string job = chartJob(dir, chart);
        ASSERT_EQ(runView({job, "-o", dir.file("charts.pdf")}).status, 0);
        // A PDF reader draws for a screen, shading edges: as the smooth PNG pages are drawn.
        ASSERT_EQ(runView({job, "-o", dir.file("page-%d.png"), "--pages", "1", "--smooth"}).status, 0);
        const ToolRun pdftoppm = runProgram(PDFTOPPM_PATH, "pdftoppm",
                                            {"-r", "150", "-f", "1", "-l", "1", "-png", dir.file("charts.pdf"), dir.file("reader")});
        ASSERT_EQ(pdftoppm.status, 0) << pdftoppm.err;
        const PageImage ours(dir.file("page-1.png")), reader(dir.file("reader-1.png"));
        ASSERT_TRUE(ours.loaded() && reader.loaded());
        ASSERT_EQ(reader.width(), ours.width());
        ASSERT_EQ(reader.height(), ours.height());
        const int inked = ours.inkCount({0, 0, ours.width() - 1, ours.height() - 1});
        EXPECT_GT(inked, 20000) << chart[1];
        // Edges of lines and glyphs are shaded a little differently; nothing is elsewhere.
        EXPECT_LT(unmatchedInk(ours, reader), inked / 1000) << chart[1];
        EXPECT_LT(unmatchedInk(reader, ours), inked / 1000) << chart[1];
    }
}

// The grid lines of a 4-up chart at 60 dpi are 0.4 pixels wide: in the PDF they keep that
// width, which a reader shades grey (each in its own way), as the smooth PNG page does,
// where the printer's rule paints them a pixel of full ink.
TEST(Pdf, BoxesKeepTheirTrueWidths) {
    ScratchDir dir;
    const std::string job = chartJob(dir, {"-f", "Courier         ", "-4", "-a", "0", "-z", "0"});
    ASSERT_EQ(runView({job, "-o", dir.file("charts.pdf")}).status, 0);
    ASSERT_EQ(runView({job, "-o", dir.file("smooth.png"), "--dpi", "60", "--smooth"}).status, 0);
    ASSERT_EQ(runView({job, "-o", dir.file("printed.png"), "--dpi", "60"}).status, 0);
    const ToolRun pdftoppm =
        runProgram(PDFTOPPM_PATH, "pdftoppm", {"-r", "60", "-png", "-singlefile", dir.file("charts.pdf"), dir.file("reader")});
    ASSERT_EQ(pdftoppm.status, 0) << pdftoppm.err;
    const PageImage reader(dir.file("reader.png")), smooth(dir.file("smooth.png")), printed(dir.file("printed.png"));
    ASSERT_TRUE(reader.loaded() && smooth.loaded() && printed.loaded());
    // Down the vertical lines of the first chart, between the row lines.
    const ChartPlace place{100, 100, 0.5, 60};
    int greyInReader = 0, greyInSmooth = 0, compared = 0;
    for (const GridLine& line : verticalGridLines()) {
        const testing::Run pixels = place.pixelsCovered(line.from, line.to, true);
        for (int r = 0; r < 16; ++r) {
            const int y = static_cast<int>(place.y(1480 + 236.0 * r));
            for (int x = pixels.first; x <= pixels.last; ++x) {
                ++compared;
                greyInReader += reader.gray(x, y) > 64 ? 1 : 0;
                greyInSmooth += smooth.gray(x, y) > 64 ? 1 : 0;
                EXPECT_EQ(printed.gray(x, y), 0) << x << ", " << y;
            }
        }
    }
    EXPECT_GT(greyInReader, compared / 2);
    EXPECT_GT(greyInSmooth, compared / 2);
}

TEST(Pdf, WhatIsDrawnInGreyIsThatGreyAsAReaderDrawsIt) {
    ScratchDir dir;
    writeAfterEachPageBegins(chartJob(dir, {"-f", "Courier         ", "-a", "0", "-z", "0"}), dir.file("grey.job"),
                             inGrey(128));
    ASSERT_EQ(runView({dir.file("grey.job"), "-o", dir.file("grey.pdf")}).status, 0);
    const ToolRun pdftoppm =
        runProgram(PDFTOPPM_PATH, "pdftoppm", {"-r", "150", "-png", "-singlefile", dir.file("grey.pdf"), dir.file("reader")});
    ASSERT_EQ(pdftoppm.status, 0) << pdftoppm.err;
    const PageImage reader(dir.file("reader.png"));
    ASSERT_TRUE(reader.loaded());
    // Nothing darker than the grey; the pixels that lines and glyphs cover whole are the grey.
    int darker = 0, grey = 0;
    for (int y = 0; y < reader.height(); ++y) {
        for (int x = 0; x < reader.width(); ++x) {
            darker += reader.gray(x, y) < 127 ? 1 : 0;
            grey += std::abs(reader.gray(x, y) - 128) <= 1 ? 1 : 0;
        }
    }
    EXPECT_EQ(darker, 0);
    EXPECT_GT(grey, 20000);
}

}  // namespace
}  // namespace tovan::testing
