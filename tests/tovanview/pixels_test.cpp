// Charts drawn by tovanview into PNG files and read back pixel by pixel: the grid where the
// layout puts it (smooth as well), ink where the labels and title stand and nowhere else,
// each 4-up chart in its quarter, and in a downloaded font ink in a cell exactly when its
// glyph has an outline.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

#include "otfconvert/freetypeface.h"
#include "pixels.h"
#include "viewruns.h"

namespace tovan::testing {
namespace {

constexpr const char* dejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

TEST(ResidentChart, GridLinesStandWhereTheLayoutPutsThemWithinAPixel) {
    for (const bool smooth : {false, true}) {
        ScratchDir dir;
        const std::string pages = drawnPages(dir, {"-f", "Courier         ", "-a", "0", "-z", "0"}, 150, smooth);
        const PageImage page(pages + "1.png");
        ASSERT_TRUE(page.loaded());
        ASSERT_EQ(page.width(), 1275);
        ASSERT_EQ(page.height(), 1650);
        const ChartPlace place;
        const std::string how = smooth ? ", smooth" : "";
        // Rows just below a row line, above the characters: only the vertical lines cross them.
        for (const int r : {0, 7, 15}) {
            const int y = static_cast<int>(place.y(1450 + 236.0 * r));
            expectLines(page.rowRuns(y, 0, page.width() - 1), verticalGridLines(), place, true,
                        "row " + std::to_string(r) + how);
        }
        // Columns just left of a column line, right of the characters, from above the top
        // border to below the last row line.
        for (const int k : {0, 8, 15}) {
            const int x = static_cast<int>(place.x(1095 + 217.0 * k));
            expectLines(page.columnRuns(x, static_cast<int>(place.y(1150)), static_cast<int>(place.y(5300))),
                        horizontalGridLines(), place, false, "column " + std::to_string(k) + how);
        }
    }
}

TEST(ResidentChart, LabelsAndTitleHaveInkAndTheMarginsNone) {
    ScratchDir dir;
    const PageImage page(drawnPages(dir, {"-f", "Courier         ", "-a", "0", "-z", "0"}) + "1.png");
    ASSERT_TRUE(page.loaded());
    const ChartPlace place;
    const struct {
        const char* what;
        PixelBox box;
        bool inked;
    } areas[] = {
        {"font label", place.box(533, 900, 533 + 24 * 120, 1100), true},
        {"column header", place.box(919, 1200, 4373, 1415), true},
        {"row labels", place.box(533, 1440, 885, 5195), true},
        {"title", place.box(533, 5300, 533 + 29 * 120, 5560), true},
        {"above the font label", place.box(-100, -100, 5000, 780), false},
        {"right of the chart", place.box(4400, -100, 5000, 6500), false},
        {"below the title", place.box(-100, 5620, 5000, 6500), false},
        {"left of the row labels", place.box(-100, 1200, 510, 5560), false},
    };
    for (const auto& a : areas) {
        const int ink = page.inkCount(a.box);
        if (a.inked) {
            EXPECT_GT(ink, 200) << a.what;
        } else {
            EXPECT_EQ(ink, 0) << a.what;
        }
    }
}

TEST(FourUp, EachChartLandsInTheQuarterItsBlockNumberGivesIt) {
    ScratchDir dir;
    const std::string pages = drawnPages(dir, {"-f", "Courier         ", "-4", "-a", "2", "-z", "9"});
    // Blocks 2 and 3 fill the lower quarters of page 1, 4 to 7 all of page 2, 8 and 9 the
    // upper ones of page 3.
    const bool filled[3][4] = {{false, false, true, true}, {true, true, true, true}, {true, true, false, false}};
    const double origins[4][2] = {{100, 100}, {2400, 100}, {100, 3150}, {2400, 3150}};
    for (int p = 0; p < 3; ++p) {
        const PageImage page(pages + std::to_string(p + 1) + ".png");
        ASSERT_TRUE(page.loaded()) << p + 1;
        for (int q = 0; q < 4; ++q) {
            const ChartPlace place{origins[q][0], origins[q][1], 0.5};
            const std::string what = "page " + std::to_string(p + 1) + ", quarter " + std::to_string(q);
            EXPECT_EQ(page.inkCount(place.box(450, 850, 4450, 5600)) > 0, filled[p][q]) << what;
            if (!filled[p][q]) continue;
            const int y = static_cast<int>(place.y(1450));
            expectLines(page.rowRuns(y, static_cast<int>(place.x(450)), static_cast<int>(place.x(4450))),
                        verticalGridLines(), place, true, what);
            EXPECT_GT(page.inkCount(place.box(533, 5300, 533 + 29 * 120, 5560)), 50) << what << ": title";
        }
    }
}

// FreeType's view of the source font: whether the glyph a code prints has an outline.
class SourceFont {
public:
    explicit SourceFont(const char* path) : face_(path) {}

    FT_Face face() const { return face_.get(); }
    bool hasOutline(FT_ULong code) const {
        const FT_UInt glyph = FT_Get_Char_Index(face_.get(), code);  // 0 for a code the font does not map
        return FT_Load_Glyph(face_.get(), glyph, FT_LOAD_NO_SCALE) == 0 && face_->glyph->outline.n_contours > 0;
    }

private:
    FreeTypeFace face_;
};

TEST(DownloadedChart, ACellHasInkExactlyWhenTheGlyphItPrintsHasAnOutline) {
    const SourceFont source(dejaVuSans);
    ASSERT_NE(source.face(), nullptr);
    // Block 0: control codes print glyph 0, the box; spaces nothing. Block 0x20: the spaces
    // and zero-width characters of general punctuation, beside codes DejaVu Sans lacks.
    for (const int block : {0x00, 0x20}) {
        ScratchDir dir;
        const PageImage page(drawnPages(dir, {"-f", "DejaVu", "-t", dejaVuSans, "-a", std::to_string(block), "-z",
                                              std::to_string(block)}) +
                             "1.png");
        ASSERT_TRUE(page.loaded());
        int blank = 0;
        for (int r = 0; r < 16; ++r) {
            for (int k = 0; k < 16; ++k) {
                const auto code = static_cast<FT_ULong>(block * 256 + r * 16 + k);
                const bool inked = page.inkCount(cellInside(ChartPlace{}, k, r)) > 0;
                EXPECT_EQ(inked, source.hasOutline(code)) << "code " << std::hex << code;
                blank += inked ? 0 : 1;
            }
        }
        EXPECT_GE(blank, 2) << "block " << block << " has blank cells to tell apart";
    }
    // What the cells of block 0 stand for: the space has no outline, and a control code,
    // which the font does not map, prints glyph 0, its box.
    EXPECT_FALSE(source.hasOutline(0x20));
    EXPECT_EQ(FT_Get_Char_Index(source.face(), 0x01), 0u);
    EXPECT_TRUE(source.hasOutline(0x01));
}

}  // namespace
}  // namespace tovan::testing
