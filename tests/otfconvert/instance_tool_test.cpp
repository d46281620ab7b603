// The chart tool run with -n on variable fonts as a user runs it: status 0, the instance
// line, and a font rebuilt from the job by tovandump --fonts that FreeType draws, code by
// code, like it draws the variable font at the same instance or location.
#include <gtest/gtest.h>

#include "glyphimages.h"

#include FT_MULTIPLE_MASTERS_H

#include <string>
#include <vector>

#include "jobreader/dumpruns.h"

namespace tovan::testing {
namespace {

const std::string fontsDir = VARIABLE_FONTS_DIR;

struct InstanceRun {
    std::string file;
    std::string instance;           // the value of -n
    std::uint32_t named;            // what FreeType is set to: a named instance from 1,
    std::vector<double> location;   // or, with 0, these coordinates
    std::string line;               // the console's first line after the file name
};

TEST(VariableFontRun, TheInstanceDownloadedDrawsLikeFreeTypeDrawsTheVariableFontThere) {
    const InstanceRun runs[] = {
        {"VarTestSans.ttf", "3", 3, {}, ": instance Bold of 6, converted for download, 7 glyphs"},
        {"VarTestSans.ttf", "Condensed Light", 5, {}, ": instance Condensed Light of 6, converted for download, 7 glyphs"},
        {"VarTestPhantom.ttf", "wdth=80,wght=820", 0, {820, 80},
         ": instance wdth=80,wght=820 of 6, converted for download, 7 glyphs"},
        {"VarTestCFF2.otf", "Black", 4, {}, ": instance Black of 4, converted for download, 7 glyphs"},
        {"VarTestCFF2.otf", "wght=250.5", 0, {250.5}, ": instance wght=250.5 of 4, converted for download, 7 glyphs"},
    };
    for (const InstanceRun& r : runs) {
        SCOPED_TRACE(r.file + " -n " + r.instance);
        const std::string path = fontsDir + "/" + r.file;
        ScratchDir dir;
        const std::string job = dir.file("chart.job");
        const ToolRun run = runTool({"-o", job, "-f", "VarTest", "-t", path, "-n", r.instance, "-z", "0x4E"});
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ(run.out, path + r.line + "\nfontHandle = 1\n" + path + " mapping = 590\n\nDONE\n\n");
        EXPECT_EQ(run.err, "");

        const std::string fonts = dir.file("fonts");
        const ToolRun written = runDump({"--fonts", fonts, job});
        EXPECT_EQ(written.status, 0) << written.out << written.err;
        const Bytes rebuilt = fileBytes(fonts + "/VarTest.ttf");
        ASSERT_FALSE(rebuilt.empty());

        FreeTypeFace variable(path.c_str());
        FreeTypeFace copy(rebuilt);
        ASSERT_NE(copy.get(), nullptr) << "FreeType does not open the rebuilt font";
        FT_Face v = variable.get();
        if (r.named != 0) {
            ASSERT_EQ(FT_Set_Named_Instance(v, r.named), 0);
        } else {
            std::vector<FT_Fixed> coordinates;
            for (const double c : r.location) coordinates.push_back(static_cast<FT_Fixed>(c * 65536));
            ASSERT_EQ(FT_Set_Var_Design_Coordinates(v, FT_UInt(coordinates.size()), coordinates.data()), 0);
        }
        std::size_t compared = 0;
        for (const FT_ULong code : {0x20, 0x41, 0x4F, 0xB4, 0xC1, 0x4E00}) {
            const FT_UInt glyph = FT_Get_Char_Index(v, code);
            ASSERT_NE(glyph, 0u);
            ASSERT_EQ(FT_Get_Char_Index(copy.get(), code), glyph) << "code " << code;
            GlyphImage expected, actual;
            ASSERT_TRUE(drawGlyph(v, glyph, expected));
            ASSERT_TRUE(drawGlyph(copy.get(), glyph, actual));
            const ImageDifference difference = compareImages(expected, actual);
            EXPECT_EQ(difference.offTheEdge, 0) << "code " << code;
            EXPECT_LE(difference.largestCoverageChange, 80) << "code " << code;
            ASSERT_EQ(FT_Load_Glyph(v, glyph, FT_LOAD_NO_SCALE), 0);
            const FT_Pos advance = v->glyph->advance.x;
            ASSERT_EQ(FT_Load_Glyph(copy.get(), glyph, FT_LOAD_NO_SCALE), 0);
            EXPECT_NEAR(copy.get()->glyph->advance.x, advance, 1) << "code " << code;
            ++compared;
        }
        EXPECT_EQ(compared, 6u);
    }
}

// The note on a variable font charted without -n comes for a variable font wrapped as WOFF2
// as it comes for its .ttf: the unpacked font's directory shows the variations.
TEST(VariableFontRun, AVariableWebFontWithoutAnInstanceGetsTheNoteOfEveryVariableFont) {
    const std::string woff2 = std::string(WEBFONT_FIXTURES) + "/vartestsans.woff2";
    ScratchDir dir;
    const ToolRun run = runTool({"-o", dir.file("chart.job"), "-f", "VarTest", "-t", woff2, "-z", "0"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out, woff2 + ": web font unpacked for download\n" + woff2 +
                           ": variable font, 6 named instances; -n selects one\nfontHandle = 1\n" + woff2 +
                           " mapping = 590\n\nDONE\n\n");
    EXPECT_EQ(run.err, "");
}

}  // namespace
}  // namespace tovan::testing
