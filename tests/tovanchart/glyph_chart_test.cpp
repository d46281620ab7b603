// The glyph charts (-g) as a user runs them: every glyph of the font sent under its number
// as its code, the glyphs no code reaches among them, the rows of the charts and their titles;
// the font rebuilt from the job drawing glyph g from code g, as FreeType reads the source;
// and the options that need codes refused before anything is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fontjob.h"
#include "support/freetype.h"
#include FT_MULTIPLE_MASTERS_H
#include FT_OUTLINE_H
#include "support/refusal.h"
#include "truetype/sfntbuilder.h"

namespace tovan {
namespace {

using namespace testing;

// A font of seven glyphs, of which three no code reaches: 'A' and 'B' are glyphs 1 and 2,
// glyph 3 stands for a ligature and glyph 4 for an alternate (as a substitution would reach
// them), glyph 5 is a component that only glyph 6, the 'C', uses. Every outline's bytes are
// its own.
Bytes fontWithUnreachedGlyphs() {
    SfntBuilder font = minimalFont(7);
    setGlyphs(font, {simpleOutline(10, 0), simpleOutline(12, 20), simpleOutline(14, 40), simpleOutline(16, 60),
                     simpleOutline(18, 80), simpleOutline(20, 100), compositeOutline({{5}})});
    font.set("cmap", unicodeCmap(format4({{0x41, 0x42, static_cast<std::uint16_t>(1 - 0x41), 0},
                                          {0x43, 0x43, static_cast<std::uint16_t>(6 - 0x43), 0},
                                          {0xFFFF, 0xFFFF, 1, 0}})));
    return font.build();
}

// The glyph a character record carries (bytes 8 and 9 of its record), by the code it is sent under.
std::map<std::uint16_t, std::uint16_t> glyphsByCode(const std::vector<ReadOperator>& operators) {
    std::map<std::uint16_t, std::uint16_t> glyphs;
    for (const ReadOperator& op : operators) {
        if (op.find(0xA2) == nullptr || op.data.size() < 10) continue;
        const std::uint16_t code = codeOf(op);
        if (code != 0xFFFF) glyphs[code] = peek16(op.data.data(), 8);
    }
    return glyphs;
}

// The codes of each chart row (16-bit texts), in order.
std::vector<std::vector<std::uint32_t>> chartRows(const std::vector<ReadOperator>& operators) {
    std::vector<std::vector<std::uint32_t>> rows;
    for (const ReadOperator& op : operators) {
        if (op.code != 0xA8 || op.find(0xAB) == nullptr || op.find(0xAB)->tag != 0xC9) continue;
        std::vector<std::uint32_t> row;
        for (const double n : op.find(0xAB)->numbers) row.push_back(static_cast<std::uint32_t>(n));
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> textsOf(const std::vector<ReadOperator>& operators) {
    std::vector<std::string> texts;
    for (const ReadOperator& op : operators) {
        if (op.code == 0xA8 && op.find(0xAB) != nullptr && op.find(0xAB)->tag != 0xC9) texts.push_back(textOf(op.find(0xAB)));
    }
    return texts;
}

TEST(GlyphCharts, EveryGlyphIsSentUnderItsNumberThoseNoCodeReachesAmongThem) {
    ScratchDir dir;
    const std::string fontPath = dir.file("glyphs.ttf");
    writeFile(fontPath, fontWithUnreachedGlyphs());
    const std::string job = dir.file("chart.job");
    const ToolRun run = runTool({"-o", job, "-f", "Glyphs", "-t", fontPath, "-g"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "fontHandle = 1\n" + fontPath + " mapping = 590\n" + fontPath + ": 7 glyphs, charted by their numbers\n" +
                           done);
    const ReadJob read = readJob(job);
    ASSERT_EQ(read.error, "");

    // Code g carries glyph g, the component and the glyphs of no code included; glyph 0 stays
    // the default character, sent under 0xFFFF with the header.
    const std::map<std::uint16_t, std::uint16_t> expected{{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}};
    EXPECT_EQ(glyphsByCode(read.operators), expected);

    // One chart, glyph block 0, whose one row holds the seven glyphs and nothing past them.
    EXPECT_EQ(chartRows(read.operators), (std::vector<std::vector<std::uint32_t>>{{0, 1, 2, 3, 4, 5, 6}}));
    const std::vector<std::string> texts = textsOf(read.operators);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Glyphs 0x0000-0x00FF of 7"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "000_"), texts.end());
}

TEST(GlyphCharts, TheRebuiltFontDrawsEachSourceGlyphFromItsNumber) {
    ScratchDir dir;
    const std::string job = dir.file("chart.job");
    const ToolRun run = runTool({"-o", job, "-f", "D", "-t", dejaVuSans, "-g", "-a", "0", "-z", "1"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::string fonts = dir.file("fonts");
    const ToolRun dumped = runDump({"--fonts", fonts, job});
    ASSERT_EQ(dumped.status, 0) << dumped.out << dumped.err;
    const Bytes rebuiltBytes = toBytes(readFile(fonts + "/D.ttf"));
    const FreeTypeFace rebuilt(rebuiltBytes);
    const FreeTypeFace source(dejaVuSans);
    ASSERT_TRUE(rebuilt && source);
    // Each code g draws an outline of the source's glyph g, point for point.
    unsigned compared = 0;
    for (FT_UInt g = 0; g < 512; ++g) {
        const FT_UInt drawn = g == 0 ? 0 : FT_Get_Char_Index(rebuilt.get(), g);
        ASSERT_TRUE(g == 0 || drawn != 0) << g;
        ASSERT_EQ(FT_Load_Glyph(source.get(), g, FT_LOAD_NO_SCALE), 0);
        const FT_Outline expected = source->glyph->outline;
        const std::vector<FT_Vector> expectedPoints(expected.points, expected.points + expected.n_points);
        const FT_Pos expectedAdvance = source->glyph->metrics.horiAdvance;
        ASSERT_EQ(FT_Load_Glyph(rebuilt.get(), drawn, FT_LOAD_NO_SCALE), 0);
        const FT_Outline got = rebuilt->glyph->outline;
        ASSERT_EQ(got.n_points, expected.n_points) << g;
        for (int p = 0; p < got.n_points; ++p) {
            EXPECT_EQ(got.points[p].x, expectedPoints[static_cast<std::size_t>(p)].x) << g;
            EXPECT_EQ(got.points[p].y, expectedPoints[static_cast<std::size_t>(p)].y) << g;
        }
        EXPECT_EQ(rebuilt->glyph->metrics.horiAdvance, expectedAdvance) << g;
        ++compared;
    }
    EXPECT_EQ(compared, 512u);
}

#ifdef TOVAN_CONVERTS_POSTSCRIPT
// Fonts the tool converts keep their glyph numbers: a font with PostScript outlines and an
// instance of a variable font, each glyph g of the first block drawn from code g with the
// source's advance and within 1 unit per 1000 of the em of the source's outline box.
TEST(GlyphCharts, ConvertedFontsKeepTheSourcesGlyphNumbers) {
    struct Case {
        std::string path;
        std::vector<std::string> options;
        FT_UInt namedInstance;  // 0: the default outlines
    };
    const Case cases[] = {
        {"/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf", {}, 0},
        {std::string(VARIABLE_FONTS_DIR) + "/VarTestSans.ttf", {"-n", "1"}, 1},
        {std::string(VARIABLE_FONTS_DIR) + "/VarTestCFF2.otf", {"-n", "1"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        if (!std::ifstream(c.path)) continue;
        ScratchDir dir;
        const std::string job = dir.file("chart.job");
        std::vector<std::string> arguments{"-o", job, "-f", "G", "-t", c.path, "-g", "-z", "0"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ToolRun run = runTool(arguments);
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        const std::string fonts = dir.file("fonts");
        ASSERT_EQ(runDump({"--fonts", fonts, job}).status, 0);
        const Bytes rebuiltBytes = toBytes(readFile(fonts + "/G.ttf"));
        const FreeTypeFace rebuilt(rebuiltBytes);
        const FreeTypeFace source(c.path.c_str());
        ASSERT_TRUE(rebuilt && source);
        if (c.namedInstance != 0) {
            ASSERT_EQ(FT_Set_Named_Instance(source.get(), c.namedInstance), 0);
        }
        const double tolerance = source->units_per_EM / 1000.0 + 1;
        const auto glyphs = static_cast<FT_UInt>(std::min<FT_Long>(256, source->num_glyphs));
        for (FT_UInt g = 1; g < glyphs; ++g) {
            const FT_UInt drawn = FT_Get_Char_Index(rebuilt.get(), g);
            ASSERT_NE(drawn, 0u) << g;
            ASSERT_EQ(FT_Load_Glyph(source.get(), g, FT_LOAD_NO_SCALE), 0);
            FT_BBox expected{};
            FT_Outline_Get_CBox(&source->glyph->outline, &expected);
            const FT_Pos advance = source->glyph->metrics.horiAdvance;
            ASSERT_EQ(FT_Load_Glyph(rebuilt.get(), drawn, FT_LOAD_NO_SCALE), 0);
            FT_BBox got{};
            FT_Outline_Get_CBox(&rebuilt->glyph->outline, &got);
            EXPECT_NEAR(rebuilt->glyph->metrics.horiAdvance, advance, 1) << g;
            EXPECT_NEAR(got.xMin, expected.xMin, tolerance) << g;
            EXPECT_NEAR(got.xMax, expected.xMax, tolerance) << g;
            EXPECT_NEAR(got.yMin, expected.yMin, tolerance) << g;
            EXPECT_NEAR(got.yMax, expected.yMax, tolerance) << g;
        }
    }
}
#endif

TEST(GlyphCharts, WithoutTheLastBlockEveryGlyphBlockOfTheFontIsCharted) {
    ScratchDir dir;
    const std::string job = dir.file("chart.job");
    const ToolRun run = runTool({"-o", job, "-f", "D", "-t", dejaVuSans, "-g", "-a", "0x17"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const FreeTypeFace source(dejaVuSans);
    ASSERT_TRUE(source);
    const auto glyphs = static_cast<std::uint32_t>(source->num_glyphs);
    const auto rows = chartRows(readJob(job).operators);
    ASSERT_FALSE(rows.empty());
    // From glyph 0x1700 to the last glyph, every row full but the last, which stops there.
    EXPECT_EQ(rows.front().front(), 0x1700u);
    EXPECT_EQ(rows.back().back(), glyphs - 1);
    EXPECT_EQ(rows.size(), (glyphs - 0x1700 + 15) / 16);
}

TEST(GlyphCharts, OptionsThatNeedCodesAreRefusedBeforeAnythingIsWritten) {
    ScratchDir dir;
    const std::string job = dir.file("chart.job");
    const std::string earlier = "an earlier job";
    writeFile(job, toBytes(earlier));
    struct Case {
        std::vector<std::string> arguments;
        std::string line;
    };
    const std::string font = dejaVuSans;
    const Case cases[] = {
        {{"-v"}, "client: Options -g and -v cannot be used together: -v needs codes, and -g charts glyphs\n"},
        {{"-r"}, "client: Options -g and -r cannot be used together: -r needs codes, and -g charts glyphs\n"},
        {{"-s"}, "client: Options -g and -s cannot be used together: -s needs codes, and -g charts glyphs\n"},
        {{"-e"}, "client: Options -g and -e cannot be used together: -e needs codes, and -g charts glyphs\n"},
        {{"-m", "619"}, "client: Option -g cannot be used with mapping 619 (Win31J): it charts glyphs, not its codes\n"},
        {{"-z", "0x100"}, "client: Option -g takes glyph blocks 0 to 0xFF (glyphs 0 to 65535)\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments{"-f", "D", "-t", font, "-g"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        expectRefusedBothWays(arguments, job, earlier, c.line, false, c.arguments.front());
    }
    expectRefusedBothWays({"-f", "D", "-g"}, job, earlier, "client: Option -g needs a TrueType font file (-t)\n", false,
                          "a printer-resident font");
}

}  // namespace
}  // namespace tovan
