// The chart tool run with real fonts of PostScript outlines as a user runs it: status 0,
// the conversion line, a job tovandump reads cleanly, and a font rebuilt from the job by
// tovandump --fonts that FreeType draws like the source, code by code.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "glyphimages.h"
#include "jobreader/dumpruns.h"

namespace tovan::testing {
namespace {

constexpr const char* cantarellPath = "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf";
constexpr const char* notoSansCjkPath = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

struct PostScriptRun {
    const char* fontName;
    const char* path;
    long face;
    std::vector<std::string> options;  // the face and the blocks, if not the first and all
    unsigned firstCode, lastCode;
    unsigned glyphs;
    std::string faceLine;  // after the mapping line, for a face of a collection
};

TEST(PostScriptRun, TheToolConvertsTheFontAndTheRebuiltFontDrawsLikeTheSource) {
    const PostScriptRun runs[] = {
        {"Cantarell", cantarellPath, 0, {}, 0, 0xFFFF, 1322, ""},
        {"NotoSansCJK", notoSansCjkPath, 2, {"-i", "2", "-a", "0x4E", "-z", "0x4E"}, 0x4E00, 0x4EFF, 65535,
         std::string(notoSansCjkPath) + " face 2 of 10\n"},
    };
    std::size_t ran = 0;
    for (const PostScriptRun& r : runs) {
        if (!std::filesystem::exists(r.path)) {
            std::cout << r.path << " is not installed (fonts-cantarell, fonts-noto-cjk); its run is left out\n";
            continue;
        }
        ++ran;
        ScratchDir dir;
        const std::string job = dir.file("chart.job");
        std::vector<std::string> arguments{"-o", job, "-f", r.fontName, "-t", r.path};
        arguments.insert(arguments.end(), r.options.begin(), r.options.end());
        const ToolRun run = runTool(arguments);
        EXPECT_EQ(run.status, 0) << r.fontName << run.out << run.err;
        EXPECT_EQ(run.out, std::string(r.path) + ": PostScript outlines converted for download, " +
                               std::to_string(r.glyphs) + " glyphs\nfontHandle = 1\n" + r.path +
                               " mapping = 590\n" + r.faceLine + "\nDONE\n\n");
        EXPECT_EQ(run.err, "");

        const ToolRun listing = runDump({job});
        EXPECT_EQ(listing.status, 0) << r.fontName << listing.err;
        const std::string fonts = dir.file("fonts");
        const ToolRun written = runDump({"--fonts", fonts, job});
        EXPECT_EQ(written.status, 0) << r.fontName << written.out << written.err;
        const Bytes rebuilt = fileBytes(fonts + "/" + r.fontName + ".ttf");
        ASSERT_FALSE(rebuilt.empty()) << r.fontName;

        FreeTypeFace source(r.path, r.face);
        FreeTypeFace copy(rebuilt);
        ASSERT_NE(copy.get(), nullptr) << r.fontName << ": FreeType does not open the rebuilt font";
        std::size_t compared = 0;
        for (unsigned code = r.firstCode; code <= r.lastCode; ++code) {
            const FT_UInt glyph = FT_Get_Char_Index(source.get(), code);
            if (glyph == 0) continue;
            ASSERT_EQ(FT_Get_Char_Index(copy.get(), code), glyph) << r.fontName << " code " << code;
            GlyphImage expected, actual;
            ASSERT_TRUE(drawGlyph(source.get(), glyph, expected));
            ASSERT_TRUE(drawGlyph(copy.get(), glyph, actual));
            const ImageDifference difference = compareImages(expected, actual);
            EXPECT_EQ(difference.offTheEdge, 0) << r.fontName << " code " << code;
            EXPECT_LE(difference.largestCoverageChange, 80) << r.fontName << " code " << code;
            ASSERT_EQ(FT_Load_Glyph(source.get(), glyph, FT_LOAD_NO_SCALE), 0);
            const FT_Pos advance = source.get()->glyph->advance.x;
            ASSERT_EQ(FT_Load_Glyph(copy.get(), glyph, FT_LOAD_NO_SCALE), 0);
            EXPECT_EQ(copy.get()->glyph->advance.x, advance) << r.fontName << " code " << code;
            ++compared;
        }
        EXPECT_GT(compared, 200u) << r.fontName;
    }
    if (ran == 0) GTEST_SKIP() << "neither font is installed";
}

}  // namespace
}  // namespace tovan::testing
