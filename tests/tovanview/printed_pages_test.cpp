// PNG pages as a page printer paints them, read back pixel by pixel: boxes pushed outward to
// whole pixels in full ink, the grid lines of resident charts solid at 60, 100 and 300 dpi,
// glyphs inked in every pixel their outline covers in part and in none it does not reach
// (against FreeType's coverage of the same outline), grey painted flat over whatever lies
// under it, and with --smooth the shaded pages drawn before the rule.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "pixels.h"
#include "recording.h"
#include "tovanview/cairodevice.h"
#include "tovanview/typeface.h"
#include "viewruns.h"

namespace tovan::testing {
namespace {

// One page of `inches` square drawn straight onto the cairo device into dir/page.png, at
// `dpi` pixels and `unitsPerInch` page units to the inch.
void drawPage(const ScratchDir& dir, unsigned dpi, double unitsPerInch, double inches, bool smooth,
              const std::function<void(DrawingDevice&)>& draw) {
    OutputName name;
    name.before = dir.file("page.png");
    const auto device = makeCairoDevice(CairoOutput{OutputKind::png, "", name, dpi, "", smooth});
    ASSERT_TRUE(device->beginPage(PageSetup{1, inches, inches, unitsPerInch, unitsPerInch})) << device->failure();
    draw(*device);
    ASSERT_TRUE(device->endPage()) << device->failure();
    ASSERT_TRUE(device->finish()) << device->failure();
}

TEST(PrintedPages, ABoxPaintsInFullEveryPixelItTouchesAndNoOther) {
    const struct {
        const char* what;
        unsigned dpi;  // the page has 600 units to the inch
        PageBox box;
        PixelBox painted;
    } cases[] = {
        // A quarter of a pixel across, at 60 dpi (10 units to the pixel): x from 10.3 to 10.55.
        {"a quarter-pixel column", 60, {103, 52, 105.5, 187}, {10, 5, 10, 18}},
        // A quarter of a pixel down, its bottom on the edge between rows 30 and 31.
        {"a quarter-pixel row", 60, {21, 307.5, 350, 310}, {2, 30, 34, 30}},
        {"a box on pixel edges", 60, {100, 200, 150, 230}, {10, 20, 14, 22}},
        // At 100 dpi a unit is a sixth of a pixel: 1110 to 1116 units is pixel 185 exactly.
        {"a pixel's box in sixths", 100, {1110, 600, 1116, 606}, {185, 100, 185, 100}},
        {"half a pixel at 300 dpi", 300, {1, 3, 2, 3.5}, {0, 1, 0, 1}},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        drawPage(dir, c.dpi, 600, 2, false, [&](DrawingDevice& device) { device.fillBox(c.box); });
        const PageImage page(dir.file("page.png"));
        ASSERT_TRUE(page.loaded()) << c.what;
        int wrong = 0;
        for (int y = 0; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x) {
                const bool inside = x >= c.painted.left && x <= c.painted.right && y >= c.painted.top && y <= c.painted.bottom;
                if (page.gray(x, y) != (inside ? 0 : 255) && ++wrong <= 3) {
                    ADD_FAILURE() << c.what << ": pixel " << x << ", " << y << " is " << page.gray(x, y);
                }
            }
        }
        EXPECT_EQ(wrong, 0) << c.what;
    }
}

TEST(PrintedPages, ASmoothBoxShadesThePixelsItCoversInPart) {
    // The quarter-pixel column: three quarters of each pixel's light are left.
    ScratchDir dir;
    drawPage(dir, 60, 600, 2, true, [&](DrawingDevice& device) { device.fillBox({103, 52, 105.5, 187}); });
    const PageImage page(dir.file("page.png"));
    ASSERT_TRUE(page.loaded());
    for (int y = 6; y <= 17; ++y) {
        EXPECT_NEAR(page.gray(10, y), 191, 3) << y;
        EXPECT_EQ(page.gray(9, y), 255) << y;
        EXPECT_EQ(page.gray(11, y), 255) << y;
    }
}

// How many pixels of the box have each grey.
std::map<int, int> greysIn(const PageImage& page, const PixelBox& box) {
    std::map<int, int> greys;
    for (int y = box.top; y <= box.bottom; ++y) {
        for (int x = box.left; x <= box.right; ++x) ++greys[page.gray(x, y)];
    }
    return greys;
}

int pixelsIn(const PixelBox& box) { return (box.right - box.left + 1) * (box.bottom - box.top + 1); }

// Greys within `tolerance` of `value`.
int near(const std::map<int, int>& greys, int value, int tolerance) {
    int count = 0;
    for (const auto& [grey, pixels] : greys) count += std::abs(grey - value) <= tolerance ? pixels : 0;
    return count;
}

TEST(PrintedPages, GreyIsPaintedFlatAndCoversWhatLiesUnderIt) {
    std::string message;
    const auto typeface = Typeface::open("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, message);
    ASSERT_TRUE(typeface) << message;
    // At 60 dpi, ten page units to the pixel, the boxes on pixel edges; H with an em of 50
    // pixels, its stems 5 pixels wide.
    const PlacedGlyph onGrey{typeface->glyphOf(U'H'), 500, 900}, onBlack{typeface->glyphOf(U'H'), 1250, 600};
    for (const bool smooth : {false, true}) {
        const std::string how = smooth ? ", smooth" : "";
        // Shaded, a pixel the ink covers whole has its grey, give or take the rounding.
        const int tolerance = smooth ? 1 : 0;
        ScratchDir dir;
        drawPage(dir, 60, 600, 3, smooth, [&](DrawingDevice& device) {
            device.fillBox({100, 100, 1100, 1100, 128});    // pixels 10 to 109
            device.fillBox({600, 100, 1100, 300, black});   // over its upper right corner
            device.fillBox({800, 100, 1000, 200, 230});     // over the black
            device.drawGlyphs({typeface.get(), 500, 500, std::span(&onGrey, 1), black});
            device.fillBox({1200, 100, 1700, 700, black});  // pixels 120 to 169, 10 to 69
            device.drawGlyphs({typeface.get(), 500, 500, std::span(&onBlack, 1), 255});
        });
        const PageImage page(dir.file("page.png"));
        ASSERT_TRUE(page.loaded());
        const struct {
            const char* what;
            PixelBox box;
            int grey;
        } flat[] = {
            {"the grey box left of the glyph", {10, 30, 47, 109}, 128},
            {"the grey box below the black one", {48, 30, 109, 50}, 128},
            {"the black box left of the light one", {60, 10, 79, 29}, 0},
            {"the black box below the light one", {80, 20, 99, 29}, 0},
            {"the light box over the black one", {80, 10, 99, 19}, 230},
            {"the paper", {0, 0, 179, 9}, 255},
            {"the paper between the boxes", {110, 10, 119, 179}, 255},
        };
        for (const auto& f : flat) {
            EXPECT_EQ(near(greysIn(page, f.box), f.grey, tolerance), pixelsIn(f.box)) << f.what << how;
        }
        // The glyphs: every pixel the black one paints on the grey box is black, and the white
        // one on the black box white; those at their edges, shaded, in between.
        const PixelBox onGreyBox{50, 51, 109, 109}, onBlackBox{120, 10, 169, 69};
        const std::map<int, int> blackOnGrey = greysIn(page, onGreyBox), whiteOnBlack = greysIn(page, onBlackBox);
        EXPECT_GT(near(blackOnGrey, 0, tolerance), 200) << how;
        EXPECT_GT(near(whiteOnBlack, 255, tolerance), 200) << how;
        if (smooth) {
            EXPECT_EQ(near(blackOnGrey, 64, 64), pixelsIn(onGreyBox)) << "nothing lighter than the grey" << how;
        } else {
            EXPECT_EQ(near(blackOnGrey, 0, 0) + near(blackOnGrey, 128, 0), pixelsIn(onGreyBox)) << how;
            EXPECT_EQ(near(whiteOnBlack, 0, 0) + near(whiteOnBlack, 255, 0), pixelsIn(onBlackBox)) << how;
        }
    }
}

// The boxes of the chart's first page, in page units, as the renderer hands them over.
std::vector<PageBox> boxesOf(const std::string& jobPath) {
    const std::string job = readFile(jobPath);
    Rendered r;
    render(r, Bytes(job.begin(), job.end()), ReadMode::job);
    EXPECT_FALSE(r.fault);
    return r.device.pages.empty() ? std::vector<PageBox>{} : r.device.pages[0].boxes;
}

// The pixels a box touches, at `dpi` in the chart's 600 units to the inch.
PixelBox touched(const PageBox& box, int dpi) {
    const auto pixel = [dpi](double units) { return units * dpi / 600; };
    return {static_cast<int>(std::floor(pixel(box.left))), static_cast<int>(std::floor(pixel(box.top))),
            static_cast<int>(std::ceil(pixel(box.right))) - 1, static_cast<int>(std::ceil(pixel(box.bottom))) - 1};
}

// Pixels of the box that are not full ink.
int unpainted(const PageImage& page, const PixelBox& box) {
    int count = 0;
    for (int y = box.top; y <= box.bottom; ++y) {
        for (int x = box.left; x <= box.right; ++x) count += page.gray(x, y) != 0 ? 1 : 0;
    }
    return count;
}

TEST(PrintedPages, EveryGridLineOfAResidentChartIsSolidInkAlongItsWholeLength) {
    for (const bool fourUp : {false, true}) {
        ScratchDir dir;
        std::vector<std::string> args{"-f", "Courier         ", "-a", "0", "-z", "0"};
        if (fourUp) args.push_back("-4");
        const std::string job = chartJob(dir, args);
        const std::vector<PageBox> boxes = boxesOf(job);
        ASSERT_GE(boxes.size(), 36u);
        for (const int dpi : {60, 100, 300}) {
            const std::string what = std::string(fourUp ? "4-up" : "one chart") + " at " + std::to_string(dpi) + " dpi";
            // Smooth, for the contrast, where the lines are narrower than a pixel.
            for (const bool smooth : {false, true}) {
                if (smooth && dpi != 60) continue;
                std::vector<std::string> view{job, "-o", dir.file("page.png"), "--dpi", std::to_string(dpi)};
                if (smooth) view.push_back("--smooth");
                const ToolRun run = runView(view);
                ASSERT_EQ(run.status, 0) << run.err;
                const PageImage page(dir.file("page.png"));
                ASSERT_TRUE(page.loaded());
                int notInk = 0;
                for (const PageBox& box : boxes) {
                    const PixelBox pixels = touched(box, dpi);
                    // At least a pixel across, and, by the printer's rule, all of it ink.
                    EXPECT_GE(pixels.right, pixels.left) << what;
                    EXPECT_GE(pixels.bottom, pixels.top) << what;
                    notInk += unpainted(page, pixels);
                }
                if (smooth) {
                    EXPECT_GT(notInk, 0) << what << ", smooth";
                } else {
                    EXPECT_EQ(notInk, 0) << what;
                }
            }
        }
    }
}

// A font as FreeType renders it, anti-aliased and unhinted: how much of each pixel a glyph
// covers, its em `em` pixels and its origin at (x, y), both in 64ths of a pixel (as FreeType
// places outlines), magnified `times` over.
class Coverage {
public:
    explicit Coverage(const char* path) {
        if (FT_Init_FreeType(&library_) == 0) FT_New_Face(library_, path, 0, &face_);
    }
    ~Coverage() {
        if (face_ != nullptr) FT_Done_Face(face_);
        if (library_ != nullptr) FT_Done_FreeType(library_);
    }
    Coverage(const Coverage&) = delete;
    Coverage& operator=(const Coverage&) = delete;
    bool opened() const { return face_ != nullptr; }

    // Renders the glyph; then covered() reads it by (magnified) pixel.
    bool render(FT_UInt glyph, long em, long x, long y, int times) {
        FT_Set_Char_Size(face_, 0, em * times, 72, 72);
        const long ix = floorDiv(x, 64), iy = floorDiv(y, 64);
        FT_Vector delta{(x - ix * 64) * times, -(y - iy * 64) * times};
        FT_Set_Transform(face_, nullptr, &delta);
        if (FT_Load_Glyph(face_, glyph, FT_LOAD_RENDER | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return false;
        const FT_GlyphSlot slot = face_->glyph;
        left_ = ix * times + slot->bitmap_left;
        top_ = iy * times - slot->bitmap_top;
        return slot->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY;
    }
    int covered(long px, long py) const {
        const FT_Bitmap& bitmap = face_->glyph->bitmap;
        const long col = px - left_, row = py - top_;
        if (col < 0 || row < 0 || col >= bitmap.width || row >= bitmap.rows) return 0;
        return bitmap.buffer[row * bitmap.pitch + col];
    }
    FT_UInt glyphOf(FT_ULong code) const { return FT_Get_Char_Index(face_, code); }

private:
    static long floorDiv(long a, long b) { return a / b - (a % b != 0 && a < 0 ? 1 : 0); }
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    long left_ = 0, top_ = 0;
};

// How the pixels around each glyph are judged, from FreeType's coverage of the same outline
// at the same size and place. FreeType flattens curves to within 1/16 of a pixel, and so does
// the page, so that either may cover up to a sixteenth of a pixel the other does not: a pixel
// FreeType covers by more than that (16 of 255) must be ink. A pixel must be paper where
// FreeType, rendering four times as fine, covers nothing in the pixel nor in a quarter pixel
// around it: the outline stays clear of its square. Pixels between the two are not judged.
constexpr int surelyCovered = 16;

TEST(PrintedPages, AGlyphPaintsEveryPixelItsOutlineCoversInPartAndNoneItDoesNotReach) {
    // Quadratic outlines, a bold face, an ideograph face, and cubic outlines.
    constexpr const char* fonts[] = {
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/truetype/liberation2/LiberationMono-Bold.ttf",
        "/usr/share/fonts/truetype/arphic-gbsn00lp/gbsn00lp.ttf",
        "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf",
    };
    const std::u32string text = U"aeg@&MWO%§ß(/)ñ";
    for (const char* font : fonts) {
        std::string message;
        const auto typeface = Typeface::open(font, 0, message);
        ASSERT_TRUE(typeface) << message;
        Coverage coverage(font), fourTimes(font);
        ASSERT_TRUE(coverage.opened() && fourTimes.opened()) << font;
        // Ems of a chart's characters at 60, 100 and 300 dpi.
        for (const int em : {15, 25, 75}) {
            const std::string what = std::string(font) + " at " + std::to_string(em) + " pixels to the em";
            // Page units are pixels. The glyphs stand in rows of eight, 1.5 em apart and 2 em
            // down, each placed a different fraction of a pixel off the pixel grid.
            std::vector<PlacedGlyph> glyphs;
            for (std::size_t i = 0; i < text.size(); ++i) {
                const std::uint32_t glyph = typeface->glyphOf(text[i]);
                if (glyph == 0) continue;
                const auto n = static_cast<double>(glyphs.size());
                glyphs.push_back({glyph, 4 + 1.5 * em * std::fmod(n, 8) + static_cast<double>(i * 7 % 64) / 64,
                                  2 + 2.0 * em * (1 + std::floor(n / 8)) + static_cast<double>(i * 13 % 64) / 64});
            }
            ASSERT_GE(glyphs.size(), 12u) << what;
            ScratchDir dir;
            drawPage(dir, 150, 150, 16.0 * em / 150, false, [&](DrawingDevice& device) {
                device.drawGlyphs({typeface.get(), static_cast<double>(em), static_cast<double>(em), glyphs});
            });
            const PageImage page(dir.file("page.png"));
            ASSERT_TRUE(page.loaded());
            int grey = 0, inkJudged = 0, partlyCovered = 0, paperJudged = 0, paperNextToInk = 0;
            for (const PlacedGlyph& g : glyphs) {
                const long x = std::lround(g.x * 64), y = std::lround(g.y * 64);
                ASSERT_TRUE(coverage.render(g.index, em * 64, x, y, 1)) << what;
                ASSERT_TRUE(fourTimes.render(g.index, em * 64, x, y, 4)) << what;
                // The glyph's own stretch of the row: from 1.5 em above the baseline to half
                // an em below it, from just before its origin to the next glyph's.
                for (long py = y / 64 - 3 * em / 2; py < y / 64 + em / 2; ++py) {
                    for (long px = x / 64 - 2; px < x / 64 - 2 + 3 * em / 2; ++px) {
                        const int gray = page.gray(static_cast<int>(px), static_cast<int>(py));
                        if (gray != 0 && gray != 255 && ++grey <= 3) ADD_FAILURE() << what << ": grey " << gray;
                        const int covered = coverage.covered(px, py);
                        if (covered > surelyCovered) {
                            ++inkJudged;
                            partlyCovered += covered < 128 ? 1 : 0;
                            EXPECT_EQ(gray, 0) << what << ", pixel " << px << ", " << py << ", covered " << covered;
                        }
                        bool clear = true;
                        for (long sy = 4 * py - 1; sy <= 4 * py + 4 && clear; ++sy) {
                            for (long sx = 4 * px - 1; sx <= 4 * px + 4 && clear; ++sx) clear = fourTimes.covered(sx, sy) == 0;
                        }
                        if (!clear) continue;
                        ++paperJudged;
                        EXPECT_EQ(gray, 255) << what << ", pixel " << px << ", " << py << " lies clear of the outline";
                        paperNextToInk += page.gray(static_cast<int>(px) - 1, static_cast<int>(py)) == 0 ||
                                                  page.gray(static_cast<int>(px) + 1, static_cast<int>(py)) == 0
                                              ? 1
                                              : 0;
                    }
                }
            }
            EXPECT_EQ(grey, 0) << what;
            // Enough judged either way, and right at the edges of the ink: pixels less than half
            // covered are ink, and paper stands next to ink.
            EXPECT_GT(partlyCovered, 20 * em) << what << " of " << inkJudged;
            EXPECT_GT(paperNextToInk, 5 * em) << what << " of " << paperJudged;
        }
    }
}

}  // namespace
}  // namespace tovan::testing
