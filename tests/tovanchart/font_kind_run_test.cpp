// Files the tool cannot chart are refused before the output is created or standard output is
// touched: an sfnt of colour bitmaps, a text file, an empty file, a face the file does not hold. Each run ends with status 1 and one line that says why, an
// earlier job of the same name stays as it was, and with -o - nothing reaches standard
// output: every line goes to standard error.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fontjob.h"
#include "support/refusal.h"

namespace tovan {
namespace {

using namespace testing;

// An sfnt of colour bitmaps only, as Noto Color Emoji is: CBDT and CBLC, no outlines.
Bytes colourBitmapFont() {
    SfntBuilder font = minimalFont();
    font.remove("glyf").remove("loca");
    font.set("CBDT", Bytes(8, 0)).set("CBLC", Bytes(8, 0));
    return font.build();
}

// A collection whose second face has colour bitmaps (sbix) and no outlines.
Bytes colourBitmapCollection() {
    CollectionBuilder collection = twoFaceCollection();
    collection.faces[1].remove("glyf").set("sbix", Bytes(8, 0));
    return collection.build();
}

// An sfnt with neither outlines nor bitmaps.
Bytes fontWithoutGlyphs() {
    return minimalFont().remove("glyf").build();
}

struct Refusal {
    const char* name;
    Bytes file;
    std::vector<std::string> args;
    std::string line;  // FONT stands for the file's name
    bool onStandardOutput;  // with a job file; with -o - every line is on standard error
};

TEST(FontKindRun, AFileWithoutAnOutlineFontIsRefusedBeforeAnythingIsWritten) {
    const std::string colour = "client: FONT: a colour bitmap font, whose images have no outlines to download\n";
    const Refusal cases[] = {
        {"a colour-bitmap sfnt", colourBitmapFont(), {}, colour, false},
        {"the colour-bitmap face of a collection", colourBitmapCollection(), {"-i", "1"}, colour, false},
        {"a strike of a font with outlines", minimalFont().build(), {"-b", "12"},
         "client: FONT is not a bitmap font; -b needs one\n", false},
        {"an sfnt with neither outlines nor bitmaps", fontWithoutGlyphs(), {},
         "client: FONT: a font with no outlines to download\n", false},
        {"a text file", toBytes("These are the fonts I want charted.\n"), {}, "client: FONT: not a font file\n", false},
        {"a file shorter than any signature", toBytes(std::string("\x00\x01", 2)), {}, "client: FONT: not a font file\n",
         false},
        {"an empty file", {}, {}, "client: FONT: an empty file, not a font file\n", false},
        {"face 5 of a collection of two", twoFaceCollection().build(), {"-i", "5"},
         "client: FONT holds 2 faces; there is no face 5\n", false},
        {"face 1 of a Type 1 font", toBytes("%!PS-AdobeFont-1.0: Nothing 001.000\n"), {"-i", "1"},
         "client: FONT holds 1 face; there is no face 1\n", false},
    };
    const std::string earlierJob = "an earlier job, which a refused run leaves as it was";
    for (const Refusal& c : cases) {
        ScratchDir dir;
        const std::string font = dir.file("font");
        writeFile(font, c.file);
        const std::string line = replaceAll(c.line, "FONT", font);
        const std::string job = dir.file("chart.job");
        writeFile(job, toBytes(earlierJob));
        std::vector<std::string> args{"-f", "Soft", "-t", font};
        args.insert(args.end(), c.args.begin(), c.args.end());

        expectRefusedBothWays(args, job, earlierJob, line, c.onStandardOutput, c.name);
    }
}

// Neither is opened: a directory reads as nothing, and opening a named pipe would wait for a
// writer that never comes.
TEST(FontKindRun, ADirectoryOrANamedPipeGivenAsTheFontIsRefusedForWhatItIs) {
    const struct {
        const char* name;
        bool (*make)(const std::string& path);
        const char* why;
    } cases[] = {
        {"a directory", [](const std::string& path) { return std::filesystem::create_directory(path); },
         "a directory, not a font file"},
        {"a named pipe", [](const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; },
         "a named pipe, not a font file"},
    };
    const std::string earlierJob = "an earlier job, which a refused run leaves as it was";
    for (const auto& c : cases) {
        ScratchDir dir;
        const std::string font = dir.file("font");
        ASSERT_TRUE(c.make(font)) << c.name;
        const std::string job = dir.file("chart.job");
        writeFile(job, toBytes(earlierJob));
        const ToolRun run = runTool({"-o", job, "-f", "Soft", "-t", font});
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_EQ(run.out, "") << c.name;
        EXPECT_EQ(run.err, "client: " + font + ": " + c.why + "\n") << c.name;
        EXPECT_EQ(readFile(job), earlierJob) << c.name;
    }
}

}  // namespace
}  // namespace tovan
