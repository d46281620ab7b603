// The tool run over blocks beyond the BMP as a user runs it, with installed fonts and built
// ones: each plane's characters downloaded into the soft font of that plane, at the codes
// FreeType finds in the font's full-repertoire map; row labels and titles by the real codes;
// -s over every plane one page per mapped block; and the refusals, which leave an earlier
// job of the same name as it was.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "chartpages.h"
#include "fontjob.h"
#include "jobreader/planefont.h"
#include "support/freetype.h"

namespace tovan {
namespace {

using namespace testing;

constexpr const char* ipaGothic = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

struct PlaneRun {
    ToolRun console;
    ReadJob job;
    std::vector<ReadChart> charts;
};

PlaneRun runWith(const std::string& fontPath, const std::vector<std::string>& options) {
    ScratchDir dir;
    const std::string out = dir.file("chart.job");
    std::vector<std::string> args{"-o", out, "-f", "Soft", "-t", fontPath};
    args.insert(args.end(), options.begin(), options.end());
    PlaneRun run{runTool(args), readJob(out), {}};
    EXPECT_EQ(run.job.error, "");
    EXPECT_TRUE(run.job.closed);
    run.charts = chartsOf(run.job.operators);
    return run;
}

std::string nameOf(const ReadOperator& op) {
    const auto& bytes = op.find(0xA8)->numbers;
    return std::string(bytes.begin(), bytes.end());
}

// The font names of the operators of `code` (beginFontHeader, beginCharacters), in order.
std::vector<std::string> namesOf(const std::vector<ReadOperator>& operators, std::uint8_t code) {
    std::vector<std::string> names;
    for (const ReadOperator& op : operators) {
        if (op.code == code) names.push_back(nameOf(op));
    }
    return names;
}

// The code points of the characters sent to each font (not those sent without a code of their own).
std::map<std::string, std::set<std::uint32_t>> codePointsSent(const std::vector<ReadOperator>& operators) {
    std::map<std::string, std::set<std::uint32_t>> sent;
    std::string font;
    for (const ReadOperator& op : operators) {
        if (op.code == 0x52) font = nameOf(op);
        if (op.code == 0x53 && codeOf(op) != 0xFFFF) {
            sent[font].insert(std::uint32_t{planeOfFontName(font)} << 16 | codeOf(op));
        }
    }
    return sent;
}

// The codes FreeType maps in the font's Unicode map (the full repertoire where there is
// one) from `first` to `last`.
std::set<std::uint32_t> freeTypeCodes(const char* path, std::uint32_t first, std::uint32_t last) {
    const FreeTypeFace face(path);
    EXPECT_TRUE(face && selectCharmap(face.get(), 3, 10));
    std::set<std::uint32_t> codes;
    FT_UInt glyph = 0;
    for (FT_ULong code = FT_Get_First_Char(face.get(), &glyph); glyph != 0; code = FT_Get_Next_Char(face.get(), code, &glyph)) {
        if (code >= first && code <= last) codes.insert(static_cast<std::uint32_t>(code));
    }
    return codes;
}

// The texts drawn right after the positions of the row labels and the title.
std::vector<std::string> labelsOf(const std::vector<ReadOperator>& operators) {
    std::vector<std::string> labels;
    for (std::size_t i = 0; i + 1 < operators.size(); ++i) {
        const ReadOperator& op = operators[i];
        if (op.code != 0x6B) continue;
        const auto& at = op.find(0x4C)->numbers;
        if (at.at(0) == 533 && at.at(1) > 1500) labels.push_back(textOf(operators[i + 1].find(0xAB)));
    }
    return labels;
}

TEST(PlaneRun, APlaneOneAndAPlaneTwoBlockChartTheirCodesFromTheirPlaneFonts) {
    const struct {
        const char* path;
        unsigned block;
        const char* planeFont;
        const char* firstLabel;
        const char* title;
    } cases[] = {
        {dejaVuSans, 0x1D5, "Soft U+1xxxx", "1D50_", "Mapping 590, Block U+1D500"},
        {ipaGothic, 0x21D, "Soft U+2xxxx", "21D0_", "Mapping 590, Block U+21D00"},
    };
    for (const auto& c : cases) {
        if (!std::filesystem::exists(c.path)) GTEST_SKIP() << c.path << " is not installed";
        char block[8];
        std::snprintf(block, sizeof block, "0x%X", c.block);
        const PlaneRun run = runWith(c.path, {"-a", block, "-z", block});
        EXPECT_EQ(run.console.status, 0) << c.path;
        EXPECT_EQ(run.console.out, "fontHandle = 1\n" + std::string(c.path) + " mapping = 590\n" + done);
        EXPECT_EQ(run.console.err, "");

        // The plane's font alone: its header, its header's characters and the block's.
        EXPECT_EQ(namesOf(run.job.operators, 0x4F), std::vector<std::string>{c.planeFont});
        EXPECT_EQ(namesOf(run.job.operators, 0x52), (std::vector<std::string>{c.planeFont, c.planeFont}));
        const std::set<std::uint32_t> expected = freeTypeCodes(c.path, c.block << 8, c.block << 8 | 0xFF);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(codePointsSent(run.job.operators)[c.planeFont], expected) << c.path;

        ASSERT_EQ(blocksOf(run.charts), std::vector<unsigned>{c.block});
        const std::vector<std::string> labels = labelsOf(run.job.operators);
        ASSERT_EQ(labels.size(), 17u);
        EXPECT_EQ(labels.front(), c.firstLabel);
        EXPECT_EQ(labels.back(), c.title);
    }
}

// The blocks of these codes.
std::vector<unsigned> blocksOfCodes(const std::set<std::uint32_t>& codes) {
    std::set<unsigned> blocks;
    for (const std::uint32_t code : codes) blocks.insert(code >> 8);
    return {blocks.begin(), blocks.end()};
}

TEST(PlaneRun, EveryPlaneWithMappedBlocksOnlyGivesOnePagePerMappedBlockAndOneFontPerPlane) {
    const struct {
        const char* path;
        bool fourUpAndMarks;
        std::vector<std::string> fonts;
    } cases[] = {
        {dejaVuSans, true, {"Soft", "Soft U+1xxxx"}},
        {ipaGothic, false, {"Soft", "Soft U+2xxxx"}},
    };
    for (const auto& c : cases) {
        if (!std::filesystem::exists(c.path)) GTEST_SKIP() << c.path << " is not installed";
        const std::set<std::uint32_t> mapped = freeTypeCodes(c.path, 0, lastCodePoint);
        const std::vector<unsigned> blocks = blocksOfCodes(mapped);
        ASSERT_GT(blocks.back(), 0xFFu);
        std::vector<std::string> options{"-s", "-a", "0", "-z", "0x10FF"};
        if (c.fourUpAndMarks) options.insert(options.end(), {"-4", "-e"});
        const PlaneRun run = runWith(c.path, options);
        EXPECT_EQ(run.console.status, 0);
        EXPECT_EQ(run.console.out, "fontHandle = 1\n" + std::string(c.path) + " mapping = 590\nclient: " +
                                       std::to_string(blocks.size()) + " of 4352 blocks have mapped codes\n" + done);
        EXPECT_EQ(blocksOf(run.charts), blocks) << c.path;
        EXPECT_EQ(pageStructureOf(run.job.operators), expectedPageStructure(blocks, c.fourUpAndMarks)) << c.path;
        EXPECT_EQ(namesOf(run.job.operators, 0x4F), c.fonts);
        // Every mapped code of every plane sent once, to its plane's font.
        std::set<std::uint32_t> sent;
        for (const auto& [font, codes] : codePointsSent(run.job.operators)) sent.insert(codes.begin(), codes.end());
        EXPECT_EQ(sent, mapped) << c.path;
        if (!c.fourUpAndMarks) continue;
        // Marks in exactly the cells of the codes not mapped, beyond the BMP too (in the first
        // few charts there).
        std::size_t planeCharts = 0;
        for (const ReadChart& chart : run.charts) {
            if (chart.block <= 0xFF || planeCharts == 3) continue;
            ++planeCharts;
            std::set<unsigned> unmapped;
            for (unsigned code = chart.block << 8; code <= (chart.block << 8 | 0xFF); ++code) {
                if (!mapped.count(code)) unmapped.insert(code);
            }
            EXPECT_EQ(markedCodesOf(chart), unmapped) << chart.block;
        }
        EXPECT_EQ(planeCharts, 3u);
    }
}

// A font that maps 'A' to glyph 1 in a format 4 subtable and, with `withSubtable`, in a
// full-repertoire subtable too, followed there by `groups`.
Bytes fontWithFullRepertoire(bool withSubtable, std::vector<MapGroup> groups) {
    SfntBuilder font = minimalFont();
    setGlyphs(font, {Bytes{}, simpleOutline(12, 1), simpleOutline(12, 2), simpleOutline(12, 3)});
    const Bytes bmp = format4({{0x41, 0x41, static_cast<std::uint16_t>(1 - 0x41), 0}, {0xFFFF, 0xFFFF, 1, 0}});
    groups.insert(groups.begin(), {0x41, 0x41, 1});
    if (!withSubtable) {
        font.set("cmap", unicodeCmap(bmp));
    } else {
        font.set("cmap", cmapTable({{3, 1, bmp}, {3, 10, format12(groups)}}));
    }
    return font.build();
}

TEST(PlaneRun, RefusalsLeaveAnEarlierJobAsItWas) {
    ScratchDir dir;
    const std::string absent = dir.file("absent.ttf");
    const std::string unordered = dir.file("unordered.ttf");
    const std::string good = dir.file("good.ttf");
    writeFile(absent, fontWithFullRepertoire(false, {}));
    writeFile(unordered, fontWithFullRepertoire(true, {{0x1D500, 0x1D501, 2}, {0x1D400, 0x1D400, 3}}));
    writeFile(good, fontWithFullRepertoire(true, {{0x1D400, 0x1D401, 2}}));
    const std::string fontLines = "fontHandle = 1\nFONT mapping = 590\n";
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string out;
        std::string err;
    } cases[] = {
        {"resident font", {"-f", "Courier", "-a", "0x1D5", "-z", "0x1D5"}, "",
         "client: Blocks above 0xFF (codes from U+10000) need a TrueType font file (-t)\n"},
        {"block past 0x10FF", {"-f", "Soft", "-t", good, "-z", "0x1100"}, "",
         "client: Option -z needs a block from 0 to 0x10FF or a code from U+0000 to U+10FFFF, not '0x1100'\n"},
        {"another mapping", {"-f", "Soft", "-t", good, "-m", "619", "-a", "U+1D400", "-z", "U+1D4FF"}, "",
         "client: Blocks above 0xFF (codes from U+10000) need mapping 590, not 619\n"},
        {"no full repertoire", {"-f", "Soft", "-t", absent, "-a", "0x1D4", "-z", "0x1D4"}, replaceAll(fontLines, "FONT", absent),
         "client: " + absent + ": no codes beyond U+FFFF: the font has no full-repertoire character map (format 12)\n"},
        {"malformed full repertoire", {"-f", "Soft", "-t", unordered, "-s", "-a", "0", "-z", "0x10FF"},
         replaceAll(fontLines, "FONT", unordered),
         "client: " + unordered +
             ": no codes beyond U+FFFF: its full-repertoire character map (format 12) has groups out of order or "
             "overlapping\n"},
    };
    const std::string earlier = "an earlier job";
    for (const auto& c : cases) {
        const std::string out = dir.file("chart.job");
        writeFile(out, toBytes(earlier));
        std::vector<std::string> args{"-o", out};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ToolRun run = runTool(args);
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_EQ(run.out, c.out) << c.name;
        EXPECT_EQ(run.err, c.err) << c.name;
        EXPECT_EQ(readFile(out), earlier) << c.name;
    }

