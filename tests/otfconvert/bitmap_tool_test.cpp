// The chart tool run on bitmap fonts as a user runs it: an installed misc-fixed .pcf.gz, a BDF
// and its compressed PCF form written here, a two-byte BDF with its codes in EUC form, and an
// sfnt of bitmap strikes (its largest strike and one chosen with -b, and the same with a
// Windows symbol map, charted under the symbol mapping), each with status 0 and the line of
// the conversion, and the font tovandump --fonts rebuilds from the job drawing exactly the
// source's pixels, code by code; the bitmap fonts it refuses, before the output is created:
// an encoding with no table, codes none of which is in the encoding, a strike the font does
// not have, a compressed file that is no bitmap font; and the listing of a bitmap font,
// which says what a run would say.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bitmapfonts.h"
#include "jobreader/dumpruns.h"
#include "support/refusal.h"

namespace tovan::testing {
namespace {

constexpr const char* miscFixed = "/usr/share/fonts/X11/misc/6x13.pcf.gz";

struct BitmapRun {
    std::string path;
    std::vector<std::string> options;
    FT_Int strike;  // the source's strike the job must hold
    std::string size;  // "W x H": the strike's average width and its height, as FreeType gives them
    unsigned glyphs;
    int mapping = 590;
    FT_ULong code = 0;  // a code the rebuilt font maps, of a source with no Unicode map
};

TEST(BitmapRun, TheToolMakesOutlinesOfTheFontAndTheRebuiltFontIsExactlyItsPixels) {
    ScratchDir dir;
    const std::string bdf = dir.file("pixels.bdf");
    writeText(bdf, fixtureBdf());
    // GB 2312 in EUC form, its first code 0xB0A1 (U+554A); an sfnt with a Windows symbol map.
    const std::string euc = dir.file("euc.bdf");
    writeText(euc, fixtureBdf("GB2312.1980", "1", 0xB0A1 - 0x20));
    const std::string symbol = dir.file("symbol.ttf");
    ASSERT_TRUE(writeSymbolStrikes(symbol));
    std::vector<BitmapRun> runs{
        {bdf, {}, 0, "7 x 10", 8},
        {std::string(BITMAP_FIXTURES) + "/strikes.ttf", {}, 1, "6 x 12", 3},
        {std::string(BITMAP_FIXTURES) + "/strikes.ttf", {"-b", "8"}, 0, "4 x 8", 3},
        {euc, {}, 0, "7 x 10", 8, 590, 0x554A},
        {symbol, {"-m", "621"}, 1, "6 x 12", 3, 621, 0xF041},
    };
    if (const std::string pcf = pcfOf(bdf); !pcf.empty()) runs.push_back({gzipCopy(pcf), {}, 0, "7 x 10", 8});
    if (std::filesystem::exists(miscFixed)) {
        runs.push_back({miscFixed, {}, 0, "6 x 13", 4122});
    } else {
        std::cout << miscFixed << " is not installed (xfonts-base); its run is left out\n";
    }
    for (const BitmapRun& r : runs) {
        SCOPED_TRACE(r.path);
        const std::string job = dir.file("chart.job");
        std::vector<std::string> arguments{"-o", job, "-f", "Pixels", "-t", r.path, "-s"};
        arguments.insert(arguments.end(), r.options.begin(), r.options.end());
        const ToolRun run = runTool(arguments);
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        const std::vector<std::string> lines = linesOf(run.out);
        ASSERT_GE(lines.size(), 3u) << run.out;
        EXPECT_EQ(lines[0], r.path + ": bitmap font of " + r.size + " pixels converted to outlines for download, " +
                                std::to_string(r.glyphs) + " glyphs");
        EXPECT_EQ(lines[2], r.path + " mapping = " + std::to_string(r.mapping));
        EXPECT_EQ(run.err, "");

        const std::string fonts = dir.file("fonts");
        const ToolRun written = runDump({"--fonts", fonts, job});
        EXPECT_EQ(written.status, 0) << written.out << written.err;
        const Bytes rebuilt = fileBytes(fonts + "/Pixels.ttf");
        ASSERT_FALSE(rebuilt.empty());
        FreeTypeFace source(r.path.c_str());
        ASSERT_TRUE(source);
        expectSamePixels(source.get(), r.strike, rebuilt, Compared::mappedGlyphs);
        if (r.code != 0) {
            FreeTypeFace made(rebuilt);
            ASSERT_TRUE(made);
            ASSERT_EQ(FT_Select_Charmap(made.get(), r.mapping == 621 ? FT_ENCODING_MS_SYMBOL : FT_ENCODING_UNICODE), 0);
            EXPECT_NE(FT_Get_Char_Index(made.get(), r.code), 0u) << std::hex << r.code;
        }
        std::filesystem::remove_all(fonts);
    }
}

struct BitmapRefusal {
    const char* name;
    std::string file;               // the font's text, or bytes
    bool compress;                  // given gzip-compressed
    std::vector<std::string> args;
    std::string after;              // the line, after "client: " and the file's name
    bool onStandardOutput;          // with a job file; with -o - every line is on standard error
};

TEST(BitmapRun, ABitmapFontTheToolCannotChartIsRefusedBeforeAnythingIsWritten) {
    const BitmapRefusal cases[] = {
        {"an encoding with no table", fixtureBdf("NOSUCH", "7"), false, {},
         " is a bitmap font in an encoding with no table to Unicode here: NOSUCH-7\n", true},
        {"codes of neither form of their set", fixtureBdf("GB2312.1980", "1", 0x30A1 - 0x20), false, {},
         " is a bitmap font none of whose codes is a character of its encoding: GB2312.1980-1\n", true},
        {"a strike the font does not have", fixtureBdf(), false, {"-b", "9"},
         " has no strike of that many pixels; its strikes: 10\n", true},
        {"a compressed text file", "These are the fonts I want charted.\n", true, {},
         ": a gzip-compressed file, not a font file\n", false},
        {"a compressed Type 1 font", "%!PS-AdobeFont-1.0: Nothing 001.000\n", true, {},
         ": a gzip-compressed font; only bitmap fonts (PCF, BDF) are read compressed, uncompress it\n",
         false},
        {"a damaged PCF", std::string("\1fcp", 4) + std::string(60, '\0'), true, {},
         " is not a font face FreeType can open\n", true},
    };
    const std::string earlierJob = "an earlier job, which a refused run leaves as it was";
    for (const BitmapRefusal& c : cases) {
        ScratchDir dir;
        std::string font = dir.file("font");
        writeText(font, c.file);
        if (c.compress) font = gzipCopy(font);
        const std::string line = "client: " + font + c.after;
        const std::string job = dir.file("chart.job");
        writeText(job, earlierJob);
        std::vector<std::string> args{"-f", "Soft", "-t", font};
        args.insert(args.end(), c.args.begin(), c.args.end());

        expectRefusedBothWays(args, job, earlierJob, line, c.onStandardOutput, c.name);
    }
}

// The listing makes of a bitmap face what a run makes of it: the strike a run charts gives its
// names and codes; one the run refuses gives the run's own line, naming the face, and the face
// listed as not charted, with status 1.
TEST(BitmapListing, TheListingSaysWhatARunOfTheSameOptionsWouldSay) {
    ScratchDir dir;
    const std::string bdf = dir.file("pixels.bdf");
    writeText(bdf, fixtureBdf());
    const std::string unknown = dir.file("unknown.bdf");
    writeText(unknown, fixtureBdf("NOSUCH", "7"));
    struct Listing {
        const char* name;
        std::string font;
        std::vector<std::string> options;
        std::string refusal;  // the run's line after "client: " and the file's name; empty when it charts
        std::string charted;  // the face's line when it charts
    };
    std::vector<Listing> listings{
        {"the only strike", bdf, {}, "", "Pixels, Regular; bitmaps only, charted converted; 7 codes mapped, blocks 0x00 to 0x00"},
        {"the strike by its size", bdf, {"-b", "10"}, "", "Pixels, Regular; bitmaps only, charted converted; 7 codes mapped, blocks 0x00 to 0x00"},
        {"a strike the font does not have", bdf, {"-b", "9"}, " has no strike of that many pixels; its strikes: 10", ""},
        {"an encoding with no table", unknown, {}, " is a bitmap font in an encoding with no table to Unicode here: NOSUCH-7", ""},
    };
    if (std::filesystem::exists(miscFixed)) {
        listings.push_back({"misc-fixed at a size it lacks", miscFixed, {"-b", "20"},
                            " has no strike of that many pixels; its strikes: 13", ""});
    }
    for (const Listing& l : listings) {
        SCOPED_TRACE(l.name);
        std::vector<std::string> listArguments{"-l", "-t", l.font};
        listArguments.insert(listArguments.end(), l.options.begin(), l.options.end());
        const ToolRun listing = runTool(listArguments);
        EXPECT_EQ(listing.err, "");
        if (l.refusal.empty()) {
            EXPECT_EQ(listing.status, 0);
            EXPECT_EQ(listing.out, l.font + ": 1 face\nface 0: " + l.charted + "\n");
            continue;
        }
        std::vector<std::string> runArguments{"-o", dir.file("chart.job"), "-f", "Pixels", "-t", l.font};
        runArguments.insert(runArguments.end(), l.options.begin(), l.options.end());
        const ToolRun run = runTool(runArguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "client: " + l.font + l.refusal + "\n");
        EXPECT_EQ(listing.status, 1);
        EXPECT_EQ(listing.out, l.font + ": 1 face\nclient: " + l.font + " face 0:" + l.refusal +
                                   "\nface 0: (no family name); bitmaps only, not charted\n");
    }
}

}  // namespace
}  // namespace tovan::testing
