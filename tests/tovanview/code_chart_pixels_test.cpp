// The code charts (-u) as tovanview prints them: a code that stands for no character is a
// grey cell, a character the font lacks a white one with its mark, by the printer's rule.
#include <gtest/gtest.h>

#include "pixels.h"
#include "viewruns.h"

namespace tovan {
namespace {

using namespace testing;

// The cell of the code at `index` (0 to 255) in a chart on Letter paper, in the session's units:
// 16 columns of 272 units from x = 440, 16 rows of 310 units from y = 900.
struct Cell {
    int left, top;
};
Cell cellOf(int index) { return {440 + 272 * (index / 16), 900 + 310 * (index % 16)}; }

// The grey values of the cell's top left corner, clear of its lines, its glyph and its code.
std::vector<int> cornerOf(const PageImage& page, int index, int dpi) {
    const Cell cell = cellOf(index);
    std::vector<int> values;
    for (int y = cell.top + 12; y <= cell.top + 48; y += 6) {
        for (int x = cell.left + 12; x <= cell.left + 48; x += 6) values.push_back(page.gray(x * dpi / 600, y * dpi / 600));
    }
    return values;
}

TEST(CodeChartPixels, AnUnassignedCodeIsGreyAndAMissingCharacterIsNot) {
    ScratchDir dir;
    constexpr int dpi = 100;
    const std::string pages = drawnPages(
        dir, {"-f", "D", "-t", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "-a", "3", "-z", "3", "-u"}, dpi);
    const PageImage chart(pages + "2.png");
    ASSERT_TRUE(chart.loaded());
    struct Case {
        int code;
        bool grey;
    };
    // U+0378 and U+0380 are unassigned; DejaVu Sans lacks U+0350 and has U+0391.
    for (const Case c : {Case{0x378, true}, Case{0x380, true}, Case{0x350, false}, Case{0x391, false}}) {
        for (const int value : cornerOf(chart, c.code - 0x300, dpi)) {
            if (c.grey) {
                EXPECT_GE(value, 64) << std::hex << c.code;
                EXPECT_LE(value, 191) << std::hex << c.code;
            } else {
                EXPECT_EQ(value, 255) << std::hex << c.code;
            }
        }
    }
    // The missing character's cell holds its mark, not glyph 0's box: ink at its centre.
    const Cell missing = cellOf(0x50);
    const PixelBox centre{(missing.left + 100) * dpi / 600, (missing.top + 90) * dpi / 600, (missing.left + 172) * dpi / 600,
                          (missing.top + 160) * dpi / 600};
    EXPECT_GT(chart.inkCount(centre), 0);
}

}  // namespace
}  // namespace tovan