    // -s asks only for the blocks the font maps: a font without codes beyond the BMP has none there.
    const PlaneRun bmpOnly = runWith(absent, {"-s", "-a", "0", "-z", "0x10FF"});
    EXPECT_EQ(bmpOnly.console.status, 0);
    EXPECT_EQ(blocksOf(bmpOnly.charts), std::vector<unsigned>{0});
    EXPECT_EQ(namesOf(bmpOnly.job.operators, 0x4F), std::vector<std::string>{"Soft"});
    // And a well-formed one charts its plane-1 block from its plane font.
    const PlaneRun both = runWith(good, {"-s", "-a", "0", "-z", "0x10FF"});
    EXPECT_EQ(both.console.status, 0);
    EXPECT_EQ(blocksOf(both.charts), (std::vector<unsigned>{0, 0x1D4}));
    EXPECT_EQ(codePointsSent(both.job.operators)["Soft U+1xxxx"], (std::set<std::uint32_t>{0x1D400, 0x1D401}));
}

// The last code of a plane is charted as U+FFFF is: a font whose groups give U+1FFFF and
// U+10FFFF a glyph has them unmapped (the plane fonts would carry them under 0xFFFF, which
// no reader takes for a code), marked by -e, and no block of -s for them alone.
TEST(PlaneRun, ThePlanesClosingCodesAreUnmappedAsUFFFFIs) {
    ScratchDir dir;
    const std::string path = dir.file("closing.ttf");
    writeFile(path, fontWithFullRepertoire(true, {{0x1FFFE, 0x1FFFF, 2}, {0x10FFFF, 0x10FFFF, 3}}));

    const auto allBut = [](unsigned block, std::set<unsigned> mapped) {
        std::set<unsigned> unmapped;
        for (unsigned code = block << 8; code <= (block << 8 | 0xFF); ++code) {
            if (!mapped.count(code)) unmapped.insert(code);
        }
        return unmapped;
    };
    const PlaneRun bmp = runWith(path, {"-e", "-a", "0xFF", "-z", "0xFF"});
    ASSERT_EQ(blocksOf(bmp.charts), std::vector<unsigned>{0xFF});
    EXPECT_EQ(markedCodesOf(bmp.charts[0]), allBut(0xFF, {}));

    const PlaneRun marked = runWith(path, {"-e", "-a", "0x1FF", "-z", "0x1FF"});
    EXPECT_EQ(marked.console.status, 0);
    EXPECT_EQ(marked.console.err, "");
    ASSERT_EQ(blocksOf(marked.charts), std::vector<unsigned>{0x1FF});
    EXPECT_EQ(markedCodesOf(marked.charts[0]), allBut(0x1FF, {0x1FFFE}));
    EXPECT_EQ(codePointsSent(marked.job.operators)["Soft U+1xxxx"], std::set<std::uint32_t>{0x1FFFE});
    // Of the plane font's characters only the header's glyph 0 goes under 0xFFFF, as in the BMP's.
    std::map<std::string, int> underFFFF;
    std::string font;
    for (const ReadOperator& op : marked.job.operators) {
        if (op.code == 0x52) font = nameOf(op);
        if (op.code == 0x53 && codeOf(op) == 0xFFFF) ++underFFFF[font];
    }
    EXPECT_EQ(underFFFF, (std::map<std::string, int>{{"Soft U+1xxxx", 1}}));

    const PlaneRun mappedOnly = runWith(path, {"-s", "-a", "0", "-z", "0x10FF"});
    EXPECT_EQ(mappedOnly.console.status, 0);
    EXPECT_EQ(mappedOnly.console.out,
              "fontHandle = 1\n" + path + " mapping = 590\nclient: 2 of 4352 blocks have mapped codes\n" + done);
    EXPECT_EQ(blocksOf(mappedOnly.charts), (std::vector<unsigned>{0, 0x1FF}));
    EXPECT_EQ(namesOf(mappedOnly.job.operators, 0x4F), (std::vector<std::string>{"Soft", "Soft U+1xxxx"}));
}

}  // namespace
}  // namespace tovan
